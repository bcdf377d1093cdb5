/*
 * Works out which length unit each node of a hierarchy is in, brings placements to metres and
 * builds the document's unit objects. A node's unit comes from the node itself, from what its
 * subtree agrees on or from above, and a uniform scale in its placement can switch it, as 1000
 * does between millimetres and metres. PropagateUnits leaves the answers in two maps, one for the
 * unit a node is placed in and one for the unit of its content; PlacementMatrix takes such a pair.
 * Unit code 0 stands for "not known" throughout the search, though the table reads it as metres.
 * Document units are shared through a map keyed by a text built from their names.
 */
#include "reader/Units.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <utility>

#include "ryntk/RynkAttrib.h"
#include "ryntk/RynkHierarchy.h"
#include "varnel60/Schema.h"

namespace rynadapter
{
using varnel_api::String;

namespace
{
struct LengthUnit
{
    // Metres in one unit.
    double factor;
    // Also the source of the document unit: AddLengthComponents cuts the prefix off names that end
    // in "meters", so the spelling matters.
    const char* name;
};
// By unit code. Feet and miles are computed from the inch, as the toolkit does, not rounded decimals.
const LengthUnit kLengthUnits[] = {
    {1.0, "meters"},       {1e-6, "micrometers"}, {0.001, "millimeters"},    {0.01, "centimeters"},
    {0.1, "decimeters"},   {1.0, "meters"},       {1000.0, "kilometers"},    {0.0254, "inches"},
    {0.0254 * 12, "feet"}, {0.9144, "yards"},     {0.0254 * 63360, "miles"}, {2.54e-5, "mils"},
};
// By mass unit code. Entry 0 is empty, and MassUnitNameOf gives the same empty text for codes
// outside the table.
const char* const kMassUnits[] = {"", "micrograms", "milligrams", "grams", "kilograms", "ounces", "pounds"};

// Code 0 passes, so an unset unit counts as metres without a warning.
bool IsLengthUnit(int units)
{
    return units >= 0 && units < static_cast<int>(sizeof kLengthUnits / sizeof kLengthUnits[0]);
}
} // namespace

// `factor` is written even when the answer is false, so it can be used either way.
bool LengthUnitFactor(int units, double& factor)
{
    factor = IsLengthUnit(units) ? kLengthUnits[units].factor : 1.0;
    return IsLengthUnit(units);
}

const char* LengthUnitNameOf(int units)
{
    return IsLengthUnit(units) ? kLengthUnits[units].name : "meters";
}

const char* MassUnitNameOf(int massUnits)
{
    return massUnits > 0 && massUnits < static_cast<int>(sizeof kMassUnits / sizeof kMassUnits[0])
               ? kMassUnits[massUnits]
               : "";
}

// 0 stands for a null node, a failed query and a node without units alike; the search below treats
// them all as "ask elsewhere".
int OwnUnits(const RynkHierarchy* node)
{
    int units = 0;
    return node && node->getUnits(units) == 1 ? units : 0;
}

bool HasTransforms(const RynkHierarchy* node)
{
    int count = 0;
    return node && node->numAttribs(RynkTransform::classTypeID, count) == 1 && count > 0;
}

namespace
{
bool IsAssembly(const RynkHierarchy* node)
{
    return node && node->isOfType(RynkAssembly::classTypeID) == 1;
}

// into = into * other, column-major (4c + r is M[r][c]), term by term as the toolkit's own product.
void Multiply(double into[16], const double other[16])
{
    // Built apart from `into`, because each element of `into` goes into four elements of the
    // product.
    double product[16];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
        {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k)
                sum += into[4 * k + r] * other[4 * c + k];
            product[4 * c + r] = sum;
        }
    std::memcpy(into, product, sizeof product);
}

// Multiplies the node's transform attributes into `into` (the identity when `started` is false), from the
// last to the first; `started` tells whether any was.
void MultiplyTransforms(const RynkHierarchy* node, double into[16], bool& started)
{
    int count = 0;
    node->numAttribs(RynkTransform::classTypeID, count);
    // With attributes T0 and T1 the product is T1 * T0, so T0 acts on a point first.
    for (int i = count - 1; i >= 0; --i)
    {
        RynkAttrib* attrib = nullptr;
        if (node->getAttrib(RynkTransform::classTypeID, i, attrib) != 1 || !attrib)
            continue;
        const double* elements = static_cast<RynkTransform*>(attrib)->elements();
        if (!started)
        {
            started = true;
            // The identity times finite elements is each element, but -0 as 0 (the sum of its terms
            // starts at 0): given directly, as nearly every placement has one transform.
            bool finite = true;
            for (int e = 0; e < 16; ++e)
                finite = finite && std::isfinite(elements[e]);
            if (finite)
            {
                for (int e = 0; e < 16; ++e)
                    into[e] = elements[e] + 0.0;
                continue;
            }
            // An infinity or NaN has to go through the real product: 0 times infinity is NaN,
            // which spreads to other elements, and the shortcut would miss that.
            static const double identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
            std::memcpy(into, identity, sizeof identity);
        }
        Multiply(into, elements);
    }
}

// A placement scale that amounts to a change of unit. Mode 1 leads from the unit outside the
// placement to the one inside, mode 0 back out.
struct ScaleRule
{
    float scale;
    int from[2], to[2]; // by mode
};
// In the first row, content in metres (5) placed at scale 1000 sits in a millimetre (2) parent:
// mode 1 turns 2 into 5, mode 0 turns 5 into 2. Each scale is followed by its reciprocal with the
// codes swapped.
const ScaleRule kScaleRules[] = {
    {1000.0f, {5, 2}, {2, 5}}, {0.001f, {2, 5}, {5, 2}}, {1.0f / 12.0f, {7, 8}, {8, 7}},
    {12.0f, {8, 7}, {7, 8}},   {25.4f, {7, 2}, {2, 7}},  {1.0f / 25.4f, {2, 7}, {7, 2}},
};

} // namespace

