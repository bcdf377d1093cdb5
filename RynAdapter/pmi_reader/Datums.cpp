// Datum feature symbols, datum targets and the lookup that lets a reference reach an entity converted
// later: the object is made ahead under the entity's key and filled when the entity is met.
#include <cstdio>
#include <cstring>

#include "common/StringConversions.h"
#include "common/VectorHelpers.h"
#include "pmi_reader/AttributeValues.h"
#include "reader/RYNReader.h"
#include "ryntk/RynkHierarchy.h"
#include "ryntk/RynkPMIEntity.h"
#include "ryntk/RynkReference.h"

namespace rynadapter
{
using varnel_api::Result;
using varnel_api::String;

namespace
{
// A standard from the toolkit code, else from the "Standard" attribute.
template <typename A> void ConvertStandard(Result& out, int code, bool fromToolkit, GenericAttributeMap& attributes,
                                           A* annotation)
{
    // StandardOf fills the value and reports whether it found one. When neither source yields a
    // standard, the setter is not called and the annotation keeps what it had.
    varnel60::eAnn3DDimensionStandardType standard;
    if (StandardOf(fromToolkit, code, attributes.Find(String("Standard")), standard))
        out.Merge(annotation->SetStandard(standard));
}
} // namespace

// The key is built from the node, the cad type and the entity id, so two references to one entity
// get the same object. The datumTarget argument only decides the class of a newly made object. An
// entry already under the key is returned whatever its class, which is why
// ConvertDatumFeatureSymbol casts the result dynamically.
varnel60::Annotation3D* RYNReader::ResolvePMIEntityRef(int entityId, int cadType, const RynkString& path,
                                                       bool datumTarget, varnel_api::Object* owner)
{
    RynkHierarchy* node = CurrentPMINode;
    if (!path.isEmpty())
    {
        // A path that does not resolve must not fall back on the current node, or the entity would
        // be filed under the wrong node's key. With node null, nodeId stays -1 and the function
        // returns null.
        node = nullptr;
        RynkReference reference;
        reference.setPath(path);
        int links = 0;
        RynkReferenceLink last;
        // The last link of the resolved path is the node that holds the entity. The order of the
        // tests matters: numLinks fills links before links - 1 is used as an index.
        if (CurrentPMINode && reference.resolve(CurrentPMINode, nullptr) && reference.numLinks(links) && links > 0 &&
            reference.getLink(links - 1, last))
            node = last.getNode();
    }
    int nodeId = -1;
    if (node)
        node->getId(nodeId);
    // The nodeId test also covers a null node, because nodeId can leave -1 only when there is one.
    // The getName call below relies on that.
    if (entityId == -1 || cadType == -1 || nodeId == -1)
        return nullptr;
    RynkString name;
    node->getName(name);
    // A node named Bracket with id 12, cad type 3 and entity 7 gives "Bracket12_3_7". Code that
    // registers or looks up an entity in this map has to form the key in exactly this way to meet
    // the same object.
    const String key = HostText(name) + String::Format("%d_%d_%d", nodeId, cadType, entityId);
    // Find gives the address of the stored pointer, so there are two tests: one for the key and
    // one for the pointer under it. A null entry counts as not known.
    if (varnel60::Annotation3D** known = Annotations3DByKey.Find(key))
        if (*known)
            return *known;
    // Owned from the start, so an entity that never comes is still the document's at the end.
    varnel_api::Object* holder = owner ? owner : static_cast<varnel_api::Object*>(Document);
    // The cast gives both arms of the conditional a common type, since neither of the two classes
    // converts to the other.
    varnel60::Annotation3D* made = datumTarget ? static_cast<varnel60::Annotation3D*>(new varnel60::DatumTarget(holder))
                                               : new varnel60::DatumFeatureSymbol(holder);
    // Registered before it is filled, so a second reference met in the meantime finds this object
    // and no duplicate is made.
    Annotations3DByKey.Add(key, made);
    return made;
}

// The standard, the label and the individually applied flag can come from attributes; the other
// values come from the toolkit alone. The display may be null, which skips the leader setting and
// nothing else. A null symbol or an entity of another type yields an empty Result with nothing
// changed.
Result RYNReader::ConvertDatumFeatureSymbol(RynkPMIEntity* entity, GenericAttributeMap& attributes,
                                            varnel60::DatumFeatureSymbol* symbol,
                                            varnel60::DatumFeatureSymbolDisplay* display)
{
    Result out;
    if (!symbol || !entity || !entity->isOfType(104))
        return out;
    auto* s = static_cast<RynkPMIDatumFeatureSymbol*>(entity);
    int count = 0;
    // A target made ahead here gets the symbol's own owner, or the document when the symbol has
    // none. A reference that cannot be read or resolved is passed over and the rest still follow.
    if (s->numDatumTargetReferences(count))
        for (int i = 0; i < count; ++i)
        {
            int id = -1, cadType = -1, code = 0;
            RynkString path;
            if (!s->getDatumTargetReference(i, id, cadType, path, code))
                continue;
            // An entry of another class under that key is no datum target: no reference.
            if (auto* target = dynamic_cast<varnel60::DatumTarget*>(
                    ResolvePMIEntityRef(id, cadType, path, true, symbol->GetOwner())))
                symbol->AddDatumTargetRef(target);
        }

    int code = 0;
    // Read in its own statement because the order in which arguments are evaluated is not fixed.
    // Inside the call below, code could be copied before getStandard had written it.
    const bool hasStandard = s->getStandard(code) != 0;
    ConvertStandard(out, code, hasStandard, attributes, symbol);
    RynkString label;
    // The attribute is consulted only when the toolkit call fails, so an empty label from the
    // toolkit still wins over the attribute.
    if (s->getLabel(label))
        out.Merge(symbol->SetLabel(HostText(label)));
    else if (const String* text = attributes.Find(String("Label")))
        out.Merge(symbol->SetLabel(*text));
    int flag = 0;
    const String* individually = nullptr;
    // Here the attribute counts even when the toolkit answers 0, since both sources are joined by
    // "or". False is not written from either source.
    if ((s->getIndividuallyApplied(flag) && flag != 0) ||
        ((individually = attributes.Find(String("IndividuallyApplied"))) && *individually == String("true")))
        out.Merge(symbol->SetIndividuallyApplied(true));
    // The call writes code before the range test reads it, replacing the standard left there.
    // Codes 0, 1 and 2 give None, Solid and Filled; others leave the display as it was.
    if (display && s->getDatumOnLeader(code) && code >= 0 && code <= 2)
        out.Merge(display->SetDatumOnLeader(code == 0   ? varnel60::eAnn3DDatumOnLeaderEnumNone
                                            : code == 1 ? varnel60::eAnn3DDatumOnLeaderEnumSolid
                                                        : varnel60::eAnn3DDatumOnLeaderEnumFilled));
    if (s->getAllAround(flag) && flag != 0)
        symbol->SetAllAround(true);
    if (s->numDatumFeatureSymbolText(count))
        for (int i = 0; i < count; ++i)
        {
            // The host text is added inside the call, after the toolkit text has been obtained, so
            // an unreadable entry leaves no empty text behind.
            RynkPMIDimensionText* text = nullptr;
            if (s->getDatumFeatureSymbolText(i, text) && text)
                ConvertPMIDimensionText(text, symbol->AddDatumFeatureSymbolText());
        }
    return out;
}

// Each value is taken from the toolkit first and, for many of them, from an attribute next. Two
// steps depend on earlier ones: the diameter attribute supplies a type only if none was set, and
// the precision may be counted from the diameter's text. Keep type, diameter and precision in that
// order.
Result RYNReader::ConvertDatumTarget(RynkPMIEntity* entity, GenericAttributeMap& attributes,
                                     varnel60::DatumTarget* target, varnel60::DatumTargetDisplay* display)
{
    Result out;
    if (!target || !entity || !entity->isOfType(105))
        return out;
    auto* t = static_cast<RynkPMIDatumTarget*>(entity);
    // Multiplies the diameters, length, width, points and display radius, from the toolkit and
    // from attributes alike.
    const double factor = CurrentUnitFactor();
    auto find = [&](const char* key) { return attributes.Find(String(key)); };

    if (display)
    {
        // Unit names other than these two, spelled exactly so, are shown as metres.
        const String unit = LengthUnitName(CurrentUnits);
        display->SetUnits(unit == String("millimeters") ? varnel60::ePreferredPartUnitsTypeMillimetres
                          : unit == String("inches")    ? varnel60::ePreferredPartUnitsTypeInches
                                                        : varnel60::ePreferredPartUnitsTypeMetres);
    }
    int code = 0;
    const bool hasStandard = t->getStandard(code) != 0;
    ConvertStandard(out, code, hasStandard, attributes, target);
    RynkString text;
    if (t->getLabel(text))
        out.Merge(target->SetLabel(HostText(text)));
    else if (const String* label = find("Label"))
        out.Merge(target->SetLabel(*label));
    // An index attribute that ReadWholeInt refuses sets nothing.
    int index = 0;
    if (t->getIndex(index))
        out.Merge(target->SetIndex(index));
    else if (const String* value = find("Index"))
        if (ReadWholeInt(*value, index))
            out.Merge(target->SetIndex(index));

    // The position in the table is the toolkit's code: 0 is Cylindrical, 3 Circular and 8
    // Spherical. Reordering the entries changes the meaning of codes, and the bound of 9 below
    // must match the length.
    static const varnel60::eAnn3DDatumTarget* const kTypes[] = {
        &varnel60::eAnn3DDatumTargetCylindrical, &varnel60::eAnn3DDatumTargetLine,
        &varnel60::eAnn3DDatumTargetArbitrary,   &varnel60::eAnn3DDatumTargetCircular,
        &varnel60::eAnn3DDatumTargetPoint,       &varnel60::eAnn3DDatumTargetAnnular,
        &varnel60::eAnn3DDatumTargetArea,        &varnel60::eAnn3DDatumTargetRectangular,
        &varnel60::eAnn3DDatumTargetSpherical};
    if (t->getType(code))
    {
        // The braces keep the else below with the outer test. A toolkit code out of range
        // therefore sets no type and does not turn to the attribute.
        if (code >= 0 && code < 9)
            target->SetType(*kTypes[code]);
    }
    else if (const String* name = find("Type"))
    {
        varnel60::eAnn3DDatumTarget type;
        if (type.Set(*name))
            target->SetType(type);
    }
    int planar = 0;
    // From the toolkit any value but 0 means planar. From the attribute just the text "1" does,
    // and other text sets false.
    if (t->getPlanar(planar))
        target->SetPlanar(planar != 0);
    else if (const String* value = find("Planar"))
        target->SetPlanar(*value == String("1"));

    // The diameter's text gives the display precision when no precision is stored.
    std::string diameterText;
    double number = 0.0;
    if (t->getDiameter(number))
    {
        char printed[64];
        // Printed before scaling, so the decimals counted later are those of the stored unit. For
        // 12.5 the text is padded on the left to 16 characters, which does not disturb a count
        // made from the point to the end.
        std::snprintf(printed, sizeof printed, "%16g", number);
        diameterText = printed;
        target->SetDiameter(number * factor);
    }
    else if (const String* value = find("Diameter"))
    {
        // The attribute's own text is kept, trailing zeros included: "12.50" leads to a precision
        // of 2, where the printed number would give 1. A diameter found this way also makes the
        // target circular if the type step set none.
        if (ReadWholeDouble(*value, number))
        {
            diameterText = value->ToUTF8();
            target->SetDiameter(number * factor);
            if (!target->HasType())
                target->SetType(varnel60::eAnn3DDatumTargetCircular);
        }
    }
    // Pairs a toolkit getter with the host setter and the attribute that stands in for it, so the
    // three lengths share one loop.
    struct Length
    {
        int (RynkPMIDatumTarget::*get)(double&) const;
        Result (varnel60::DatumTarget::*set)(const double&);
        const char* key;
    };
    static const Length kLengths[] = {
        {&RynkPMIDatumTarget::getInnerDiameter, &varnel60::DatumTarget::SetInnerDiameter, "InnerDiameter"},
        {&RynkPMIDatumTarget::getLength, &varnel60::DatumTarget::SetLength, "Length"},
        {&RynkPMIDatumTarget::getWidth, &varnel60::DatumTarget::SetWidth, "Width"}};
    // The attribute is tried only when the getter fails, and text that is not a number leaves that
    // length unset.
    for (const Length& row : kLengths)
    {
        if ((t->*row.get)(number))
            (target->*row.set)(number * factor);
        else if (const String* value = find(row.key))
            if (ReadWholeDouble(*value, number))
                (target->*row.set)(number * factor);
    }

    double xyz[3] = {0.0, 0.0, 0.0};
    varnel_api::Vector point;
    // The first point has four sources in turn: the toolkit, the Point1 attribute, the end of the
    // first leader, and the Terminator attribute. A Point1 attribute that is present but
    // unreadable ends the search without trying the leader.
    if (t->getPoint1(xyz))
        target->SetPoint1(ToVector(xyz, factor));
    else if (const String* value = find("Point1"))
    {
        if (ReadCommaTriple(*value, point, factor))
            target->SetPoint1(point);
    }
    else
    {
        RynkPMILeader* leader = nullptr;
        if (t->getLeader(0, leader) && leader && leader->getTerminator(xyz))
            target->SetPoint1(ToVector(xyz, factor));
        else if (const String* terminator = find("Terminator"))
            if (ReadCommaTriple(*terminator, point, factor))
                target->SetPoint1(point);
    }
    // No leader stands in for the second point: without a stored point or a readable attribute it
    // stays unset.
    if (t->getPoint2(xyz))
        target->SetPoint2(ToVector(xyz, factor));
    else if (const String* value = find("Point2"))
        if (ReadCommaTriple(*value, point, factor))
            target->SetPoint2(point);

    int flag = 0;
    if (t->getMovable(flag) && flag != 0)
        out.Merge(target->SetMovable(true));
    varnel60::eAnn3DDimensionStubDirection direction;
    // The direction is assigned inside the condition so that an unmapped code can be dropped by
    // IsUnset before the setter is reached.
    if (t->getMovableTargetStubDirection(code) && !(direction = MapStubDirection(code)).IsUnset())
        out.Merge(target->SetMovableTargetStubDirection(direction));
    // Stub lengths and the modifier angle are kept as stored, unscaled.
    if (t->getMovableTargetStubLength(number))
        out.Merge(target->SetMovableTargetStubLength(number));
    if (t->getTextStubDirection(code) && !(direction = MapStubDirection(code)).IsUnset())
        out.Merge(target->SetTextStubDirection(direction));
    if (t->getTextStubLength(number))
        out.Merge(target->SetTextStubLength(number));
    static const varnel60::eAnn3DDatumTargetAreaShapeEnum* const kShapes[] = {
        &varnel60::eAnn3DDatumTargetAreaShapeEnumDiameter, &varnel60::eAnn3DDatumTargetAreaShapeEnumSphericalDiameter,
        &varnel60::eAnn3DDatumTargetAreaShapeEnumSquare};
    if (t->getAreaShape(code) && code >= 0 && code < 3)
        target->SetAreaShape(*kShapes[code]);
    int outside = -1;
    if (t->getShapeTextOutsideSymbol(outside))
        target->SetShapeTextOutsideSymbol(outside);
    if (t->getSize(text))
        target->SetSize(HostText(text));

    // The sources in order are the stored precision, the attribute, then the diameter's text. For
    // "12.125" the size is 6 and the point is at 2, so 6 - 2 - 1 gives 3. Text without a point,
    // such as "12", sets no precision.
    int precision = 0;
    if (display)
    {
        if (t->getPrecision(precision))
            display->SetPrecision(precision);
        else if (const String* value = find("Precision"))
        {
            if (ReadWholeInt(*value, precision))
                display->SetPrecision(precision);
        }
        else if (diameterText.find('.') != std::string::npos)
            display->SetPrecision(static_cast<int>(diameterText.size() - diameterText.rfind('.') - 1));
    }
    if (t->getMovableModifierAngle(number))
        target->SetMovableModifierAngle(number);
    if (display && t->getTerminator(code))
    {
        static const varnel60::eAnn3DDatumTerminatorEnum* const kTerminators[] = {
            &varnel60::eAnn3DDatumTerminatorEnumNone, &varnel60::eAnn3DDatumTerminatorEnumX,
            &varnel60::eAnn3DDatumTerminatorEnumPlus};
        // A code outside the table is not skipped here: it sets a default-constructed terminator.
        display->SetTerminator(code >= 0 && code < 3 ? *kTerminators[code] : varnel60::eAnn3DDatumTerminatorEnum());
    }
    if (display && t->getRadius(number))
        display->SetRadius(number * factor);
    return out;
}

} // namespace rynadapter

