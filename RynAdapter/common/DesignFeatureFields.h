/*
 * Holds the field lists of several design feature kinds and the tables that turn toolkit codes
 * into schema names and back. A user defines a macro taking a kind, a name and an argument and
 * passes it to a list, which expands it once per field in the order written. An entry added here
 * takes effect wherever its list is expanded, so its name must exist as accessors on both sides.
 * The two lookup functions serve the entries whose argument is a code table.
 */
#pragma once
// The fields of the design feature kinds that the import and the export convert one to one, as lists
// X(kind, name, argument). The name is the toolkit's (get/set<Name>) and the host schema's
// (Has/Get/Set<Name>); kinds:
//   REAL (argument 1: a length, times the unit factor; 0: as stored), TEXT, INT (as stored), POSINT (read
//   only when above 0), FLAG (read only when non-zero, as true; written 1 or 0), BOOL (read and written
//   either way), POSITION and DIRECTION (three values; a position is a length), TEXTENUM (argument: a code
//   table below; the schema holds the name), ENUMF (argument: the schema enumeration; the code is the
//   value's index).
#include "varnel/String.h"

namespace rynadapter
{
// One row of a code table. A code has a meaning only together with its table: Finite is 1 for
// threads and 4 for holes.
struct FeatureCode
{
    int code;
    const char* name;
};

// The name of a code, or null for a code not in the table; and the way back (-1 for an unknown name).
template <std::size_t N> const char* FeatureCodeName(const FeatureCode (&table)[N], int code)
{
    for (const FeatureCode& row : table)
        if (row.code == code)
            return row.name;
    return nullptr;
}
template <std::size_t N> int FeatureCodeOf(const FeatureCode (&table)[N], const varnel_api::String& name)
{
    // Codes and names are unique within each table below, so this lookup exactly undoes
    // FeatureCodeName.
    for (const FeatureCode& row : table)
        if (name == varnel_api::String(row.name))
            return row.code;
    // 0 cannot mark an unknown name, since it is the code of Buildup in SurfacingTypes; for the
    // same reason no row may use -1.
    return -1;
}

inline constexpr FeatureCode ThreadExtents[] = {{1, "Finite"}, {2, "ToExtent"}};
inline constexpr FeatureCode HoleExtents[] = {{1, "ThroughAll"}, {2, "ThroughNext"}, {3, "FromTo"}, {4, "Finite"}};
inline constexpr FeatureCode HoleOrientations[] = {
    {1, "NormalToPlacementPlane"}, {2, "NormalToEntrySurface"}, {3, "Coaxial"}};
inline constexpr FeatureCode ThreadSettings[] = {{1, "Standard"}, {2, "StraightPipe"}, {3, "TaperedPipe"}};
// Unlike the other tables this one starts at 0, so a zero code is a real value and must not be
// taken for unset.
inline constexpr FeatureCode SurfacingTypes[] = {{0, "Buildup"}, {1, "Buttering"}, {2, "Cladding"}, {3, "Hardfacing"}};
} // namespace rynadapter

// Argument 1 marks the fields that scale with the unit: at a factor of 25.4 a Pitch of 2 becomes
// 50.8, while a TaperAngle of 2 stays 2. DesignateDiameter is text, so it passes unscaled despite
// its name. Starts is read only above 0, so a 0 is left out.
#define RYN_THREAD_FIELDS(X)                                                                                 \
    X(TEXT, Type, 0)                                                                                         \
    X(TEXTENUM, Extent, ThreadExtents)                                                                       \
    X(REAL, Length, 1)                                                                                       \
    X(REAL, Offset, 1)                                                                                       \
    X(REAL, NominalDiameter, 1)                                                                              \
    X(REAL, InternalDiameter, 1)                                                                             \
    X(REAL, ExternalDiameter, 1)                                                                             \
    X(TEXT, DesignateDiameter, 0)                                                                            \
    X(REAL, EffectiveLength, 1)                                                                              \
    X(REAL, Height, 1)                                                                                       \
    X(REAL, TaperAngle, 0)                                                                                   \
    X(REAL, Pitch, 1)                                                                                        \
    X(FLAG, LeftHanded, 0)                                                                                   \
    X(TEXT, Method, 0)                                                                                       \
    X(POSINT, Starts, 0)                                                                                     \
    X(REAL, Angle, 0)                                                                                        \
    X(REAL, TapDrillDiameter, 1)                                                                             \
    X(REAL, ShaftDiameter, 1)                                                                                \
    X(REAL, MinorDiameter, 1)                                                                                \
    X(REAL, MajorDiameter, 1)
