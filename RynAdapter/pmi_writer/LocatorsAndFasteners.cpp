// Locators and fasteners: their symbol codes, directions and positions (positions and diameters are
// lengths), texts and coordinated entities.
#include "pmi_writer/CodeTable.h"
#include "pmi_writer/RYNPMIWriterNew.h"
#include "ryntk/RynkPMIEntity.h"
#include "varnel60/Schema.h"
#include "writer/RYNWriter.h"

namespace rynadapter
{
using varnel_api::Array;
using varnel_api::Result;
using varnel_api::String;
using namespace varnel60;

namespace
{
// Rows map the locator's symbol to the integer for setSymbol. Which of the type tables below
// applies is not derived from the symbol; each type has its own presence test in ConvertLocator.
const CodeRow<eAnn3DLocatorSymbol> kSymbols[] = {{eAnn3DLocatorSymbolRectangle, 0}, {eAnn3DLocatorSymbolEdge, 1},
                                                 {eAnn3DLocatorSymbolHole, 2},      {eAnn3DLocatorSymbolFreeform, 3},
                                                 {eAnn3DLocatorSymbolSlot, 4},      {eAnn3DLocatorSymbolSurface, 5}};
// Hk and HK differ only in case and are separate values, with codes 2 and 4. Keep the spelling
// exact when editing.
const CodeRow<eAnn3DLocatorRectSlotFreeformType> kRectSlotFreeformTypes[] = {
    {eAnn3DLocatorRectSlotFreeformTypeDL, 0}, {eAnn3DLocatorRectSlotFreeformTypeHUpper, 1},
    {eAnn3DLocatorRectSlotFreeformTypeHk, 2}, {eAnn3DLocatorRectSlotFreeformTypeBL, 3},
    {eAnn3DLocatorRectSlotFreeformTypeHK, 4}, {eAnn3DLocatorRectSlotFreeformTypeAC, 5},
    {eAnn3DLocatorRectSlotFreeformTypeHLower, 6}, {eAnn3DLocatorRectSlotFreeformTypeCH, 7}};
// The same letters can have another code in another table: CO is 4 for an edge and 1 for a
// surface. A row can't be copied between the tables.
const CodeRow<eAnn3DLocatorEdgeType> kEdgeTypes[] = {{eAnn3DLocatorEdgeTypeCE, 0},
                                                     {eAnn3DLocatorEdgeTypeELower, 1},
                                                     {eAnn3DLocatorEdgeTypeEUpper, 2},
                                                     {eAnn3DLocatorEdgeTypeEK, 3},
                                                     {eAnn3DLocatorEdgeTypeCO, 4}};
// Close to the rectangle, slot and freeform table but not the same: BL is 3 there and 7 here, CH
// is 7 there and 8 here, and Ch with code 3 exists only here.
const CodeRow<eAnn3DLocatorHoleType> kHoleTypes[] = {
    {eAnn3DLocatorHoleTypeDL, 0}, {eAnn3DLocatorHoleTypeHUpper, 1}, {eAnn3DLocatorHoleTypeHk, 2},
    {eAnn3DLocatorHoleTypeCh, 3}, {eAnn3DLocatorHoleTypeHK, 4},     {eAnn3DLocatorHoleTypeAC, 5},
    {eAnn3DLocatorHoleTypeHLower, 6}, {eAnn3DLocatorHoleTypeBL, 7}, {eAnn3DLocatorHoleTypeCH, 8}};
// SK has code 0 and Sk has code 5, so case matters here as well.
const CodeRow<eAnn3DLocatorSurfaceType> kSurfaceTypes[] = {
    {eAnn3DLocatorSurfaceTypeSK, 0}, {eAnn3DLocatorSurfaceTypeCO, 1}, {eAnn3DLocatorSurfaceTypeJ, 2},
    {eAnn3DLocatorSurfaceTypeSLower, 3}, {eAnn3DLocatorSurfaceTypeSL, 4}, {eAnn3DLocatorSurfaceTypeSk, 5},
    {eAnn3DLocatorSurfaceTypeCS, 6}, {eAnn3DLocatorSurfaceTypeSUpper, 7}, {eAnn3DLocatorSurfaceTypeCK, 8}};
// The fourteen subtypes use codes 0 to 13 without a gap.
const CodeRow<eAnn3DLocatorSubtype> kSubtypes[] = {
    {eAnn3DLocatorSubtypeMechanicallyFastened, 0}, {eAnn3DLocatorSubtypeManufacturingAndAssembly, 1},
    {eAnn3DLocatorSubtypeDiesMolds, 2},           {eAnn3DLocatorSubtypeFixing, 3},
    {eAnn3DLocatorSubtypeTemporaryTransferred, 4}, {eAnn3DLocatorSubtypePermanentlyTransferred, 5},
    {eAnn3DLocatorSubtypeCoordination, 6},        {eAnn3DLocatorSubtypeCorrectable, 7},
    {eAnn3DLocatorSubtypeAuxiliaryRest, 8},       {eAnn3DLocatorSubtypeScribedCoordinationLine, 9},
    {eAnn3DLocatorSubtypeAccessClearanceHole, 10}, {eAnn3DLocatorSubtypeDetached, 11},
    {eAnn3DLocatorSubtypeBlank, 12},              {eAnn3DLocatorSubtypeJClamps, 13}};
// The codes follow no axis order: Y is 0, Z is 4 and X is 6. They have to be looked up and can't
// be computed from the axes.
const CodeRow<eAnn3DLocatorCoordinatePlane> kCoordinatePlanes[] = {
    {eAnn3DLocatorCoordinatePlaneY, 0},  {eAnn3DLocatorCoordinatePlaneXZ, 1}, {eAnn3DLocatorCoordinatePlaneXY, 2},
    {eAnn3DLocatorCoordinatePlaneYZ, 3}, {eAnn3DLocatorCoordinatePlaneZ, 4},  {eAnn3DLocatorCoordinatePlaneXYZ, 5},
    {eAnn3DLocatorCoordinatePlaneX, 6}};
const CodeRow<eAnn3DLocatorChangeLevel> kChangeLevels[] = {
    {eAnn3DLocatorChangeLevelSoft, 0}, {eAnn3DLocatorChangeLevelMedium, 1}, {eAnn3DLocatorChangeLevelHard, 2}};
const CodeRow<eAnn3DFastenerDisplay> kFastenerDisplayTypes[] = {{eAnn3DFastenerDisplayFlatToSurface, 0},
                                                                {eAnn3DFastenerDisplayFlatToScreen, 1}};
} // namespace

// Fills a toolkit locator from the host's one. Scalars come first, each written only when present
// and translatable, then the vectors, texts and coordinated entities, and last the precision taken
// from the display. A null locator or an entity of another type returns at once with nothing
// written.
Result RYNPMIWriterNew::ConvertLocator(varnel60::Locator* locator, Ann3DDisplay* display, RynkPMIEntity* entity)
{
    Result result;
    if (!locator || !entity || !entity->isOfSubType(RynkPMILocator::classTypeID))
        return result;
    using H = varnel60::Locator;
    using T = RynkPMILocator;
    // The cast is unchecked and relies on the isOfSubType test above.
    auto* to = static_cast<T*>(entity);
    RynkString text;
    if (locator->HasName() && ToToolkit(locator->GetName(), text))
        to->setName(text);
    // This variable is reused by the lookups below. Each setter sits behind its own FindCode, so a
    // code left from an earlier attribute is not written for a later one.
    int code = 0;
    if (locator->HasSymbol() && FindCode(kSymbols, locator->GetSymbol(), code))
        to->setSymbol(code);
    if (locator->HasMainRectSlotFreeformType() &&
        FindCode(kRectSlotFreeformTypes, locator->GetMainRectSlotFreeformType(), code))
        to->setMainRectSlotFreeformType(code);
    if (locator->HasMainEdgeType() && FindCode(kEdgeTypes, locator->GetMainEdgeType(), code))
        to->setMainEdgeType(code);
    if (locator->HasMainHoleType() && FindCode(kHoleTypes, locator->GetMainHoleType(), code))
        to->setMainHoleType(code);
    if (locator->HasMainSurfaceType() && FindCode(kSurfaceTypes, locator->GetMainSurfaceType(), code))
        to->setMainSurfaceType(code);
    if (locator->HasSubtype() && FindCode(kSubtypes, locator->GetSubtype(), code))
        to->setSubType(code);
    if (locator->HasCoordinatePlane() && FindCode(kCoordinatePlanes, locator->GetCoordinatePlane(), code))
        to->setCoordinatePlane(code);
    if (locator->HasChangeLevel() && FindCode(kChangeLevels, locator->GetChangeLevel(), code))
        to->setChangeLevel(code);
    // The host stores the literal text "unset" where there is no subscript, so that text counts as
    // absent and isn't passed on.
    if (locator->HasFunctionalSubscript() && locator->GetFunctionalSubscript() != String("unset") &&
        ToToolkit(locator->GetFunctionalSubscript(), text))
        to->setFunctionalSubscript(text);
    // The last column marks a length. The three directions carry false and the hot spot position
    // true, so the units factor concerns the position alone.
    const VectorRow<H, T> vectors[] = {
        {"punch direction", &H::HasPunchDirection, &H::GetPunchDirection, &T::setPunchDirection, nullptr, false},
        {"pin direction", &H::HasPinDirection, &H::GetPinDirection, &T::setPinDirection, nullptr, false},
        {"normal direction", &H::HasNormalDirection, &H::GetNormalDirection, &T::setNormalDirection, nullptr, false},
        {"hot spot position", &H::HasHotSpotPosition, &H::GetHotSpotPosition, &T::setHotSpotPosition, nullptr,
         true}};
    // A failure here ends the conversion, so the part number, note, coordinated entities and
    // precision are not written. The attributes set above stay on the entity.
    if (!WriteVectors(locator, to, vectors, UnitsFactor(), ObjectLabel(locator), result))
        return result;
    // The toolkit keeps one part number and one note.
    if (locator->NumberOfPartNumbers() > 0 && locator->GetPartNumber(0))
        if (RynkPMIText* made = to->addPartNumber())
            ConvertText(locator->GetPartNumber(0), made);
    if (locator->NumberOfNotes() > 0 && locator->GetNote(0))
        if (RynkPMIText* made = to->addNote())
            ConvertText(locator->GetNote(0), made);
    ConvertCoordinatedEntities(locator, to, result);
    // The precision belongs to the display, not to the locator. A missing display, or one of
    // another class, just leaves it unset.
    if (display && display->Is(varnelClassLocatorDisplay))
    {
        const LocatorDisplay* shown = LocatorDisplay::Cast(display);
        if (shown->HasPrecision())
            to->setPrecision(shown->GetPrecision());
    }
    return result;
}

// Fills a toolkit fastener and, unlike ConvertLocator, passes most setter outcomes to CheckSet
// with a message for each attribute. A setter's failure doesn't stop the conversion, but a failed
// read of the diameters, depths or vectors returns early. What was written before that point
// remains on the entity.
Result RYNPMIWriterNew::ConvertFastener(varnel60::Fastener* fastener, Ann3DDisplay* display, RynkPMIEntity* entity)
{
    Result result;
    if (!fastener || !entity || !entity->isOfSubType(RynkPMIFastener::classTypeID))
        return result;
    using H = varnel60::Fastener;
    using T = RynkPMIFastener;
    auto* to = static_cast<T*>(entity);
    RynkString text;
    if (fastener->HasSymbolType() && ToToolkit(fastener->GetSymbolType(), text))
        CheckSet(to->setSymbolType(text), "Failed to convert symbol type attribute", result);
    // When the attribute is present, false is written as 0; when it is absent, nothing is written.
    // The two cases stay distinct in the output.
    if (fastener->HasThreaded())
        CheckSet(to->setThreaded(fastener->GetThreaded() ? 1 : 0), "Failed to convert threaded attribute", result);
    if (fastener->HasCounterbored())
        CheckSet(to->setCounterbored(fastener->GetCounterbored() ? 1 : 0), "Failed to convert counterbored attribute",
                 result);
    const double f = UnitsFactor();
    // Diameters and depths differ only in their accessors and messages, so one loop serves both.
    // Each attribute is an array, and the toolkit takes its values one at a time.
    const struct
    {
        const char* name;
        bool (H::*has)() const;
        Result (H::*get)(Array<double>&) const;
        int (T::*add)(const double&);
        const char* failure;
    } lists[] = {{"diameters", &H::HasDiameter, &H::GetDiameter, &T::addDiameter, "Failed to convert diameter attribute"},
                 {"depths", &H::HasDepth, &H::GetDepth, &T::addDepth, "Failed to convert depth attribute"}};
    for (const auto& list : lists)
    {
        if (!(fastener->*list.has)())
            continue;
        Array<double> values;
        const Result read = (fastener->*list.get)(values);
        // The read's own errors are merged first, then one naming the list and the fastener is
        // added. A failed read of the diameters also means the depths are not attempted.
        result.Merge(read);
        if (!read.Ok())
        {
            result.AddError(518, 2, String("Failed to read the ") + String(list.name) + String(" of ") +
                                        ObjectLabel(fastener));
            return result;
        }
        // Both lists hold lengths. With a units factor of 1000, diameters of 0.006 and 0.01 lead
        // to two calls, with 6 and 10.
        for (double value : values)
            CheckSet((to->*list.add)(value * f), list.failure, result);
    }
    // Directions carry false in the last column and keep their stored components, although the
    // factor is passed to WriteVectors with them.
    const VectorRow<H, T> directions[] = {
        {"axis direction", &H::HasAxisDirection, &H::GetAxisDirection, &T::setAxisDirection,
         "Failed to convert axis direction attribute", false},
        {"index direction", &H::HasIndexDirection, &H::GetIndexDirection, &T::setIndexDirection,
         "Failed to convert index direction attribute", false},
        {"opt direction", &H::HasOptDirection, &H::GetOptDirection, &T::setOptDirection,
         "Failed to convert opt diection attribute", false}};
    if (!WriteVectors(fastener, to, directions, f, ObjectLabel(fastener), result))
        return result;
    if (fastener->HasType() && ToToolkit(fastener->GetType(), text))
        CheckSet(to->setType(text), "Failed to convert type attribute", result);
    if (fastener->HasFastenerSubType() && ToToolkit(fastener->GetFastenerSubType(), text))
        CheckSet(to->setFastenerSubType(text), "Failed to convert fastener subtype attribute", result);
    // The position has a table of its own because it is written after type and subtype. Merging it
    // into the directions would change the order, and a failed read of it would then also keep the
    // type and subtype from being written.
    const VectorRow<H, T> position[] = {{"position", &H::HasPosition, &H::GetPosition, &T::setPosition,
                                         "Failed to convert position attribute", true}};
    if (!WriteVectors(fastener, to, position, f, ObjectLabel(fastener), result))
        return result;
    // The text object is made only when the host has a general text, and the outcome of converting
    // it is kept in the result.
    if (fastener->HasGeneralText())
        if (RynkPMIText* made = to->addGeneralText())
            result.Merge(ConvertText(fastener->GetGeneralText(), made));
    ConvertCoordinatedEntities(fastener, to, result);
    // Precision and display type come from the display object, so they are written only when a
    // fastener display was passed in. A display type that FindCode doesn't match is skipped.
    if (display && display->Is(varnelClassFastenerDisplay))
    {
        const FastenerDisplay* shown = FastenerDisplay::Cast(display);
        int code = 0;
        if (shown->HasPrecision())
            to->setPrecision(shown->GetPrecision());
        if (shown->HasDisplayType() && FindCode(kFastenerDisplayTypes, shown->GetDisplayType(), code))
            to->setDisplayType(code);
    }
    return result;
}

} // namespace rynadapter
