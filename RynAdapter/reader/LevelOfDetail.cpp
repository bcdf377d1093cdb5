// Levels of detail of a part: shapes, primitive sets and the wireframe stay in the RYN file behind
// location references, grouped per level; only point sets become kernel bodies. A kind whose conversion
// is asked but not built warns and stays a reference, so that nothing of the file is lost.
#include <cmath>

#include "common/EntityKeepAliveList.h"
#include "gelmorite/gk.h"
#include "messages/MessageCatalogue.h"
#include "messages/MessageHandler.h"
#include "reader/RYNReaderInternal.h"
#include "reader/RepresentationOptions.h"
#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkHierarchy.h"

namespace rynadapter
{
using varnel_api::Array;
using varnel_api::Result;
using varnel_api::String;

namespace
{
// The body's points in the order they were made: its vertex's point, then its construction points.
template <typename Visit> void ForEachPointOfBody(int body, Visit visit)
{
    // One buffer serves all the points in turn, so a visitor must copy what it wants to keep
    // before it returns.
    gk_vector_t at{};
    int n = 0;
    gk_tag_t* tags = nullptr;
    // A query that fails skips its points without a report; the visitor then just sees fewer of
    // them.
    if (GK_BODY_ask_vertices(body, &n, &tags) == GK_OK)
        for (int i = 0; i < n; ++i)
        {
            // A vertex gives only the tag of its point, so the coordinates take a second query.
            gk_tag_t point = 0;
            if (GK_VERTEX_ask_point(tags[i], &point) == GK_OK && GK_POINT_ask(point, &at) == GK_OK)
                visit(at.coord);
        }
    GK_MEMORY_free(tags);
    // Cleared so that, if the next query fails without setting the pointer, the last free does not
    // get the first array a second time.
    tags = nullptr;
    // These are the points that MakePointBody hung on the body after its first one. Geometry of
    // another kind fails the point query and is passed over.
    if (GK_PART_ask_geoms(body, &n, &tags) == GK_OK)
        for (int i = 0; i < n; ++i)
            if (GK_POINT_ask(tags[i], &at) == GK_OK)
                visit(at.coord);
    GK_MEMORY_free(tags);
}

// Without a message handler the warning is dropped; the conversion goes on in either case.
void Warn(const char* id, const char* text)
{
    if (MessageHandler* handler = GetMessageHandler())
        handler->Warning(id, text);
}

// For an entity whose type has no entry in the tables here: the family name and the type number go
// into the message, and the caller then skips the entity.
void WarnType(const char* family, int type)
{
    if (MessageHandler* handler = GetMessageHandler())
        handler->Warning(RYNA_UNEXPECTED_CASE, family, type);
}

// Kinds of a group: toolkit type, the option element that names it, its "not built" conversion.
struct PrimKind
{
    // Compared through isOfType, not by equality with typeID.
    int type;
    // Looked up in both the include and the convert option, so one spelling serves the two.
    const char* element;
    // A pointer to member: it is called on the reader that walks the sets, and the signature must
    // stay the same for all kinds in the table.
    Result (RYNReaderInternal::*convert)(Result&, RynkPrim*);
};
// A new primitive kind needs a row here; a set that matches no row is warned about and gets no
// reference.
const PrimKind kPrimKinds[] = {
    {RynkTypeId::BoxSet, "BOXSET", &RYNReaderInternal::ConvertBoxSet},
    {RynkTypeId::CylinderSet, "CYLINDERSET", &RYNReaderInternal::ConvertCylinderSet},
    {RynkTypeId::PyramidSet, "PYRAMIDSET", &RYNReaderInternal::ConvertPyramidSet},
    {RynkTypeId::SphereSet, "SPHERESET", &RYNReaderInternal::ConvertSphereSet},
    {RynkTypeId::TriPrismSet, "TRIPRISMSET", &RYNReaderInternal::ConvertTriPrismSet},
};

// Null marks a type that ConvertShapes does not handle, which it reports and leaves out. The other
// names are what the include and convert options are searched for.
const char* ShapeElement(int type)
{
    switch (type)
    {
    case RynkTypeId::TriStripSet:
        return "TRISTRIPSET";
    case RynkTypeId::PointSet:
        return "POINTSET";
    case RynkTypeId::LineStripSet:
        return "LINESTRIPSET";
    case RynkTypeId::PolygonSet:
        return "POLYGONSET";
    default:
        return nullptr;
    }
}

// A compound representation of format RYN in `representation` that refers to the item (the location
// reference of `type` with level and index, none for index -1) and holds a handle to it.
Result AddReference(Result& out, RYNReaderInternal& reader, varnel60::Representation* representation,
                    RynkEntity* item, const char* handleType, const char* type, int level, int index,
                    const char* name)
{
    // Until AddCompoundRep succeeds the compound belongs to this function, which must delete it on
    // failure; after that it belongs to the representation.
    auto* compound = new varnel60::CompoundRep;
    if (!compound)
        return reader.ReportError(out, 4, __FILE__, __LINE__);
    // The result is gathered in a local first, so that the test below sees the failure of these
    // two steps alone and not an error that `out` already carried.
    Result step = compound->SetFormat(varnel60::eRepresentationFormatTypeRYN);
    if (step.Ok())
        step.Merge(representation->AddCompoundRep(compound));
    if (!step.Ok())
    {
        delete compound;
        return out.Merge(step);
    }
    // From here on a failure returns without a delete, since the representation holds the
    // compound. An index of -1 comes with a shape that has no place in the file, such as one of a
    // generated mesh, so it gets a handle but no location.
    if (index >= 0)
    {
        String location;
        RYNReader::MakeRepresentationLocationRef(location, String(type), reader.CurrentFileName,
                                                 reader.CurrentNodeName, level, index);
        out.Merge(compound->SetExternalRefURI(location));
        if (!out.Ok())
            return out;
    }
    // Shapes pass their type name; primitive sets pass null and stay unnamed.
    if (name)
        out.Merge(compound->SetName(String(name)));
    // Kept only once the handle is in the document: the host releases what the document holds.
    Result handed = compound->AddHandle(varnel_api::Handle(item, String(handleType)));
    if (handed.Ok())
        KeepEntityAlive(item);
    return out.Merge(handed);
}

// A new level representation named by the format with the level: format RYN, the unit transform.
Result MakeLevelRepresentation(Result& out, RYNReaderInternal& reader, const char* format, int level,
                               bool merge, varnel60::Representation*& representation)
{
    // Stored in the caller's variable before a step can fail, so that the caller can put it in its
    // list whatever the result.
    representation = new varnel60::Representation;
    if (!representation)
        return reader.ReportError(out, 4, __FILE__, __LINE__);
    // The format holds one %d for the level: "RynkShape - LOD %d" with level 2 gives "RynkShape -
    // LOD 2".
    Result step = representation->SetName(String::Format(format, level));
    if (step.Ok())
        step.Merge(representation->SetFormat(varnel60::eRepresentationFormatTypeRYN));
    // Without `merge` a failed name or format is not passed on, and the caller goes by the pointer
    // instead. Primitive levels work that way, while for shape levels the failure ends the
    // conversion.
    if (merge)
        out.Merge(step);
    // The handles point at entities in the file's own units; the shared unit transform on the
    // representation accounts for that, so the coordinates are not touched.
    if (step.Ok() && reader.CurrentUnitTransform)
        representation->SetTransformRef(reader.CurrentUnitTransform);
    return out;
}
} // namespace

// Makes one representation that carries the location and the handle itself, without the compound
// that primitives and shapes get. A null wireframe leaves the representation null and is no error.
Result RYNReaderInternal::ConvertWireframe(Result& out, RynkWireframe* wireframe,
                                           varnel60::Representation*& representation)
{
    representation = nullptr;
    if (!wireframe)
        return out;
    // The request only leads to a warning; the reference below is made all the same.
    if (Holds(ListOption(m_options, kConvertRepresentations, ""), {"ALL", "WREP"}))
        Warn(RYNA_NOT_IMPLEMENTED, "Conversion from RynkWrep to DOV");
    auto* made = new varnel60::Representation;
    if (!made)
        return ReportError(out, 4, __FILE__, __LINE__);
    // Handed to the caller whatever follows, so that the caller's list owns it.
    representation = made;
    out.Merge(made->SetName(String("RynkWrep")));
    if (out.Ok())
        out.Merge(made->SetFormat(varnel60::eRepresentationFormatTypeRYN));
    if (!out.Ok())
        return out;
    String location;
    // A part is asked for a single wireframe, so level and index are both 0.
    MakeRepresentationLocationRef(location, String("WREP"), CurrentFileName, CurrentNodeName, 0, 0);
    out.Merge(made->SetExternalRefURI(location));
    if (!out.Ok())
        return out;
    if (CurrentUnitTransform)
        made->SetTransformRef(CurrentUnitTransform);
    // As with the compounds, the entity is kept alive only after the handle was accepted; a
    // refused handle would leave an extra hold that nothing gives back.
    Result handed = made->AddHandle(varnel_api::Handle(wireframe, String("RynkWrep")));
    if (handed.Ok())
        KeepEntityAlive(wireframe);
    return out.Merge(handed);
}

// `sets` and `indices` run in parallel: indices[k] is the place of sets[k] in the file's level.
// The representation stays null when no set passes the include option, so a level that is filtered
// out leaves no empty representation behind.
Result RYNReaderInternal::ConvertPrimSets(Result& out, int level, Array<RynkPrim*>& sets,
                                          const Array<int>& indices, varnel60::Representation*& representation)
{
    representation = nullptr;
    if (sets.IsEmpty())
        return out;
    Array<String> include = ListOption(m_options, kIncludeRepresentations, "");
    Array<String> convert = ListOption(m_options, kConvertRepresentations, "");
    AddGroupElement(include, "ALLPRIM", "PRIM");
    AddGroupElement(convert, "ALLPRIM", "PRIM");
    for (std::size_t k = 0; k < sets.Count(); ++k)
    {
        RynkPrim* set = sets[k];
        const PrimKind* kind = nullptr;
        // The set is tested against each row, and a null set matches none. If two rows matched,
        // the later one would count.
        for (const PrimKind& candidate : kPrimKinds)
            if (set && set->isOfType(candidate.type) == 1)
                kind = &candidate;
        if (!kind)
        {
            // A null set is passed over silently; only a set of an unlisted type is worth a
            // warning.
            if (set)
                WarnType("RynkPrim", set->typeID());
            continue;
        }
        // Tested before the conversion, so that a set the user left out raises no warning about a
        // conversion.
        if (!Holds(include, {"ALLPRIM", kind->element}))
            continue;
        // Two warnings come from this: one from the kind's own function, naming the kind, and the
        // general one below. The set then goes on to be referenced like the others.
        if (Holds(convert, {"ALLPRIM", kind->element}))
        {
            (this->*kind->convert)(out, set);
            Warn(RYNA_NOT_IMPLEMENTED, "Conversion from RynkPrim");
        }
        // Made at the first set that is kept and shared by the rest of the level.
        if (!representation)
        {
            MakeLevelRepresentation(out, *this, "RynkPrim - LOD %d", level, false, representation);
            // The pointer is tested and not the result, because a failed name or format is not
            // merged for primitives.
            if (!representation)
                return out;
        }
        // The file index must come from `indices`, not from k: if the file's set 1 could not be
        // read, sets 0 and 2 arrive as k = 0 and 1, and the second location has to say 2. A
        // missing index becomes -1, which means no location.
        if (!AddReference(out, *this, representation, set, "RynkPrim", "PRIM", level,
                          k < indices.Count() ? indices[k] : -1, nullptr)
                 .Ok())
            return out;
    }
    return out;
}

// Merges a failed name or format into `out`, so ConvertShapes stops on it.
Result RYNReaderInternal::MakeShapeRepresentation(Result& out, int level, varnel60::Representation*& representation)
{
    return MakeLevelRepresentation(out, *this, "RynkShape - LOD %d", level, true, representation);
}

// Works like ConvertPrimSets, with `shapes` and `indices` in parallel and the representation made
// on first need. The shapes may also come from a generated mesh; those have the index -1.
Result RYNReaderInternal::ConvertShapes(Result& out, int level, Array<RynkShape*>& shapes, const Array<int>& indices,
                                        varnel60::Representation*& representation)
{
    representation = nullptr;
    if (shapes.IsEmpty())
        return out;
    Array<String> include = ListOption(m_options, kIncludeRepresentations, "");
    Array<String> convert = ListOption(m_options, kConvertRepresentations, "");
    // Point sets are converted (into the part's kernel bodies) at level 0 only.
    const bool pointSetsConverted = level == 0 && Holds(convert, {"ALL", "POINTSET"});
    AddGroupElement(include, "ALLPOLY", "POLY");
    AddGroupElement(convert, "ALLPOLY", "POLY");
    for (std::size_t i = 0; i < shapes.Count(); ++i)
    {
        RynkShape* shape = shapes[i];
        // A null shape and an unlisted type both end up with a null element, and only the second
        // is reported.
        const char* element = shape ? ShapeElement(shape->typeID()) : nullptr;
        if (!element)
        {
            if (shape)
                WarnType("RynkShape", shape->typeID());
            continue;
        }
        if (!Holds(include, {"ALLPOLY", element}))
            continue;
        const int type = shape->typeID();
        // Such a set goes into the part's kernel bodies through ConvertPointSetStep; a reference
        // here would bring the same points in twice. On a level above 0 the flag is false and the
        // set stays a reference.
        if (type == RynkTypeId::PointSet && pointSetsConverted)
            continue;
        // None of these branches replaces the shape: after the warning it falls through to the
        // reference below. Only a result that is not Ok ends the loop early.
        if (Holds(convert, {"ALLPOLY", element}))
        {
            if (type == RynkTypeId::TriStripSet)
                Warn(RYNA_NOT_IMPLEMENTED, "Conversion from RynkTriStripSet");
            else if (type == RynkTypeId::LineStripSet && !ConvertLineStripSet(out, shape).Ok())
                return out;
            else if (type == RynkTypeId::PolygonSet && !ConvertPolygonSet(out, shape).Ok())
                return out;
        }
        if (!representation && !MakeShapeRepresentation(out, level, representation).Ok())
            return out;
        // The type name labels the compound, so that shapes of different kinds can be told apart
        // within one level's representation.
        if (!AddReference(out, *this, representation, shape, "RynkShape", "POLY", level,
                          i < indices.Count() ? indices[i] : -1, shape->typeIDName())
                 .Ok())
            return out;
    }
    return out;
}

// Leaves `mesh` null when there is no part, when the options do not want a mesh, or when the part
// has nothing to tessellate. A mesh that is returned must be unreferenced by the caller.
Result RYNReaderInternal::GenerateTopomesh(Result& out, RynkPart* part, RynkEntityList*& mesh, int level)
{
    mesh = nullptr;
    if (!part || !TopomeshWanted(m_options))
        return out;
    int levels = 0;
    part->numTessLevels(levels);
    // The last level there is stands for those above it.
    if (level > levels - 1)
        level = levels - 1;
    RynkTessParams* params = nullptr;
    // With 2 levels a request for level 4 reads level 1. With no levels at all the clamp gives -1,
    // the query is skipped and the default parameters below are used.
    if (level >= 0)
        part->getTessParams(level, params);
    RynkTessParams* made = nullptr;
    // `made` remembers that the parameters were created here. Those the part handed out are not
    // released by this function.
    if (!params)
        params = made = RynkEntityFactory::createTessParams(40.0f, 0.02f, 0, 0, 0, 0, 0, 0, RynkString());
    int kernelBrep = 0;
    part->getKernelBrepFlag(kernelBrep);
    RynkBrep* brep = nullptr;
    int value = 0;
    // The flag picks the tessellator. With flag 0 the part must also give a B-rep, otherwise the
    // mesh stays null.
    if (kernelBrep == 0)
    {
        if (part->getBrep(brep) == 1 && brep)
            part->tessellateBrep(params, mesh);
    }
    else
        part->tessellateKernelBrep(params, mesh, value);
    if (made)
        made->unref();
    return out;
}

// The first point that the kernel accepts becomes a minimum body, and the later ones are added to
// that body as construction geometry, so a whole set makes one body. `body` stays 0 when no point
// could be made, which the caller reads as nothing to attach.
Result RYNReaderInternal::MakePointBody(Result& out, RynkShape* shape, int count, int shapeIndex, int& body)
{
    body = 0;
    // The factor stays 1 if the query below does not set it.
    double f = 1.0;
    GetUnitFactor(out, CurrentUnits, f);
    // Scales a point from the file's units into the kernel's: with a factor of 0.001, a coordinate
    // of 1500 becomes 1.5. The product is a double, so the float's digits are kept.
    const auto add = [&body, f](const float p[3])
    {
        gk_tag_t point = 0;
        if (GK_POINT_create(p[0] * f, p[1] * f, p[2] * f, &point) != GK_OK)
            return;
        const gk_code_t code = body == 0 ? GK_POINT_make_minimum_body(point, &body) : GK_PART_add_geoms(body, 1, &point);
        // A point that no body took would stay behind in the kernel on its own.
        if (code != GK_OK)
            GK_ENTITY_delete(point);
    };
    // ConvertPointSet empties a set after handing it over, so when the same shape is met again its
    // vertices can only be read back from the body made then. That body must still exist at this
    // point.
    const auto handed = m_handedPointSets.find(shape);
    if (handed != m_handedPointSets.end())
    {
        // The set's floats come back exactly from the doubles they were scaled into.
        const HandedPointSet from = handed->second;
        // Divides by the factor of the earlier conversion and lets `add` apply the current one,
        // since the two may differ. A coordinate stored as 1.5 under 0.001 comes back as 1500, and
        // under a current factor of 0.01 it becomes 15.
        ForEachPointOfBody(from.body,
                           [&](const double at[3])
                           {
                               const float p[3] = {static_cast<float>(at[0] / from.factor),
                                                   static_cast<float>(at[1] / from.factor),
                                                   static_cast<float>(at[2] / from.factor)};
                               add(p);
                           });
        return out;
    }
    for (int i = 0; i < count; ++i)
    {
        const float* xyz = nullptr;
        int vertices = 0;
        // A primitive that gives no vertex data is skipped, and the rest of the set is still
        // converted.
        if (shape->getVertexData(i, xyz, vertices) != 1)
            continue;
        for (int v = 0; v < vertices; ++v)
        {
            // Vertices are packed as three floats each, so vertex 2 starts at xyz + 6.
            const float* p = xyz + 3 * v;
            // NaN or infinity would spoil the scaled point, so it is left out by name. The error
            // also tells ConvertPointSet that the set was not taken over whole, which makes it
            // keep the original primitives.
            if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2]))
            {
                out.AddError(2, 2,
                             String::Format("Point %d of primitive %d of point set %d of part \"", v, i, shapeIndex) +
                                 CurrentNodeName + String("\" has a coordinate that is not finite: it is left out"));
                continue;
            }
            add(p);
        }
    }
    return out;
}