// False, with `elements` untouched, for a node without a parent or when no transform was found.
// Below the root's direct children only the node's own transforms count, not those of the
// assemblies in between.
bool AccumulatedElements(const RynkHierarchy* node, double elements[16])
{
    if (!node || !node->getParent())
        return false;
    bool started = false;
    // A child of the root is placed in the root, and the root's placement then moves both: the root's
    // transforms come first in the product, so that they apply after the child's.
    const RynkHierarchy* parent = node->getParent();
    if (!parent->getParent())
        MultiplyTransforms(parent, elements, started);
    MultiplyTransforms(node, elements, started);
    return started;
}

// Switches `units` when the placement's uniform scale matches a rule and `units` is that rule's
// starting unit; otherwise it stays as it is. `nonUniform` tells the caller that the axes are
// scaled differently and no unit can be read from them.
void AdjustUnitsByScale(RynkHierarchy* node, int& units, int mode, bool& nonUniform)
{
    nonUniform = false;
    double e[16];
    if (!AccumulatedElements(node, e))
        return;
    // In single precision, as the toolkit hands a matrix out: the tolerance below is a float's.
    float length[3];
    for (int axis = 0; axis < 3; ++axis)
    {
        // Elements 4 * axis onwards are a column of the matrix, the image of that axis, so its
        // length is the scale along it.
        const float a[3] = {static_cast<float>(e[4 * axis]), static_cast<float>(e[4 * axis + 1]),
                            static_cast<float>(e[4 * axis + 2])};
        length[axis] = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
    }
    // Relative to the smallest scale: at 1000 the lengths may differ by less than 0.01. A zero
    // length makes the tolerance 0, and since the test is >=, even three equal zeros then count as
    // non-uniform.
    const float tolerance = std::min({length[0], length[1], length[2]}) * 1e-5f;
    if (std::fabs(length[0] - length[1]) >= tolerance || std::fabs(length[0] - length[2]) >= tolerance)
    {
        nonUniform = true;
        return;
    }
    const int m = mode == 0 ? 0 : 1;
    for (const ScaleRule& rule : kScaleRules)
        if (std::fabs(length[0] - rule.scale) < tolerance)
        {
            // In mode 1 at scale 25.4, millimetres (2) become inches (7), while centimetres (3)
            // stay. The scales are distinct, so no later rule could match and the search ends
            // here.
            if (units == rule.from[m])
                units = rule.to[m];
            return;
        }
}

