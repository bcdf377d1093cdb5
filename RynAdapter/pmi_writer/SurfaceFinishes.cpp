// Surface finish symbols. Deltas go in the node's units; the roughness, waviness and cut-off texts go as
// they stand, since the import takes the toolkit's texts unchanged.
#include "pmi_writer/ToleranceCodes.h"
#include "pmi_writer/RYNPMIWriterNew.h"
#include "ryntk/RynkPMIEntity.h"
#include "varnel60/Schema.h"

namespace rynadapter
{
using varnel_api::Result;
using varnel_api::String;
using varnel_api::Vector;
using namespace varnel60;

namespace
{
// Standards with a toolkit code; the others travel as the "Standard" property, which the import reads.
const CodeRow<eAnn3DSurfaceFinishStandardType> kFinishStandards[] = {
    {eAnn3DSurfaceFinishStandardTypeJIS, 0},  {eAnn3DSurfaceFinishStandardTypeANSI, 1},
    {eAnn3DSurfaceFinishStandardTypeISO, 2},  {eAnn3DSurfaceFinishStandardTypeASME, 3},
    {eAnn3DSurfaceFinishStandardTypeDIN, 4}};
const CodeRow<eAnn3DSurfaceFinish> kFinishTypes[] = {
    {eAnn3DSurfaceFinishBasic, 0}, {eAnn3DSurfaceFinishMRR, 1}, {eAnn3DSurfaceFinishMRP, 2}};
const CodeRow<eAnn3DSurfaceFinishLay> kLays[] = {
    {eAnn3DSurfaceFinishLayParallel, 0},    {eAnn3DSurfaceFinishLayMultidirectional, 1},
    {eAnn3DSurfaceFinishLayPerpendicular, 2}, {eAnn3DSurfaceFinishLayCircular, 3},
    {eAnn3DSurfaceFinishLayParticulate, 4}, {eAnn3DSurfaceFinishLayAngularBoth, 5},
    {eAnn3DSurfaceFinishLayRadial, 6},      {eAnn3DSurfaceFinishLayUserDefined, 7}};
// These codes begin at 1, unlike the tables above, so a parenthesis with a row here is never
// written as 0.
const CodeRow<eAnn3DParenthesisEnum> kParentheses[] = {
    {eAnn3DParenthesisEnumLeft, 1}, {eAnn3DParenthesisEnumRight, 2}, {eAnn3DParenthesisEnumBoth, 3}};

using T = RynkPMISurfaceFinish;
using Finish = varnel60::SurfaceFinish;
using Disp = SurfaceFinishDisplay;

// One optional text of a surface finish as three member pointers. All rows share the same
// signatures, so a row that pairs one attribute's test with another's getter or setter still
// compiles; the three must be kept matched by hand.
struct TextRow
{
    bool (Finish::*has)() const;
    String (Finish::*get)() const;
    int (T::*set)(const RynkString&);
};

// Writes the rows in order, leaving out a text that is absent or that the conversion refuses;
// neither case is reported. Both finish and to must be non-null, and count must not exceed the
// length of the array.
void WriteTexts(RYNPMIWriterNew& writer, Finish* finish, T* to, const TextRow* rows, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
    {
        // Made anew for each row, so that nothing of the previous text can reach the next setter.
        RynkString text;
        if ((finish->*rows[i].has)() && writer.ToToolkit((finish->*rows[i].get)(), text))
            (to->*rows[i].set)(text);
    }
}

// Writes the display attributes. Several flags go out in one sense only: a stored false for the
// bottom extension line, single line, inverted symbol or inverted text is left out just like an
// absent one. The caller tests the display's class first, since nothing here guards against null.
void WriteDisplay(Disp* display, T* to, Result& result)
{
    if (display->HasBottomExtensionLine() && display->GetBottomExtensionLine())
        to->setBottomExtensionLine(1);
    if (display->HasPrecision())
        to->setPrecision(display->GetPrecision());
    int code = 0;
    // A tolerance display without a code is passed over silently; only the outcome of the setter
    // is checked and reported.
    if (display->HasToleranceDisplay() &&
        RYNPMIWriterNew::GetToleranceDisplayCode(display->GetToleranceDisplay(), code))
        CheckSet(to->setToleranceDisplay(code), "Failed to convert tolerance display attribute", result);
    if (display->HasSingleLine() && display->GetSingleLine())
        to->setSingleLine(1);
    if (display->HasInvertSymbol() && display->GetInvertSymbol())
        to->setInvertSymbol(1);
    if (display->HasParenthesis())
        WriteCode(kParentheses, display->GetParenthesis(), to, &T::setParenthesis, nullptr, result);
    // The sense is reversed for the two zero flags: only false is written, and a stored true is
    // treated like no value.
    if (display->HasToleranceTrailingZero() && !display->GetToleranceTrailingZero())
        to->setToleranceTrailingZero(0);
    if (display->HasToleranceLeadingZero() && !display->GetToleranceLeadingZero())
        to->setToleranceLeadingZero(0);
    if (display->HasInvertText() && display->GetInvertText())
        to->setInvertText(1);
    // DisplayZero is what a reader assumes.
    if (display->HasZeroToleranceDisplay() &&
        display->GetZeroToleranceDisplay() != eAnn3DDimensionZeroToleranceDisplayDisplayZero)
        WriteCode(kZeroToleranceCodes, display->GetZeroToleranceDisplay(), to, &T::setZeroToleranceDisplay, nullptr,
                  result);
}
} // namespace

// Fills the toolkit entity in place, attribute by attribute. Most texts that do not convert are
// dropped and the work goes on, but a direction that cannot be read ends the method and leaves
// what was already written on the entity.
Result RYNPMIWriterNew::ConvertSurfaceFinish(varnel60::SurfaceFinish* finish, Ann3DDisplay* anyDisplay,
                                             RynkPMIEntity* entity)
{
    Result result;
    // The null test must precede the subtype test, and the cast below relies on both. A mismatch
    // is not reported; the untouched result is returned.
    if (!finish || !entity || !entity->isOfSubType(T::classTypeID))
        return result;
    T* to = static_cast<T*>(entity);

    ConvertTextChild(finish->GetProcessText(), to, &T::addProcessText, &result);

    // ISO, for example, is written as code 2. A standard without a row is written under its own
    // name, and if that name does not convert, nothing is written.
    if (finish->HasStandard() && !finish->GetStandard().IsUnset())
    {
        int code = 0;
        RynkString name;
        if (FindCode(kFinishStandards, finish->GetStandard(), code))
            to->setStandard(code);
        else if (ToToolkit(finish->GetStandard().ToString(), name))
            to->addAttrProperty(RynkString("Standard"), name, 0);
    }
    if (finish->HasType())
        WriteCode(kFinishTypes, finish->GetType(), to, &T::setType, nullptr, result);
    if (finish->HasModifier())
        to->setModifier(finish->GetModifier());
    // Both senses are written here, whereas the all-around leader further down is written only
    // when true.
    if (finish->HasAllAround())
        to->setAllAround(finish->GetAllAround() ? 1 : 0);
    if (finish->HasLay())
        WriteCode(kLays, finish->GetLay(), to, &T::setLay, nullptr, result);

    // Applied to the two deltas alone. With a factor of 1000, an upper delta of 0.002 would be
    // written as 2, while the machining allowance between them is a text and stays as it is.
    const double f = UnitsFactor();
    const TextRow allowance[] = {{&Finish::HasMachiningAllowance, &Finish::GetMachiningAllowance,
                                  &T::setMachiningAllowance}};
    WriteTexts(*this, finish, to, allowance, 1);
    if (finish->HasUpperDelta())
        to->setUpperDelta(finish->GetUpperDelta() * f);
    if (finish->HasLowerDelta())
        to->setLowerDelta(finish->GetLowerDelta() * f);

    const TextRow measured[] = {
        {&Finish::HasRoughness, &Finish::GetRoughness, &T::setRoughness},
        {&Finish::HasMaxRoughness, &Finish::GetMaxRoughness, &T::setMaxRoughness},
        {&Finish::HasMinRoughness, &Finish::GetMinRoughness, &T::setMinRoughness},
        {&Finish::HasRoughnessSpacing, &Finish::GetRoughnessSpacing, &T::setRoughnessSpacing},
        {&Finish::HasRoughnessCutoff, &Finish::GetRoughnessCutoff, &T::setRoughnessCutoff},
        {&Finish::HasWavinessHeight, &Finish::GetWavinessHeight, &T::setWavinessHeight},
        {&Finish::HasWavinessSpacing, &Finish::GetWavinessSpacing, &T::setWavinessSpacing}};
    // The count comes from the array, seven here, so a new row needs no change in this call. The
    // allowance call above passes a literal 1 and would ignore a second row.
    WriteTexts(*this, finish, to, measured, sizeof measured / sizeof measured[0]);

    if (finish->HasDirection())
    {
        Vector direction(0, 0, 0);
        // A failed read returns before the setter, so the zero vector is not written in its place.
        // The second and third roughness texts, the display and the lay text are then skipped too.
        result.Merge(finish->GetDirection(direction));
        if (!result.Ok())
            return result;
        SetVectorOf(to, &T::setDirection, direction);
    }

    const TextRow further[] = {{&Finish::HasRoughness2, &Finish::GetRoughness2, &T::setRoughness2},
                               {&Finish::HasMaxRoughness2, &Finish::GetMaxRoughness2, &T::setMaxRoughness2},
                               {&Finish::HasMinRoughness2, &Finish::GetMinRoughness2, &T::setMinRoughness2},
                               {&Finish::HasRoughness3, &Finish::GetRoughness3, &T::setRoughness3}};
    WriteTexts(*this, finish, to, further, sizeof further / sizeof further[0]);

    // The class test guards the cast. A missing display, or one of another class, leaves the
    // display attributes unset without a message.
    if (anyDisplay && anyDisplay->Is(varnelClassSurfaceFinishDisplay))
        WriteDisplay(Disp::Cast(anyDisplay), to, result);

    if (finish->HasAllAroundLeader() && finish->GetAllAroundLeader())
        to->setAllAroundLeader(1);
    ConvertTextChild(finish->GetLayText(), to, &T::addLayText, nullptr);
    // A value of 1 is left out; any other is passed on unchanged.
    if (finish->HasJisSurfaceTexture() && finish->GetJisSurfaceTexture() != 1)
        to->setJisSurfaceTexture(finish->GetJisSurfaceTexture());
    return result;
}

} // namespace rynadapter
