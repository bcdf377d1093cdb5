// The leaders of an annotation display: reference, parameters, terminator, stub, the styles of the line,
// the arrow and the extension line, arrow geometry, jogs, flags and factors. The leader's own curve
// goes with the display's polylines.
#include <cmath>
#include <vector>

#include "common/StringConversions.h"
#include "pmi_writer/CodeTable.h"
#include "pmi_writer/RYNPMIWriterNew.h"
#include "pmi_writer/ToleranceCodes.h"
#include "ryntk/RynkPMIEntity.h"
#include "varnel60/Schema.h"
#include "writer/RYNWriter.h"

namespace rynadapter
{
// Each row pairs a schema value with the integer handed to setStubDirection. The integer is spelt
// out, so it doesn't depend on how the schema numbers its own enum.
const CodeRow<varnel60::eAnn3DDimensionStubDirection> kStubDirectionCodes[3] = {
    {varnel60::eAnn3DDimensionStubDirectionLeft, 0},
    {varnel60::eAnn3DDimensionStubDirectionRight, 1},
    {varnel60::eAnn3DDimensionStubDirectionInferred, 2}};
using varnel_api::Array;
using varnel_api::Object;
using varnel_api::Result;
using varnel_api::String;
using varnel_api::Vector;
using namespace varnel60;

namespace
{
// The codes run from 0 to 24 without a gap. ConvertLeader calls setArrowType only when FindCode
// succeeds, so an arrow type that finds no row leaves the leader's arrow type unset.
const CodeRow<eAnn3DArrow> kArrows[] = {
    {eAnn3DArrowClosed, 0},       {eAnn3DArrowOpen, 1},          {eAnn3DArrowFilled, 2},
    {eAnn3DArrowNone, 3},         {eAnn3DArrowOrigin, 4},        {eAnn3DArrowCross, 5},
    {eAnn3DArrowDot, 6},          {eAnn3DArrowFilledDot, 7},     {eAnn3DArrowWedge, 8},
    {eAnn3DArrowPlus, 9},         {eAnn3DArrowX, 10},            {eAnn3DArrowClosedSolid, 11},
    {eAnn3DArrowClosedDouble, 12}, {eAnn3DArrowClosedDoubleSolid, 13}, {eAnn3DArrowOpenDouble, 14},
    {eAnn3DArrowFilledDouble, 15}, {eAnn3DArrowIntegral, 16},    {eAnn3DArrowBox, 17},
    {eAnn3DArrowFilledBox, 18},   {eAnn3DArrowDatum, 19},        {eAnn3DArrowFilledDatum, 20},
    {eAnn3DArrowSolidOrigin, 21}, {eAnn3DArrowFilledOrigin, 22}, {eAnn3DArrowXOrigin, 23},
    {eAnn3DArrowSolidBox, 24},
};
// Middle is the toolkit's default and is not written.
const CodeRow<eAnn3DLeaderAttachmentEnum> kAttachments[] = {{eAnn3DLeaderAttachmentEnumTop, 0},
                                                             {eAnn3DLeaderAttachmentEnumBottom, 2}};
// There is no row for code 1, so the jogging setter receives either 0 or 2.
const CodeRow<eAnn3DExtensionJoggingEnum> kJoggings[] = {{eAnn3DExtensionJoggingEnumOn, 0},
                                                          {eAnn3DExtensionJoggingEnumApplication, 2}};
// Here code 0 has no row, and a definition that FindCode doesn't match is not written.
const CodeRow<eAnn3DExtensionJogDefinitionEnum> kJogDefinitions[] = {
    {eAnn3DExtensionJogDefinitionEnumStartAngle, 1}, {eAnn3DExtensionJogDefinitionEnumEndAngle, 2}};
const CodeRow<eAnn3DHalfArrowEnum> kHalfArrows[] = {{eAnn3DHalfArrowEnumLeft, 0}, {eAnn3DHalfArrowEnumRight, 1}};

// One of the leader's line styles: the line, the arrow or the extension line.
struct LineStyle
{
    // The has flags decide what is written. The values beside them are filled in even when the
    // flag is false, so test the flag before using a value.
    bool hasColour;
    Array<double> colour;
    // Keeps the outcome of the colour read apart from the colour, so the caller can choose whether
    // a failed read matters. ConvertLeader looks at it for the line but not for the arrow or the
    // extension line.
    Result colourRead;
    bool hasType;
    eAnn3DLineType type;
    bool hasThickness;
    double thickness;
    // The resolved width object, or null when the leader names none. Its class is checked in
    // ConvertLineStyle, not where it is stored.
    Object* width;
};

// Writes one line style onto the leader. The member pointer selects which of the leader's outline
// styles is added, so the line, the arrow and the extension line share this code. The style is
// created only once there is something to put in it.
void ConvertLineStyle(const LineStyle& from, bool writeColour, RynkPMIAnnotationOutlineStyle* (RynkPMILeader::*add)(),
                      RynkPMILeader* leader, RYNBase* reporter)
{
    int code = 0;
    // A line type that has no toolkit code counts as absent. A leader whose only style attribute
    // is such a type therefore gets no style at all.
    const bool typed = from.hasType && RYNPMIWriterNew::GetLineTypeCode(from.type, code);
    const bool width = from.width && from.width->Is(varnelClassLineWidth);
    // Leaves before the add call, because that call would already put an empty style on the
    // leader.
    if (!(from.hasColour && writeColour) && !typed && !from.hasThickness && !width)
        return;
    RynkPMIAnnotationOutlineStyle* style = (leader->*add)();
    if (from.hasColour && writeColour)
    {
        char text[RYNPMIWriterNew::kColourTextSize];
        RYNPMIWriterNew::FormatColour(from.colour, 1.0, text);
        style->setColour(RynkString(text));
    }
    if (typed)
        style->setStyle(code);
    if (from.hasThickness)
        style->setThickness(ThicknessCode(from.thickness));
    if (!width)
        return;
    const LineWidth* w = LineWidth::Cast(from.width);
    // The first argument tells the units apart: 1 goes with pixels and 0 with metres. Metres are
    // passed on without the units factor. Pixels, metres and name are tested independently, so one
    // width object can lead to several calls, in this order.
    if (w->HasPixels())
        style->setWidth(1, w->GetPixels());
    if (w->HasMeters())
        style->setWidth(0, w->GetMeters());
    RynkString name;
    // An empty name is skipped before conversion, and a name that fails to convert is not written.
    if (w->HasName() && !w->GetName().IsEmpty() && ToRynkPMIString(w->GetName(), name, reporter))
        style->setWidth(name);
}

// Starts a style from its colour. The callable hides which getter is used, and it is called only
// when a colour is present; type, thickness and width are left for the caller to fill in.
template <typename Read> LineStyle ReadLineStyle(bool hasColour, Read readColour)
{
    // The initialisers follow the order in which LineStyle declares its fields, so a new or moved
    // field must be matched here. The colour starts as four ones.
    LineStyle style{hasColour, Array<double>{1, 1, 1, 1}, Result(), false, eAnn3DLineType(), false, 0.0, nullptr};
    if (hasColour)
        style.colourRead = readColour(style.colour);
    return style;
}
} // namespace

// Adds one leader to the annotation and fills it attribute by attribute, writing just what the
// host has set. The returned result carries the outcome of the line colour's read; the other steps
// don't merge anything into it. A null argument, or an entity that gives no leader, returns early
// with nothing written.
Result RYNPMIWriterNew::ConvertLeader(Ann3DLeader* from, RynkPMIAnnotation* entity)
{
    Result result;
    if (!from || !entity)
        return result;
    RynkPMILeader* leader = entity->addLeader();
    if (!leader)
        return result;
    // The reference and the curve parameters are set on the annotation by leader index, not on the
    // leader itself. The count already includes the new leader, so with two earlier leaders it is
    // 3 and the index becomes 2.
    int index = 0;
    entity->numLeader(index);
    --index;
    const double S = UnitsFactor();

    Object* target = from->HasReferenceRef() ? from->ResolveReferenceRef() : nullptr;
    IdObject* key = target ? IdObject::Cast(target) : nullptr;
    // The map is keyed by the host object and holds targets that were converted earlier. A
    // reference that doesn't resolve, or has no entry, leaves the leader without a reference.
    if (ConvertedPMITargets** known = key ? IntersectionTargetMap.Find(key) : nullptr)
    {
        // The second target is passed only when the entry has one.
        if ((*known)->Second.isEmpty())
            entity->setLeaderReference(index, (*known)->First);
        else
            entity->setLeaderReference(index, (*known)->First, (*known)->Second);
    }
    if (from->HasTParm())
        entity->setLeadertParm(index, from->GetTParm());
    // Both u and v are needed, so a shorter array is ignored.
    if (from->HasUvParms() && from->GetUvParms().Count() >= 2)
        entity->setLeaderuvParm(index, from->GetUvParms()[0], from->GetUvParms()[1]);
    if (from->HasTerminator())
        SetVectorOf(leader, &RynkPMILeader::setTerminator, from->GetTerminator() * S);
    int code = 0;
    if (from->HasStubDirection() && FindCode(kStubDirectionCodes, from->GetStubDirection(), code))
        leader->setStubDirection(code);
    if (from->HasStubLength())
        leader->setStubLength(from->GetStubLength() * S);

    // The line's colour is the one read whose failure is reported. It must come before anything
    // else is merged into the result, since colourOk is taken from the whole result.
    LineStyle line = ReadLineStyle(from->HasColour(), [from](Array<double>& c) { return from->GetColour(c); });
    result.Merge(line.colourRead);
    const bool colourOk = result.Ok();
    // Only the first leader, index 0, passes its colour on to the annotation as a property.
    // Further leaders keep theirs in their own line style.
    if (line.hasColour && colourOk && index == 0)
    {
        char text[kColourTextSize];
        FormatColour(line.colour, 1.0, text);
        entity->addAttrProperty(RynkString("PMIGeometryColor"), RynkString(text), 1);
    }
    line.hasType = from->HasLineType();
    line.type = from->GetLineType();
    line.hasThickness = from->HasThickness();
    line.thickness = from->GetThickness();
    line.width = from->HasWidthURI() ? from->ResolveWidthURI() : nullptr;
    // With colourOk false the colour is withheld, while type, thickness and width are still
    // written.
    ConvertLineStyle(line, colourOk, &RynkPMILeader::addLine, leader, m_owner);

    if (from->HasArrowType() && FindCode(kArrows, from->GetArrowType(), code))
        leader->setArrowType(code);
    // The arrow's and the extension line's colours are written whatever their reads gave.
    LineStyle arrow =
        ReadLineStyle(from->HasArrowColour(), [from](Array<double>& c) { return from->GetArrowColour(c); });
    arrow.hasType = from->HasArrowLineType();
    arrow.type = from->GetArrowLineType();
    arrow.hasThickness = from->HasArrowThickness();
    arrow.thickness = from->GetArrowThickness();
    arrow.width = from->HasArrowWidthURI() ? from->ResolveArrowWidthURI() : nullptr;
    ConvertLineStyle(arrow, true, &RynkPMILeader::addArrowLine, leader, m_owner);
    // The angle goes over as stored; the arrow length after it is a length and takes the units
    // factor.
    if (from->HasArrowAngle())
        leader->setArrowAngle(from->GetArrowAngle());
    if (from->HasArrowLength())
        leader->setArrowLength(from->GetArrowLength() * S);
    if (from->HasDotDiameter())
        leader->setDotDiameter(from->GetDotDiameter() * S);
    // An unset placement writes nothing. Otherwise "in" becomes 1 and every other value becomes 0.
    if (from->HasArrowPlacement() && !from->GetArrowPlacement().IsUnset())
        leader->setArrowPlacement(from->GetArrowPlacement() == eAnn3DDimensionArrowPlacementIn ? 1 : 0);
    if (from->HasArrowOutsideLength())
        leader->setArrowOutsideLength(from->GetArrowOutsideLength() * S);
    if (from->HasLineTextGap())
        leader->setLineTextGap(from->GetLineTextGap() * S);
    if (from->HasExtensionLineGap())
        leader->setExtensionLineGap(from->GetExtensionLineGap() * S);

    LineStyle extension = ReadLineStyle(from->HasExtensionColour(),
                                        [from](Array<double>& c) { return from->GetExtensionColour(c); });
    extension.hasType = from->HasExtensionLineType();
    extension.type = from->GetExtensionLineType();
    extension.hasThickness = from->HasExtensionThickness();
    extension.thickness = from->GetExtensionThickness();
    extension.width = from->HasExtensionWidthURI() ? from->ResolveExtensionWidthURI() : nullptr;
    ConvertLineStyle(extension, true, &RynkPMILeader::addExtensionLine, leader, m_owner);
    if (from->HasExtensionLineExtension())
        leader->setExtensionLineExtension(from->GetExtensionLineExtension());

    // Each flag is reduced to one test, so an absent flag and a false one are treated alike:
    // neither is written, and the toolkit's own default stands.
    const struct
    {
        bool on;
        int (RynkPMILeader::*set)(int);
    } flags[] = {{from->HasRadiusToCentre() && from->GetRadiusToCentre(), &RynkPMILeader::setRadiusToCentre},
                 {from->HasSuppressed() && from->GetSuppressed(), &RynkPMILeader::setSuppressed},
                 {from->HasPerpendicularToStub() && from->GetPerpendicularToStub(),
                  &RynkPMILeader::setPerpendicularToStub},
                 {from->HasPerpendicularToTerminator() && from->GetPerpendicularToTerminator(),
                  &RynkPMILeader::setPerpendicularToTerminator},
                 {from->HasExtensionJogOut() && from->GetExtensionJogOut() != 0, &RynkPMILeader::setExtensionJogOut},
                 {from->HasOffsetCentre() && from->GetOffsetCentre(), &RynkPMILeader::setOffsetCentre}};
    for (const auto& flag : flags)
        if (flag.on)
            (leader->*flag.set)(1);
    if (from->HasLeaderAttachment() && FindCode(kAttachments, from->GetLeaderAttachment(), code))
        leader->setLeaderAttachment(code);
    if (from->HasExtensionJogging() && FindCode(kJoggings, from->GetExtensionJogging(), code))
        leader->setExtensionJogging(code);
    if (from->HasExtensionJogDefinition() && FindCode(kJogDefinitions, from->GetExtensionJogDefinition(), code))
        leader->setExtensionJogDefinition(code);
    if (from->HasExtensionJogStart())
        leader->setExtensionJogStart(from->GetExtensionJogStart());
    if (from->HasExtensionJogEnd())
        leader->setExtensionJogEnd(from->GetExtensionJogEnd());
    if (from->HasExtensionJogAngle())
        leader->setExtensionJogAngle(from->GetExtensionJogAngle());

    // Jog points go over as the host holds them, unscaled.
    std::vector<double> jogs;
    // A jog whose content can't be read is left out whole, so the array holds complete x, y, z
    // triples. The count passed on is that of the numbers, so two readable jogs give 6.
    for (std::size_t i = 0; i < from->NumberOfJogs(); ++i)
    {
        Vector point;
        if (from->GetJog(i)->GetContent(point).Ok())
            jogs.insert(jogs.end(), {point.X(), point.Y(), point.Z()});
    }
    if (!jogs.empty())
        leader->setJogs(static_cast<int>(jogs.size()), jogs.data());
    // A size within 1e-10 of 0.0035 is not written. The comparison uses the host's value and so
    // comes before scaling: 0.0035 is skipped, while 0.005 goes over as 0.005 times S.
    if (from->HasAllAroundSymbolSize() && std::fabs(from->GetAllAroundSymbolSize() - 0.0035) > 1e-10)
        leader->setAllAroundSymbolSize(from->GetAllAroundSymbolSize() * S);
    if (from->HasHalfArrow() && FindCode(kHalfArrows, from->GetHalfArrow(), code))
        leader->setHalfArrow(code);
    // A direction has no length to convert, so unlike the terminator it is not multiplied by S.
    if (from->HasDirection())
        SetVectorOf(leader, &RynkPMILeader::setDirection, from->GetDirection());
    if (from->HasTextOverStubFactor())
        leader->setTextOverStubFactor(from->GetTextOverStubFactor());
    if (from->HasTextOverLeaderFactor())
        leader->setTextOverLeaderFactor(from->GetTextOverLeaderFactor());
    // Underline is the one attachment that is written; any other value leaves the toolkit's
    // setting alone.
    if (from->HasStubAttachment() && from->GetStubAttachment() == eAnn3DStubAttachmentEnumUnderline)
        leader->setStubAttachment(1);
    return result;
}

} // namespace rynadapter
