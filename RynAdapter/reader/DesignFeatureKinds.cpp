// Each kind of design feature into its schema element; the frame is DesignFeatures.cpp.
#include <cmath>

#include "common/DesignFeatureFields.h"
#include "common/StringConversions.h"
#include "reader/RYNReader.h"
#include "reader/Units.h"
#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkFeature.h"
#include "ryntk/RynkHierarchy.h"

namespace rynadapter
{
using namespace varnel60;
using varnel_api::Array;
using varnel_api::Object;
using varnel_api::Result;
using varnel_api::String;
using varnel_api::Vector;

// The toolkit's value, when it has one, onto the element (`tk` and `sc` in scope).
#define IMPORT_FIELD(Kind, Name, Arg) IMPORT_##Kind(Name, Arg)
// Scaled comes from the field table's third argument. When true the value is multiplied by
// FeatureUnitFactor, so with a factor of 0.001 a toolkit 8 becomes 0.008; otherwise the number
// passes unchanged. A getter result other than 1 leaves the schema attribute unset instead of
// writing the initial 0.
#define IMPORT_REAL(Name, Scaled)                                                                            \
    {                                                                                                        \
        double v = 0;                                                                                        \
        if (tk->get##Name(v) == 1)                                                                           \
            sc->Set##Name(Scaled ? v * FeatureUnitFactor : v);                                                               \
    }
// The comma operator puts the conversion inside the condition, so it runs only after the getter
// has succeeded and before the emptiness test. An empty text leaves the attribute unset. Arg is
// there only to fit the common table shape.
#define IMPORT_TEXT(Name, Arg)                                                                               \
    {                                                                                                        \
        RynkString t;                                                                                        \
        String v;                                                                                            \
        if (tk->get##Name(t) == 1 && (ToVARNELString(t, v), !v.IsEmpty()))                                   \
            sc->Set##Name(v);                                                                                \
    }
// Any reported value is written, zero and negatives included; compare IMPORT_POSINT.
#define IMPORT_INT(Name, Arg)                                                                                \
    {                                                                                                        \
        int v = 0;                                                                                           \
        if (tk->get##Name(v) == 1)                                                                           \
            sc->Set##Name(v);                                                                                \
    }
// Zero and negative numbers count as "no value" here, so the attribute stays unset for them.
#define IMPORT_POSINT(Name, Arg)                                                                             \
    {                                                                                                        \
        int v = 0;                                                                                           \
        if (tk->get##Name(v) == 1 && v > 0)                                                                  \
            sc->Set##Name(v);                                                                                \
    }
// Only a non-zero value is written. A toolkit 0 leaves the attribute absent, where IMPORT_BOOL
// would write an explicit false, so swapping the two kinds changes the output.
#define IMPORT_FLAG(Name, Arg)                                                                               \
    {                                                                                                        \
        int v = 0;                                                                                           \
        if (tk->get##Name(v) == 1 && v != 0)                                                                 \
            sc->Set##Name(true);                                                                             \
    }
// Both states are written, so a reported false can be told from a value the toolkit does not have.
#define IMPORT_BOOL(Name, Arg)                                                                               \
    {                                                                                                        \
        int v = 0;                                                                                           \
        if (tk->get##Name(v) == 1)                                                                           \
            sc->Set##Name(v != 0);                                                                           \
    }
// All three coordinates are lengths and are scaled alike. The array has no initial values, so it
// may be read only after the getter has returned 1.
#define IMPORT_POSITION(Name, Arg)                                                                           \
    {                                                                                                        \
        double v[3];                                                                                         \
        if (tk->get##Name(v) == 1)                                                                           \
            sc->Set##Name(Vector(v[0] * FeatureUnitFactor, v[1] * FeatureUnitFactor, v[2] * FeatureUnitFactor));                                             \
    }
// A direction has no length unit, so it is not scaled. It is not normalised here either; the
// components go on as the toolkit gives them.
#define IMPORT_DIRECTION(Name, Arg)                                                                          \
    {                                                                                                        \
        double v[3];                                                                                         \
        if (tk->get##Name(v) == 1)                                                                           \
            sc->Set##Name(Vector(v[0], v[1], v[2]));                                                         \
    }
// The third table argument is the name table for the code. A code for which FeatureCodeName gives
// null is dropped and the attribute stays unset.
#define IMPORT_TEXTENUM(Name, Table)                                                                         \
    {                                                                                                        \
        int v = 0;                                                                                           \
        if (tk->get##Name(v) == 1)                                                                           \
            if (const char* name = FeatureCodeName(Table, v))                                                \
                sc->Set##Name(String(name));                                                                 \
    }
// The toolkit code is cast straight to the schema enum, which requires both to use the same
// numbering from 0. The range test guards the cast: with a count of 3, codes 0 to 2 pass, while -1
// and 3 leave the attribute unset.
#define IMPORT_ENUMF(Name, Enum)                                                                             \
    {                                                                                                        \
        int v = 0;                                                                                           \
        if (tk->get##Name(v) == 1 && v >= 0 && v < Enum##_info.count)                                        \
            sc->Set##Name(Enum(v));                                                                          \
    }

namespace
{
// Reuses the element's property group when there is one, so that length, volume, thickness and the
// later suppression property end up in the same group and not in one group each.
PropertyGroup* GroupOf(StructureUsage* element)
{
    return element->HasPropertyGroup() ? element->GetPropertyGroup() : element->AddPropertyGroup();
}

// Column-major toolkit matrix, translation in 12 to 14, into a transform in metres.
Transform* FeatureTransform(const double m[16], double f, Result& out)
{
    double rows[16];
    // Transposes while copying and scales only the translation. For r = 0 and c = 3 it reads
    // m[12], multiplies it by f and writes rows[3]; the rotation part and the bottom row keep the
    // factor 1.0. Scaling those as well would distort the axes.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            rows[4 * r + c] = m[4 * c + r] * (c == 3 && r < 3 ? f : 1.0);
    return MakeTransform(rows, out);
}

// When MakeTransform gives no transform the element is left without one, and whatever was reported
// stays in out.
void SetFeatureTransform(StructureUsage* element, const double m[16], double f, Result& out)
{
    if (Transform* transform = FeatureTransform(m, f, out))
        element->SetTransform(transform);
}
} // namespace

// Fills a Thread that the caller has already added to its parent. Hole components, counterbores
// and threaded features all come through here, so a change to the thread fields affects all three.
Result RYNReader::ConvertThread(Result& out, RynkThread* tk, Thread* sc)
{
    if (!tk || !sc)
        return out;
    // The table applies IMPORT_FIELD to its rows, and each row's kind picks one of the macros
    // above. The expansions refer to tk and sc by name, so these parameters cannot be renamed.
    RYN_THREAD_FIELDS(IMPORT_FIELD)
    return out;
}

// Works like ConvertThread: the caller adds the HolePosition and this fills it from the field
// table.
Result RYNReader::ConvertHolePosition(Result& out, RynkHolePosition* tk, HolePosition* sc)
{
    if (!tk || !sc)
        return out;
    RYN_HOLE_POSITION_FIELDS(IMPORT_FIELD)
    return out;
}

// The toolkit class decides which schema child is added to the hole. Each branch converts the
// faces first, then any threads, then the plain fields. An element of another class adds neither a
// child nor a sequence entry.
Result RYNReader::ConvertHoleElement(Result& out, RynkHierarchy* node, ProductRevisionView* view,
                                     RynkFeature* feature, RynkHoleElement* element, HoleFeature* hole)
{
    if (!element || !hole)
        return out;
    // Holds whichever child was created, so that the single AddSequenceRef at the end serves all
    // three branches.
    Object* made = nullptr;
    if (auto* tk = dynamic_cast<RynkHoleComponent*>(element))
    {
        HoleComponent* sc = hole->AddHoleComponent();
        made = sc;
        // The component receives the face locators, but the hole is passed as owner of the
        // references those locators point to. Both arguments are needed and must not be swapped.
        ConvertHoleElementFaces(out, node, view, feature, element, sc, hole);
        int count = 0;
        // The count starts at 0, so the loop does nothing if the toolkit writes no number.
        tk->numThreads(count);
        for (int i = 0; i < count; ++i)
        {
            RynkThread* thread = nullptr;
            if (tk->getThread(i, thread) == 1 && thread)
                ConvertThread(out, thread, sc->AddThread());
        }
        RYN_HOLE_COMPONENT_FIELDS(IMPORT_FIELD)
    }
    else if (auto* tk = dynamic_cast<RynkCounterBore*>(element))
    {
        CounterBore* sc = hole->AddCounterBore();
        made = sc;
        ConvertHoleElementFaces(out, node, view, feature, element, sc, hole);
        RynkThread* thread = nullptr;
        // A counterbore has at most one thread, so this getter takes no index, unlike the one for
        // hole components.
        if (tk->getThread(thread) == 1 && thread)
            ConvertThread(out, thread, sc->AddThread());
        RYN_COUNTER_BORE_FIELDS(IMPORT_FIELD)
    }
    else if (auto* tk = dynamic_cast<RynkCounterSink*>(element))
    {
        CounterSink* sc = hole->AddCounterSink();
        made = sc;
        ConvertHoleElementFaces(out, node, view, feature, element, sc, hole);
        RYN_COUNTER_SINK_FIELDS(IMPORT_FIELD)
    }
    // Components, counterbores and countersinks are added through separate calls. The sequence
    // records the order in which the toolkit listed them, for example counterbore then component,
    // across those types.
    if (made)
        hole->AddSequenceRef(made);
    return out;
}

// Builds the HoleFeature, then its positions, then its elements, and ends with the parts shared
// with threaded features. Positions and elements the toolkit fails to deliver are skipped without
// stopping the rest.
Result RYNReader::ConvertHoleFeature(Result& out, RynkHierarchy* node, ProductRevisionView* view,
                                     FeatureDescriptions* descriptions, RynkFeature* feature)
{
    // The cast gives null both for a null feature and for one of another class; in either case
    // nothing is added to the document.
    auto* tk = dynamic_cast<RynkHoleFeature*>(feature);
    if (!tk || !descriptions)
        return out;
    auto* sc = new HoleFeature;
    if (!sc)
        return out;
    // From here on the feature hangs under the descriptions, so the steps below fill an object
    // that already has its place.
    descriptions->AddFeature(sc);
    RYN_HOLE_FEATURE_FIELDS(IMPORT_FIELD)
    int count = 0;
    tk->numHolePositions(count);
    for (int i = 0; i < count; ++i)
    {
        RynkHolePosition* position = nullptr;
        if (tk->getHolePosition(i, position) == 1 && position)
            ConvertHolePosition(out, position, sc->AddHolePosition());
    }
    tk->numHoleElements(count);
    // Elements are converted in toolkit order, because ConvertHoleElement appends to the hole's
    // sequence as it goes.
    for (int i = 0; i < count; ++i)
    {
        RynkHoleElement* element = nullptr;
        if (tk->getHoleElement(i, element) == 1 && element)
            ConvertHoleElement(out, node, view, feature, element, sc);
    }
    return ConvertFeatureCommon(out, node, view, feature, sc);
}

// Differs from a hole in that the threads hang directly on the feature and the faces belong to the
// feature itself, not to single hole elements.
Result RYNReader::ConvertThreadedFeature(Result& out, RynkHierarchy* node, ProductRevisionView* view,
                                         FeatureDescriptions* descriptions, RynkFeature* feature)
{
    auto* tk = dynamic_cast<RynkThreadedFeature*>(feature);
    if (!tk || !descriptions)
        return out;
    auto* sc = new ThreadedFeature;
    if (!sc)
        return out;
    descriptions->AddFeature(sc);
    RYN_THREADED_FEATURE_FIELDS(IMPORT_FIELD)
    int count = 0;
    tk->numThreads(count);
    for (int i = 0; i < count; ++i)
    {
        RynkThread* thread = nullptr;
        if (tk->getThread(i, thread) == 1 && thread)
        {
            // The same Thread is filled and then entered in the sequence, so the sequence follows
            // the toolkit's thread order.
            Thread* made = sc->AddThread();
            ConvertThread(out, thread, made);
            sc->AddSequenceRef(made);
        }
    }
    // The null hole element tells ConvertHoleElementFaces to read the faces from the threaded
    // feature. sc is passed twice because it both holds the locators and owns the references.
    ConvertHoleElementFaces(out, node, view, feature, nullptr, sc, sc);
    return ConvertFeatureCommon(out, node, view, feature, sc);
}

// Shared by plain continuous joins and arc welds. Length and volume become properties in the
// element's property group, after which the steps common to all design features follow.
Result RYNReader::ConvertContinuousJoinCommon(Result& out, RynkHierarchy* node, ProductRevisionView* view,
                                              RynkFeature* feature, DesignFeature* element)
{
    // A failed cast skips only the two measures below; the common part still runs, so the element
    // gets its identifier, name and references.
    auto* tk = dynamic_cast<RynkContinuousJoinFeature*>(feature);
    if (tk && element)
    {
        // These numbers are not multiplied by FeatureUnitFactor, because each property carries its
        // own unit. A length of 25 in a millimetre file stays 25 with the unit to the first power,
        // and a volume of 40 stays 40 with the unit cubed. Scaling as well would apply the unit
        // twice.
        const String unit = LengthUnitName(CurrentUnits);
        double v = 0;
        if (tk->getLength(v) == 1)
            GroupOf(element)->AddProperty(MakeLengthProperty(v, GetPoweredLengthUnit(unit, 1), ePropertyDeterminationEnumUnknown));
        if (tk->getVolume(v) == 1)
            GroupOf(element)->AddProperty(MakeVolume(v, GetPoweredLengthUnit(unit, 3), ePropertyDeterminationEnumUnknown));
    }
    return ConvertDesignFeatureCommon(out, node, view, feature, element);
}

// The counterpart of ConvertContinuousJoinCommon for surface features, with thickness in place of
// length. Plain surface additions, adhesive fills and surface welds end here.
Result RYNReader::ConvertSurfaceAddCommon(Result& out, RynkHierarchy* node, ProductRevisionView* view,
                                          RynkFeature* feature, DesignFeature* element)
{
    auto* tk = dynamic_cast<RynkSurfaceAddFeature*>(feature);
    if (tk && element)
    {
        const String unit = LengthUnitName(CurrentUnits);
        double v = 0;
        // Thickness goes through MakeMaterialThickness and not MakeLengthProperty, which keeps it
        // apart from the length that ConvertAdhesiveFillFeature adds to the same group.
        if (tk->getThickness(v) == 1)
            GroupOf(element)->AddProperty(
                MakeMaterialThickness(v, GetPoweredLengthUnit(unit, 1), ePropertyDeterminationEnumUnknown));
        if (tk->getVolume(v) == 1)
            GroupOf(element)->AddProperty(MakeVolume(v, GetPoweredLengthUnit(unit, 3), ePropertyDeterminationEnumUnknown));
    }
    return ConvertDesignFeatureCommon(out, node, view, feature, element);
}

// Turns the weld symbol into a solid primitive that the joint refers to, then imports the fields
// and the placement. Plain discrete joins and resistance welds share it.
Result RYNReader::ConvertDiscreteJoinCommon(Result& out, RynkHierarchy* node, ProductRevisionView* view,
                                            RynkFeature* feature, DesignFeature* element)
{
    auto* tk = dynamic_cast<RynkDiscreteJoinFeature*>(feature);
    auto* sc = DiscreteJoinDesignFeature::Cast(element);
    // Document is part of the test because the symbol is stored there. If any of the three is
    // null, only the common part runs.
    if (tk && sc && Document)
    {
        const double f = FeatureUnitFactor;
        // Starting at -1 means that a shape the toolkit leaves unwritten matches none of the
        // branches below.
        int shape = -1, sides = 0;
        double radius = 0, height = 0;
        if (tk->getWeldSymbol(shape, radius, height, sides) == 1)
        {
            Surface* symbol = nullptr;
            // Shape codes are 0 for a sphere, 1 for a cylinder, 2 for a cone and 3 for a prism.
            // Any other code leaves symbol null, and then no reference is added.
            if (shape == 0)
            {
                auto* sphere = new Sphere;
                sphere->SetRadius(radius * f);
                symbol = sphere;
            }
            else if (shape == 1)
            {
                auto* cylinder = new Cylinder;
                cylinder->SetRadius(radius * f);
                cylinder->SetEndV(height * f);
                cylinder->SetFilled(true);
                symbol = cylinder;
            }
            else if (shape == 2)
            {
                auto* cone = new Cone;
                // Only the radius is scaled. The angle depends on the ratio of radius to height,
                // which a common factor does not change: radius 3 and height 3 give pi/4 in any
                // unit.
                cone->SetRadius(radius * f);
                // A zero height stands the cone flat (half angle pi/2) instead of dividing by it.
                cone->SetHalfAngle(std::atan2(radius, height));
                symbol = cone;
            }
            else if (shape == 3)
            {
                auto* prism = new Prism;
                prism->SetRadius(radius * f);
                prism->SetEndV(height * f);
                prism->SetFilled(true);
                // The side count has a meaning for the prism only; the other shapes ignore it.
                prism->SetSideCount(sides);
                symbol = prism;
            }
            if (symbol)
            {
                // The symbol is stored in the document, not under the joint. The joint reaches it
                // through a reference of type implementation that holds its handle.
                Document->AddAttribOwner(symbol);
                GDEReference* reference = sc->AddReference();
                reference->SetType(eGDERelationshipTypeImplementation);
                reference->SetTargetURI(varnel_api::ObjectHandle(symbol));
            }
        }
        RYN_DISCRETE_JOIN_FIELDS(IMPORT_FIELD)
        double m[16];
        // The matrix is read only on success, and its translation takes the same factor as the
        // symbol's dimensions, so placement and size agree.
        if (tk->getTransform(m) == 1)
            SetFeatureTransform(sc, m, f, out);
    }
    return ConvertDesignFeatureCommon(out, node, view, feature, element);
}

// There are no fields of its own to import, so the element is created directly and the toolkit
// class is left for ConvertContinuousJoinCommon to check.
Result RYNReader::ConvertContinuousJoinFeature(Result& out, RynkHierarchy* node, ProductRevisionView* view,
                                               FeatureDescriptions* descriptions, RynkFeature* feature)
{
    if (!feature || !descriptions)
        return out;
    ContinuousJoinDesignFeature* sc = descriptions->AddContinuousJoinDesignFeature();
    return ConvertContinuousJoinCommon(out, node, view, feature, sc);
}

// Copies the weld's triangle strips into one construction geometry in the document and links the
// weld to it. Each primitive becomes a PolyTriangle of its own, so strip boundaries are kept.
Result RYNReader::ConvertLightweightRepresentation(Result& out, RynkTriStripSet* set, ArcWeldDesignFeature* weld)
{
    if (!set || !weld || !Document)
        return out;
    ConstructionGeometry* geometry = Document->AddConstructionGeometry();
    const double f = FeatureUnitFactor;
    int count = 0;
    set->getNumPrimitives(count);
    for (int p = 0; p < count; ++p)
    {
        const float* xyz = nullptr;
        const float* rgb = nullptr;
        int vertices = 0, colours = 0;
        // A primitive without vertex data is passed over; the remaining ones are still converted.
        if (set->getVertexData(p, xyz, vertices) != 1)
            continue;
        Array<double> points;
        // Coordinates lie flat as x, y, z triples, so 4 vertices give 12 numbers. They are widened
        // to double before scaling.
        for (int k = 0; k < 3 * vertices; ++k)
            points.Append(static_cast<double>(xyz[k]) * f);
        auto* strip = new PolyTriangle;
        strip->SetDimension(3);
        strip->SetType(ePolyTriangleEnumStrip);
        strip->SetPoints(points);
        // Only the first colour is taken, and it applies to the whole strip. The test for at least
        // one colour ensures that the three components read below exist.
        if (set->getColourData(p, rgb, colours) == 1 && colours > 0 && rgb)
        {
            Array<double> colour;
            for (int c = 0; c < 3; ++c)
                colour.Append(static_cast<double>(rgb[c]));
            strip->SetFillColour(colour);
        }
        geometry->AddSurface(strip);
    }
    // The link is by handle with type implementation, the same way a weld symbol is attached to a
    // discrete joint.
    GDEReference* reference = weld->AddReference();
    reference->SetType(eGDERelationshipTypeImplementation);
    reference->SetTargetURI(varnel_api::ObjectHandle(geometry));
    return out;
}

// Adds the arc weld's own mesh and fields, then passes on to ConvertContinuousJoinCommon for
// length, volume and the common part.
Result RYNReader::ConvertArcWeldFeature(Result& out, RynkHierarchy* node, ProductRevisionView* view,
                                        FeatureDescriptions* descriptions, RynkFeature* feature)
{
    auto* tk = dynamic_cast<RynkArcWeldFeature*>(feature);
    if (!tk || !descriptions)
        return out;
    auto* sc = new ArcWeldDesignFeature;
    if (!sc)
        return out;
    // The derived weld is added through the call for continuous joins, so the descriptions hold it
    // as one of those while its own type is kept.
    descriptions->AddContinuousJoinDesignFeature(sc);
    RynkTriStripSet* set = nullptr;
    if (tk->getLightweightRepresentation(set) == 1)
        ConvertLightweightRepresentation(out, set, sc);
    RYN_ARC_WELD_FIELDS(IMPORT_FIELD)
    return ConvertContinuousJoinCommon(out, node, view, feature, sc);
}

// Like the plain continuous join: the descriptions create the element and
// ConvertDiscreteJoinCommon checks the toolkit class.
Result RYNReader::ConvertDiscreteJoinFeature(Result& out, RynkHierarchy* node, ProductRevisionView* view,
                                             FeatureDescriptions* descriptions, RynkFeature* feature)
{
    if (!feature || !descriptions)
        return out;
    DiscreteJoinDesignFeature* sc = descriptions->AddDiscreteJoinDesignFeature();
    return ConvertDiscreteJoinCommon(out, node, view, feature, sc);
}

// Imports the fields that only resistance welds have; symbol, shared joint fields and transform
// come from ConvertDiscreteJoinCommon.
Result RYNReader::ConvertResistanceWeldFeature(Result& out, RynkHierarchy* node, ProductRevisionView* view,
                                               FeatureDescriptions* descriptions, RynkFeature* feature)
{
    auto* tk = dynamic_cast<RynkResistanceWeldFeature*>(feature);
    if (!tk || !descriptions)
        return out;
    auto* sc = new ResistanceWeldDesignFeature;
    if (!sc)
        return out;
    descriptions->AddDiscreteJoinDesignFeature(sc);
    RYN_RESISTANCE_WELD_FIELDS(IMPORT_FIELD)
    return ConvertDiscreteJoinCommon(out, node, view, feature, sc);
}

// Has no fields of its own; thickness and volume are read in ConvertSurfaceAddCommon.
Result RYNReader::ConvertSurfaceAddFeature(Result& out, RynkHierarchy* node, ProductRevisionView* view,
                                           FeatureDescriptions* descriptions, RynkFeature* feature)
{
    if (!feature || !descriptions)
        return out;
    SurfaceAddDesignFeature* sc = descriptions->AddSurfaceAddDesignFeature();
    return ConvertSurfaceAddCommon(out, node, view, feature, sc);
}

Result RYNReader::ConvertAdhesiveFillFeature(Result& out, RynkHierarchy* node, ProductRevisionView* view,
                                             FeatureDescriptions* descriptions, RynkFeature* feature)
{
    auto* tk = dynamic_cast<RynkAdhesiveFillFeature*>(feature);
    if (!tk || !descriptions)
        return out;
    auto* sc = new AdhesiveFillDesignFeature;
    if (!sc)
        return out;
    descriptions->AddSurfaceAddDesignFeature(sc);
    // Length is read here because ConvertSurfaceAddCommon handles only thickness and volume. The
    // number stays in file units, with the unit attached to the property. GroupOf creates the
    // property group that the later steps then reuse.
    double v = 0;
    if (tk->getLength(v) == 1)
        GroupOf(sc)->AddProperty(MakeLengthProperty(v, GetPoweredLengthUnit(LengthUnitName(CurrentUnits), 1),
                                                    ePropertyDeterminationEnumUnknown));
    return ConvertSurfaceAddCommon(out, node, view, feature, sc);
}

// Imports the fields of surface welds before the shared thickness, volume and common steps.
Result RYNReader::ConvertSurfaceWeldFeature(Result& out, RynkHierarchy* node, ProductRevisionView* view,
                                            FeatureDescriptions* descriptions, RynkFeature* feature)
{
    auto* tk = dynamic_cast<RynkSurfaceWeldFeature*>(feature);
    if (!tk || !descriptions)
        return out;
    auto* sc = new SurfaceWeldDesignFeature;
    if (!sc)
        return out;
    descriptions->AddSurfaceAddDesignFeature(sc);
    RYN_SURFACE_WELD_FIELDS(IMPORT_FIELD)
    return ConvertSurfaceAddCommon(out, node, view, feature, sc);
}

// Converts placement, controlled directions, the field table and an optional section plane. It
// goes straight to ConvertDesignFeatureCommon, as a datum has neither the measures of a join nor
// those of a surface.
Result RYNReader::ConvertDatumFeature(Result& out, RynkHierarchy* node, ProductRevisionView* view,
                                      FeatureDescriptions* descriptions, RynkFeature* feature)
{
    auto* tk = dynamic_cast<RynkDatumFeature*>(feature);
    if (!tk || !descriptions)
        return out;
    DatumDesignFeature* sc = descriptions->AddDatumDesignFeature();
    const double f = FeatureUnitFactor;
    double m[16];
    if (tk->getTransform(m) == 1)
        SetFeatureTransform(sc, m, f, out);
    int directions[3];
    if (tk->getControlDirections(directions) == 1)
    {
        // Stored files mean the negation: a toolkit 0 is a controlled direction.
        Array<int> values;
        // Each flag is inverted one by one, so toolkit values 0, 1, 1 are stored as 1, 0, 0. Any
        // non-zero value counts as not controlled.
        for (int d : directions)
            values.Append(d == 0 ? 1 : 0);
        sc->SetControlDirections(values);
    }
    RYN_DATUM_FIELDS(IMPORT_FIELD)
    RynkString name;
    double origin[3], second[3], third[3];
    // The section needs a document to live in, so without one the plane is dropped and only the
    // common part follows.
    if (tk->getSectionPlane(name, origin, second, third) == 1 && Document)
    {
        auto* section = new Section;
        ConstructionGeometry* geometry = Document->AddConstructionGeometry();
        auto* plane = new Plane;
        plane->SetOrigin(Vector(origin[0] * f, origin[1] * f, origin[2] * f));
        // The third vector becomes the plane's Z axis, its normal, and the second its X axis. Both
        // are directions and stay unscaled, while the origin above is a point and is scaled.
        plane->SetZAxis(Vector(third[0], third[1], third[2]));
        plane->SetXAxis(Vector(second[0], second[1], second[2]));
        geometry->AddSurface(plane);
        Document->AddAttribOwner(section);
        section->SetGeometryType(eSectionGeometryEnumSinglePlane);
        // The datum points to the section, the section to the geometry, and the geometry holds the
        // plane. The first two links are handles, since section and geometry are both stored in
        // the document.
        section->SetGeometryURI(varnel_api::ObjectHandle(geometry));
        String text;
        ToVARNELString(name, text);
        // An unnamed section gets no name attribute instead of an empty one.
        if (!text.IsEmpty())
            section->SetName(text);
        sc->SetSectionURI(varnel_api::ObjectHandle(section));
    }
    return ConvertDesignFeatureCommon(out, node, view, feature, sc);
}
} // namespace rynadapter