namespace rynadapter
{
namespace
{
using DatumRef = RynkPMIFeatureControlFrameDatumReference;
using Compartment = RynkPMIFeatureControlFrameToleranceCompartment;

// The datum of a compartment's group (0 primary, 1 secondary, 2 tertiary); null when there is none.
DatumRef* CompartmentDatum(RynkPMIFeatureControlFrame* frame, int compartment, int group, int datum)
{
    // The compartment is fetched first and then the datum within the chosen group. A group outside
    // 0 to 2 gives null. A successful call may still leave the pointer null, so callers test the
    // result.
    Compartment* c = nullptr;
    DatumRef* out = nullptr;
    if (!frame || !frame->getToleranceCompartment(compartment, c) || !c)
        return nullptr;
    const bool found = group == 0   ? c->getPrimaryDatum(datum, out)
                       : group == 1 ? c->getSecondaryDatum(datum, out)
                       : group == 2 ? c->getTertiaryDatum(datum, out)
                                    : false;
    return found ? out : nullptr;
}
} // namespace

void RYNReader::MapFCFModifier(int value, varnel60::eAnn3DFCFModifier& out)
{
    // Codes 0, 1 and 2 give LMC, MMC and RFS. The output is assigned in every case, so both datum
    // reference conversions below can pass it straight to the setter.
    static const varnel60::eAnn3DFCFModifier* const kModifiers[] = {
        &varnel60::eAnn3DFCFModifierLMC, &varnel60::eAnn3DFCFModifierMMC, &varnel60::eAnn3DFCFModifierRFS};
    out = value >= 0 && value < 3 ? *kModifiers[value] : varnel60::eAnn3DFCFModifierUnset;
}

// The datum feature symbol a datum reference names, made ahead when it has not been met.
static void SetDatumTarget(RYNReader& reader, const DatumRef& from, varnel60::Ann3DFCFDatumReference* to)
{
    // Both the id and the cad type must be readable. The path is optional, so its result is not
    // tested: left empty, it makes the lookup use the current node.
    int id = -1, cadType = -1;
    RynkString path;
    if (!from.getReferenceId(id) || !from.getReferenceCadType(cadType))
        return;
    from.getReferencePath(path);
    if (varnel60::Annotation3D* symbol = reader.ResolvePMIEntityRef(id, cadType, path, false, nullptr))
        to->SetDatumRef(symbol);
}

// The setters' results are not collected, so the Result returned is empty whether or not a value
// was accepted.
Result RYNReader::ConvertFCFDatumReference(DatumRef* datum, varnel60::Ann3DFCFDatumReference* out)
{
    if (!datum || !out)
        return Result();
    int value = 0;
    // Free state is expressed by the presence of an added object, so a zero adds nothing.
    if (datum->getFreeState(value) && value != 0)
        out->AddFreeState();
    RynkString label;
    if (datum->getLabel(label))
        out->SetLabel(HostText(label));
    varnel60::eAnn3DFCFModifier modifier;
    if (datum->getModifier(value))
    {
        MapFCFModifier(value, modifier);
        out->SetModifier(modifier);
    }
    if (datum->getProjected(value))
        out->SetProjected(value != 0);
    SetDatumTarget(*this, *datum, out);
    RynkPMIText* text = nullptr;
    if (datum->getTextLabel(text) && text)
        ConvertPMIText(text, out->AddTextLabel(), false);
    return Result();
}

Result RYNReader::ConvertCompartmentDatumReference(RynkPMIFeatureControlFrame* frame, int compartment, int group,
                                                   int datum, varnel60::Ann3DFCFDatumReference* out)
{
    // Indices are turned into the toolkit's datum here, and a compartment, group or datum that
    // does not exist leaves the output untouched.
    DatumRef* from = CompartmentDatum(frame, compartment, group, datum);
    if (!from || !out)
        return Result();
    RynkPMIText* text = nullptr;
    if (from->getTextLabel(text) && text)
        ConvertPMIText(text, out->AddTextLabel(), false);
    RynkString label;
    if (from->getLabel(label))
        out->SetLabel(HostText(label));
    int value = 0;
    if (from->getModifier(value))
    {
        varnel60::eAnn3DFCFModifier modifier;
        MapFCFModifier(value, modifier);
        out->SetModifier(modifier);
    }
    SetDatumTarget(*this, *from, out);
    if (from->getFreeState(value) && value != 0)
        out->AddFreeState();
    // Unlike a datum reference object, a zero flag here leaves projection unset.
    if (from->getProjected(value) && value != 0)
        out->SetProjected(true);
    return Result();
}

Result RYNReader::ConvertFCFDatumGroup(RynkPMIFeatureControlFrameDatumGroup* group, varnel60::Ann3DFCFDatumGroup* out)
{
    if (!group || !out)
        return Result();
    int count = 0;
    // The count stays 0 if the call fails without writing, and the loop then does nothing. A null
    // datum is passed over before AddDatum, so no empty reference is made for it.
    group->numDatum(count);
    for (int j = 0; j < count; ++j)
    {
        DatumRef* datum = nullptr;
        if (group->getDatum(j, datum) && datum)
            if (varnel60::Ann3DFCFDatumReference* made = out->AddDatum())
                ConvertFCFDatumReference(datum, made);
    }
    RynkPMIText* text = nullptr;
    if (group->getExtendedText(text) && text)
        ConvertPMIText(text, out->AddExtendedText(), false);
    return Result();
}

} // namespace rynadapter