// Tells whether the node fits the units gathered so far, and supplies them when there are none
// yet. Nodes that are neither assemblies nor parts have no say and fit.
bool CheckNodeUnits(RynkHierarchy* node, int& units)
{
    if (!node || (!IsAssembly(node) && node->isOfType(RynkPart::classTypeID) != 1))
        return true;
    int own = OwnUnits(node);
    if (own != 0)
    {
        if (units == 0)
        {
            units = own;
            return true;
        }
        // A different unit may still fit through the placement: with 5 gathered, an own 2 at scale
        // 1000 becomes 5 and agrees. Under a non-uniform scale the own unit is dropped, and the
        // node then counts as having none.
        if (own != units)
        {
            bool nonUniform = false;
            AdjustUnitsByScale(node, own, 1, nonUniform);
            if (nonUniform)
                own = 0;
        }
    }
    if (units != 0)
        return own == 0 || own == units;
    units = own;
    return true;
}

namespace
{
// A node shared by several assemblies is reached once per path: each answer is kept by the node and the
// units it was asked with, so that a hierarchy that shares its levels is walked once per node, not per path.
struct UnitPass
{
    // Node and units asked with, to the answer and the units as they stood afterwards.
    std::map<std::pair<const RynkHierarchy*, int>, std::pair<bool, int>> agreed;
    // Node and inherited units of the walks already begun.
    std::set<std::pair<const RynkHierarchy*, int>> propagated;
};

// Finds the one unit the subtree agrees on. `units` goes in as what is known so far (0 for
// nothing) and comes out as the unit seen from this node; it means something only when the answer
// is true.
bool CollectSubtreeUnits(RynkHierarchy* node, int& units, UnitPass& pass)
{
    // Taken before `units` can change, so the answer is filed under the question. The lambda below
    // refers to `units` itself and stores its value at the end.
    const auto key = std::make_pair(static_cast<const RynkHierarchy*>(node), units);
    const auto known = pass.agreed.find(key);
    if (known != pass.agreed.end())
    {
        units = known->second.second;
        return known->second.first;
    }
    const auto answer = [&](bool agrees)
    {
        pass.agreed.emplace(key, std::make_pair(agrees, units));
        return agrees;
    };
    if (!CheckNodeUnits(node, units))
        return answer(false);
    // A node's own units settle the matter for everything below it; only an assembly without any
    // has to ask its children.
    if (!IsAssembly(node) || OwnUnits(node) != 0)
        return answer(true);
    // The unit the children have in their own space, carried from one to the next so that they are
    // checked against each other. `units` is the same seen from this node, after each child's
    // scale.
    int shared = 0;
    int count = 0;
    node->numChildren(count);
    for (int i = 0; i < count; ++i)
    {
        RynkHierarchy* child = nullptr;
        if (node->getChild(i, child) != 1 || !child)
            continue;
        if (!CollectSubtreeUnits(child, shared, pass))
            return answer(false);
        int found = shared;
        // Mode 0 leads outwards: a child found in metres (5) and placed at scale 1000 makes this
        // node millimetres (2). The next sibling must then arrive at 2 as well, or the subtree has
        // no common unit.
        if (HasTransforms(child))
        {
            bool nonUniform = false;
            AdjustUnitsByScale(child, found, 0, nonUniform);
            if (!nonUniform)
            {
                if (units == 0 && found != 0)
                    units = found;
                else if (found != units)
                    return answer(false);
                continue;
            }
            // A non-uniform scale says nothing about units, so the child's unit is compared as it
            // is.
            found = shared;
        }
        if (units == 0)
            units = found;
        else if (found != units)
            return answer(false);
    }
    return answer(true);
}

// A node placed on several paths keeps what its last path in child order gives it. The walk takes the
// children from the last and keeps the first answer, which is the same; a node reached again with the same
// inherited units would record nothing new, so its subtree is not walked again.
void PropagateUnits(RynkHierarchy* node, int inherited, UnitsByNode& inheritedUnits, UnitsByNode& resolvedUnits,
                    UnitPass& pass)
{
    // The pair is entered before the children are walked, so a repeated visit ends here.
    if (!node || !pass.propagated.emplace(node, inherited).second)
        return;
    // For an instance, units and transforms are read from the node it refers to, while the map
    // entries below are made for the instance itself.
    RynkHierarchy* unitNode = node;
    if (node->isOfType(RynkInstance::classTypeID) == 1)
        unitNode = static_cast<RynkInstance*>(node)->getInstancedNode();
    if (!unitNode)
        return;
    // Three sources in turn: the node's own units adjusted by its scale; with nothing known above,
    // what the subtree agrees on; otherwise the inherited units carried through the placement.
    // Inherited millimetres (2) at scale 25.4 give inches (7).
    int own = OwnUnits(unitNode);
    bool nonUniform = false;
    if (own != 0)
        AdjustUnitsByScale(unitNode, own, 1, nonUniform);
    else if (inherited == 0)
    {
        int found = 0;
        if (CollectSubtreeUnits(unitNode, found, pass))
            own = found;
    }
    else
    {
        RynkHierarchy* parent = unitNode->getParent();
        // Same condition as in AccumulatedElements: the root's transforms also count for its
        // direct children.
        if (HasTransforms(unitNode) || (parent && !parent->getParent() && HasTransforms(parent)))
        {
            int scaled = inherited;
            AdjustUnitsByScale(unitNode, scaled, 1, nonUniform);
            if (scaled != 0)
                own = scaled;
        }
        else
            own = inherited;
    }
    // With nothing inherited, the node's own units stand in, so that its translation is read in
    // the unit of its content.
    if (!inheritedUnits.Find(node))
        inheritedUnits.Add(node, static_cast<RynkUnits>(inherited != 0 ? inherited : own));
    // A node whose units stay unknown gets no entry, which lets ConvertTransform fall back to the
    // reader's current units.
    if (own != 0 && !resolvedUnits.Find(node))
        resolvedUnits.Add(node, static_cast<RynkUnits>(own));
    if (!IsAssembly(node))
        return;
    int count = 0;
    node->numChildren(count);
    for (int i = count - 1; i >= 0; --i)
    {
        RynkHierarchy* child = nullptr;
        if (node->getChild(i, child) == 1 && child)
            PropagateUnits(child, own != 0 ? own : inherited, inheritedUnits, resolvedUnits, pass);
    }
}
} // namespace