namespace
{
// Hands `out` back as it came: a conversion that is not built is a warning and not an error, and
// the caller goes on to make the reference.
Result NotBuilt(Result& out, const char* text)
{
    Warn(RYNA_NOT_IMPLEMENTED, text);
    return out;
}
} // namespace

// The set is unused, but the parameter has to be there to fit the table's `convert` pointer.
Result RYNReaderInternal::ConvertBoxSet(Result& out, RynkPrim*)
{
    return NotBuilt(out, "Conversion from RynkBoxSet");
}

Result RYNReaderInternal::ConvertCylinderSet(Result& out, RynkPrim*)
{
    return NotBuilt(out, "Conversion from RynkCylinderSet");
}

Result RYNReaderInternal::ConvertPyramidSet(Result& out, RynkPrim*)
{
    return NotBuilt(out, "Conversion from RynkPyramidSet");
}

Result RYNReaderInternal::ConvertSphereSet(Result& out, RynkPrim*)
{
    return NotBuilt(out, "Conversion from RynkSphereSet");
}

Result RYNReaderInternal::ConvertTriPrismSet(Result& out, RynkPrim*)
{
    return NotBuilt(out, "Conversion from RynkTriPrismSet");
}

// Called by name from ConvertShapes and not through a table. That caller stops if the result is
// not Ok, so a real conversion can end the level by returning an error.
Result RYNReaderInternal::ConvertLineStripSet(Result& out, RynkShape*)
{
    return NotBuilt(out, "Conversion from RynkLineStripSet");
}

// Its result is tested by ConvertShapes in the same way as the line strips'.
Result RYNReaderInternal::ConvertPolygonSet(Result& out, RynkShape*)
{
    return NotBuilt(out, "Conversion from RynkPolygonSet");
}
} // namespace rynadapter
