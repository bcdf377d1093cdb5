// The representations of a part: kernel bodies (solids and sheets kept as bodies, wire bodies as a
// wireframe B-rep, point bodies as a point set), then toolkit entities, and the textures and materials
// of their faces.
#include <cmath>
#include <cstring>
#include <vector>

#include "common/BrepFaces.h"
#include "common/DrawStyleAttribute.h"
#include "gelmorite/gk.h"
#include "messages/MessageCatalogue.h"
#include "messages/MessageHandler.h"
#include "ryntk/RynkBrep.h"
#include "ryntk/RynkDOVEntityFactory.h"
#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkHierarchy.h"
#include "ryntk/RynkMaterial.h"
#include "ryntk/RynkShape.h"
#include "writer/Appearance.h"
#include "writer/RYNWriter.h"
#include "writer/RepresentationHelpers.h"

namespace rynadapter
{
using namespace varnel60;
using varnel_api::Array;
using varnel_api::Handle;
using varnel_api::Object;
using varnel_api::Result;
using varnel_api::String;

namespace
{
const char* const kScaleName = "RYN_DOV_SCALE";
const char* const kScaleField = "SCALE_FROM_RYN_TO_DOV";

// A kernel array handed out, given back on every path.
template <typename T> struct KernelArray
{
    // Kernel calls fill data and count through their addresses, and the destructor frees data
    // whatever count says. Copying is deleted because two copies would free the same memory.
    T* data = nullptr;
    int count = 0;
    KernelArray() = default;
    KernelArray(const KernelArray&) = delete;
    KernelArray& operator=(const KernelArray&) = delete;
    ~KernelArray() { GK_MEMORY_free(data); }
};

// A kernel entity made for one conversion, deleted when it is done.
struct ScratchEntity
{
    // Zero means that nothing was made, so a failed conversion leaves nothing to delete.
    gk_tag_t tag = 0;
    ScratchEntity() = default;
    ScratchEntity(const ScratchEntity&) = delete;
    ScratchEntity& operator=(const ScratchEntity&) = delete;
    ~ScratchEntity()
    {
        if (tag)
            GK_ENTITY_delete(tag);
    }
};

// A toolkit reference let go at the end of the scope.
template <typename T> struct Held
{
    T* entity = nullptr;
    // Takes over the caller's reference without adding one. To hand the object on, set entity to
    // null first, as ConvertBCurveToXYZCurve does with its finished curve.
    explicit Held(T* made = nullptr) : entity(made) {}
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    ~Held()
    {
        if (entity)
            entity->unref();
    }
};

void Warn(Result& result, const String& text)
{
    WarnRepresentation(result, text);
}

String Named(Representation* representation)
{
    return RepresentationLabel(representation);
}

// Turns a draw style name into its one-based position in the table, so "dotted" gives 2. A null or
// unlisted name gives 0. Inserting a name in the middle would renumber those after it.
int LineStyleCode(const char* name)
{
    static const char* const styles[] = {"dashed",      "dotted",    "dashed_dotted", "phantom",
                                         "long_dashed", "centerline", "invisble",     "center_dashed"};
    for (int i = 0; i < 8; ++i)
        if (name && std::strcmp(name, styles[i]) == 0)
            return i + 1;
    return 0;
}

// Gives 0 unless the kernel supplies a tag; FirstAttribute and ScaleDefinition both take 0 to mean
// that there is no definition.
gk_tag_t FindDefinition(const char* name)
{
    gk_tag_t definition = 0;
    GK_ATTDEF_find(name, &definition);
    return definition;
}

// A missing definition and a failed query both give 0, so callers can test the returned tag
// directly.
gk_tag_t FirstAttribute(gk_tag_t entity, gk_tag_t definition)
{
    gk_tag_t attrib = 0;
    if (definition && GK_ENTITY_ask_first_attrib(entity, definition, &attrib) != GK_OK)
        attrib = 0;
    return attrib;
}

// Looks the definition up before making it, so that repeated exports in one kernel session share
// it. The new definition lets only bodies own the attribute and has one double field, named as
// SetDOVScaleAttribute later addresses it.
gk_tag_t ScaleDefinition()
{
    gk_tag_t definition = FindDefinition(kScaleName);
    if (definition)
        return definition;
    static const int owners[] = {GK_CLASS_body};
    static const int fields[] = {GK_FIELD_TYPE_double};
    char fieldName[100] = {};
    // One byte is held back from the copy, and since the array starts zeroed the name stays
    // terminated.
    std::strncpy(fieldName, kScaleField, sizeof fieldName - 1);
    const char* const names[] = {fieldName};
    gk_attdef_sf_2_t sf{kScaleName, GK_ATTDEF_CLASS_common, 1, owners, 1, fields, names, 0, nullptr};
    GK_ATTDEF_create_2(&sf, &definition);
    return definition;
}

// The wire's material from the edge's colour: only exactly three values make one.
RynkMaterial* WireMaterial(const double* rgb)
{
    // Reads three values unchecked, so the caller must test the count first. Only the diffuse
    // colour comes from the edge; the other terms are fixed. The returned reference belongs to the
    // caller.
    RynkMaterial* material = RynkEntityFactory::createMaterial(1);
    if (!material)
        return nullptr;
    material->setDiffuse(static_cast<float>(rgb[0]), static_cast<float>(rgb[1]), static_cast<float>(rgb[2]), 1.0f,
                         0);
    material->setSpecular(0.75f, 0.75f, 0.75f, 1.0f, 0);
    material->setAmbient(0.2f, 0.2f, 0.2f, 1.0f, 0);
    material->setEmission(0.0f, 0.0f, 0.0f, 1.0f, 0);
    material->setShininess(15.000064f);
    return material;
}

// Guards the downcast to RynkPart in ConvertDOVBodies; a null node counts as no part.
bool IsPartNode(RynkHierarchy* node)
{
    return node && node->isOfType(RynkTypeId::Part) == 1;
}

} // namespace

// Converts DOV representations at once and collects the RYN ones for a second round, so an input
// of RYN a, DOV b, RYN c is converted as b, a, c. One ShapeState goes through both rounds, which
// lets later representations see what earlier ones recorded, such as the type property already
// being on the node. Null entries and other formats are passed over, and an error in one
// representation does not stop the next.
Result RYNWriter::ConvertPartShapes(RynkHierarchy* node, const Array<Representation*>& reps,
                                    const NodeRequest& request)
{
    Result result;
    const eRepresentationFormatType dov = eRepresentationFormatTypeDOV, ryn = eRepresentationFormatTypeRYN;
    ShapeState state;
    Array<Representation*> later;
    for (Representation* representation : reps)
    {
        if (!representation)
            continue;
        const eRepresentationFormatType format = GetRepresentationFormat(representation);
        if (format == dov)
            result.Merge(ConvertRepresentation(node, request, representation, dov, state));
        else if (format == ryn)
            later.Append(representation);
    }
    for (Representation* representation : later)
        result.Merge(ConvertRepresentation(node, request, representation, ryn, state));
    return result;
}

// Fetches the handles of one representation, sends them to the converter for its format, then
// applies textures and materials. In authoring mode 2 the handles come from the location of the
// representation and of each compound rep, converted batch by batch; in other modes one
// GetRepresentationHandles call supplies a single batch.
Result RYNWriter::ConvertRepresentation(RynkHierarchy* node, const NodeRequest& request,
                                        Representation* representation, const eRepresentationFormatType& format,
                                        ShapeState& state)
{
    Result result;
    const bool isDov = format == eRepresentationFormatTypeDOV;
    if (!isDov && format != eRepresentationFormatTypeRYN)
        return result;
    // The level counts are read once, before this representation adds anything, and each RYN batch
    // is passed the same array. A holder that does not exist yet counts as 0 levels.
    int levels[2] = {0, 0};
    RynkPart* holders[2] = {state.subNodeShapes, state.subNodePrims};
    if (holders[0])
        levels[0] = holders[0]->numShapeLevels();
    if (holders[1])
        levels[1] = holders[1]->numPrimLevels();
    const auto convert = [&](const Array<Handle>& handles)
    {
        if (isDov)
            result.Merge(ConvertDOVBodies(handles, node, request, representation, state));
        else
            result.Merge(ConvertRYNEntities(handles, node, request, representation, state, levels));
    };

    if (m_partAuthoringMode == 2)
    {
        bool converted = false;
        // The first pass takes handles that are already present. The second resolves external
        // references and runs only for DOV when the first found nothing, so a loaded
        // representation is not converted twice. A batch counts as converted once it is passed on,
        // even if its bodies are then rejected.
        for (int pass = 0; pass < 2 && !(pass == 1 && (!isDov || converted)); ++pass)
        {
            const bool resolve = pass == 1;
            Array<Handle> handles;
            Result found = GetRepresentationLocationHandles(representation, format, handles, resolve);
            result.Merge(found);
            // A failed lookup ends the whole representation: compound reps still to come, textures
            // and materials are not reached, while batches converted earlier stay in place.
            if (!found.Ok())
                return result;
            if (!handles.IsEmpty())
            {
                convert(handles);
                converted = true;
            }
            for (CompoundRep* compound : representation->GetCompoundReps())
            {
                // LocationHandles appends to the array, so without clearing it the previous batch
                // would be converted again.
                handles.Clear();
                found = GetCompoundRepLocationHandles(compound, format, handles, resolve);
                result.Merge(found);
                if (!found.Ok())
                    return result;
                if (!handles.IsEmpty())
                {
                    convert(handles);
                    converted = true;
                }
            }
        }
    }
    else
    {
        Array<Handle> handles;
        result.Merge(GetRepresentationHandles(representation, format, handles));
        // An empty batch also leaves out the textures and materials here, whereas mode 2 goes on
        // to them.
        if (handles.IsEmpty())
            return result;
        convert(handles);
    }
    if (m_optionWords.entityAttributes == 1)
    {
        result.Merge(ConvertEntityTextures(representation, format));
        result.Merge(ConvertEntityMaterials(representation, format));
    }
    return result;
}

namespace
{
// The handles of one element's "location", after resolving its external reference when asked.
template <typename Element>
Result LocationHandles(Element* element, const eRepresentationFormatType& format, Array<Handle>& handles,
                       bool resolve, bool mayResolve)
{
    Result result;
    // An element of another format gives no handles and no error, so callers need not sort
    // elements by format first.
    if (!element || element->GetFormat() != format)
        return result;
    // External references are resolved for DOV only. Through mayResolve a caller can hold this
    // back; GetRepresentationLocationHandles does so when its array already has handles.
    if (resolve && mayResolve && format == eRepresentationFormatTypeDOV &&
        element->HasExternalRefURI())
    {
        Result resolved;
        if (!element->ResolveExternalRefURI())
        {
            String text;
            element->GetExternalRefURI(text);
            resolved.AddError(1, 2,
                              String("The external reference '") + text + String("' of ") +
                                  ObjectLabel(element) + String(" does not resolve"));
        }
        // The failure goes to the message handler, if there is one, and also into the result, on
        // which ConvertRepresentation stops. The location is not read in this case.
        if (!resolved.Ok())
        {
            for (const varnel_api::Error& error : resolved.Errors())
                if (MessageHandler* handler = GetMessageHandler())
                    handler->Info(RYNA_STATIC_STRING, error.text.ToUTF8().c_str());
            result.Merge(resolved);
            return result;
        }
    }
    // Read only after any resolving, so that handles brought in by that step are picked up.
    // Without the attribute the array stays as it was.
    varnel_api::Reference location;
    if (element->GetAttributeValue(String("location"), location))
        for (const Handle& handle : location.GetHandles())
            handles.Append(handle);
    return result;
}
} // namespace

Result RYNWriter::GetRepresentationLocationHandles(Representation* representation,
                                                   const eRepresentationFormatType& format, Array<Handle>& handles,
                                                   bool resolve)
{
    return LocationHandles(representation, format, handles, resolve, handles.IsEmpty());
}

Result RYNWriter::GetCompoundRepLocationHandles(CompoundRep* compound, const eRepresentationFormatType& format,
                                                Array<Handle>& handles, bool resolve)
{
    return LocationHandles(compound, format, handles, resolve, true);
}

// Filters the handles down to usable bodies, finds the part that will hold them, then treats each
// body by its type. Wire bodies gather in one B-rep and point bodies in one point set, both
// attached after the loop; the remaining types are added to the part as kernel bodies.
Result RYNWriter::ConvertDOVBodies(const Array<Handle>& handles, RynkHierarchy* node, const NodeRequest& request,
                                   Representation* representation, ShapeState& state)
{
    Result result;
    // Only live bodies go on; anything else is named, an empty body skipped.
    std::vector<gk_tag_t> bodies;
    for (const Handle& handle : handles)
    {
        const gk_tag_t tag = handle.GetTag();
        int cls = 0;
        // The handle type is tested first so that the kernel is asked only about DOV tags. The
        // class query then rejects tags it does not know as well as entities that are not bodies.
        if (handle.GetType() != String("DOV") || tag == 0 || GK_ENTITY_ask_class(tag, &cls) != GK_OK ||
            cls != GK_CLASS_body)
        {
            result.AddError(1, 2,
                            String("A handle of representation ") + Named(representation) +
                                String(" is no kernel body and was not exported"));
            continue;
        }
        int type = 0;
        // Declared inside the loop so that the three arrays are freed before the next handle, also
        // when this one is skipped.
        KernelArray<gk_tag_t> faces, edges, vertices;
        GK_BODY_ask_type(tag, &type);
        GK_BODY_ask_faces(tag, &faces.count, &faces.data);
        GK_BODY_ask_edges(tag, &edges.count, &edges.data);
        GK_BODY_ask_vertices(tag, &vertices.count, &vertices.data);
        const bool empty = type == GK_BODY_TYPE_empty || type == GK_BODY_TYPE_unset ||
                           ((type == GK_BODY_TYPE_solid || type == GK_BODY_TYPE_sheet || type == GK_BODY_TYPE_general) &&
                            faces.count == 0 && edges.count == 0) ||
                           vertices.count == 0;
        if (empty)
        {
            Warn(result, String("An empty kernel body of representation ") + Named(representation) +
                             String(" was skipped"));
            continue;
        }
        bodies.push_back(tag);
    }
    // Leaving here avoids asking for a content part when nothing would go into it.
    if (bodies.empty())
        return result;

    // A part node takes the bodies itself; for any other node GetContentPartNode supplies the
    // part.
    RynkPart* target = IsPartNode(node) ? static_cast<RynkPart*>(node)
                                        : GetContentPartNode(node, request, representation);
    if (!target)
        return result;
    const bool subNode = target != node;
    // The whole batch gets the scale attribute, including the wire and point bodies that are
    // converted below.
    SetDOVScaleAttribute(bodies);
    RynkBrep* existing = nullptr;
    // Wires are added to a B-rep the part already has. hadBrep remembers this for the end, where
    // only a B-rep made during this call is attached and released.
    const bool hadBrep = target->getBrep(existing) == 1 && existing;
    RynkBrep* wireframe = hadBrep ? existing : nullptr;
    RynkPointSet* points = nullptr;
    bool subNodeMarked = false;
    for (gk_tag_t body : bodies)
    {
        int type = 0;
        GK_BODY_ask_type(body, &type);
        if (type == GK_BODY_TYPE_wire)
        {
            result.Merge(ConvertWireBody(body, wireframe));
            continue;
        }
        if (type == GK_BODY_TYPE_point)
        {
            result.Merge(ConvertPointBody(body, points));
            continue;
        }
        // A body the part holds (a reused node, a document exported again) is not added twice.
        if (!ContentOf(target).bodies.insert(body).second)
            continue;
        target->addKernelBody(body);
        // The node gets the type property once per ConvertPartShapes run, tracked in state, and a
        // sub-node once per call, tracked in subNodeMarked. With two new bodies in a sub-node and
        // a fresh state, the first body's property goes onto both node and sub-node; the second
        // body's property goes nowhere and is released by its holder.
        if (!subNode && state.brepTypeAdded)
            continue;
        Held<RynkProperty> property(MakeBrepTypeProperty("DOVBrep"));
        if (!property.entity)
            continue;
        if (!state.brepTypeAdded)
        {
            node->addProperty(property.entity);
            state.brepTypeAdded = true;
        }
        if (subNode && !subNodeMarked)
        {
            target->addProperty(property.entity);
            subNodeMarked = true;
        }
    }
    // The pointer is still null when no point body produced a set. The creation reference is let
    // go only after the part has been given the set.
    if (points)
    {
        target->addShape(0, points);
        points->unref();
    }
    if (!hadBrep && wireframe)
    {
        target->setBrep(wireframe);
        wireframe->unref();
    }
    return result;
}

void RYNWriter::SetDOVScaleAttribute(const std::vector<gk_tag_t>& bodies)
{
    if (bodies.empty())
        return;
    double factor = 1.0;
    GetUnitsPerMetre(m_currentUnits, factor);
    // This is the inverse of the factor by which ConvertBCurveToXYZCurve and ConvertPointBody
    // multiply kernel coordinates. With 1000 units per metre the stored value is 0.001.
    const double value = 1.0 / factor;
    const gk_tag_t definition = ScaleDefinition();
    if (!definition)
        return;
    for (gk_tag_t body : bodies)
    {
        // A body exported before keeps one attribute, set again.
        gk_tag_t attrib = FirstAttribute(body, definition);
        if (attrib)
        {
            GK_ATTRIB_set_doubles(attrib, 0, 1, &value);
            continue;
        }
        // A body that cannot take the attribute is passed over without a message, and the others
        // still get theirs.
        if (GK_ATTRIB_create_empty(body, definition, &attrib) != GK_OK || !attrib)
            continue;
        // A definition received from a transmit file has no field names.
        if (GK_ATTRIB_set_named_doubles(attrib, kScaleField, 1, &value) != GK_OK)
            GK_ATTRIB_set_doubles(attrib, 0, 1, &value);
    }
}

// Adds one wire for each edge that converts. The B-rep is made when the first curve succeeds, so a
// body without a usable edge leaves a null pointer null, and several bodies can share one B-rep.
// The reference to a newly made B-rep passes to the caller.
Result RYNWriter::ConvertWireBody(gk_tag_t body, RynkBrep*& brep)
{
    Result result;
    int type = 0;
    KernelArray<gk_tag_t> edges;
    if (GK_BODY_ask_type(body, &type) != GK_OK || type != GK_BODY_TYPE_wire ||
        GK_BODY_ask_edges(body, &edges.count, &edges.data) != GK_OK || edges.count < 1)
        return result;
    // Looked up once per body. A name the session does not know gives 0, and the matching step is
    // then skipped for the edges.
    const gk_tag_t idDefinition = FindDefinition("DOV_ENTITY_ID");
    const gk_tag_t colourDefinition = FindDefinition("KVR/VUDI_COLOUR");
    const gk_tag_t styleDefinition = FindDefinition("TRANSLATOR/DRAW_STYLE");
    for (int i = 0; i < edges.count; ++i)
    {
        const gk_tag_t edge = edges.data[i];
        gk_tag_t curve = 0;
        gk_interval_t interval{};
        int cls = 0;
        // A failing edge is left out while the rest of the body goes on.
        if (GK_EDGE_ask_curve(edge, &curve) != GK_OK || !curve || GK_EDGE_find_interval(edge, &interval) != GK_OK ||
            GK_ENTITY_ask_class(curve, &cls) != GK_OK)
            continue;
        // Every edge's curve becomes a B-curve of its own over the edge's interval, so that clamping
        // never touches the body and a B-curve edge gives only the part of the curve it runs over.
        ScratchEntity bcurve;
        gk_logical_t exact = 1;
        if (GK_CURVE_make_bcurve(curve, interval, 0, 0, 1e-8, &bcurve.tag, &exact) != GK_OK || !bcurve.tag)
            continue;
        RynkXYZCurve* xyz = nullptr;
        result.Merge(ConvertBCurveToXYZCurve(bcurve.tag, xyz));
        if (!xyz)
            continue;
        // Lets go of this function's reference at the end of the iteration, also when no wire can
        // be made. Otherwise setGeometry has been given the curve by then.
        Held<RynkXYZCurve> heldCurve(xyz);
        if (!brep)
            brep = RynkEntityFactory::createBrep(-1);
        if (!brep)
            return result;
        // The wire keeps -1 when the edge carries no id. The kernel is first asked whether the
        // edge may own this definition at all, and only the first integer of field 0 is used.
        int id = -1;
        gk_logical_t mayOwn = 0;
        if (idDefinition && GK_ENTITY_may_own_attdef(edge, idDefinition, &mayOwn) == GK_OK && mayOwn)
            if (gk_tag_t attrib = FirstAttribute(edge, idDefinition))
            {
                KernelArray<int> ids;
                if (GK_ATTRIB_ask_ints(attrib, 0, &ids.count, &ids.data) == GK_OK && ids.count > 0)
                    id = ids.data[0];
            }
        Held<RynkWire> wire(RynkEntityFactory::createWire(id));
        if (!wire.entity)
            continue;
        wire.entity->setGeometry(xyz);
        if (gk_tag_t attrib = FirstAttribute(edge, colourDefinition))
        {
            KernelArray<double> rgb;
            // Any other count leaves the wire without a material, because WireMaterial reads
            // exactly three values.
            if (GK_ATTRIB_ask_doubles(attrib, 0, &rgb.count, &rgb.data) == GK_OK && rgb.count == 3)
            {
                Held<RynkMaterial> material(WireMaterial(rgb.data));
                wire.entity->setMaterial(material.entity);
            }
        }
        if (gk_tag_t attrib = FirstAttribute(edge, styleDefinition))
        {
            char* name = nullptr;
            GK_ATTRIB_ask_string(attrib, 0, &name);
            const int code = LineStyleCode(name);
            // The string is freed only after LineStyleCode has compared it; the code is a plain
            // number and outlives it.
            GK_MEMORY_free(name);
            KernelArray<double> width;
            // Field 0 gave the style name and field 1 gives the width. Without a width the style
            // code is still set, with -1.0f passed in place of the width.
            if (GK_ATTRIB_ask_doubles(attrib, 1, &width.count, &width.data) == GK_OK && width.count > 0)
                wire.entity->setLineStyle(code, 4, static_cast<float>(width.data[0]));
            else
                wire.entity->setLineStyle(code, 0, -1.0f);
        }
        brep->addWire(wire.entity);
    }
    return result;
}

// Produces a curve whose active knot span is 0 to 1 and whose control points are in the current
// units. Some failures add no message, so callers must test out rather than the result. Clamping
// changes the given B-curve itself, which is why ConvertWireBody passes a scratch entity.
Result RYNWriter::ConvertBCurveToXYZCurve(gk_tag_t bcurve, RynkXYZCurve*& out)
{
    Result result;
    out = nullptr;
    GK_BCURVE_clamp_knots(bcurve, 1);
    gk_bcurve_sf_t sf{};
    if (GK_BCURVE_ask(bcurve, &sf) != GK_OK)
        return result;
    KernelArray<double> vertices, knots;
    KernelArray<int> multiplicities;
    // The holders take over the kernel's arrays straight after the query, so each return below
    // frees them. Their counts are not used.
    vertices.data = sf.vertices;
    knots.data = sf.knots;
    multiplicities.data = sf.knot_mult;
    const int degree = sf.degree, count = sf.n_vertices, dimension = sf.vertex_dim;
    std::vector<double> expanded;
    long long total = 0;
    for (int i = 0; i < sf.n_knots; ++i)
        total += sf.knot_mult[i] > 0 ? sf.knot_mult[i] : 0;
    // A full knot vector has count + degree + 1 entries. For degree 3, 4 vertices and two distinct
    // knots of multiplicity 4, total is 8 = 4 + 3 + 1 and the curve is accepted. The index
    // arithmetic below relies on this, and dimension must be 3 for plain or 4 for weighted
    // vertices.
    if (degree < 1 || count <= degree || (dimension != 3 && dimension != 4) ||
        total != static_cast<long long>(count) + degree + 1)
    {
        Warn(result, String("A B-curve whose counts disagree was left out"));
        return result;
    }
    expanded.reserve(static_cast<std::size_t>(total));
    // Repeats each distinct knot by its multiplicity: knots 2 and 4, four times each, become 2, 2,
    // 2, 2, 4, 4, 4, 4.
    for (int i = 0; i < sf.n_knots; ++i)
        expanded.insert(expanded.end(), static_cast<std::size_t>(sf.knot_mult[i]), sf.knots[i]);
    // The active span runs from entry degree to entry total - 1 - degree. In the same example
    // these are entries 3 and 4, holding 2 and 4. Subtracting the start makes them 0 and 2, and
    // dividing by the span of 2 leaves four zeros and four ones.
    const double start = expanded[static_cast<std::size_t>(degree)];
    for (double& knot : expanded)
        knot -= start;
    const double span = expanded[static_cast<std::size_t>(total - 1 - degree)];
    // The negated comparison also refuses a NaN, which a plain test for span <= 0 would let
    // through. A zero span would make the division below meaningless.
    if (!(span > 0) || !std::isfinite(span))
    {
        Warn(result, String("A B-curve with an empty active span was left out"));
        return result;
    }
    for (double& knot : expanded)
        knot /= span;
    Held<RynkXYZCurve> curve(RynkEntityFactory::createXYZCurve(degree, count));
    if (!curve.entity || curve.entity->setKnots(expanded.data(), static_cast<int>(total)) != 1)
        return result;
    double factor = 1.0;
    GetUnitsPerMetre(m_currentUnits, factor);
    // A copy is scaled, so the kernel's array stays as received. Only the first three values of
    // each vertex are multiplied; with dimension 4 the weight is stepped over and keeps its value.
    std::vector<double> points(sf.vertices, sf.vertices + static_cast<std::size_t>(count) * dimension);
    for (int i = 0; i < count; ++i)
        for (int c = 0; c < 3; ++c)
            points[static_cast<std::size_t>(i * dimension + c)] *= factor;
    if (curve.entity->setControlPoints(points.data(), count, dimension) != 1)
        return result;
    // Ownership passes to the caller, and clearing the holder keeps its destructor from releasing
    // the curve. The earlier returns leave out null and let the holder release whatever was made.
    out = curve.entity;
    curve.entity = nullptr;
    return result;
}

// Collects the points of the body's vertices and then those in its geometry list. The set is made
// on first need and carried from body to body by the caller, who also owns its reference.
Result RYNWriter::ConvertPointBody(gk_tag_t body, RynkPointSet*& points)
{
    Result result;
    double factor = 1.0;
    GetUnitsPerMetre(m_currentUnits, factor);
    const auto add = [&](gk_tag_t point)
    {
        gk_vector_t at{};
        if (GK_POINT_ask(point, &at) != GK_OK)
            return;
        // Scaling is done in double and narrowed to float last. With a factor of 1000, a
        // coordinate of 0.0125 becomes 12.5.
        const float xyz[3] = {static_cast<float>(at.coord[0] * factor), static_cast<float>(at.coord[1] * factor),
                              static_cast<float>(at.coord[2] * factor)};
        points->addPoint(xyz);
    };
    // Must succeed before add is called, because add uses the set without testing it. Once a set
    // exists, further calls return true without making another.
    const auto make = [&]() { return points || (points = RynkEntityFactory::createPointSet()) != nullptr; };
    KernelArray<gk_tag_t> vertices;
    if (GK_BODY_ask_vertices(body, &vertices.count, &vertices.data) == GK_OK)
        for (int i = 0; i < vertices.count; ++i)
        {
            gk_tag_t point = 0;
            if (!make())
                return result;
            if (GK_VERTEX_ask_point(vertices.data[i], &point) == GK_OK)
                add(point);
        }
    KernelArray<gk_tag_t> geoms;
    if (GK_PART_ask_geoms(body, &geoms.count, &geoms.data) == GK_OK)
        for (int i = 0; i < geoms.count; ++i)
        {
            if (!make())
                return result;
            int cls = 0;
            // The geometry list can hold other classes than points; those are passed over.
            if (GK_ENTITY_ask_class(geoms.data[i], &cls) == GK_OK && cls == GK_CLASS_point)
                add(geoms.data[i]);
        }
    return result;
}

// Each entity texture gets a list of its own, holding at most one converted image, which
// ApplyAttributes then spreads over the referenced entities. When no image results, the list stays
// empty and nothing is applied.
Result RYNWriter::ConvertEntityTextures(Representation* representation, const eRepresentationFormatType& format)
{
    Result result;
    for (EntityTexture* entityTexture : representation->GetEntityTextures())
    {
        Held<RynkEntityList> list(RynkEntityFactory::createEntityList(0));
        if (!list.entity)
            continue;
        Texture* texture = entityTexture->HasTextureRef() ? Texture::Cast(entityTexture->ResolveTextureRef()) : nullptr;
        if (texture)
        {
            // The first mapping met for a texture name stays; later entity textures with the same
            // name do not replace it.
            if (MappingGeometry* mapping = entityTexture->GetMappingGeometry())
                if (!m_mappingGeometryMap.Contains(texture->GetName()))
                    m_mappingGeometryMap.Add(texture->GetName(), mapping);
            if (RynkTexImage* image = ConvertTexture(texture, entityTexture, &result))
            {
                list.entity->add(image);
                // The list has been given the image, so the reference from ConvertTexture is let
                // go here, unlike the cached materials in ConvertEntityMaterials.
                image->unref();
            }
        }
        if (list.entity->count() > 0)
            ApplyAttributes(representation, entityTexture->GetEntityRefs(), list.entity, format);
    }
    return result;
}

// The entity material's own colours win: its material reference is followed only when it has none.
// Several colours can put several materials into the list, of which RYN entities take only the
// first, while DOV faces are offered each one.
Result RYNWriter::ConvertEntityMaterials(Representation* representation, const eRepresentationFormatType& format)
{
    Result result;
    for (EntityMaterial* entityMaterial : representation->GetEntityMaterials())
    {
        Held<RynkEntityList> list(RynkEntityFactory::createEntityList(0));
        if (!list.entity)
            continue;
        const Array<Colour*> colours = GetColours(entityMaterial);
        // Materials stay the writer's cache's; the list takes its own reference.
        const auto take = [&](const Result& step, RynkMaterial* material)
        {
            result.Merge(step);
            if (material)
                list.entity->add(material);
        };
        if (colours.IsEmpty())
        {
            Object* referenced = entityMaterial->HasMaterialRef() ? entityMaterial->ResolveMaterialRef() : nullptr;
            // The class is tested before the cast. A reference to an object of another class gives
            // a warning; one that resolves to nothing is passed over silently.
            if (referenced && referenced->IsSubClass(varnelClassMaterial))
            {
                RynkMaterial* material = nullptr;
                const Result made = ConvertMaterial(Material::Cast(referenced), material, nullptr);
                take(made, material);
            }
            else if (referenced)
                Warn(result, String("The material reference of an entity material names ") + ObjectLabel(referenced) +
                                 String(", which is no material"));
        }
        else
            for (Colour* colour : colours)
            {
                RynkMaterial* material = nullptr;
                const Result made = ConvertColour(colour, material, nullptr);
                take(made, material);
            }
        if (list.entity->count() > 0)
            ApplyAttributes(representation, entityMaterial->GetEntityRefs(), list.entity, format);
    }
    return result;
}

// An empty reference list means the whole representation, so the attributes go to all handles it
// gives for this format. Otherwise only the referenced entities receive them.
void RYNWriter::ApplyAttributes(Representation* representation, const Array<LocatorRef*>& references,
                                RynkEntityList* list, const eRepresentationFormatType& format)
{
    if (references.IsEmpty())
    {
        Array<Handle> handles;
        GetRepresentationHandles(representation, format, handles);
        ApplyAttributesToHandles(handles, list, format);
    }
    else
        ApplyAttributesToEntityRefs(references, list, format);
}

void RYNWriter::ApplyAttributesToEntityRefs(const Array<LocatorRef*>& references, RynkEntityList* list,
                                            const eRepresentationFormatType& format)
{
    for (LocatorRef* reference : references)
    {
        if (!reference)
            continue;
        Handle handle = reference->GetLocationURI();
        // A handle already present is used as it is; the location is resolved only when it is
        // null.
        if (handle.IsNull())
            reference->ResolveLocationURI(handle);
        // A reference can name a document object instead of geometry. A representation or compound
        // rep is expanded into its handles, without resolving a compound rep's external reference.
        // An object of another class leaves the array empty, so nothing is applied.
        if (Object* object = varnel_api::HandleObject(handle))
        {
            Array<Handle> handles;
            if (object->IsSubClass(varnelClassRepresentation))
                GetRepresentationHandles(Representation::Cast(object), format, handles);
            else if (object->IsSubClass(varnelClassCompoundRep))
                GetCompoundRepLocationHandles(CompoundRep::Cast(object), format, handles, false);
            ApplyAttributesToHandles(handles, list, format);
        }
        else if (!handle.IsNull())
            ApplyAttributesToEntity(handle, list, format);
    }
}

void RYNWriter::ApplyAttributesToHandles(const Array<Handle>& handles, RynkEntityList* list,
                                         const eRepresentationFormatType& format)
{
    for (const Handle& handle : handles)
        ApplyAttributesToEntity(handle, list, format);
}

// For DOV, a face is given the list's attributes directly and a body passes them to its faces;
// other classes are ignored. For RYN, only the first list entry is used, on a single face or on
// the faces of a B-rep.
void RYNWriter::ApplyAttributesToEntity(const Handle& handle, RynkEntityList* list,
                                        const eRepresentationFormatType& format)
{
    if (format == eRepresentationFormatTypeDOV)
    {
        const gk_tag_t tag = handle.GetTag();
        int cls = 0;
        if (tag == 0 || GK_ENTITY_ask_class(tag, &cls) != GK_OK)
            return;
        if (cls == GK_CLASS_face)
            for (int i = 0; i < list->count(); ++i)
            {
                RynkEntity* entry = (*list)[i];
                int index = 0;
                // The cast to RynkAttrib holds only after this test, so entries of other types are
                // skipped.
                if (entry && entry->isOfSubType(RynkAttrib::classTypeID))
                    RynkDOVFace::addAttrib(tag, static_cast<RynkAttrib*>(entry), index);
            }
        else if (cls == GK_CLASS_body)
            AddAttributesToBodyFaces(tag, list);
        return;
    }
    // The count test protects the access to entry 0 below.
    if (format != eRepresentationFormatTypeRYN || handle.IsNull() || list->count() < 1)
        return;
    auto* entity = static_cast<RynkEntity*>(handle.GetPointer());
    RynkEntity* first = (*list)[0];
    if (entity->isOfType(RynkTypeId::Brep) == 1)
        AddAttributeToBrepFaces(static_cast<RynkBrep*>(entity), first);
    else if (entity->isOfType(RynkTypeId::Face) == 1)
        SetFaceAttribute(static_cast<RynkFace*>(entity), first);
}

void RYNWriter::AddAttributesToBodyFaces(gk_tag_t body, RynkEntityList* list)
{
    KernelArray<gk_tag_t> faces;
    if (GK_BODY_ask_faces(body, &faces.count, &faces.data) != GK_OK)
        return;
    // Each face is paired with each list entry: 6 faces and 2 attributes make 12 addAttrib calls.
    // AddAttribute calls use the face tag, so no toolkit face object is needed.
    for (int f = 0; f < faces.count; ++f)
        for (int i = 0; i < list->count(); ++i)
        {
            RynkEntity* entry = (*list)[i];
            int index = 0;
            if (entry && entry->isOfSubType(RynkAttrib::classTypeID))
                RynkDOVFace::addAttrib(faces.data[f], static_cast<RynkAttrib*>(entry), index);
        }
}

// The attribute's type decides which setter is used. An attribute that is neither image nor
// material leaves the face as it was, as does a null argument.
void RYNWriter::SetFaceAttribute(RynkFace* face, RynkEntity* attribute)
{
    if (!face || !attribute)
        return;
    if (attribute->isOfType(RynkTypeId::TexImage) == 1)
        face->setTexImage(static_cast<RynkTexImage*>(attribute));
    else if (attribute->isOfType(RynkTypeId::Material) == 1)
        face->setMaterial(static_cast<RynkMaterial*>(attribute));
}

void RYNWriter::AddAttributeToBrepFaces(RynkBrep* brep, RynkEntity* attribute)
{
    if (!brep || !attribute)
        return;
    // Each visited face is passed the same attribute object, with SetFaceAttribute choosing
    // between image and material.
    const auto set = [&](RynkFace* face)
    {
        SetFaceAttribute(face, attribute);
        return false;
    };
    ForEachBrepFace(brep, set);
}

} // namespace rynadapter
