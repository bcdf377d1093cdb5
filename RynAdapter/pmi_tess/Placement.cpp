// Placement of a frame's 2D strokes in the plane of its display.
#include <cmath>

#include "pmi_tess/PMITessFrame.h"

namespace rynadapter
{
namespace
{
using varnel_api::Vector;

// Fractions of the frame box from its left and its top edge; false for Unset.
bool AnchorFractions(const varnel60::eAnn3DOriginAnchorEnum& anchor, double& h, double& v)
{
    // Indexed by the anchor's enum value, row by row from the top: column is value % 3 and row is
    // value / 3, so 5 gives 1, 0.5, the middle of the right edge.
    static const double kFractions[9][2] = {{0, 0},   {0.5, 0}, {1, 0},   {0, 0.5}, {0.5, 0.5},
                                            {1, 0.5}, {0, 1},   {0.5, 1}, {1, 1}};
    int value = anchor.GetValue();
    // On false h and v keep what the caller put in them.
    if (value < 0 || value > 8)
        return false;
    h = kFractions[value][0];
    v = kFractions[value][1];
    return true;
}

// A zero vector has no direction to scale to length 1, so it stays as it is.
void NormaliseIfNotZero(Vector& v)
{
    if (v.Length() != 0.0)
        v.Normalise();
}
} // namespace

// Works in two steps: first the strokes, box and optional point shift within the layout so that
// the display's anchor, not the frame's own, lies on the origin; then all of them go through
// TransformPoint into the coordinates of the display plane. The shift must come first because it
// is measured along the unturned width and height.
int PMITessFrame::PlaceInDisplay(varnel_api::Array<int>&, varnel_api::Array<float>& xy,
                                 varnel_api::Array<float>& z, double anchorX, double anchorY, double* left,
                                 double* right, double* top, double* bottom, double* point)
{
    if (!m_display)
        return 1;
    const std::size_t count = xy.Count() / 2;

    if (s_useOriginAnchor)
    {
        // The offsets are members and are added to below, so a second placement must start again
        // from zero.
        m_anchorOffsetX = 0.0;
        m_anchorOffsetY = 0.0;
        varnel60::eAnn3DOriginAnchorEnum displayAnchor = m_display->GetOriginAnchor();
        varnel60::eAnn3DOriginAnchorEnum own = m_ownAnchor;
        double hd = 0, vd = 0, hf = 0, vf = 0;
        if (!displayAnchor.IsUnset() && displayAnchor != own && AnchorFractions(displayAnchor, hd, vd))
        {
            // With no anchor of its own the frame is treated as hanging from its top left corner,
            // and anchorX, anchorY is the layout point that is brought to the origin.
            if (own.IsUnset())
            {
                own = varnel60::eAnn3DOriginAnchorEnumTopLeft;
                m_anchorOffsetX = -anchorX;
                m_anchorOffsetY = -anchorY;
            }
            AnchorFractions(own, hf, vf);
            // The vertical difference is reversed because v counts down from the top while y grows
            // upwards. From own fractions 0, 0 to display fractions 0.5, 0.5 in a 10 by 4 frame
            // the offset is -5, 2: left by half the width and up by half the height.
            m_anchorOffsetX += (hf - hd) * m_frameWidth;
            m_anchorOffsetY += (vd - vf) * m_frameHeight;
            for (std::size_t i = 0; i < count; ++i)
            {
                xy[2 * i] = static_cast<float>(static_cast<double>(xy[2 * i]) + m_anchorOffsetX);
                xy[2 * i + 1] = static_cast<float>(static_cast<double>(xy[2 * i + 1]) + m_anchorOffsetY);
            }
            *left += m_anchorOffsetX;
            *right += m_anchorOffsetX;
            *bottom += m_anchorOffsetY;
            *top += m_anchorOffsetY;
            if (point)
            {
                point[0] += m_anchorOffsetX;
                point[1] += m_anchorOffsetY;
            }
        }
    }

    const int hasOrigin = m_display->HasTextOrigin() ? 1 : 0;
    const int hasDirection = m_display->HasTextDirection() ? 1 : 0;
    // Neither origin nor direction leaves the strokes in layout coordinates, and z is not touched.
    if (!hasOrigin && !hasDirection)
        return 1;
    Vector origin;
    if (hasOrigin)
        origin = m_display->GetTextOrigin();
    Vector xAxis(1, 0, 0), zAxis(0, 0, 1);
    if (const varnel60::SurfacePosition* plane = m_display->GetDisplayPlane())
    {
        xAxis = plane->GetXAxis();
        zAxis = plane->GetZAxis();
    }
    // A plane axis stored longer than 1 would stretch the text along it; without a direction the axes are
    // taken as unit vectors, and so they are with one.
    NormaliseIfNotZero(xAxis);
    NormaliseIfNotZero(zAxis);
    if (hasDirection)
    {
        Vector direction = m_display->GetTextDirection();
        const Vector& axis = zAxis;
        const Vector& planeX = xAxis;
        // The turn is measured in the plane, with its sign: a direction below the plane's x axis turns
        // clockwise, and a zero-length direction turns nothing.
        double along = direction % planeX, across = direction % (axis * planeX);
        // With plane x 1, 0, 0 and normal 0, 0, 1, the direction 0, -1, 0 gives along 0 and across
        // -1, hence -90 degrees. Only the ratio counts, so the direction need not have unit
        // length.
        double angle = along == 0.0 && across == 0.0 ? 0.0 : std::atan2(across, along);
        if (angle != 0.0)
            xAxis *= varnel_api::Transf::Rotation(axis, angle);
    }

    // The points are transformed in double and rounded back to float once, at the end.
    varnel_api::Array<double> placed;
    placed.Resize(count * 3);
    for (std::size_t i = 0; i < count; ++i)
    {
        placed[3 * i] = xy[2 * i];
        placed[3 * i + 1] = xy[2 * i + 1];
        placed[3 * i + 2] = 0.0;
    }
    TransformPoints(placed, origin, xAxis, hasOrigin, hasDirection);

    Vector cornerA(*left, *bottom, 0);
    TransformPoint(cornerA, origin, xAxis, hasOrigin, hasDirection);
    *left = cornerA.X();
    *bottom = cornerA.Y();
    Vector cornerB(*right, *top, 0);
    TransformPoint(cornerB, origin, xAxis, hasOrigin, hasDirection);
    *right = cornerB.X();
    *top = cornerB.Y();
    if (point)
    {
        Vector p(point[0], point[1], 0);
        TransformPoint(p, origin, xAxis, hasOrigin, hasDirection);
        point[0] = p.X();
        point[1] = p.Y();
    }

    // An empty z means that every point lies in the display plane; it has one entry per point only
    // when some point leaves the plane.
    bool allZero = true;
    z.Clear();
    for (std::size_t i = 0; i < count; ++i)
    {
        xy[2 * i] = static_cast<float>(placed[3 * i]);
        xy[2 * i + 1] = static_cast<float>(placed[3 * i + 1]);
        float pz = static_cast<float>(placed[3 * i + 2]);
        z.Append(pz);
        if (pz != 0.0f)
            allZero = false;
    }
    if (allZero)
        z.Clear();
    return 1;
}

// Takes x, y, z triples in place; values left over after the last whole triple are not touched.
int PMITessFrame::TransformPoints(varnel_api::Array<double>& points, const Vector& origin,
                                  const Vector& xAxis, int useOrigin, int useDirection)
{
    if (!useOrigin && !useDirection)
        return 0;
    for (std::size_t i = 0; i + 2 < points.Count(); i += 3)
    {
        Vector p(points[i], points[i + 1], points[i + 2]);
        TransformPoint(p, origin, xAxis, useOrigin, useDirection);
        points[i] = p.X();
        points[i + 1] = p.Y();
        points[i + 2] = p.Z();
    }
    return 1;
}

// Builds the point in model space from the text origin and axes, then measures it from the plane's
// origin along the plane's axes. With the default plane, origin 5, 2, 0 and xAxis 0, 1, 0, the y
// axis is -1, 0, 0, so point 10, 4, 0 becomes 1, 12, 0. The given xAxis is used at its own length,
// so callers must normalise it.
int PMITessFrame::TransformPoint(Vector& point, const Vector& origin, const Vector& xAxis, int useOrigin,
                                 int useDirection)
{
    if (!useOrigin && !useDirection)
        return 0;
    Vector planeOrigin(0, 0, 0), planeX(1, 0, 0), planeZ(0, 0, 1);
    if (const varnel60::SurfacePosition* plane = m_display ? m_display->GetDisplayPlane() : nullptr)
    {
        varnel_api::Result read = plane->GetOrigin(planeOrigin);
        read.Merge(plane->GetXAxis(planeX));
        read.Merge(plane->GetZAxis(planeZ));
        // A plane that cannot be read in full leaves the point unchanged.
        if (!read.Ok())
            return 0;
        NormaliseIfNotZero(planeX);
        NormaliseIfNotZero(planeZ);
    }
    const Vector planeY = planeZ * planeX;
    // Whichever of direction and origin is absent falls back to the plane's own, so that part of
    // the transform cancels out below.
    const Vector x = useDirection ? xAxis : planeX;
    const Vector o = useOrigin ? origin : planeOrigin;
    const Vector y = planeZ * x;
    const Vector w = o + x * point.X() + y * point.Y() + planeZ * point.Z() - planeOrigin;
    // The three dot products are what a kernel transform with the plane's axes as rows would give.
    point = Vector(w % planeX, w % planeY, w % planeZ);
    return 1;
}

} // namespace rynadapter
