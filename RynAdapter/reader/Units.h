#pragma once
#include "ryntk/RynkTypes.h"
#include "varnel/Containers.h"
#include "varnel/Result.h"
#include "varnel/String.h"

class RynkHierarchy;
class RynkTransform;

namespace varnel60
{
class Document;
class Transform;
class Unit;
} // namespace varnel60

// The reader's unit arithmetic on toolkit nodes: unit factors and names, the unit inheritance pass, a
// node's placement and its conversion into metres, and VARNEL unit objects.
namespace rynadapter
{
// Hashed: every node of an assembly has an entry, looked up as it is converted.
using UnitsByNode = varnel_api::HashMap<RynkHierarchy*, RynkUnits>;

// Metres per unit of a length unit code (unknown counts as metres). False, with 1.0, for a code that is
// no length unit.
bool LengthUnitFactor(int units, double& factor);
// "millimeters", "inches", ...; "meters" for unknown and other codes.
const char* LengthUnitNameOf(int units);
// "grams", "pounds", ...; the empty text for no unit and other codes.
const char* MassUnitNameOf(int massUnits);

// The node's own length units; 0 when it has none (instances, or units not set).
int OwnUnits(const RynkHierarchy* node);
bool HasTransforms(const RynkHierarchy* node);

// The node's placement as the toolkit's column-major elements (4c + r is M[r][c]): its transform
// attributes, and for a child of the root the root's after them, from the last to the first; false
// (elements untouched) for the root or a node placed by none.
bool AccumulatedElements(const RynkHierarchy* node, double elements[16]);

// Mode 0 reads the scale of the node's placement as a conversion from its units into the assembly's, mode
// 1 the other way; a uniform scale of 1000, 1/1000, 12, 1/12, 25.4 or 1/25.4 changes `units` between
// the two units it links. `nonUniform` is set when the three axes scale differently (nothing changes).
void AdjustUnitsByScale(RynkHierarchy* node, int& units, int mode, bool& nonUniform);
// Whether the node's own units agree with `units`, which takes them when it is 0.
bool CheckNodeUnits(RynkHierarchy* node, int& units);
// Whether the subtree below the node agrees on one unit, which `units` takes when it is 0.
bool CollectSubtreeUnits(RynkHierarchy* node, int& units);
// Records, for the node and everything below it, the units in force where each is placed and each one's
// own (declared or inferred).
void PropagateUnits(RynkHierarchy* node, int inherited, UnitsByNode& inheritedUnits,
                    UnitsByNode& resolvedUnits);

// The placement as a row-major matrix in metres: the toolkit's element 4c + r is M[r][c]; the
// translation is scaled by the inherited units' factor, and with `removeUnitaryScaling` the rotation block
// by inherited / own when the two differ.
void PlacementMatrix(const double elements[16], int inherited, int own, bool removeUnitaryScaling,
                     double rowMajor[16]);
// A new transform whose content is the matrix; null when it cannot be made.
varnel60::Transform* MakeTransform(const double rowMajor[16], varnel_api::Result& result);

// Units of the document, made once per key in `units`: a length unit to a power ("<name>^2", "<name>^3",
// the name itself for other powers), a mass unit, and a density ("<mass>/<length>^3").
varnel60::Unit* PoweredLengthUnit(varnel60::Document* document,
                                  varnel_api::Map<varnel_api::String, varnel60::Unit*>& units,
                                  const varnel_api::String& lengthName, int power);
varnel60::Unit* MassUnit(varnel60::Document* document,
                         varnel_api::Map<varnel_api::String, varnel60::Unit*>& units,
                         const varnel_api::String& massName);
varnel60::Unit* DensityUnit(varnel60::Document* document,
                            varnel_api::Map<varnel_api::String, varnel60::Unit*>& units,
                            const varnel_api::String& massName, const varnel_api::String& lengthName);
varnel60::Unit* InertiaUnit(varnel60::Document* document,
                            varnel_api::Map<varnel_api::String, varnel60::Unit*>& units,
                            const varnel_api::String& massName, const varnel_api::String& lengthName);
} // namespace rynadapter
