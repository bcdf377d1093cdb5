// Transforms: 4 x 4 matrices kept as entities, applied to vectors.
#include <cmath>

#include "Kernel.h"

namespace gelmorite
{
// Stores checked 4 x 4 matrices as transform entities and applies them to vectors. A matrix enters
// through GK_TRANSF_create, is flattened row by row into the entity's sixteen values, and leaves
// through GK_TRANSF_ask in the same order; GK_VECTOR_transform reads that layout directly. Vectors
// are treated as columns, so the translation sits in values 3, 7 and 11. The zero test guards the
// division in GK_VECTOR_normalise.
extern "C"
{
    gk_code_t GK_TRANSF_create(const gk_transf_sf_t* transf_sf, gk_tag_t* transf)
    {
        if (gk_code_t code = NeedSession("GK_TRANSF_create"))
            return code;
        if (!transf_sf || !transf)
            return Fail("GK_TRANSF_create", GK_ERR_bad_argument, "no matrix or no place for the answer");
        Entity e;
        e.cls = GK_CLASS_transf;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
            {
                const double v = transf_sf->matrix[r][c];
                if (!std::isfinite(v))
                    return Fail("GK_TRANSF_create", GK_ERR_bad_argument, "finite elements expected");
                e.values.push_back(v);
            }
        // Element r, c is at r * 4 + c, so 12 to 15 are the last row. The comparison is exact, and
        // it lets GK_VECTOR_transform leave out the fourth row.
        if (e.values[12] != 0.0 || e.values[13] != 0.0 || e.values[14] != 0.0 || e.values[15] != 1.0)
            return Fail("GK_TRANSF_create", GK_ERR_bad_argument, "the last row must be 0 0 0 1");
        *transf = AddEntity(e);
        return GK_OK;
    }

    gk_code_t GK_TRANSF_ask(gk_tag_t transf, gk_transf_sf_t* transf_sf)
    {
        Entity* e = nullptr;
        if (gk_code_t code = Need("GK_TRANSF_ask", transf, GK_CLASS_transf, e))
            return code;
        if (!transf_sf)
            return Fail("GK_TRANSF_ask", GK_ERR_bad_argument, "no place for the answer");
        for (int i = 0; i < 16; ++i)
            transf_sf->matrix[i / 4][i % 4] = e->values[static_cast<std::size_t>(i)];
        return GK_OK;
    }

    gk_code_t GK_VECTOR_transform(gk_vector_t vector, gk_tag_t transf, gk_vector_t* transformed)
    {
        Entity* e = nullptr;
        if (gk_code_t code = Need("GK_VECTOR_transform", transf, GK_CLASS_transf, e))
            return code;
        if (!transformed)
            return Fail("GK_VECTOR_transform", GK_ERR_bad_argument, "no place for the answer");
        const std::vector<double>& m = e->values;
        gk_vector_t out;
        // With a first row of 1 0 0 5 and the other rows as in the identity, 2 3 4 becomes 7 3 4.
        // The translation is added for every input, directions included.
        for (std::size_t r = 0; r < 3; ++r)
            out.coord[r] = m[r * 4] * vector.coord[0] + m[r * 4 + 1] * vector.coord[1] +
                           m[r * 4 + 2] * vector.coord[2] + m[r * 4 + 3];
        *transformed = out;
        return GK_OK;
    }

    gk_logical_t GK_VECTOR_is_zero(gk_vector_t vector)
    {
        const double length = std::sqrt(vector.coord[0] * vector.coord[0] + vector.coord[1] * vector.coord[1] +
                                        vector.coord[2] * vector.coord[2]);
        // A length that is not finite counts as zero too: a component of 1e200 overflows when
        // squared and answers 1.
        return std::isfinite(length) && length >= 1.0e-8 ? 0 : 1;
    }

    gk_code_t GK_VECTOR_normalise(gk_vector_t vector, gk_vector_t* unit)
    {
        if (!unit || GK_VECTOR_is_zero(vector))
            return Fail("GK_VECTOR_normalise", GK_ERR_bad_argument, "a vector with a direction expected");
        const double length = std::sqrt(vector.coord[0] * vector.coord[0] + vector.coord[1] * vector.coord[1] +
                                        vector.coord[2] * vector.coord[2]);
        for (int i = 0; i < 3; ++i)
            unit->coord[i] = vector.coord[i] / length;
        return GK_OK;
    }
}

} // namespace gelmorite
