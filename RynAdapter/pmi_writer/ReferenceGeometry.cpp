// Construction geometry as reference geometry: points, axes, planes, coordinate systems, circles and
// cylinders, with their display state, ids, references, user attributes and waiting model views.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "common/LocaleNumbers.h"
#include "common/ReferenceGeometryStyles.h"
#include "common/StringConversions.h"
#include "gelmorite/gk.h"
#include "pmi_writer/RYNPMIWriterNew.h"
#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkEnvironment.h"
#include "ryntk/RynkHierarchy.h"
#include "ryntk/RynkPMIEntity.h"
#include "varnel60/Schema.h"
#include "writer/RYNWriter.h"

namespace rynadapter
{
using varnel_api::Array;
using varnel_api::Object;
using varnel_api::Result;
using varnel_api::String;
using varnel_api::Vector;
using namespace varnel60;

namespace
{
// Association code under which a finished element is tied to a model view that shows it.
constexpr int kShownInView = 10;
// Passed to ParseLocationReference for each entity URI of an element.
constexpr int kLocationCode = 11;
// kPixels and kMetres go to setWidth as its first argument and tell in which unit the number after
// it is given.
constexpr int kPixels = 1;
constexpr int kMetres = 0;
// Replaces the thickness number in the draw style text when a line width is given in pixels. It is
// not passed to setDrawStyleWidth.
constexpr int kPixelThickness = 4;

bool Finite(const Vector& v)
{
    return std::isfinite(v.X()) && std::isfinite(v.Y()) && std::isfinite(v.Z());
}

// Merges a read; a value that is not finite counts as a failed read and leaves the start value.
template <typename Read> void ReadVector(Result& result, Vector& value, const char* what, Read read)
{
    // The read fills a copy, so a read that fails halfway cannot damage the default the caller put
    // in value. An x axis preset to (1, 0, 0) is still (1, 0, 0) after a failed read.
    Vector v = value;
    const Result step = read(v);
    result.Merge(step);
    if (!step.Ok())
        return;
    if (!Finite(v))
    {
        result.AddError(1, String(what) + String(" is not a finite vector"));
        return;
    }
    value = v;
}

// Unlike the vector overload, which only tests, this one replaces: NaN and both infinities become
// 0, and no error is recorded.
double Finite(double v)
{
    return std::isfinite(v) ? v : 0.0;
}

Vector Unit(Vector v)
{
    v.Normalise();
    return v;
}

// Fills three consecutive doubles, so a caller can pack several points into one array by passing
// out + 3, out + 6 and so on.
void Store(double* out, const Vector& v)
{
    out[0] = v.X();
    out[1] = v.Y();
    out[2] = v.Z();
}

// The frame of a circle or cylinder: centre and radius in file units, unit axes. Not guarded: the
// defaults stand where a read fails.
struct RoundFrame
{
    Vector centre, x, z;
    double radius = 0.0;
};

// Serves circles and cylinders alike, since both have the same getters. All three reads run even
// when one fails, so the result can hold several errors while the frame is still complete.
template <typename Round> RoundFrame ReadRoundFrame(Result& result, Round* round, const char* name, double f)
{
    // Positions are scaled by the factor rounded to float, the radius by the full double. A factor
    // of 1000 is the same in both; one without an exact float form differs by at most about 6e-8
    // of its value.
    const double fs = static_cast<float>(f);
    const std::string the = std::string("The ") + name + "'s ";
    // These start values are what a failed read leaves behind: the x axis along (1, 0, 0) and the
    // z axis along (0, 0, 1).
    Vector o, x(1, 0, 0), z(0, 0, 1);
    ReadVector(result, o, (the + "origin").c_str(), [&](Vector& v) { return round->GetOrigin(v); });
    ReadVector(result, x, (the + "x axis").c_str(), [&](Vector& v) { return round->GetXAxis(v); });
    ReadVector(result, z, (the + "z axis").c_str(), [&](Vector& v) { return round->GetZAxis(v); });
    RoundFrame frame;
    frame.centre = o * fs;
    frame.x = Unit(x);
    frame.z = Unit(z);
    frame.radius = Finite(round->GetRadius()) * f;
    return frame;
}

template <typename Target> void SetRoundFrame(Target* target, const RoundFrame& frame)
{
    // One buffer serves all three vectors, so each Store must stay directly before the setter that
    // takes its values.
    double values[3];
    target->setRadius(frame.radius);
    Store(values, frame.centre);
    target->setOrigin(values);
    Store(values, frame.x);
    target->setAxis(values);
    Store(values, frame.z);
    target->setNormal(values);
}

// Whether property texts are written: the request drivers set option 6 to 2 for their conversions.
bool PropertyTexts()
{
    return !RynkEnvironment::testOption(6, 2);
}

void AddText(RynkPMIEntity* entity, const char* name, const String& value)
{
    // The cast is not checked, so the entity must be a generic one. ConvertReferenceDisplay calls
    // this only after the entity has proved to be reference geometry.
    static_cast<RynkPMIGenericEntity*>(entity)->addAttrProperty(RynkString(name), RynkString(value.ToUTF8().c_str()), 1);
}

// The kernel's circle over its interval narrowed by the given bounds, sampled; false when the kernel
// refuses it (then nothing is set).
struct SampledCircle
{
    // Curve parameters of the narrowed interval. The points below are a flat list of x, y, z, so
    // their number is the size divided by 3, and the list can be empty although the interval is
    // set.
    double start = 0, end = 0;
    std::vector<double> points;
};

// Builds a temporary kernel circle, cuts its interval to the host's bounds and lets the kernel
// choose the sample points. The centre and radius come in already scaled, so the points are in
// file units too.
bool SampleCircle(const Vector& centre, const Vector& axis, const Vector& reference, double radius,
                  bool hasStart, double start, bool hasEnd, double end, SampledCircle& out)
{
    gk_circle_sf_t sf{};
    for (int i = 0; i < 3; ++i)
    {
        sf.basis.location.coord[i] = centre[static_cast<std::size_t>(i)];
        sf.basis.axis.coord[i] = axis[static_cast<std::size_t>(i)];
        sf.basis.ref_direction.coord[i] = reference[static_cast<std::size_t>(i)];
    }
    sf.radius = radius;
    gk_tag_t circle = 0;
    if (GK_CIRCLE_create(&sf, &circle) != GK_OK || !circle)
        return false;
    gk_interval_t interval{};
    // The kernel's own interval is the starting point and the bounds can only narrow it. Given 0
    // to 6.28, a start of 1 and an end of 9 yield 1 to 6.28. A bound that is absent or not finite
    // is ignored.
    GK_CURVE_ask_interval(circle, &interval);
    if (hasStart && std::isfinite(start) && start > interval.value[0])
        interval.value[0] = start;
    if (hasEnd && std::isfinite(end) && interval.value[1] > end)
        interval.value[1] = end;
    // Set before sampling, so the caller has the parameters even when the kernel returns no
    // points. That case still counts as success, which is why callers test points separately.
    out.start = interval.value[0];
    out.end = interval.value[1];
    int n = 0;
    gk_vector_t* vectors = nullptr;
    if (GK_CURVE_output_vectors(circle, interval, 0, -0.1, 0.2, -1.0, &n, &vectors, nullptr) == GK_OK && n > 0 &&
        vectors)
        for (int i = 0; i < n; ++i)
            out.points.insert(out.points.end(), vectors[i].coord, vectors[i].coord + 3);
    // The kernel allocated this array, so it is released here, after its coordinates were copied
    // into out.points.
    GK_MEMORY_free(vectors);
    // The circle exists only for sampling. Without this each converted circle or cylinder would
    // leave a stray curve in the kernel session.
    GK_ENTITY_delete(circle);
    return true;
}
} // namespace

void RYNPMIWriterNew::GetReferenceGeometryName(DescriptionObject* element, const char* prefix, std::uint32_t number,
                                               String& out, RYNBase* reporter)
{
    out = String();
    // Only tests whether the name converts; the text itself is discarded and the host's own string
    // is returned. An unnamed point with number 3 becomes "ReferencePoint3".
    RynkString scratch;
    if (element && element->HasName() && ToRynkPMIString(element->GetName(), scratch, reporter))
        out = element->GetName();
    else
        out = String::Format("%s%u", prefix, number);
}

RynkPMIEntity* RYNPMIWriterNew::MakeReferenceGeometry(DescriptionObject* element, int type, NameCounter counter,
                                                      const char* prefix)
{
    // Null here carries no error, so the calling conversion ends with an empty entity and its
    // element is left out without a warning.
    if (!m_node)
        return nullptr;
    String name;
    // NextName is called before it is known whether the element has a usable name, so a named
    // element draws a number as well.
    GetReferenceGeometryName(element, prefix, NextName(counter), name, m_owner);
    RynkPMIEntity* entity = RynkEntityFactory::createPMI(type, m_node);
    if (!entity)
        return nullptr;
    // The node holds it.
    entity->unref();
    entity->setName(RynkString(name.ToUTF8().c_str()));
    return entity;
}

double RYNPMIWriterNew::UnitsFactor() const
{
    // The target node's own units: after the walk the writer's current units are no longer its.
    int units = m_owner ? static_cast<int>(m_owner->GetUnits()) : 0;
    // The node's units win over the writer's only when the node reports them and the code is
    // positive.
    int nodeUnits = 0;
    if (m_node && m_node->getUnits(nodeUnits) && nodeUnits > 0)
        units = nodeUnits;
    // Stays 1, so that coordinates remain in metres, if the lookup does not set it.
    double factor = 1.0;
    GetUnitsPerMetre(units, factor);
    return factor;
}

Result RYNPMIWriterNew::ConvertReferencePoint(Point* point, RynkPMIEntity*& entity)
{
    Result result;
    if (!point)
        return result;
    const double fs = static_cast<float>(UnitsFactor());
    Vector p;
    // The position is read before the entity is made. A failed read therefore leaves the entity
    // null, and ConvertConstructionGeometry drops the point with a warning.
    ReadVector(result, p, "The point's position", [&](Vector& v) { return point->GetPosition(v); });
    if (!result.Ok())
        return result;
    p = p * fs;
    // The type number and the class in the cast below belong together: static_cast checks nothing,
    // so changing one without the other would call the setter on the wrong type. The same holds
    // for the other conversions here.
    entity = MakeReferenceGeometry(point, 130, ReferencePoint, "ReferencePoint");
    if (entity)
        static_cast<RynkPMIReferencePoint*>(entity)->setPoint(p.X(), p.Y(), p.Z());
    return result;
}

Result RYNPMIWriterNew::ConvertReferenceAxis(Line* line, RynkPMIEntity*& entity)
{
    Result result;
    if (!line)
        return result;
    const double fs = static_cast<float>(UnitsFactor());
    Vector s, e;
    // End points take precedence, but only when both exist. With one or none the line is rebuilt
    // from its origin, direction and parameter range.
    if (line->GetStartPoint() && line->GetEndPoint())
    {
        // These two reads are not examined: a missing position is the origin.
        Vector a, b;
        line->GetStartPoint()->GetPosition(a);
        line->GetEndPoint()->GetPosition(b);
        s = (Finite(a) ? a : Vector()) * fs;
        e = (Finite(b) ? b : Vector()) * fs;
    }
    else
    {
        Vector o, d;
        ReadVector(result, o, "The line's origin", [&](Vector& v) { return line->GetOrigin(v); });
        if (!result.Ok())
            return result;
        ReadVector(result, d, "The line's direction", [&](Vector& v) { return line->GetDirection(v); });
        if (!result.Ok())
            return result;
        const double t0 = Finite(line->GetStartT());
        double t1 = Finite(line->GetEndT());
        // A range of 0 to 0 is taken as not given and becomes 0 to 1, which avoids an axis of no
        // length.
        if (t0 == 0 && t1 == 0)
            t1 = 1;
        // The direction is not normalised, so its length counts. Origin (1, 0, 0), direction (0,
        // 0, 2), range 0 to 1 and factor 1000 give an axis from (1000, 0, 0) to (1000, 0, 2000).
        s = (o + t0 * d) * fs;
        e = (o + t1 * d) * fs;
    }
    entity = MakeReferenceGeometry(line, 131, ReferenceAxis, "ReferenceAxis");
    if (entity)
        static_cast<RynkPMIReferenceAxis*>(entity)->setAxis(s.X(), s.Y(), s.Z(), e.X(), e.Y(), e.Z());
    return result;
}

Result RYNPMIWriterNew::ConvertReferencePlane(Plane* plane, RynkPMIEntity*& entity)
{
    Result result;
    if (!plane)
        return result;
    const double fs = static_cast<float>(UnitsFactor());
    Vector o, x, z;
    ReadVector(result, o, "The plane's origin", [&](Vector& v) { return plane->GetOrigin(v); });
    if (!result.Ok())
        return result;
    ReadVector(result, x, "The plane's x axis", [&](Vector& v) { return plane->GetXAxis(v); });
    if (!result.Ok())
        return result;
    ReadVector(result, z, "The plane's z axis", [&](Vector& v) { return plane->GetZAxis(v); });
    if (!result.Ok())
        return result;
    // The axes are made unit length because the U and V bounds are used as distances along them; a
    // longer axis would stretch the rectangle.
    x = Unit(x);
    z = Unit(z);
    // Cross product, in this order for a right-handed frame: z (0, 0, 1) and x (1, 0, 0) give y
    // (0, 1, 0). Swapping the operands would mirror the plane's V direction.
    const Vector y = z * x;
    const double ua = Finite(plane->GetStartU());
    double ub = Finite(plane->GetEndU());
    // As for V below, a range of 0 to 0 counts as not given and becomes 0 to 1, so the plane keeps
    // an area.
    if (ua == 0 && ub == 0)
        ub = 1;
    const double va = Finite(plane->GetStartV());
    double vb = Finite(plane->GetEndV());
    if (va == 0 && vb == 0)
        vb = 1;
    double corners[12];
    // The corners run around the rectangle, not row by row. With the origin at zero, U from 0 to 2
    // and V from 0 to 1 they are (0, 0), (2, 0), (2, 1), (0, 1), each then scaled.
    Store(corners, (o + ua * x + va * y) * fs);
    Store(corners + 3, (o + ub * x + va * y) * fs);
    Store(corners + 6, (o + ub * x + vb * y) * fs);
    Store(corners + 9, (o + ua * x + vb * y) * fs);
    entity = MakeReferenceGeometry(plane, 132, ReferencePlane, "ReferencePlane");
    if (entity)
        static_cast<RynkPMIReferencePlane*>(entity)->setPlane(corners);
    return result;
}

Result RYNPMIWriterNew::ConvertCoordinateSystem(varnel60::CoordinateSystem* system, RynkPMIEntity*& entity)
{
    Result result;
    if (!system)
        return result;
    const double fs = static_cast<float>(UnitsFactor());
    Vector o, x, z;
    ReadVector(result, o, "The coordinate system's origin", [&](Vector& v) { return system->GetOrigin(v); });
    if (!result.Ok())
        return result;
    ReadVector(result, x, "The coordinate system's x axis", [&](Vector& v) { return system->GetXAxis(v); });
    if (!result.Ok())
        return result;
    ReadVector(result, z, "The coordinate system's z axis", [&](Vector& v) { return system->GetZAxis(v); });
    if (!result.Ok())
        return result;
    o = o * fs;
    x = Unit(x);
    z = Unit(z);
    double origin[3], xAxis[3], yAxis[3];
    Store(origin, o);
    Store(xAxis, x);
    // The toolkit frame takes the origin, x and y. The host's z axis is not passed on; it serves
    // only to derive y.
    Store(yAxis, z * x);
    // In this scope the bare name CoordinateSystem is the name counter, so the host type has to be
    // written varnel60::CoordinateSystem.
    entity = MakeReferenceGeometry(system, 133, CoordinateSystem, "CoordinateSystem");
    if (entity)
        static_cast<RynkPMICoordinateSystem*>(entity)->setCoordinateFrame(origin, xAxis, yAxis);
    return result;
}

Result RYNPMIWriterNew::ConvertReferenceCircle(Circle* circle, RynkPMIEntity*& entity)
{
    Result result;
    if (!circle)
        return result;
    // Unlike points and planes, a circle is made even when a read fails. The errors stay in the
    // result while the entity gets the default axis or origin.
    const RoundFrame frame = ReadRoundFrame(result, circle, "circle", UnitsFactor());
    entity = MakeReferenceGeometry(circle, 139, ReferenceCircle, "ReferenceCircle");
    auto* target = static_cast<RynkPMIReferenceCircle*>(entity);
    if (!target)
        return result;
    SetRoundFrame(target, frame);
    SampledCircle sampled;
    // When the kernel refuses the circle, the entity is kept with its radius, origin and axes but
    // without parameters or points.
    if (!SampleCircle(frame.centre, frame.z, frame.x, frame.radius, circle->HasStartT(), circle->GetStartT(),
                      circle->HasEndT(), circle->GetEndT(), sampled))
        return result;
    // Parameters are written only for a circle the host has bounded; a full circle gets its points
    // alone.
    if (circle->HasStartT() || circle->HasEndT())
        target->setParameters(sampled.start, sampled.end);
    if (!sampled.points.empty())
        target->setCirclePoints(static_cast<int>(sampled.points.size() / 3), sampled.points.data());
    return result;
}

Result RYNPMIWriterNew::ConvertReferenceCylinder(Cylinder* cylinder, RynkPMIEntity*& entity)
{
    Result result;
    if (!cylinder)
        return result;
    const double f = UnitsFactor();
    const RoundFrame frame = ReadRoundFrame(result, cylinder, "cylinder", f);
    // Each V bound has its own default, 0 below and 1 above. A bound that is present but not
    // finite becomes 0, also for the upper one.
    const double va = cylinder->HasStartV() ? Finite(cylinder->GetStartV()) : 0.0;
    const double vb = cylinder->HasEndV() ? Finite(cylinder->GetEndV()) : 1.0;
    entity = MakeReferenceGeometry(cylinder, 140, ReferenceCylinder, "ReferenceCylinder");
    auto* target = static_cast<RynkPMIReferenceCylinder*>(entity);
    if (!target)
        return result;
    SetRoundFrame(target, frame);
    SampledCircle sampled;
    if (!SampleCircle(frame.centre, frame.z, frame.x, frame.radius, cylinder->HasStartU(),
                      cylinder->GetStartU(), cylinder->HasEndU(), cylinder->GetEndU(), sampled))
        return result;
    // A cylinder gets its parameters even when the host gave no bounds, unlike a circle. The V
    // values go in as read; the units factor enters only with the points below.
    target->setParameters(sampled.start, sampled.end, va, vb);
    if (sampled.points.empty())
        return result;
    std::vector<double> points;
    // Each sample yields two points, one at either end of the cylinder.
    points.reserve(sampled.points.size() * 2);
    // Offsets from the sampled circle, which lies at V = 0, along the unit axis. V from 0 to 0.05
    // with factor 1000 moves the upper points 50 file units along z.
    const Vector low = (va * f) * frame.z, high = (vb * f) * frame.z;
    for (std::size_t i = 0; i + 2 < sampled.points.size(); i += 3)
    {
        const Vector p(sampled.points[i], sampled.points[i + 1], sampled.points[i + 2]);
        const Vector a = p + low, b = p + high;
        // Lower and upper points alternate, so neighbouring pairs bound one strip of the surface.
        // Eight samples give 16 points.
        points.insert(points.end(), {a.X(), a.Y(), a.Z(), b.X(), b.Y(), b.Z()});
    }
    target->setCylinderPoints(static_cast<int>(points.size() / 3), points.data());
    return result;
}

void RYNPMIWriterNew::ConvertReferenceDisplay(Object* element, RynkPMIEntity* entity)
{
    // Only these six classes pass on their display state. For any other element the group stays
    // null and the function returns at once.
    const bool listed = element->Is(varnelClassRefPoint) || element->Is(varnelClassLine) ||
                        element->Is(varnelClassPlane) || element->Is(varnelClassCoordinateSystem) ||
                        element->Is(varnelClassCircle) || element->Is(varnelClassCylinder);
    auto* geometry = dynamic_cast<Geometry*>(element);
    PropertyGroup* group = listed && geometry ? geometry->GetPropertyGroup() : nullptr;
    auto* target = dynamic_cast<RynkPMIReferenceGeometry*>(entity);
    if (!group || !target)
        return;
    // Without property texts the entity is simply made visible, and the Visibility branch below
    // does not apply.
    if (!PropertyTexts())
        target->setVisibility(1);
    // Held over the whole loop so that %f writes a decimal point. A decimal comma would be lost
    // among the commas that separate the values.
    const CLocaleGuard cLocale;
    for (std::size_t i = 0; i < group->NumberOfProperties(); ++i)
    {
        Property* property = group->GetProperty(i);
        if (!property)
            continue;
        if (property->Is(varnelClassLayer))
        {
            auto* layer = Layer::Cast(property);
            // Layer 1 is treated like no layer: neither the attribute nor the text is written.
            if (!layer->HasValue() || layer->GetValue() == 1)
                continue;
            target->setLayer(layer->GetValue());
            if (PropertyTexts())
                AddText(entity, "RYNTK MULTICAD LAYER", String::Format("%d", layer->GetValue()));
        }
        else if (property->Is(varnelClassColour))
        {
            auto* colour = Colour::Cast(property);
            const double alpha = colour->GetAlpha();
            // Starts at zero, so a colour part the host does not give becomes black. The reader
            // below copies at most three values, so a fourth in the array is ignored and a short
            // array leaves zeros.
            double rgb[4][3] = {};
            auto read = [&](bool has, const Array<double>& values, double* out) {
                if (has)
                    for (std::size_t k = 0; k < 3 && k < values.Count(); ++k)
                        out[k] = values[k];
            };
            read(colour->HasAmbient(), colour->GetAmbient(), rgb[0]);
            read(colour->HasDiffuse(), colour->GetDiffuse(), rgb[1]);
            read(colour->HasSpecular(), colour->GetSpecular(), rgb[2]);
            read(colour->HasEmissive(), colour->GetEmissive(), rgb[3]);
            target->setMaterialAmbientColour(rgb[0][0], rgb[0][1], rgb[0][2], alpha);
            target->setMaterialDiffuseColour(rgb[1][0], rgb[1][1], rgb[1][2], alpha);
            target->setMaterialSpecularColour(rgb[2][0], rgb[2][1], rgb[2][2], alpha);
            target->setMaterialEmissionColour(rgb[3][0], rgb[3][1], rgb[3][2], alpha);
            target->setMaterialShininess(colour->GetShininess());
            if (PropertyTexts())
            {
                // Ends up as 17 numbers: red, green, blue and alpha for ambient, diffuse, specular
                // and emissive in that order, then the shininess. The one alpha of the colour is
                // repeated in each group.
                String text;
                for (const auto& c : rgb)
                    text = text + String::Format("%f,%f,%f,%f,", c[0], c[1], c[2], alpha);
                AddText(entity, "RYNTK MULTICAD COLOR", text + String::Format("%f", colour->GetShininess()));
            }
        }
        else if (property->Is(varnelClassVisibility))
        {
            auto* visibility = Visibility::Cast(property);
            // Only an explicit "not visible" is written. A property that is true or has no value
            // leaves the entity as it is.
            if (PropertyTexts() && visibility->HasValue() && !visibility->GetValue())
            {
                target->setVisibility(0);
                AddText(entity, "RYNTK MULTICAD VISIBILITY", String("FALSE"));
            }
        }
        else if (property->Is(varnelClassPointDisplay))
        {
            // The default of 8 makes the text "0,0" for a style missing from the table, and the
            // draw style is then not set on the entity. A table code of 10 would give "2,0".
            int drawType = 8;
            for (const ReferenceStyleCode<ePointStyleEnum>& row : kReferencePointStyles)
                if (PointDisplay::Cast(property)->GetStyle() == row.value)
                {
                    drawType = row.code;
                    target->setDrawStyleType(drawType);
                    break;
                }
            if (PropertyTexts())
                AddText(entity, "RYNTK MULTICAD DRAW STYLE", String::Format("%d,0", drawType - 8));
        }
        else if (property->Is(varnelClassLineDisplay))
        {
            auto* display = LineDisplay::Cast(property);
            // A style or thickness without a table entry stays 0 in the text, and its setter is
            // not called.
            int style = 0, thickness = 0;
            for (const ReferenceStyleCode<eLineStyleEnum>& row : kReferenceLineStyles)
                if (display->GetStyle() == row.value)
                {
                    style = row.code;
                    target->setDrawStyleType(style);
                }
            for (const ReferenceStyleCode<eLineThicknessEnum>& row : kReferenceLineThicknesses)
                if (display->GetThickness() == row.value)
                {
                    thickness = row.code;
                    target->setDrawStyleWidth(thickness);
                }
            // The URI may resolve to nothing or to an object of another class, so the class is
            // tested before the cast.
            Object* widthObject = display->HasWidthURI() ? display->ResolveWidthURI() : nullptr;
            if (auto* width = widthObject && widthObject->Is(varnelClassLineWidth) ? LineWidth::Cast(widthObject)
                                                                                    : nullptr)
            {
                if (width->HasPixels())
                {
                    thickness = kPixelThickness;
                    target->setWidth(kPixels, width->GetPixels());
                    if (PropertyTexts())
                        AddText(entity, "RYNTK MULTICAD CUSTOM WIDTH", String::Format("%f", width->GetPixels()));
                }
                // Pixels and metres are not exclusive: a width holding both is set once for each
                // unit, metres last.
                if (width->HasMeters())
                    target->setWidth(kMetres, width->GetMeters());
                RynkString name;
                if (width->HasName() && ToRynkPMIString(width->GetName(), name, m_owner))
                    target->setWidth(name);
            }
            // Written after the width object was examined, because a pixel width changes the
            // thickness. Style 2 with a pixel width gives "2,4", whatever the thickness table
            // said.
            if (PropertyTexts())
                AddText(entity, "RYNTK MULTICAD DRAW STYLE", String::Format("%d,%d", style, thickness));
        }
    }
}

Result RYNPMIWriterNew::ConvertReferenceGeometryAttributes(Object* element, RynkPMIEntity* entity)
{
    if (!element || !entity)
        return Result();
    ConvertReferenceDisplay(element, entity);
    // Must come before the waiting views are served, since their associations read the id back
    // through getId.
    m_owner->SetPMIEntityId(element, entity, m_groupCounter, m_entityCounter);
    if (m_exportReferences)
        if (auto* located = dynamic_cast<EntityObject*>(element))
            for (std::size_t j = 0; j < located->NumberOfEntityURIs(); ++j)
            {
                String text;
                located->GetEntityURI(j, text);
                ParseLocationReference(text, entity, kLocationCode, m_node);
            }
    ConvertUserAttributes(dynamic_cast<AttribOwner*>(element), entity);
    auto* geometry = dynamic_cast<Geometry*>(element);
    if (!geometry)
        return Result();
    // The old entries are removed first, so after a repeated conversion both maps lead to the
    // latest entity and node.
    m_owner->GeometryEntityMap.Remove(geometry);
    m_owner->GeometryEntityMap.Add(geometry, entity);
    m_owner->EntityNodeMap.Remove(entity);
    m_owner->EntityNodeMap.Add(entity, m_node);
    Array<RynkPMIEntity*>** waiting = PendingGeometryViewMap.Find(geometry);
    // With references switched off the waiting entry stays in the map, and no association is made.
    if (!m_exportReferences || !waiting)
        return Result();
    // Takes over the array before its map entry goes. The pointer has to be copied out first, as
    // waiting points into the map, and the unique_ptr then frees the array on each way out.
    std::unique_ptr<Array<RynkPMIEntity*>> views(*waiting);
    PendingGeometryViewMap.Remove(geometry);
    int entityId = -1, entityType = 0;
    entity->getId(entityId);
    entity->getCadType(entityType);
    for (RynkPMIEntity* view : *views)
    {
        RynkUnitHierarchy* const* found = m_owner->EntityNodeMap.Find(view);
        // A view whose node is not recorded cannot take an association and is skipped.
        if (!found || !*found)
            continue;
        RynkPMIReference shown, inView;
        shown.setEntityType(entityType);
        shown.setEntityId(entityId);
        int viewId = -1, viewType = 0;
        view->getId(viewId);
        view->getCadType(viewType);
        inView.setEntityId(viewId);
        inView.setEntityType(viewType);
        // A view in another node needs the path from its node to the element's node to find the
        // element. Within one node the id and type suffice.
        if (*found != m_node)
        {
            RynkString path;
            RYNWriter::GetReferencePathString(*found, m_node, path);
            shown.setPath(path);
        }
        (*found)->addPMIAssociation(kShownInView, shown, inView);
    }
    return Result();
}

Result RYNPMIWriterNew::ConvertConstructionGeometry(ConstructionGeometry* geometry,
                                                    std::unique_ptr<Array<RynkPMIEntity*>>& out)
{
    Result result;
    // With nothing to convert, out is left untouched. Once past this test the caller gets an
    // array, which may still be empty.
    if (!geometry || (!geometry->HasCoordinateSystems() && !geometry->HasPoints() && !geometry->HasCurves() &&
                      !geometry->HasSurfaces()))
        return result;
    out = std::make_unique<Array<RynkPMIEntity*>>();
    // A failed read leaves that element out with a warning; the others still convert.
    auto convert = [&](Object* element, const Result& step, RynkPMIEntity* entity) {
        if (!step.Ok())
        {
            MergeAsWarnings(result, step);
            // A failed step may still have made an entity, as for a circle with an unreadable
            // axis. Such an entity is kept and only the warnings are added.
            if (!entity)
            {
                result.AddError(2, 1, String("The reference geometry ") + ObjectLabel(element) +
                                          String(" is not converted"));
                return;
            }
        }
        else
            result.Merge(step);
        // A step without errors can also yield no entity, for a null element or when the toolkit
        // made none; it is passed over silently.
        if (!entity)
            return;
        out->Append(entity);
        result.Merge(ConvertReferenceGeometryAttributes(element, entity));
    };
    // Coordinate systems, points, curves and surfaces follow one another in this order, which is
    // also the order of the returned array.
    for (std::size_t i = 0; i < geometry->NumberOfCoordinateSystems(); ++i)
    {
        RynkPMIEntity* entity = nullptr;
        varnel60::CoordinateSystem* system = geometry->GetCoordinateSystem(i);
        // A statement of its own, because convert takes the entity pointer by value: inside one
        // call the pointer could be copied before the conversion sets it.
        const Result step = ConvertCoordinateSystem(system, entity);
        convert(system, step, entity);
    }
    for (std::size_t i = 0; i < geometry->NumberOfPoints(); ++i)
    {
        RynkPMIEntity* entity = nullptr;
        Point* point = geometry->GetPoint(i);
        const Result step = ConvertReferencePoint(point, entity);
        convert(point, step, entity);
    }
    for (std::size_t i = 0; i < geometry->NumberOfCurves(); ++i)
    {
        RynkPMIEntity* entity = nullptr;
        Curve* curve = geometry->GetCurve(i);
        Result step;
        // Only lines and circles have a counterpart here. Other curves are skipped without a
        // warning.
        if (curve && curve->Is(varnelClassLine))
            step = ConvertReferenceAxis(Line::Cast(curve), entity);
        else if (curve && curve->Is(varnelClassCircle))
            step = ConvertReferenceCircle(Circle::Cast(curve), entity);
        else
            continue;
        convert(curve, step, entity);
    }
    for (std::size_t i = 0; i < geometry->NumberOfSurfaces(); ++i)
    {
        RynkPMIEntity* entity = nullptr;
        Surface* surface = geometry->GetSurface(i);
        Result step;
        // Likewise only planes and cylinders are converted; other surfaces are skipped without a
        // warning.
        if (surface && surface->Is(varnelClassPlane))
            step = ConvertReferencePlane(Plane::Cast(surface), entity);
        else if (surface && surface->Is(varnelClassCylinder))
            step = ConvertReferenceCylinder(Cylinder::Cast(surface), entity);
        else
            continue;
        convert(surface, step, entity);
    }
    return result;
}

} // namespace rynadapter
