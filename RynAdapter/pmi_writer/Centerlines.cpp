// Centre lines and chamfers: settings of their own, written as read (no unit factor applies to them; the
// chamfer's dimension values go through the dimension converter).
#include "pmi_writer/CodeTable.h"
#include "pmi_writer/RYNPMIWriterNew.h"
#include "ryntk/RynkPMIEntity.h"
#include "varnel60/Schema.h"

namespace rynadapter
{
using varnel_api::Result;
using varnel_api::Vector;
using namespace varnel60;

namespace
{
// WriteCode looks a value up here and does not call the setter when no row matches, so a value
// without a row leaves the toolkit's setting as it was. The codes are the toolkit's numbers and do
// not follow from the position of a row.
const CodeRow<eAnn3DCenterlineEnum> kCenterlineTypes[] = {
    {eAnn3DCenterlineEnumCenterline2D, 0},         {eAnn3DCenterlineEnumCenterline3D, 1},
    {eAnn3DCenterlineEnumCentermark, 2},           {eAnn3DCenterlineEnumCircularCenterline, 3},
    {eAnn3DCenterlineEnumBoltCircleCenterline, 4}, {eAnn3DCenterlineEnumSymmetricCenterline, 5},
    {eAnn3DCenterlineEnumOffsetCenterpoint, 6}};
const CodeRow<eAnn3DCenterlineDisplayEnum> kDisplayOptions[] = {
    {eAnn3DCenterlineDisplayEnumNone, 0},
    {eAnn3DCenterlineDisplayEnumCenterline, 1},
    {eAnn3DCenterlineDisplayEnumCenterlineWithExtension, 2},
    {eAnn3DCenterlineDisplayEnumCenterpoint, 3}};
// Symbol, Perpendicular and Prefix are the defaults and are not written.
const CodeRow<eAnn3DChamferDisplayEnum> kChamferDisplayTypes[] = {
    {eAnn3DChamferDisplayEnumSize, 1}, {eAnn3DChamferDisplayEnumSizeAngle, 2}, {eAnn3DChamferDisplayEnumAngleSize, 3}};
// A leader type outside these two rows leaves the setter uncalled.
const CodeRow<eAnn3DChamferLeaderEnum> kChamferLeaderTypes[] = {{eAnn3DChamferLeaderEnumParallel, 1},
                                                                {eAnn3DChamferLeaderEnumLinear, 2}};
// The codes skip 1: a Prefix value finds no row, and the toolkit keeps what it has.
const CodeRow<eAnn3DChamferSymbolEnum> kChamferSymbolTypes[] = {{eAnn3DChamferSymbolEnumNone, 0},
                                                                {eAnn3DChamferSymbolEnumSuffix, 2}};
} // namespace

// Copies what the centre line carries and then, from a fitting display, the display option. Values
// that are absent are not written, so the toolkit's own defaults stay in force. A null line or an
// entity of another subtype gives a good result with nothing written; that test also guards the
// cast below.
Result RYNPMIWriterNew::ConvertCenterline(varnel60::Centerline* line, Ann3DDisplay* display, RynkPMIEntity* entity)
{
    Result result;
    if (!line || !entity || !entity->isOfSubType(RynkPMICenterline::classTypeID))
        return result;
    using C = varnel60::Centerline;
    using T = RynkPMICenterline;
    T* to = static_cast<T*>(entity);
    for (VectorField* position : line->GetPositions())
    {
        Vector v(0, 0, 0);
        // A position that is null or cannot be read is dropped, not written as the zero vector v
        // starts with. The entity can therefore have fewer positions than the line.
        if (position && position->GetContent(v).Ok())
        {
            const double xyz[3] = {v.X(), v.Y(), v.Z()};
            to->addPosition(xyz);
        }
    }
    if (line->HasCenterlineType())
        WriteCode(kCenterlineTypes, line->GetCenterlineType(), to, &T::setCenterlineType, nullptr, result);
    if (line->HasIndividualExtensions())
        to->setIndividualExtensions(line->GetIndividualExtensions() ? 1 : 0);
    if (line->HasFullCircle())
        to->setFullCircle(line->GetFullCircle() ? 1 : 0);
    // One row joins the presence test, the getter and the setter of a real value, so that the loop
    // below treats them alike. A further value needs just a row, as long as its three methods have
    // these signatures.
    struct Real
    {
        bool (C::*has)() const;
        double (C::*get)() const;
        int (T::*set)(double);
    };
    // The three methods of a row must belong to the same value: all rows have the same types, so
    // the compiler cannot notice a mix-up.
    const Real reals[] = {{&C::HasAngle, &C::GetAngle, &T::setAngle},
                          {&C::HasOverrun, &C::GetOverrun, &T::setOverrun},
                          {&C::HasCentercrossSize, &C::GetCentercrossSize, &T::setCentercrossSize},
                          {&C::HasShortDash, &C::GetShortDash, &T::setShortDash}};
    for (const Real& r : reals)
        if ((line->*r.has)())
            (to->*r.set)((line->*r.get)());
    if (line->HasCenter())
        SetVectorOf(to, &T::setCenter, line->GetCenter());
    // Points is the default.
    if (line->HasCircularCenterlineMethod() &&
        line->GetCircularCenterlineMethod() == eAnn3DCircularCenterlineMethodEnumCenter)
        to->setCircularCenterlineMethod(0);
    // The option belongs to the display, not to the line, so without a centre line display it is
    // not written.
    if (display && display->Is(varnelClassCenterlineDisplay))
    {
        CenterlineDisplay* shown = CenterlineDisplay::Cast(display);
        if (shown->HasDisplayOption())
            WriteCode(kDisplayOptions, shown->GetDisplayOption(), to, &T::setDisplayOption, nullptr, result);
    }
    // Nothing is lost by returning a fresh result: both WriteCode calls pass a null failure text,
    // for which CheckSet adds no error, so the local result is still empty.
    return Result();
}

// Writes the chamfer's display settings first and then hands the same entity to ConvertDimension
// for the values. A chamfer without a chamfer display skips the first part and still gets its
// dimension values.
Result RYNPMIWriterNew::ConvertChamfer(varnel60::Chamfer* chamfer, Ann3DDisplay* display, RynkPMIEntity* entity)
{
    Result result;
    if (!chamfer || !entity || !entity->isOfSubType(RynkPMIChamfer::classTypeID))
        return result;
    using T = RynkPMIChamfer;
    T* to = static_cast<T*>(entity);
    if (display && display->Is(varnelClassChamferDisplay))
    {
        ChamferDisplay* shown = ChamferDisplay::Cast(display);
        // The null failure text keeps a refusal by the setter out of the result; the same holds
        // for the leader and symbol types below.
        if (shown->HasChamferDisplayType())
            WriteCode(kChamferDisplayTypes, shown->GetChamferDisplayType(), to, &T::setChamferDisplayType, nullptr,
                      result);
        if (shown->HasChamferLeaderType())
            WriteCode(kChamferLeaderTypes, shown->GetChamferLeaderType(), to, &T::setChamferLeaderType, nullptr,
                      result);
        if (shown->HasChamferSymbolType())
            WriteCode(kChamferSymbolTypes, shown->GetChamferSymbolType(), to, &T::setChamferSymbolType, nullptr,
                      result);
        // Written only when the host says false; a true or absent value makes no call.
        if (shown->HasChamferSeparatorCapital() && !shown->GetChamferSeparatorCapital())
            to->setChamferSeparatorCapital(0);
        if (shown->HasChamferSpacing())
            to->setChamferSpacing(shown->GetChamferSpacing());
        ConvertTextChild(shown->GetChamferSymbol(), to, &T::addChamferSymbol, nullptr);
    }
    // The sole source of errors in this method's result. The display goes along even when it is
    // not a chamfer display.
    result.Merge(ConvertDimension(chamfer, display, entity));
    return result;
}

} // namespace rynadapter
