/*
 * Writes an entity as its type number and a braced body, recursing into its parts. Strip sets are
 * leaves described by their vertex and colour data; features and feature parts share the field
 * store path, and features add their id, name and attribute count first.
 */
#pragma once
// A text form of a toolkit design feature, for tests that compare features whatever their kind.
#include <string>

#include "ryntk/RynkFeature.h"

namespace feature_description
{
// Type, fields and parts, depth first: what a feature holds, whatever its kind.
inline std::string Describe(const RynkRefCounted* entity)
{
    std::string out = std::to_string(entity->typeID()) + "{";
    if (entity->isOfSubType(RynkTypeId::TriStripSet))
    {
        const auto* set = static_cast<const RynkShape*>(entity);
        int count = 0;
        set->getNumPrimitives(count);
        for (int p = 0; p < count; ++p)
        {
            const float *xyz = nullptr, *rgb = nullptr;
            // The colour pointer is read only when the colour count is not zero; 4 vertices with a
            // second colour value of 0.5 give "strip 4 rgb 0.500000;".
            int vertices = 0, colours = 0;
            set->getVertexData(p, xyz, vertices);
            set->getColourData(p, rgb, colours);
            out += "strip " + std::to_string(vertices) + (colours ? " rgb " + std::to_string(rgb[1]) : "") + ";";
        }
        return out + "}";
    }
    // Whatever is neither a strip set nor a feature must be a feature part, since the cast below
    // is unchecked.
    const auto* feature = entity->isOfSubType(RynkTypeId::Feature) ? static_cast<const RynkFeature*>(entity) : nullptr;
    const RynkFieldStore* store = feature ? static_cast<const RynkFieldStore*>(feature)
                                          : static_cast<const RynkFieldStore*>(static_cast<const RynkFeaturePart*>(entity));
    if (feature)
    {
        int id = 0, attributes = 0;
        RynkString name;
        feature->getId(id);
        feature->getName(name);
        feature->numGeneralAttributes(attributes);
        out += "id " + std::to_string(id) + " " + name.toUtf8() + " ga " + std::to_string(attributes) + ";";
    }
    for (const auto& [number, value] : store->fieldValues())
    {
        // Field 3 with integers 1 and 2 and real 0.5 reads "3:1,2,0.500000,;", so reals differing
        // only beyond six decimals look equal.
        out += std::to_string(number) + ":";
        for (int v : value.ints)
            out += std::to_string(v) + ",";
        for (double v : value.reals)
            out += std::to_string(v) + ",";
        for (const RynkString& v : value.texts)
            out += v.toUtf8() + ",";
        out += ";";
    }
    for (const RynkRefCounted* part : store->parts())
        out += Describe(part);
    return out + "}";
}

} // namespace feature_description