// Both fields hold three values, but only the position is a length and takes the unit factor; the
// direction must keep its values, hence its argument 0.
#define RYN_HOLE_POSITION_FIELDS(X) X(POSITION, Position, 1) X(DIRECTION, Direction, 0)
// The angles carry 0 because scaling them with the unit would change the shape of the hole. Extent
// needs HoleExtents: in ThreadExtents the same code 1 would read as Finite instead of ThroughAll.
#define RYN_HOLE_COMPONENT_FIELDS(X)                                                                         \
    X(REAL, Diameter, 1)                                                                                     \
    X(REAL, Length, 1) X(TEXTENUM, Extent, HoleExtents) X(REAL, TaperAngle, 0) X(REAL, BlindHoleAngle, 0)
#define RYN_COUNTER_BORE_FIELDS(X) X(REAL, Diameter, 1) X(REAL, Length, 1)
#define RYN_COUNTER_SINK_FIELDS(X) X(REAL, Diameter, 1) X(REAL, Length, 1) X(REAL, Angle, 0)
#define RYN_HOLE_FEATURE_FIELDS(X) X(TEXTENUM, Orientation, HoleOrientations) X(DIRECTION, Direction, 0)
// Inside is BOOL and not FLAG, so false is carried over as a value of its own; a FLAG of 0 would
// be dropped on reading.
#define RYN_THREADED_FEATURE_FIELDS(X)                                                                       \
    X(POSITION, Position, 1) X(DIRECTION, Direction, 0) X(BOOL, Inside, 0) X(TEXTENUM, Setting, ThreadSettings)
// The three ENUMF entries pass a value's index in the schema enumeration. There is no table here
// to keep in step, but the order of the enumeration's values fixes what a code means.
#define RYN_ARC_WELD_FIELDS(X)                                                                               \
    X(TEXT, WeldProcess, 0)                                                                                  \
    X(ENUMF, Contour, eContourEnum)                                                                          \
    X(FLAG, HasFillet, 0)                                                                                    \
    X(ENUMF, GrooveType, eGrooveEnum)                                                                        \
    X(ENUMF, JointType, eArcWeldJointEnum)                                                                   \
    X(FLAG, Continuous, 0)                                                                                   \
    X(REAL, BeadRadius, 1) X(REAL, Pitch, 1) X(FLAG, Staggered, 0) X(FLAG, TangentialPropagation, 0)
// The two counts are INT, so a 0 is transferred as it stands, unlike the POSINT Starts of a
// thread.
#define RYN_DISCRETE_JOIN_FIELDS(X)                                                                          \
    X(TEXT, GroupId, 0)                                                                                      \
    X(INT, NumberOfSheetsJoined, 0) X(INT, NumberOfJoinsInGroup, 0) X(FLAG, Associative, 0) X(FLAG, Checked, 0)
// No entry here takes the unit factor: GoverningMetalThickness is text, and Resistance, Tolerance
// and WeldForce pass as stored.
#define RYN_RESISTANCE_WELD_FIELDS(X)                                                                        \
    X(TEXT, GoverningMetalThickness, 0)                                                                      \
    X(TEXT, MetalCombination, 0)                                                                             \
    X(REAL, Resistance, 0)                                                                                   \
    X(FLAG, SpotDimensionalControl, 0)                                                                       \
    X(FLAG, SpotKeyProductCharacteristic, 0)                                                                 \
    X(TEXT, SpotKPCJustification, 0)                                                                         \
    X(FLAG, SpotProcessControl, 0)                                                                           \
    X(TEXT, Stackup, 0) X(INT, Tolerance, 0) X(TEXT, WeldClass, 0) X(REAL, WeldForce, 0)
#define RYN_SURFACE_WELD_FIELDS(X) X(TEXTENUM, SurfacingType, SurfacingTypes) X(TEXT, WeldProcess, 0)
#define RYN_DATUM_FIELDS(X) X(FLAG, Derived, 0)
