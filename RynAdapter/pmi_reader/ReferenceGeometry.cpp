// Reference geometry of a node: points, axes, planes, coordinate systems, circles and cylinders, each one
// object of the node's construction geometry, in metres.
#include "common/StringConversions.h"
#include "common/VectorHelpers.h"
#include "reader/RYNReader.h"
#include "ryntk/RynkPMIEntity.h"

namespace rynadapter
{
using varnel_api::ObjectHandle;
using varnel_api::Result;
using varnel_api::String;
using varnel_api::Vector;

namespace
{
// Lengths and coordinates are compared with these two bounds as the toolkit gives them, before the
// unit factor is applied. The limits therefore count in the file's own unit, not in metres.
constexpr double kHuge = 1e20;
constexpr double kTiny = 1e-10;

// Unit length, or the zero vector as it is.
Vector Unit(Vector v)
{
    v.Normalise();
    return v;
}

// The plane's direction from its origin to p: the unit vector and the length as a parameter range, or the
// fallback axis and no range.
bool PlaneDirection(const Vector& origin, const Vector& p, Vector& direction, double& length)
{
    // The difference is taken in the order p minus origin, so the direction points away from the
    // origin. For origin (0, 0, 0) and p (0, 3, 4) the length is 5 and the direction (0, 0.6,
    // 0.8).
    const Vector d = p - origin;
    length = d.Length();
    // Written as a negated range so that a length that is not a number also fails, as both
    // comparisons are then false. Points that coincide fail at the lower bound, which keeps the
    // division below away from zero. The direction is left untouched in that case, so the caller's
    // fallback stands.
    if (!(length > kTiny && length < kHuge))
        return false;
    direction = d * (1.0 / length);
    return true;
}
} // namespace

// When the toolkit gives no position the point keeps the one it was constructed with, and the
// caller still adds it to the node.
Result RYNReader::ConvertReferencePoint(RynkPMIEntity* entity, varnel60::RefPoint* point)
{
    double p[3] = {0, 0, 0};
    if (!static_cast<RynkPMIReferencePoint*>(entity)->getPoint(p))
        return Result();
    return point->SetPosition(ToVector(p, CurrentUnitFactor()));
}

// The toolkit gives an axis as two points, the start in v[0] to v[2] and the end in v[3] to v[5].
// Both are scaled before the difference is taken.
Result RYNReader::ConvertReferenceAxis(RynkPMIEntity* entity, varnel60::Line* line)
{
    double v[6] = {0, 0, 0, 0, 0, 0};
    if (!static_cast<RynkPMIReferenceAxis*>(entity)->getAxis(v))
        return Result();
    const double f = CurrentUnitFactor();
    const Vector s = ToVector(v, f), e = ToVector(v + 3, f);
    line->SetOrigin(s);
    // The direction is the whole step from start to end and is not brought to unit length. From
    // (0, 0, 0) to (0, 0, 50) with a factor of 0.001 it is (0, 0, 0.05).
    line->SetDirection(e - s);
    // An end point the line already has is reused, and one is added only where there is none, so
    // the line does not get a second start or end.
    if (varnel60::ReferencePoint* start = line->GetStartPoint() ? line->GetStartPoint() : line->AddStartPoint())
        start->SetPosition(s);
    if (varnel60::ReferencePoint* end = line->GetEndPoint() ? line->GetEndPoint() : line->AddEndPoint())
        end->SetPosition(e);
    return Result();
}

// The plane comes as three points: the origin, one point along U and one along V. The two
// directions give the axes, and the distances to the points give the parameter ranges.
Result RYNReader::ConvertReferencePlane(RynkPMIEntity* entity, varnel60::Plane* plane)
{
    double v[9] = {};
    if (!static_cast<RynkPMIReferencePlane*>(entity)->getPlane(v))
        return Result();
    // One coordinate beyond the bound rejects all nine, before any of them is scaled or
    // subtracted.
    for (double value : v)
        if (value > kHuge)
        {
            // No plane can be read from it: the unscaled default plane.
            plane->SetOrigin(Vector());
            plane->SetXAxis(Vector(1, 0, 0));
            return plane->SetZAxis(Vector(0, 0, 1));
        }
    const double f = CurrentUnitFactor();
    // Kept unscaled on purpose: PlaneDirection has to measure in the file's unit, and the factor
    // is applied afterwards to the lengths and the origin alone.
    const Vector p0 = ToVector(v), p1 = ToVector(v + 3), p2 = ToVector(v + 6);
    // These axes stay in use when the matching point gives no direction. The range of that
    // parameter is then not set either.
    Vector x(1, 0, 0), y(0, 1, 0);
    double length = 0;
    if (PlaneDirection(p0, p1, x, length))
    {
        // With a factor of 0.001, p0 at (10, 0, 0) and p1 at (30, 0, 0), the length is 20, so U
        // runs from 0 to 0.02 and the origin ends up at (0.01, 0, 0).
        plane->SetStartU(0.0);
        plane->SetEndU(length * f);
    }
    if (PlaneDirection(p0, p2, y, length))
    {
        plane->SetStartV(0.0);
        plane->SetEndV(length * f);
    }
    plane->SetOrigin(p0 * f);
    plane->SetXAxis(x);
    // The normal is the cross product in the order x, y. The two fallback axes give (0, 0, 1), the
    // same normal as the default plane above.
    return plane->SetZAxis(x * y);
}

// Each setter's result is merged and tested before the next step, so a refused origin or X axis
// ends the conversion there and the later axes are not set.
Result RYNReader::ConvertCoordinateSystem(RynkPMIEntity* entity, varnel60::CoordinateSystem* system)
{
    // The array starts as the identity frame: origin at zero, then the X and the Y axis. The
    // getter's return value is not tested, so these values are what remains of a frame it does not
    // fill in.
    double v[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    static_cast<RynkPMICoordinateSystem*>(entity)->getCoordinateFrame(v);
    Result out;
    out.Merge(system->SetOrigin(ToVector(v, CurrentUnitFactor())));
    if (!out.Ok())
        return out;
    const Vector x = UnitOr(ToVector(v + 3), Vector(1, 0, 0));
    out.Merge(system->SetXAxis(x));
    if (!out.Ok())
        return out;
    // The system takes an origin, an X and a Z axis. Y is therefore read only to form Z, and the
    // product is brought to unit length because X and Y need not be perpendicular.
    const Vector y = UnitOr(ToVector(v + 6), Vector(0, 1, 0));
    out.Merge(system->SetZAxis(Unit(x * y)));
    return out;
}

namespace
{
// A circle or cylinder: only with a radius; its origin in metres, unit axis and normal (a zero vector kept
// as it is).
template <typename Made, typename Entity> Made* MakeRound(const Entity* from, double f)
{
    // The radius decides whether there is an object at all, so it is asked for before anything is
    // allocated.
    double r = 0;
    if (!from->getRadius(r))
        return nullptr;
    auto* made = new Made();
    made->SetRadius(r * f);
    double v[3] = {0, 0, 0};
    // The array is shared by the three getters, and each setter runs only after its own getter
    // succeeded. The origin is a position and is scaled; the axis and the normal are directions
    // and are not.
    if (from->getOrigin(v))
        made->SetOrigin(ToVector(v, f));
    if (from->getAxis(v))
        made->SetXAxis(Unit(ToVector(v)));
    if (from->getNormal(v))
        made->SetZAxis(Unit(ToVector(v)));
    return made;
}
} // namespace

// Leaves circle null when the entity has no radius; the caller then adds nothing to the node.
Result RYNReader::ConvertReferenceCircle(RynkPMIEntity* entity, varnel60::Circle*& circle)
{
    auto* from = static_cast<RynkPMIReferenceCircle*>(entity);
    circle = MakeRound<varnel60::Circle>(from, CurrentUnitFactor());
    double t[2] = {0, 0};
    if (circle && from->getParameters(t))
    {
        circle->SetStartT(t[0]);
        circle->SetEndT(t[1]);
    }
    return Result();
}

// Works as for the circle, and likewise leaves the pointer null without a radius. The four
// parameters come in the order start U, end U, start V, end V.
Result RYNReader::ConvertReferenceCylinder(RynkPMIEntity* entity, varnel60::Cylinder*& cylinder)
{
    auto* from = static_cast<RynkPMIReferenceCylinder*>(entity);
    cylinder = MakeRound<varnel60::Cylinder>(from, CurrentUnitFactor());
    double uv[4] = {0, 0, 0, 0};
    if (cylinder && from->getParameters(uv))
    {
        cylinder->SetStartU(uv[0]);
        cylinder->SetEndU(uv[1]);
        cylinder->SetStartV(uv[2]);
        cylinder->SetEndV(uv[3]);
    }
    return Result();
}

// Converts one entity in fixed steps: make the object by its type, name it, convert its display,
// add it to the node's construction geometry, then link it with notes, references and
// associations. Errors of the single steps are merged into the result, but they do not stop the
// object from being added.
Result RYNReader::ConvertReferenceGeometry(RynkPMIEntity* entity, GenericAttributeMap& attributes,
                                           AssociationInfoMap& associations,
                                           varnel60::ConstructionGeometry*& geometry, const String& key)
{
    Result out;
    if (!entity)
        return out;
    // Each branch below sets this together with the function that adds it, so once it is known to
    // be non-null the function pointer is set too.
    varnel60::Geometry* made = nullptr;
    // Adds the made object to the node's construction geometry by its kind.
    void (*add)(varnel60::ConstructionGeometry*, varnel60::Geometry*) = nullptr;
    if (entity->isOfType(RynkPMIReferencePoint::classTypeID))
    {
        auto* point = new varnel60::RefPoint();
        out.Merge(ConvertReferencePoint(entity, point));
        made = point;
        add = [](varnel60::ConstructionGeometry* g, varnel60::Geometry* o) { g->AddPoint(varnel60::Point::Cast(o)); };
    }
    else if (entity->isOfType(RynkPMIReferenceAxis::classTypeID))
    {
        auto* line = new varnel60::Line();
        out.Merge(ConvertReferenceAxis(entity, line));
        made = line;
        add = [](varnel60::ConstructionGeometry* g, varnel60::Geometry* o) { g->AddCurve(varnel60::Curve::Cast(o)); };
    }
    else if (entity->isOfType(RynkPMIReferencePlane::classTypeID))
    {
        auto* plane = new varnel60::Plane();
        out.Merge(ConvertReferencePlane(entity, plane));
        made = plane;
        add = [](varnel60::ConstructionGeometry* g, varnel60::Geometry* o)
        { g->AddSurface(varnel60::Surface::Cast(o)); };
    }
    else if (entity->isOfType(RynkPMICoordinateSystem::classTypeID))
    {
        auto* system = new varnel60::CoordinateSystem();
        out.Merge(ConvertCoordinateSystem(entity, system));
        made = system;
        add = [](varnel60::ConstructionGeometry* g, varnel60::Geometry* o)
        { g->AddCoordinateSystem(varnel60::CoordinateSystem::Cast(o)); };
    }
    else if (entity->isOfType(RynkPMIReferenceCircle::classTypeID))
    {
        // Circles and cylinders are allocated inside their converters, unlike the kinds above,
        // because without a radius there must be none.
        varnel60::Circle* circle = nullptr;
        out.Merge(ConvertReferenceCircle(entity, circle));
        made = circle;
        add = [](varnel60::ConstructionGeometry* g, varnel60::Geometry* o) { g->AddCurve(varnel60::Curve::Cast(o)); };
    }
    else if (entity->isOfType(RynkPMIReferenceCylinder::classTypeID))
    {
        varnel60::Cylinder* cylinder = nullptr;
        out.Merge(ConvertReferenceCylinder(entity, cylinder));
        made = cylinder;
        add = [](varnel60::ConstructionGeometry* g, varnel60::Geometry* o)
        { g->AddSurface(varnel60::Surface::Cast(o)); };
    }
    // Reached with null for an entity of another type and for a circle or cylinder without a
    // radius. Neither leaves a trace in the node or in the maps.
    if (!made)
        return out;

    RynkString rynkName;
    String name;
    if (entity->getName(rynkName) && !rynkName.isEmpty())
    {
        ToVARNELString(rynkName, name);
        made->SetName(name);
    }
    out.Merge(ConvertReferenceGeometryDisplay(entity, attributes, made));
    // Made with the first object that was really converted, so a node without reference geometry
    // does not get an empty container. Later calls for the same node reuse it through the
    // reference parameter.
    if (!geometry)
        geometry = new varnel60::ConstructionGeometry(Document);
    add(geometry, made);

    if (entity->isOfType(RynkPMICoordinateSystem::classTypeID))
    {
        // Every note that waits for this system, not only the first.
        auto waiting = CoordinateSystemNotes.Range(static_cast<RynkPMICoordinateSystem*>(entity));
        for (auto it = waiting.first; it != waiting.second; ++it)
            if (it->second)
                it->second->SetCoordinateSystemURI(ObjectHandle(made));
        // Removed only after the loop, since the range points into the map.
        CoordinateSystemNotes.Remove(static_cast<RynkPMICoordinateSystem*>(entity));
    }
    AnswerWaitingReferences(SecondGDEReferencesByKey, key, made);
    if (GeometriesByKey)
    {
        // The first geometry of a key stays the one references find.
        varnel60::Geometry** first = GeometriesByKey->Find(key);
        if (!first)
            GeometriesByKey->Add(key, made);
        else if (!*first)
            *first = made;
    }
    // The values set here are passed on when the toolkit has no identifier or CAD type for the
    // entity.
    int id = -1, cadType = 0;
    entity->getId(id);
    entity->getCadType(cadType);
    AddAssociatedEntityURIs(associations, cadType, id, made);
    return out;
}

} // namespace rynadapter