// Remembered answers last for one call only, since they are keyed by node pointers and rest on the
// units the nodes have now.
bool CollectSubtreeUnits(RynkHierarchy* node, int& units)
{
    UnitPass pass;
    return CollectSubtreeUnits(node, units, pass);
}

void PropagateUnits(RynkHierarchy* node, int inherited, UnitsByNode& inheritedUnits,
                    UnitsByNode& resolvedUnits)
{
    UnitPass pass;
    PropagateUnits(node, inherited, inheritedUnits, resolvedUnits, pass);
}

// Turns the column-major matrix into a row-major one with the translation in metres. Inherited 2
// (millimetres), own 7 (inches), diagonal 25.4 and translation 10 give, with removal on, 25.4 *
// 0.001 / 0.0254 = 1 on the diagonal and 0.01 as translation.
void PlacementMatrix(const double e[16], int inherited, int own, bool removeUnitaryScaling, double rowMajor[16])
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            rowMajor[4 * r + c] = e[4 * c + r];
    if (inherited == 0 && own != 0)
        inherited = own;
    double inheritedFactor = 1.0, ownFactor = 1.0;
    LengthUnitFactor(inherited, inheritedFactor);
    LengthUnitFactor(own, ownFactor);
    // Divides out the part of the scale that only converts between the two units. Without the flag
    // it remains in the matrix.
    if (removeUnitaryScaling && inherited != own)
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                rowMajor[4 * r + c] *= inheritedFactor / ownFactor;
    // Translations are given in the parent's unit, so they take its factor whatever the flag says.
    for (int r = 0; r < 3; ++r)
        rowMajor[4 * r + 3] *= inheritedFactor;
}

// The transform comes back even if SetContent reports a problem, so a caller has to look at
// `result` as well as the pointer. Nothing here enters it into a document.
varnel60::Transform* MakeTransform(const double rowMajor[16], varnel_api::Result& result)
{
    auto* transform = new varnel60::Transform;
    if (!transform)
        return nullptr;
    varnel_api::Array<double> content;
    content.Resize(16);
    std::memcpy(content.Data(), rowMajor, 16 * sizeof(double));
    result.Merge(transform->SetContent(std::move(content)));
    return transform;
}

