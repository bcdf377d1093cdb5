// The level-of-detail steps of a part's representations, as the decision tree calls them: the wireframe,
// a representation per primitive level, the point sets of level 0 as kernel bodies, and a representation
// per shape level, whose tri-strip sets a topology mesh of the B-rep may stand for.
#include "reader/RYNReaderInternal.h"
#include "reader/RepresentationOptions.h"
#include "ryntk/RynkHierarchy.h"

namespace rynadapter
{
using varnel_api::Array;
using varnel_api::Result;

// A part without a wireframe is the normal case and adds nothing to the list.
Result RYNReaderInternal::ConvertWireframeStep(Result& out, RynkPart* part, Array<varnel60::Representation*>& reps)
{
    RynkWireframe* wireframe = nullptr;
    if (part->getWireframe(wireframe) != 1 || !wireframe)
        return out;
    varnel60::Representation* made = nullptr;
    ConvertWireframe(out, wireframe, made);
    // Appended even when the conversion failed halfway, because the list is what owns the
    // representation.
    if (made)
        reps.Append(made);
    return out;
}

// Each level is gathered first and converted afterwards, so that ConvertPrimSets sees just the
// sets that could be read, with their places in the file.
Result RYNReaderInternal::ConvertPrimitiveStep(Result& out, RynkPart* source, Array<varnel60::Representation*>& reps)
{
    for (int level = 0; level < source->numPrimLevels(); ++level)
    {
        Array<RynkPrim*> sets;
        Array<int> indices;
        for (int k = 0; k < source->numPrimSets(level); ++k)
        {
            RynkPrim* set = nullptr;
            if (source->getPrimSet(level, k, set) == 1 && set)
            {
                sets.Append(set);
                // The file's index is recorded and not the position in `sets`; the two part ways
                // as soon as one query fails.
                indices.Append(k);
            }
        }
        if (sets.IsEmpty())
            continue;
        varnel60::Representation* made = nullptr;
        ConvertPrimSets(out, level, sets, indices, made);
        // The append comes before the error test, otherwise a representation made before the
        // failure would have no owner.
        if (made)
            reps.Append(made);
        if (!out.Ok())
            return out;
    }
    return out;
}

namespace
{
// The shapes of a level that the queries give, with their indices in it.
void CollectShapes(RynkPart* source, int level, Array<RynkShape*>& shapes, Array<int>& indices)
{
    // A shape that cannot be read is left out, but the others keep their index: with shape 1 of
    // three unreadable, `indices` holds 0 and 2.
    for (int i = 0; i < source->numShapes(level); ++i)
    {
        RynkShape* shape = nullptr;
        if (source->getShape(level, i, shape) == 1 && shape)
        {
            shapes.Append(shape);
            indices.Append(i);
        }
    }
}
} // namespace

// Only level 0 is collected, which matches ConvertShapes: it leaves out converted point sets on
// that level and references them on the others.
Result RYNReaderInternal::ConvertPointSetStep(Result& out, RynkPart* source, varnel60::Representation*& main)
{
    Array<RynkShape*> shapes;
    Array<int> indices;
    CollectShapes(source, 0, shapes, indices);
    return ConvertPointSets(out, shapes, indices, main);
}

// The bodies are attached to `main`, so it has to exist once there are shapes; without shapes a
// null `main` is accepted.
Result RYNReaderInternal::ConvertPointSets(Result& out, Array<RynkShape*>& shapes, const Array<int>& indices,
                                           varnel60::Representation*& main)
{
    if (shapes.IsEmpty())
        return out;
    if (!main)
        return ReportError(out, 4, __FILE__, __LINE__);
    Array<varnel_api::String> convert = ListOption(m_options, kConvertRepresentations, "");
    AddGroupElement(convert, "ALLPOLY", "POLY");
    if (!Holds(convert, {"ALLPOLY", "POINTSET"}))
        return out;
    for (std::size_t i = 0; i < shapes.Count(); ++i)
    {
        RynkShape* shape = shapes[i];
        int count = 0;
        shape->getNumPrimitives(count);
        if (shape->isOfType(RynkTypeId::PointSet) != 1)
            continue;
        // The index only serves the text of an error message, so the position in the list is good
        // enough where no file index is given.
        if (!ConvertPointSet(out, shape, count, main, i < indices.Count() ? indices[i] : static_cast<int>(i)).Ok())
            return out;
    }
    return out;
}

// Builds the body, attaches it to `main`, and then may empty the set. That order matters: the
// primitives are dropped only after the body was made and accepted.
Result RYNReaderInternal::ConvertPointSet(Result& out, RynkShape* shape, int count, varnel60::Representation*& main,
                                          int shapeIndex)
{
    int body = 0;
    // Compared again after the body is made. An unchanged count means that no point was reported
    // as left out.
    const std::size_t errors = out.NumberOfErrors();
    // A set handed over earlier is already empty and has its entry, which must keep pointing at
    // the first body.
    const bool handedBefore = m_handedPointSets.count(shape) != 0;
    MakePointBody(out, shape, count, shapeIndex, body);
    if (!body)
        return out;
    const bool whole = out.NumberOfErrors() == errors;
    if (!ConvertDOVBody(out, body, main).Ok())
        return out;
    // The points are the kernel's now and nothing refers to the set: a hierarchy of this Read's own need
    // not hold a large point set a second time.
    if (OwnHierarchy && whole && !handedBefore)
    {
        double f = 1.0;
        // MakePointBody has already asked for this factor and reported into `out`, so a second
        // report is not wanted.
        Result ignored;
        GetUnitFactor(ignored, CurrentUnits, f);
        // The entry and the removal belong together: without the entry, a later conversion of the
        // same shape would find no vertices. The factor is stored so that MakePointBody can undo
        // the scaling. The key is the shape's address, so it is of use only while the shape lives.
        m_handedPointSets[shape] = {body, f};
        shape->removePrimitives();
    }
    return out;
}

Result RYNReaderInternal::ConvertPolygonStep(Result& out, RynkPart* source, int topologyMesh, int meshBodies,
                                             Array<varnel60::Representation*>& reps)
{
    const bool topomesh = TopomeshWanted(m_options);
    int first = 0, second = 0;
    source->getVersionPair(first, second);
    RynkBrep* brep = nullptr;
    // The middle condition is about the version pair: (8, 1) qualifies by itself, while (9, 5)
    // does so only with a nonzero `topologyMesh`. The last one asks for something to tessellate,
    // and the B-rep is fetched only if there are no mesh bodies.
    const bool meshable = topomesh && (first < 9 || second < 0 || topologyMesh) &&
                          (meshBodies > 0 || (source->getBrep(brep) == 1 && brep));
    for (int level = 0; level < source->numShapeLevels(); ++level)
    {
        Array<RynkShape*> shapes, others;
        Array<int> indices, otherIndices;
        CollectShapes(source, level, shapes, indices);
        // Sets aside what a mesh cannot stand for. The copy is used only if a mesh is made below.
        for (std::size_t i = 0; i < shapes.Count(); ++i)
            if (shapes[i]->isOfType(RynkTypeId::TriStripSet) != 1)
            {
                others.Append(shapes[i]);
                otherIndices.Append(indices[i]);
            }
        RynkEntityList* mesh = nullptr;
        if (meshable)
        {
            // A failed mesh is not an error of the part: `mesh` stays null and the level keeps the
            // shapes read from the file.
            Result ignored;
            GenerateTopomesh(ignored, source, mesh, level);
        }
        if (mesh)
        {
            // The mesh stands for the level's tri-strip sets; its shapes are in no file.
            shapes.Clear();
            indices.Clear();
            for (int k = 0; k < mesh->count(); ++k)
            {
                RynkEntity* entity = (*mesh)[k];
                // The list holds general entities, so the type test is what makes the cast below
                // valid.
                if (entity && entity->isOfSubType(RynkShape::classTypeID) == 1)
                {
                    shapes.Append(static_cast<RynkShape*>(entity));
                    // No location can be written for a shape that is not in the file, and
                    // AddReference leaves it out for -1.
                    indices.Append(-1);
                }
            }
            // Suppose a level has tri-strips at 0 and 2 and a polygon set at 1, and the mesh has
            // two shapes. The result is mesh, mesh, polygon set with the indices -1, -1 and 1, so
            // the polygon set still points to its place in the file.
            for (std::size_t i = 0; i < others.Count(); ++i)
            {
                shapes.Append(others[i]);
                indices.Append(otherIndices[i]);
            }
        }
        varnel60::Representation* made = nullptr;
        if (!shapes.IsEmpty())
            ConvertShapes(out, level, shapes, indices, made);
        // Released only after ConvertShapes, which reads the mesh's shapes. Those whose handles
        // were accepted have been kept alive by then.
        if (mesh)
            mesh->unref();
        if (made)
            reps.Append(made);
        if (!out.Ok())
            return out;
    }
    return out;
}
} // namespace rynadapter
