// The reader's units and transforms: members over the unit arithmetic of reader/Units.
#include <algorithm>
#include <cmath>

#include "common/StringConversions.h"
#include "config/ConfigOption.h"
#include "messages/MessageCatalogue.h"
#include "messages/MessageHandler.h"
#include "reader/NodeQueries.h"
#include "reader/RYNReader.h"
#include "reader/Units.h"
#include "ryntk/RynkAttrib.h"
#include "ryntk/RynkHierarchy.h"
#include "ryntk/RynkPMIEntity.h"
#include "varnel60/Schema.h"

namespace rynadapter
{
using varnel_api::Result;
using varnel_api::String;

// An unknown code gives the factor 1.0 and a warning, and `out` is handed back as it came, so a
// caller can multiply by the factor without a check of its own.
Result RYNReader::GetUnitFactor(Result& out, RynkUnits units, double& factor)
{
    factor = 1.0;
    if (!LengthUnitFactor(units, factor))
        if (MessageHandler* handler = GetMessageHandler())
            handler->Warning(RYNA_UNEXPECTED_CASE, "RynkUnits", static_cast<int>(units));
    return out;
}

String RYNReader::LengthUnitName(RynkUnits units)
{
    return String(LengthUnitNameOf(units));
}

String RYNReader::MassUnitName(int massUnits)
{
    return String(MassUnitNameOf(massUnits));
}

varnel60::Unit* RYNReader::GetPoweredLengthUnit(const String& lengthName, int power)
{
    return PoweredLengthUnit(Document, UnitsByName, lengthName, power);
}

varnel60::Unit* RYNReader::GetMassUnit(const String& massName)
{
    return MassUnit(Document, UnitsByName, massName);
}

varnel60::Unit* RYNReader::GetDensityUnit(const String& massName, const String& lengthName)
{
    return DensityUnit(Document, UnitsByName, massName, lengthName);
}

varnel60::Unit* RYNReader::GetInertiaUnit(const String& massName, const String& lengthName)
{
    return InertiaUnit(Document, UnitsByName, massName, lengthName);
}

// A null transform with a good result means that none is needed. Units code 2 (millimetres) gives
// the diagonal 0.001, 0.001, 0.001, 1.
Result RYNReader::MakeUnitTransform(Result& out, RynkUnits units, varnel60::Transform** transform)
{
    *transform = nullptr;
    double f = 1.0;
    Result factor;
    out.Merge(GetUnitFactor(factor, units, f));
    // The exact comparison holds because the table stores metres as the literal 1.0 and unknown
    // codes get the same literal.
    if (!out.Ok() || f == 1.0)
        return out;
    const double diagonal[16] = {f, 0, 0, 0, 0, f, 0, 0, 0, 0, f, 0, 0, 0, 0, 1};
    *transform = MakeTransform(diagonal, out);
    if (!*transform)
        ReportError(out, 4, __FILE__, __LINE__);
    return out;
}

// Fills the two unit maps when both options ask for it; otherwise they stay null and
// ConvertTransform works from ParentUnits and CurrentUnits. UnitInheritance is set once the maps
// exist, so a second call leaves them as they are.
Result RYNReader::PrepareUnits(Result& out, RynkHierarchy* root)
{
    if (UnitInheritance)
        return out;
    ConfigOption* adjust =
        m_options ? m_options->Find(String("adapters/RYN/import/adjustRYNUnits")) : nullptr;
    ConfigOption* unknown =
        m_options ? m_options->Find(String("adapters/RYN/import/unknownRYNUnits")) : nullptr;
    if (!adjust || !unknown || adjust->GetStringValue() != String("TRUE"))
        return out;
    const String how = unknown->GetStringValue();
    if (how != String("inheritFromChild") && how != String("inheritFromChildren"))
        return out;
    InheritedUnitsMap = new UnitsByNode;
    ResolvedUnitsMap = new UnitsByNode;
    if (!InheritedUnitsMap || !ResolvedUnitsMap)
    {
        delete InheritedUnitsMap;
        delete ResolvedUnitsMap;
        InheritedUnitsMap = ResolvedUnitsMap = nullptr;
        return ReportError(out, 4, __FILE__, __LINE__);
    }
    UnitInheritance = 1;
    // The root's own units come first, then units its whole subtree agrees on. When the subtree
    // disagrees, `units` stays 0 and PropagateUnits looks for an answer branch by branch.
    int units = OwnUnits(root);
    if (units == 0)
    {
        int collected = 0;
        if (CollectSubtreeUnits(root, collected))
            units = collected;
    }
    if (units != 0)
    {
        bool nonUniform = false;
        AdjustUnitsByScale(root, units, 1, nonUniform);
    }
    PropagateUnits(root, units, *InheritedUnitsMap, *ResolvedUnitsMap);
    return out;
}

// One matching bit is enough when `what` combines several.
bool RYNReader::Taken(RynkHierarchy* node, int what) const
{
    const NodeRecord* record = NodeRecords.Find(node);
    return record && (record->held & what) != 0;
}

// Records what has been converted from the node and drops the attributes from the toolkit if the
// reader owns the hierarchy. PMI goes at once. Transforms go at once only if the node is reached
// by a single path, since another path would still have to read them; otherwise they wait for
// TakeOffTransforms.
void RYNReader::Take(RynkHierarchy* node, int what)
{
    auto it = NodeRecords.Add(node, NodeRecord());
    if (it == NodeRecords.end())
        return;
    unsigned char& held = it->second.held;
    // The mask keeps a caller from setting TransformsOff, which has to mean that the attributes
    // are really gone.
    held |= static_cast<unsigned char>(what & (TakenTransforms | TakenPMI));
    if (!OwnHierarchy)
        return;
    if (what & TakenPMI)
        node->removeAttribs(RynkPMIGenericEntity::classTypeID);
    if ((what & TakenTransforms) && PlacedOnce && !(held & NodeRecord::TransformsOff))
    {
        node->removeAttribs(RynkTransform::classTypeID);
        held |= NodeRecord::TransformsOff;
    }
}

// Removes the transforms that Take had to leave on shared nodes. Call it only when no path has a
// placement left to read.
void RYNReader::TakeOffTransforms()
{
    if (!OwnHierarchy)
        return;
    // The comparison picks entries whose transforms are taken but not yet off, so no node is
    // stripped twice.
    for (auto& entry : NodeRecords)
        if ((entry.second.held & (TakenTransforms | NodeRecord::TransformsOff)) == TakenTransforms)
        {
            entry.first->removeAttribs(RynkTransform::classTypeID);
            entry.second.held |= NodeRecord::TransformsOff;
        }
}

// Because the earlier value is part of the condition, everything below a shared node counts as
// shared too, even a child with a single owner. A null child also clears the flag.
RYNReader::PathScope::PathScope(RYNReader& reader, const RynkHierarchy* child)
    : m_reader(reader), m_before(reader.PlacedOnce)
{
    // Every owner holds a reference: a node with more than one may be met through another.
    reader.PlacedOnce = m_before && child && child->refCount() == 1;
}

Result RYNReader::ConvertTransform(Result& out, RynkHierarchy* node, RynkTransform* transform,
                                   varnel60::Transform** converted)
{
    *converted = nullptr;
    if (!transform)
        return out;
    return ConvertTransform(out, node, transform->elements(), converted);
}

// Converts a column-major toolkit matrix into a document transform in metres. `inherited` is the
// unit the translation is given in and `own` the unit of the node's content. With inherited 2
// (millimetres), a translation of 10 becomes 0.01.
Result RYNReader::ConvertTransform(Result& out, RynkHierarchy* node, const double elements[16],
                                   varnel60::Transform** converted)
{
    *converted = nullptr;
    int inherited = ParentUnits, own = CurrentUnits;
    if (InheritedUnitsMap && ResolvedUnitsMap)
    {
        // A node without an entry in a map keeps the reader's current value for that unit.
        if (const RynkUnits* entry = InheritedUnitsMap->Find(node))
            inherited = *entry;
        if (const RynkUnits* entry = ResolvedUnitsMap->Find(node))
            own = *entry;
    }
    if (inherited == 0)
        inherited = own;
    // Unknown codes are warned about as for every factor the reader takes.
    double factor = 1.0;
    // Only the warnings matter here: `factor` is overwritten and dropped, and PlacementMatrix
    // looks the factors up itself.
    GetUnitFactor(out, static_cast<RynkUnits>(inherited), factor);
    GetUnitFactor(out, static_cast<RynkUnits>(own), factor);
    double matrix[16];
    PlacementMatrix(elements, inherited, own, RemoveUnitaryScaling != 0, matrix);
    // The writer refuses any other placement, and one that is not finite places nothing anywhere.
    if (!std::all_of(matrix, matrix + 16, [](double v) { return std::isfinite(v); }))
        return out.AddError(2, 3, String("The placement of \"") + NodeName(node) +
                                      String("\" holds a number that is not finite"));
    *converted = MakeTransform(matrix, out);
    if (!*converted)
        ReportError(out, 4, __FILE__, __LINE__);
    return out;
}

// Keeps the entity's matrix as text, together with the reference of its association. This needs
// exactly one association under the key made from the entity's number, such as "99_12" for entity
// 12; with none or several there is no single part to tie the matrix to, and the entity is passed
// over.
void RYNReader::CollectPartTransforms(RynkPMIGenericEntity* entity, AssociationInfoMap& associations,
                                      int entityId)
{
    if (!entity)
        return;
    varnel_api::Array<AssociationInfo*>* const* found =
        associations.Find(String::Format("%d_%d", 99, entityId));
    if (!found || !*found || (*found)->Count() != 1 || !(**found)[0])
        return;
    int count = 0;
    entity->numProperties(count);
    bool haveMatrix = false, relative = false;
    RynkString matrixText;
    for (int i = 0; i < count; ++i)
    {
        RynkString name, value;
        int type = 0;
        entity->getAttrProperty(i, name, value, type);
        // The first matrix property wins. The loop still runs to the end because RelativeTransform
        // may come after it.
        if (!haveMatrix && name == RynkString("TRANSFORMATION_MATRIX"))
        {
            matrixText = value;
            haveMatrix = true;
        }
        else if (name == RynkString("RelativeTransform") && value == RynkString("1"))
            relative = true;
    }
    if (!haveMatrix)
        return;
    // Made on first need, so the map stays null as long as no entity brings a matrix.
    if (!PartTransforms)
        PartTransforms = new varnel_api::Map<int, PartTransformInfo*>;
    if (!PartTransforms)
        return;
    String text;
    ToVARNELString(matrixText, text);
    auto* info = new PartTransformInfo((**found)[0]->Reference, relative, text);
    if (info)
        PartTransforms->Add(entityId, info);
}
} // namespace rynadapter
