// Each kind of design feature element into its toolkit feature; the frame is DesignFeatures.cpp.
#include <cmath>

#include "common/DesignFeatureFields.h"
#include "common/StringConversions.h"
#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkFeature.h"
#include "ryntk/RynkHierarchy.h"
#include "writer/RYNWriter.h"

namespace rynadapter
{
using namespace varnel60;
using varnel_api::Array;
using varnel_api::Object;
using varnel_api::Result;
using varnel_api::String;
using varnel_api::Vector;

// The element's value, when it has one, onto the toolkit entity (`sc`, `tk` and the length factor `f`
// in scope).
#define EXPORT_FIELD(Kind, Name, Arg) EXPORT_##Kind(Name, Arg)
// Scaled picks between the value times f and the value as it stands: with f at 1000, 0.0065 goes
// out as 6.5. An element without the value leaves the toolkit field untouched. The text names f in
// both cases, so f must be declared wherever a field list with a REAL entry is expanded.
#define EXPORT_REAL(Name, Scaled)                                                                            \
    if (sc->Has##Name())                                                                                     \
        tk->set##Name(Scaled ? sc->Get##Name() * f : sc->Get##Name());
#define EXPORT_TEXT(Name, Arg)                                                                               \
    if (sc->Has##Name())                                                                                     \
    {                                                                                                        \
        String v = sc->Get##Name();                                                                          \
        tk->set##Name(RynkString(ToRynkStringData(v)));                                                      \
    }
#define EXPORT_INT(Name, Arg)                                                                                \
    if (sc->Has##Name())                                                                                     \
        tk->set##Name(static_cast<int>(sc->Get##Name()));
#define EXPORT_POSINT(Name, Arg) EXPORT_INT(Name, Arg)
// A flag that is present but false is written as 0, which differs from an absent flag, for which
// no setter runs.
#define EXPORT_FLAG(Name, Arg)                                                                               \
    if (sc->Has##Name())                                                                                     \
        tk->set##Name(sc->Get##Name() ? 1 : 0);
#define EXPORT_BOOL(Name, Arg) EXPORT_FLAG(Name, Arg)
// Coordinates are lengths, so the three of them take the factor: with f at 1000, (0.01, 0, 0.002)
// becomes (10, 0, 2).
#define EXPORT_POSITION(Name, Arg)                                                                           \
    if (sc->Has##Name())                                                                                     \
    {                                                                                                        \
        const Vector v = sc->Get##Name();                                                                    \
        const double d[3] = {v.X() * f, v.Y() * f, v.Z() * f};                                               \
        tk->set##Name(d);                                                                                    \
    }
// A direction has no length unit; f is left out so that its magnitude does not change with the
// export units.
#define EXPORT_DIRECTION(Name, Arg)                                                                          \
    if (sc->Has##Name())                                                                                     \
    {                                                                                                        \
        const Vector v = sc->Get##Name();                                                                    \
        const double d[3] = {v.X(), v.Y(), v.Z()};                                                           \
        tk->set##Name(d);                                                                                    \
    }
// The second argument is the table that turns the text into a toolkit code. A negative code counts
// as no match, and the field then stays unset instead of receiving a code that means nothing.
#define EXPORT_TEXTENUM(Name, Table)                                                                         \
    if (sc->Has##Name())                                                                                     \
    {                                                                                                        \
        const int code = FeatureCodeOf(Table, sc->Get##Name());                                              \
        if (code >= 0)                                                                                       \
            tk->set##Name(code);                                                                             \
    }
// Presence is not enough for this kind: the value object can itself be unset, so both are tested
// before its value is read.
#define EXPORT_ENUMF(Name, Enum)                                                                             \
    if (sc->Has##Name() && !sc->Get##Name().IsUnset())                                                       \
        tk->set##Name(sc->Get##Name().GetValue());

namespace
{
double LengthFactor(std::uint32_t units)
{
    // Starting at 1.0 lets lengths go out unscaled if GetUnitsPerMetre writes no factor for the
    // unit code.
    double f = 1.0;
    RYNWriter::GetUnitsPerMetre(units, f);
    return f;
}

// The element's transform as 16 toolkit elements, column by column, the translation times f.
bool FeatureMatrix(StructureUsage* element, double f, double out[16])
{
    Transform* transform = element->GetTransform();
    Array<double> content;
    // These tests and the finiteness loop run before out is touched, so after a false return the
    // caller's array is still uninitialised and must not be read.
    if (!transform || !transform->GetContent(content).Ok() || content.Count() != 16)
        return false;
    for (double v : content)
        if (!std::isfinite(v))
            return false;
    double m[16];
    varnel_api::Transf::FromMatrix4x4(content.Data()).ToMatrix4x4(m);
    // m runs row by row and out column by column. The translation is the last column of m, so
    // m[3], m[7] and m[11] land in out[12], out[13] and out[14] times f, while the other twelve
    // values go over unscaled.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out[4 * c + r] = m[4 * r + c] * (c == 3 && r < 3 ? f : 1.0);
    return true;
}

// The pointers are copied in order, null entries included, and the vector does not own them.
// ConvertFeatureCommon skips the nulls when it works through the list.
void AppendReferences(const Array<GDEReference*>& references, std::vector<GDEReference*>& pending)
{
    for (GDEReference* reference : references)
        pending.push_back(reference);
}
} // namespace

// Chooses the toolkit feature by the element's subtype if that subtype belongs to the calling
// kind, otherwise by the class id. With {2, 3}, the subtype AdhesiveBead has code 3 and makes
// feature 3; Hole has code 1, is not listed and falls back to the class. An element without a
// known subtype keeps code -1 and falls back too. Callers check the class of the result with
// dynamic_cast before using it.
RynkFeature* RYNWriter::MakeFeature(Managed* element, std::initializer_list<int> codes, int classId)
{
    Result ignored;
    int code = -1;
    GetFeatureSubType(ignored, element, code);
    for (int allowed : codes)
        if (code == allowed)
            return RynkEntityFactory::createFeature(code);
    return RynkEntityFactory::createFeature(classId);
}

// Both pointers are tested here because callers pass list entries and fresh addThread results
// straight in.
Result RYNWriter::ConvertThread(Result& out, Thread* sc, RynkThread* tk)
{
    if (!sc || !tk)
        return out;
    const double f = LengthFactor(m_currentUnits);
    RYN_THREAD_FIELDS(EXPORT_FIELD)
    return out;
}

// sc must not be null: ConvertHoleFeature tests the position before it adds a toolkit one, so a
// null entry makes no empty position.
Result RYNWriter::ConvertHolePosition(Result& out, HolePosition* sc, RynkHolePosition* tk)
{
    const double f = LengthFactor(m_currentUnits);
    RYN_HOLE_POSITION_FIELDS(EXPORT_FIELD)
    return out;
}

Result RYNWriter::ConvertHoleComponent(Result& out, HoleComponent* sc, RynkHoleComponent* tk)
{
    const double f = LengthFactor(m_currentUnits);
    RYN_HOLE_COMPONENT_FIELDS(EXPORT_FIELD)
    for (Thread* thread : sc->GetThreads())
        ConvertThread(out, thread, tk->addThread());
    return out;
}

// At most one thread goes over, the first of the list, whereas a hole component writes its whole
// thread list.
Result RYNWriter::ConvertCounterBore(Result& out, CounterBore* sc, RynkCounterBore* tk)
{
    const double f = LengthFactor(m_currentUnits);
    RYN_COUNTER_BORE_FIELDS(EXPORT_FIELD)
    if (sc->NumberOfThreads() > 0)
        ConvertThread(out, sc->GetThread(0), tk->addThread());
    return out;
}

Result RYNWriter::ConvertCounterSink(Result& out, CounterSink* sc, RynkCounterSink* tk)
{
    const double f = LengthFactor(m_currentUnits);
    RYN_COUNTER_SINK_FIELDS(EXPORT_FIELD)
    return out;
}

// Makes the hole feature, its positions and then the elements of its sequence in resolved order,
// attaching faces to each element as it is made. Id, name and the references still pending are
// written later by FinishFeature, which ConvertFeatureList calls.
Result RYNWriter::ConvertHoleFeature(Result& out, HoleFeature* sc, RynkFeature*& feature, RynkHierarchy* node,
                                     PendingReferences& pending)
{
    if (!sc)
        return out;
    feature = RynkEntityFactory::createFeature(RynkHoleFeature::classTypeID);
    auto* tk = static_cast<RynkHoleFeature*>(feature);
    // pending has to be filled before the sequence loop: TakeFaceReference accepts a reference
    // only if it finds it there, so filling it later would leave the hole elements without faces.
    AppendReferences(sc->GetReferences(), pending);
    RYN_HOLE_FEATURE_FIELDS(EXPORT_FIELD)
    for (HolePosition* position : sc->GetHolePositions())
        if (position)
            ConvertHolePosition(out, position, tk->addHolePosition());
    for (Object* object : sc->ResolveSequenceRefs())
    {
        RynkHoleElement* element = nullptr;
        if (auto* component = object ? HoleComponent::Cast(object) : nullptr)
        {
            RynkHoleComponent* made = tk->addHoleComponent();
            ConvertHoleComponent(out, component, made);
            element = made;
        }
        else if (auto* bore = object ? CounterBore::Cast(object) : nullptr)
        {
            RynkCounterBore* made = tk->addCounterBore();
            ConvertCounterBore(out, bore, made);
            element = made;
        }
        else if (auto* sink = object ? CounterSink::Cast(object) : nullptr)
        {
            RynkCounterSink* made = tk->addCounterSink();
            ConvertCounterSink(out, sink, made);
            element = made;
        }
        if (!element)
            continue;
        // The face references are read through the concrete class, hence the second cast. The last
        // branch can rely on CounterSink because element is set for just the three classes tested
        // above.
        Array<LocatorRef*> entities;
        if (auto* component = HoleComponent::Cast(object))
            entities = component->GetEntityRefs();
        else if (auto* bore = CounterBore::Cast(object))
            entities = bore->GetEntityRefs();
        else
            entities = CounterSink::Cast(object)->GetEntityRefs();
        // A reference that becomes a face is removed from pending, so it is not written again as
        // associated geometry.
        for (LocatorRef* entity : entities)
            AddHoleElementFace(out, entity, node, element, pending);
    }
    return out;
}

Result RYNWriter::ConvertThreadedFeature(Result& out, ThreadedFeature* sc, RynkFeature*& feature,
                                         RynkHierarchy* node, PendingReferences& pending)
{
    if (!sc)
        return out;
    feature = RynkEntityFactory::createFeature(RynkThreadedFeature::classTypeID);
    auto* tk = static_cast<RynkThreadedFeature*>(feature);
    const double f = LengthFactor(m_currentUnits);
    RYN_THREADED_FEATURE_FIELDS(EXPORT_FIELD)
    for (Object* object : sc->ResolveSequenceRefs())
        if (auto* thread = object ? Thread::Cast(object) : nullptr)
            ConvertThread(out, thread, tk->addThread());
    // As for holes, the references must be in pending before faces are looked for; those that do
    // not become faces stay there for FinishFeature.
    AppendReferences(sc->GetReferences(), pending);
    for (LocatorRef* entity : sc->GetEntityRefs())
    {
        int id = -1;
        RynkString path;
        if (TakeFaceReference(entity, node, pending, id, path))
            tk->addFace(id, path);
    }
    return out;
}

// Arc welds are made by ConvertArcWeld, other joins by subtype 2 or 3 or by class. Both branches
// merely collect references, so the shared finishing step runs once, here.
Result RYNWriter::ConvertContinuousJoin(Result& out, ContinuousJoinDesignFeature* sc, RynkFeature*& feature,
                                        RynkHierarchy* node)
{
    if (!sc)
        return out;
    PendingReferences pending;
    if (auto* weld = ArcWeldDesignFeature::Cast(sc))
        ConvertArcWeld(out, weld, feature, pending);
    else
    {
        feature = MakeFeature(sc, {2, 3}, RynkContinuousJoinFeature::classTypeID);
        AppendReferences(sc->GetReferences(), pending);
    }
    if (auto* tk = dynamic_cast<RynkContinuousJoinFeature*>(feature))
    {
        // This runs after ConvertArcWeld, so a length property is set over the length the weld
        // wrote itself. Properties are applied in list order, and one without a value object
        // writes 0.0.
        if (PropertyGroup* group = sc->GetPropertyGroup())
            for (Property* property : group->GetProperties())
            {
                if (auto* length = property ? LengthProperty::Cast(property) : nullptr)
                    tk->setLength(length->GetValueWithUnit() ? length->GetValueWithUnit()->GetValue() : 0.0);
                else if (auto* volume = property ? Volume::Cast(property) : nullptr)
                    tk->setVolume(volume->GetValueWithUnit() ? volume->GetValueWithUnit()->GetValue() : 0.0);
            }
        FinishDesignFeature(out, sc, feature, node, pending);
    }
    return out;
}

// Splits the weld's references in two: construction geometry that implements the weld becomes
// lightweight strips here, and the rest goes to pending for ConvertContinuousJoin to finish.
Result RYNWriter::ConvertArcWeld(Result& out, ArcWeldDesignFeature* sc, RynkFeature*& feature,
                                 PendingReferences& pending)
{
    feature = MakeFeature(sc, {4, 5, 6, 7}, RynkArcWeldFeature::classTypeID);
    auto* tk = dynamic_cast<RynkArcWeldFeature*>(feature);
    if (!tk)
        return out;
    const double f = LengthFactor(m_currentUnits);
    RYN_ARC_WELD_FIELDS(EXPORT_FIELD)
    if (sc->HasLength())
        tk->setLength(sc->GetLength() * f);
    for (GDEReference* reference : sc->GetReferences())
    {
        if (!reference)
            continue;
        // Other relationship types are not resolved at all; the null target sends them to pending.
        // An implementation reference to something other than construction geometry goes there too
        // and is later tried as a symbol.
        Object* target = reference->GetType() == eGDERelationshipTypeImplementation ? reference->ResolveTargetURI()
                                                                                   : nullptr;
        if (!target || !target->Is(varnelClassConstructionGeometry))
        {
            pending.push_back(reference);
            continue;
        }
        auto* geometry = ConstructionGeometry::Cast(target);
        // Stays null until a strip with at least three fill components turns up, then points into
        // rgb, which lives for the rest of this pass. That first colour serves the whole set. It
        // is looked for before the set is made because it decides which createTriStripSet call is
        // used.
        const float* colour = nullptr;
        float rgb[3];
        for (Surface* surface : geometry->GetSurfaces())
            if (auto* strip = surface ? PolyTriangle::Cast(surface) : nullptr)
                if (strip->HasFillColour() && strip->GetFillColour().Count() >= 3)
                {
                    for (int c = 0; c < 3; ++c)
                        rgb[c] = static_cast<float>(strip->GetFillColour()[static_cast<std::size_t>(c)]);
                    colour = rgb;
                    break;
                }
        RynkTriStripSet* set =
            colour ? RynkEntityFactory::createTriStripSet(0, 3, 0) : RynkEntityFactory::createTriStripSet();
        // Cleared by the two checks below, so that a set already holding the strips before the bad
        // one is not given to the weld.
        bool usable = true;
        for (Surface* surface : geometry->GetSurfaces())
        {
            auto* strip = surface ? PolyTriangle::Cast(surface) : nullptr;
            if (!strip)
                continue;
            // A bad surface loses this representation only; the weld's other references go on.
            if (strip->GetDimension() != 3)
            {
                out.AddError(2, 2, String("Unexpected Dimension of PolyTriangle"));
                usable = false;
                break;
            }
            if (strip->GetType() != ePolyTriangleEnumStrip)
            {
                out.AddError(2, 2, String("Unexpected Type of PolyTriangle"));
                usable = false;
                break;
            }
            const Array<double> points = strip->GetPoints();
            std::vector<float> xyz;
            // The bound k + 2 drops an incomplete last point: 10 values give k = 0, 3 and 6, so 9
            // floats and 3 points.
            for (std::size_t k = 0; k + 2 < points.Count(); k += 3)
                for (int c = 0; c < 3; ++c)
                    xyz.push_back(static_cast<float>(points[k + static_cast<std::size_t>(c)] * f));
            set->addPrimitive(xyz.data(), static_cast<int>(xyz.size() / 3));
            int count = 0;
            // The strip just added is the last one, so its index is the new count less one: after
            // the third strip the count is 3 and the colour goes to index 2.
            set->getNumPrimitives(count);
            if (colour)
                set->setColour(count - 1, colour);
        }
        int strips = 0;
        set->getNumPrimitives(strips);
        if (usable && strips > 0)
            tk->setLightweightRepresentation(set);
        // Gives up the reference held here whether or not the set was attached; a return added
        // between creation and this line would leak it.
        set->unref();
    }
    return out;
}

Result RYNWriter::ConvertDatumFeature(Result& out, DatumDesignFeature* sc, RynkFeature*& feature,
                                      RynkHierarchy* node)
{
    if (!sc)
        return out;
    feature = MakeFeature(sc, {8, 9, 10}, RynkDatumFeature::classTypeID);
    auto* tk = dynamic_cast<RynkDatumFeature*>(feature);
    if (!tk)
        return out;
    const double f = LengthFactor(m_currentUnits);
    RYN_DATUM_FIELDS(EXPORT_FIELD)
    if (sc->HasControlDirections())
    {
        // The import reads a toolkit 0 as a controlled direction: write what it reads back.
        const Array<int> directions = sc->GetControlDirections();
        // Entries the list does not reach stay at 1, and entries past the third are ignored. The
        // list [1, 0] becomes {0, 1, 1}.
        int values[3] = {1, 1, 1};
        for (std::size_t i = 0; i < 3 && i < directions.Count(); ++i)
            values[i] = directions[i] == 1 ? 0 : 1;
        tk->setControlDirections(values);
    }
    double m[16];
    if (FeatureMatrix(sc, f, m))
        tk->setTransform(m);
    // A section goes over when it is a single plane and its geometry resolves to one whose first
    // surface is a Plane. If a step fails, the section is left out and the datum goes on.
    Object* object = sc->ResolveSectionURI();
    if (auto* section = object && object->Is(varnelClassSection) ? Section::Cast(object) : nullptr)
        if (section->GetGeometryType() == eSectionGeometryEnumSinglePlane)
        {
            Object* held = section->ResolveGeometryURI();
            auto* geometry = held ? ConstructionGeometry::Cast(held) : nullptr;
            Surface* surface = geometry ? geometry->GetSurface(0) : nullptr;
            if (surface && surface->Is(varnelClassPlane))
            {
                auto* plane = Plane::Cast(surface);
                String name = section->HasName() ? section->GetName() : String();
                const Vector o = plane->GetOrigin(), x = plane->GetXAxis(), z = plane->GetZAxis();
                // The origin is a point and takes f; the two axes are directions and do not.
                const double origin[3] = {o.X() * f, o.Y() * f, o.Z() * f};
                const double xs[3] = {x.X(), x.Y(), x.Z()};
                const double zs[3] = {z.X(), z.Y(), z.Z()};
                tk->setSectionPlane(RynkString(ToRynkStringData(name)), origin, xs, zs);
            }
        }
    PendingReferences pending;
    AppendReferences(sc->GetReferences(), pending);
    return FinishDesignFeature(out, sc, feature, node, pending);
}

Result RYNWriter::ConvertResistanceWeld(Result& out, ResistanceWeldDesignFeature* sc, RynkResistanceWeldFeature* tk)
{
    // EXPORT_REAL names f even for an unscaled value, so the name must exist for the field list to
    // compile.
    [[maybe_unused]] const double f = 1.0; // no lengths in this kind
    if (tk)
    {
        RYN_RESISTANCE_WELD_FIELDS(EXPORT_FIELD)
    }
    return out;
}

// No f is declared here, so an entry whose macro names it, such as REAL or POSITION, cannot join
// the field list unless a factor is added. tk must not be null.
Result RYNWriter::ConvertSurfaceWeld(Result& out, SurfaceWeldDesignFeature* sc, RynkSurfaceWeldFeature* tk)
{
    RYN_SURFACE_WELD_FIELDS(EXPORT_FIELD)
    return out;
}

// A resistance weld first gets its own fields, then the fields, transform and weld symbol it
// shares with the other discrete joins. Its code 19 has a branch of its own and is therefore
// absent from the second list.
Result RYNWriter::ConvertDiscreteJoin(Result& out, DiscreteJoinDesignFeature* sc, RynkFeature*& feature,
                                      RynkHierarchy* node)
{
    if (!sc)
        return out;
    if (auto* weld = ResistanceWeldDesignFeature::Cast(sc))
    {
        feature = MakeFeature(sc, {19}, RynkResistanceWeldFeature::classTypeID);
        ConvertResistanceWeld(out, weld, dynamic_cast<RynkResistanceWeldFeature*>(feature));
    }
    else
        feature = MakeFeature(sc, {12, 13, 14, 15, 16, 17, 18, 20}, RynkDiscreteJoinFeature::classTypeID);
    auto* tk = dynamic_cast<RynkDiscreteJoinFeature*>(feature);
    if (!tk)
        return out;
    const double f = LengthFactor(m_currentUnits);
    RYN_DISCRETE_JOIN_FIELDS(EXPORT_FIELD)
    double m[16];
    if (FeatureMatrix(sc, f, m))
        tk->setTransform(m);
    PendingReferences pending;
    for (GDEReference* reference : sc->GetReferences())
    {
        if (!reference)
            continue;
        Object* target = reference->GetType() == eGDERelationshipTypeImplementation ? reference->ResolveTargetURI()
                                                                                   : nullptr;
        if (!target || !target->IsSubClass(varnelClassGeometry))
        {
            pending.push_back(reference);
            continue;
        }
        // The first argument tells the shape: 0 sphere, 1 cylinder, 2 cone, 3 prism. Radius and
        // height follow, then a side count, which is a plain 3 for the shapes that have no sides.
        // Geometry of another class sets no symbol and does not reach pending.
        if (auto* sphere = target->Is(varnelClassSphere) ? Sphere::Cast(target) : nullptr)
            tk->setWeldSymbol(0, sphere->GetRadius() * f, 0.0, 3);
        else if (auto* cylinder = target->Is(varnelClassCylinder) ? Cylinder::Cast(target) : nullptr)
            tk->setWeldSymbol(1, cylinder->GetRadius() * f, cylinder->GetEndV() * f, 3);
        else if (auto* cone = target->Is(varnelClassCone) ? Cone::Cast(target) : nullptr)
        {
            // A half angle of 0 or pi/2 and beyond gives no height.
            const double angle = cone->GetHalfAngle();
            // The height is the radius over the tangent of the half angle: radius 0.003 at pi/4
            // with f at 1000 gives radius 3 and height 3. At angle 0 the tangent is 0 and the
            // division would give no finite height.
            if (std::isfinite(angle) && angle > 0.0 && angle < M_PI / 2)
                tk->setWeldSymbol(2, cone->GetRadius() * f, cone->GetRadius() / std::tan(angle) * f, 3);
            else
                out.AddError(1, 2, FeatureLabel(sc) + String::Format(": the weld symbol's cone half angle %g is "
                                                                     "outside (0, pi/2); no weld symbol is set",
                                                                     angle));
        }
        else if (auto* prism = target->Is(varnelClassPrism) ? Prism::Cast(target) : nullptr)
        {
            int sides = prism->GetSideCount();
            // Too small a count is reported and raised, so the symbol is still set: 2 becomes 3,
            // while 6 stays 6.
            if (sides < 3)
            {
                out.AddError(1, 2, String("Minimum Number of Sides for Prism is 3 ignored lesser value and 3 is used."));
                sides = 3;
            }
            tk->setWeldSymbol(3, prism->GetRadius() * f, prism->GetEndV() * f, sides);
        }
    }
    return FinishDesignFeature(out, sc, feature, node, pending);
}

// The kind is chosen by the element's class, not by its subtype. Volume and thickness are then
// written through the shared toolkit class, and the three branches meet again in
// FinishDesignFeature.
Result RYNWriter::ConvertSurfaceAdd(Result& out, SurfaceAddDesignFeature* sc, RynkFeature*& feature,
                                    RynkHierarchy* node)
{
    if (!sc)
        return out;
    PropertyGroup* group = sc->GetPropertyGroup();
    if (sc->Is(varnelClassAdhesiveFillDesignFeature))
    {
        // 21 here and 22 below are the positions of AdhesiveFill and SurfaceWeld in the
        // GetFeatureSubType table; the static_casts rely on createFeature making the matching
        // classes.
        feature = RynkEntityFactory::createFeature(21);
        if (group)
            for (Property* property : group->GetProperties())
                if (auto* length = property ? LengthProperty::Cast(property) : nullptr)
                    static_cast<RynkAdhesiveFillFeature*>(feature)->setLength(
                        length->GetValueWithUnit() ? length->GetValueWithUnit()->GetValue() : 0.0);
    }
    else if (auto* weld = sc->Is(varnelClassSurfaceWeldDesignFeature) ? SurfaceWeldDesignFeature::Cast(sc) : nullptr)
    {
        feature = RynkEntityFactory::createFeature(22);
        ConvertSurfaceWeld(out, weld, static_cast<RynkSurfaceWeldFeature*>(feature));
    }
    else
        // Plain surface additions are made by class, as the other kinds are, so that they are kept.
        feature = RynkEntityFactory::createFeature(RynkSurfaceAddFeature::classTypeID);
    // If the made feature does not derive from the surface addition class, volume and thickness
    // are skipped, but id, name and references are still written.
    auto* added = dynamic_cast<RynkSurfaceAddFeature*>(feature);
    if (added && group)
        for (Property* property : group->GetProperties())
        {
            if (auto* volume = property ? Volume::Cast(property) : nullptr)
                added->setVolume(volume->GetValueWithUnit() ? volume->GetValueWithUnit()->GetValue() : 0.0);
            else if (auto* thickness = property ? MaterialThickness::Cast(property) : nullptr)
                added->setThickness(thickness->GetValueWithUnit() ? thickness->GetValueWithUnit()->GetValue() : 0.0);
        }
    PendingReferences pending;
    AppendReferences(sc->GetReferences(), pending);
    return FinishDesignFeature(out, sc, feature, node, pending);
}
} // namespace rynadapter