namespace
{
const String kMeters("meters");
const String kGrams("grams");

// An exponent of 1 is left unwritten, and a null component is passed over.
void SetExponent(varnel60::UnitComponent* component, int exponent)
{
    if (component && exponent != 1)
        component->SetExponent(exponent);
}

// "millimeters" becomes a metre with the prefix "milli", "meters" one without a prefix, and
// "inches", which does not end in "meters", a general unit of that name.
void AddLengthComponents(varnel60::Unit* unit, const String& name, int exponent)
{
    if (name.EndsWith(kMeters))
    {
        varnel60::Metre* metre = unit->AddMetre();
        const String prefix = name.Substring(0, name.Length() - kMeters.Length());
        if (metre && !prefix.IsEmpty())
            metre->SetPrefix(prefix);
        SetExponent(metre, exponent);
        return;
    }
    varnel60::GeneralUnitComponent* general = unit->AddGeneralUnit();
    if (general)
        general->SetName(name);
    SetExponent(general, exponent);
}

// "kilograms" has a component of its own and must be tested first, as it also ends in "grams".
// "milligrams" becomes a general unit "grams" with the prefix "milli"; "ounces" keeps its full
// name.
void AddMassComponents(varnel60::Unit* unit, const String& name)
{
    if (name == String("kilograms"))
    {
        unit->AddKilogram();
        return;
    }
    varnel60::GeneralUnitComponent* general = unit->AddGeneralUnit();
    if (!general)
        return;
    if (!name.EndsWith(kGrams))
    {
        general->SetName(name);
        return;
    }
    general->SetName(kGrams);
    const String prefix = name.Substring(0, name.Length() - kGrams.Length());
    if (!prefix.IsEmpty())
        general->SetPrefix(prefix);
}

using UnitsByName = varnel_api::Map<String, varnel60::Unit*>;

// The unit under the key, or a new one of the document entered under it and filled by `fill`.
template <typename Fill>
varnel60::Unit* FindOrMakeUnit(varnel60::Document* document, UnitsByName& units, const String& key, Fill fill)
{
    // A known key skips `fill`, so the key has to tell apart everything that `fill` would do
    // differently.
    if (varnel60::Unit** known = units.Find(key))
        return *known;
    varnel60::Unit* unit = document ? document->AddUnit() : nullptr;
    // Nothing is entered on failure, so a later call with the same key tries again.
    if (!unit)
        return nullptr;
    fill(unit);
    units.Add(key, unit);
    return unit;
}
} // namespace

// Besides 2 and 3 pass only the power 1: any other would share the plain name as its key and could
// get, or leave behind, a unit with the wrong exponent.
varnel60::Unit* PoweredLengthUnit(varnel60::Document* document, UnitsByName& units, const String& lengthName,
                                  int power)
{
    const String key = power == 2   ? lengthName + String("^2")
                       : power == 3 ? lengthName + String("^3")
                                    : lengthName;
    return FindOrMakeUnit(document, units, key,
                          [&](varnel60::Unit* unit) { AddLengthComponents(unit, lengthName, power); });
}

// Can share a map with the lengths, because no name stands in both unit tables.
varnel60::Unit* MassUnit(varnel60::Document* document, UnitsByName& units, const String& massName)
{
    return FindOrMakeUnit(document, units, massName,
                          [&](varnel60::Unit* unit) { AddMassComponents(unit, massName); });
}

namespace
{
// A mass component and a length component of the power, entered under "<mass><separator><length>^<n>".
varnel60::Unit* MassLengthUnit(varnel60::Document* document, UnitsByName& units, const String& massName,
                               const char* separator, const String& lengthName, int power)
{
    // The key carries the power without its sign: density gives "grams/millimeters^3" and inertia
    // "grams millimeters^2". The separator tells division from product, so the two kinds need
    // different ones.
    return FindOrMakeUnit(document, units,
                          massName + String(separator) + lengthName + String::Format("^%d", power < 0 ? -power : power),
                          [&](varnel60::Unit* unit)
                          {
                              AddMassComponents(unit, massName);
                              AddLengthComponents(unit, lengthName, power);
                          });
}
} // namespace

varnel60::Unit* DensityUnit(varnel60::Document* document, UnitsByName& units, const String& massName,
                            const String& lengthName)
{
    // Negative because the volume divides the mass.
    return MassLengthUnit(document, units, massName, "/", lengthName, -3);
}

varnel60::Unit* InertiaUnit(varnel60::Document* document, UnitsByName& units, const String& massName,
                            const String& lengthName)
{
    return MassLengthUnit(document, units, massName, " ", lengthName, 2);
}
} // namespace rynadapter
