// Locators and fasteners: the toolkit's values, falling back on the attributes the exporting system left.
// A fastener made from a user-defined symbol has its attributes only.
#include "common/VectorHelpers.h"
#include "pmi_reader/AttributeValues.h"
#include "pmi_reader/PMITextSupport.h"
#include "reader/RYNReader.h"
#include "ryntk/RynkPMIEntity.h"

namespace rynadapter
{
using varnel_api::Result;
using varnel_api::String;
using varnel_api::Vector;

namespace
{
// Each toolkit text of a list that has items, added as one text of the annotation.
template <typename S, typename Add>
void AddTextList(RYNReader& reader, const S* source, int (S::*count)(int&) const,
                 int (S::*get)(int, RynkPMIText*&) const, Add add)
{
    // The count and item getters come in as member pointers, so the same loop serves locators and
    // fasteners. n is used only when the count getter succeeds.
    int n = 0;
    if (!(source->*count)(n))
        return;
    for (int i = 0; i < n; ++i)
    {
        RynkPMIText* text = nullptr;
        // add() creates the target text, so it runs only after the source is known to have items;
        // otherwise empty texts would be left on the annotation.
        if ((source->*get)(i, text) && TextHasItems(text))
            reader.ConvertPMIText(text, add(), false);
    }
}

} // namespace

// Fills the locator value by value, each from the toolkit if its getter succeeds and otherwise
// from the entity's attributes where there is a fallback. Part number, note, coordinated entities
// and precision have none. The setters' results are gathered in the returned Result, and a failing
// one does not stop the rest.
Result RYNReader::ConvertLocator(RynkPMIEntity* entity, GenericAttributeMap& attributes, varnel60::Locator* locator,
                                 varnel60::LocatorDisplay* display)
{
    using namespace varnel60;
    Result out;
    // The type test is what makes the static_cast below valid. Anything else returns an untouched
    // Result with nothing set.
    if (!entity || !locator || !entity->isOfType(115))
        return out;
    auto* l = static_cast<RynkPMILocator*>(entity);

    // Codes first; a failed getter falls back on the attribute text, compared case-sensitively (the
    // letter codes differ only in case).
    const auto enumerated = [&](auto get, const char* key, auto rows, auto set, bool mergeCode)
    {
        int code = -1;
        // The attribute is looked up only when the getter failed. A code that was read but fits no
        // row therefore sets nothing and does not fall back on the text.
        const bool read = (l->*get)(code) != 0;
        const auto* value = FindCodeRow(read, code, read ? nullptr : attributes.Find(String(key)), rows);
        if (!value)
            return;
        const Result r = set(*value);
        // Results from attribute text always count. Those from a toolkit code count only where the
        // caller passes true for mergeCode.
        if (!read || mergeCode)
            out.Merge(r);
    };
    using Symbol = CodeRow<eAnn3DLocatorSymbol>;
    // The rows hold a text and a value but no code, so a toolkit code can only pick a row by its
    // place. Keep the order in this and the following lists; sorting them would change what the
    // codes mean.
    enumerated(&RynkPMILocator::getSymbol, "symbol",
               std::initializer_list<Symbol>{{"rectangle", &eAnn3DLocatorSymbolRectangle},
                                             {"edge", &eAnn3DLocatorSymbolEdge},
                                             {"hole", &eAnn3DLocatorSymbolHole},
                                             {"freeform", &eAnn3DLocatorSymbolFreeform},
                                             {"slot", &eAnn3DLocatorSymbolSlot},
                                             {"surface", &eAnn3DLocatorSymbolSurface}},
               [locator](const auto& v) { return locator->SetSymbol(v); }, true);
    using RectType = CodeRow<eAnn3DLocatorRectSlotFreeformType>;
    // "HK" and "hk", like "H" and "h", are different values, so the texts must not be folded to
    // one case.
    enumerated(&RynkPMILocator::getMainRectSlotFreeformType, "mainrectslotfreeformtype",
               std::initializer_list<RectType>{{"DL", &eAnn3DLocatorRectSlotFreeformTypeDL},
                                               {"H", &eAnn3DLocatorRectSlotFreeformTypeHUpper},
                                               {"hk", &eAnn3DLocatorRectSlotFreeformTypeHk},
                                               {"BL", &eAnn3DLocatorRectSlotFreeformTypeBL},
                                               {"HK", &eAnn3DLocatorRectSlotFreeformTypeHK},
                                               {"AC", &eAnn3DLocatorRectSlotFreeformTypeAC},
                                               {"h", &eAnn3DLocatorRectSlotFreeformTypeHLower},
                                               {"CH", &eAnn3DLocatorRectSlotFreeformTypeCH}},
               [locator](const auto& v) { return locator->SetMainRectSlotFreeformType(v); }, true);
    using EdgeType = CodeRow<eAnn3DLocatorEdgeType>;
    enumerated(&RynkPMILocator::getMainEdgeType, "mainedgetype",
               std::initializer_list<EdgeType>{{"CE", &eAnn3DLocatorEdgeTypeCE},
                                               {"e", &eAnn3DLocatorEdgeTypeELower},
                                               {"E", &eAnn3DLocatorEdgeTypeEUpper},
                                               {"EK", &eAnn3DLocatorEdgeTypeEK},
                                               {"CO", &eAnn3DLocatorEdgeTypeCO}},
               [locator](const auto& v) { return locator->SetMainEdgeType(v); }, true);
    using HoleType = CodeRow<eAnn3DLocatorHoleType>;
    // Not the same list as for the rectangle types: "ch" is added and "BL" stands in another
    // place, so the two can't share one table.
    enumerated(&RynkPMILocator::getMainHoleType, "mainholetype",
               std::initializer_list<HoleType>{{"DL", &eAnn3DLocatorHoleTypeDL},
                                               {"H", &eAnn3DLocatorHoleTypeHUpper},
                                               {"hk", &eAnn3DLocatorHoleTypeHk},
                                               {"ch", &eAnn3DLocatorHoleTypeCh},
                                               {"HK", &eAnn3DLocatorHoleTypeHK},
                                               {"AC", &eAnn3DLocatorHoleTypeAC},
                                               {"h", &eAnn3DLocatorHoleTypeHLower},
                                               {"BL", &eAnn3DLocatorHoleTypeBL},
                                               {"CH", &eAnn3DLocatorHoleTypeCH}},
               [locator](const auto& v) { return locator->SetMainHoleType(v); }, true);
    using SurfaceType = CodeRow<eAnn3DLocatorSurfaceType>;
    // Three pairs of letters differ in meaning or case only slightly here: "SK" and "sk", "S" and
    // "s" are separate rows, as are "CS" and "CK".
    enumerated(&RynkPMILocator::getMainSurfaceType, "mainsurfacetype",
               std::initializer_list<SurfaceType>{{"SK", &eAnn3DLocatorSurfaceTypeSK},
                                                  {"CO", &eAnn3DLocatorSurfaceTypeCO},
                                                  {"J", &eAnn3DLocatorSurfaceTypeJ},
                                                  {"s", &eAnn3DLocatorSurfaceTypeSLower},
                                                  {"SL", &eAnn3DLocatorSurfaceTypeSL},
                                                  {"sk", &eAnn3DLocatorSurfaceTypeSk},
                                                  {"CS", &eAnn3DLocatorSurfaceTypeCS},
                                                  {"S", &eAnn3DLocatorSurfaceTypeSUpper},
                                                  {"CK", &eAnn3DLocatorSurfaceTypeCK}},
               [locator](const auto& v) { return locator->SetMainSurfaceType(v); }, true);
    using Subtype = CodeRow<eAnn3DLocatorSubtype>;
    // Only the first row has a text, so the other subtypes can be reached by toolkit code alone.
    // The false at the end keeps the result of setting a toolkit code out of the returned Result.
    enumerated(&RynkPMILocator::getSubType, "subtype",
               std::initializer_list<Subtype>{{"mechanicallyFastened", &eAnn3DLocatorSubtypeMechanicallyFastened},
                                              {nullptr, &eAnn3DLocatorSubtypeManufacturingAndAssembly},
                                              {nullptr, &eAnn3DLocatorSubtypeDiesMolds},
                                              {nullptr, &eAnn3DLocatorSubtypeFixing},
                                              {nullptr, &eAnn3DLocatorSubtypeTemporaryTransferred},
                                              {nullptr, &eAnn3DLocatorSubtypePermanentlyTransferred},
                                              {nullptr, &eAnn3DLocatorSubtypeCoordination},
                                              {nullptr, &eAnn3DLocatorSubtypeCorrectable},
                                              {nullptr, &eAnn3DLocatorSubtypeAuxiliaryRest},
                                              {nullptr, &eAnn3DLocatorSubtypeScribedCoordinationLine},
                                              {nullptr, &eAnn3DLocatorSubtypeAccessClearanceHole},
                                              {nullptr, &eAnn3DLocatorSubtypeDetached},
                                              {nullptr, &eAnn3DLocatorSubtypeBlank},
                                              {nullptr, &eAnn3DLocatorSubtypeJClamps}},
               [locator](const auto& v) { return locator->SetSubtype(v); }, false);
    using Plane = CodeRow<eAnn3DLocatorCoordinatePlane>;
    // The rows follow the codes and not the alphabet: Y comes first and X last.
    enumerated(&RynkPMILocator::getCoordinatePlane, "coordinateplane",
               std::initializer_list<Plane>{{"Y", &eAnn3DLocatorCoordinatePlaneY},
                                            {"XZ", &eAnn3DLocatorCoordinatePlaneXZ},
                                            {"XY", &eAnn3DLocatorCoordinatePlaneXY},
                                            {"YZ", &eAnn3DLocatorCoordinatePlaneYZ},
                                            {"Z", &eAnn3DLocatorCoordinatePlaneZ},
                                            {"XYZ", &eAnn3DLocatorCoordinatePlaneXYZ},
                                            {"X", &eAnn3DLocatorCoordinatePlaneX}},
               [locator](const auto& v) { return locator->SetCoordinatePlane(v); }, true);

    RynkString subscript;
    // A successful read settles the matter even when the text is empty: nothing is set then, and
    // the attribute is not asked.
    if (l->getFunctionalSubscript(subscript))
    {
        const String text = HostText(subscript);
        if (!text.IsEmpty())
            out.Merge(locator->SetFunctionalSubscript(text));
    }
    else if (const String* text = attributes.Find(String("functionalsubscript")))
        out.Merge(locator->SetFunctionalSubscript(*text));

    // Two spellings of each level; the key keeps its capital L, so only an attribute named exactly so
    // is found.
    struct Level
    {
        const char* text;
        const char* capital;
        const eAnn3DLocatorChangeLevel* value;
    };
    // The toolkit code is the index into this table: 0 is soft, 1 medium, 2 hard. Reordering the
    // rows would change the level that is set.
    const Level levels[] = {{"soft", "Soft", &eAnn3DLocatorChangeLevelSoft},
                            {"medium", "Medium", &eAnn3DLocatorChangeLevelMedium},
                            {"hard", "Hard", &eAnn3DLocatorChangeLevelHard}};
    int code = -1;
    if (l->getChangeLevel(code))
    {
        // A code outside 0 to 2, such as 3, sets nothing and does not lead to the attribute,
        // because the getter did succeed.
        if (code >= 0 && code < 3)
            out.Merge(locator->SetChangeLevel(*levels[code].value));
    }
    else if (const String* level = attributes.Find(String("changeLevel")))
        for (const Level& row : levels)
            if (*level == String(row.text) || *level == String(row.capital))
            {
                // The first matching row wins; a text that matches neither spelling of any level
                // leaves the level unset.
                out.Merge(locator->SetChangeLevel(*row.value));
                break;
            }

    // One row per vector: where to read it, where to put it, and the attribute to use instead.
    struct Direction
    {
        int (RynkPMILocator::*get)(double*) const;
        Result (Locator::*set)(const Vector&);
        const char* key;
        bool scaled; // toolkit values only; the attribute's stands as written
    };
    // The hot spot is a position and takes the unit factor; the other three are directions, whose
    // components must not change with the unit.
    const Direction directions[] = {
        {&RynkPMILocator::getPunchDirection, &Locator::SetPunchDirection, "punchdirection", false},
        {&RynkPMILocator::getPinDirection, &Locator::SetPinDirection, "pindirection", false},
        {&RynkPMILocator::getNormalDirection, &Locator::SetNormalDirection, "normaldirection", false},
        {&RynkPMILocator::getHotSpotPosition, &Locator::SetHotSpotPosition, "hotspotposition", true}};
    for (const Direction& row : directions)
    {
        double xyz[3] = {0.0, 0.0, 0.0};
        Vector vector;
        if ((l->*row.get)(xyz))
            out.Merge((locator->*row.set)(ToVector(xyz, row.scaled ? CurrentUnitFactor() : 1.0)));
        else if (const String* text = attributes.Find(String(row.key)))
        {
            // Text that can't be read as three numbers leaves the value unset and adds nothing to
            // the Result.
            if (ReadCommaTriple(*text, vector))
                out.Merge((locator->*row.set)(vector));
        }
    }

    RynkPMIText* text = nullptr;
    // The text is checked before AddPartNumber runs, since that call already adds a text to the
    // locator.
    if (l->getPartNumber(text) && TextHasItems(text))
        ConvertPMIText(text, locator->AddPartNumber(), false);
    // Cleared so that the part number's text can't be taken for the note.
    text = nullptr;
    if (l->getNote(text) && TextHasItems(text))
        ConvertPMIText(text, locator->AddNote(), false);
    AddTextList(*this, l, &RynkPMILocator::numCoordinatedEntity, &RynkPMILocator::getCoordinatedEntity,
                [locator] { return locator->AddCoordinatedEntity(); });
    int precision = 0;
    // The display is optional; without one the precision is not even read.
    if (display && l->getPrecision(precision))
        display->SetPrecision(precision);
    return out;
}

// Works like ConvertLocator, with one difference: an entity that is not of type 101 is still
// converted, from its attributes alone. The texts and display values at the end need the toolkit
// object.
Result RYNReader::ConvertFastener(RynkPMIEntity* entity, GenericAttributeMap& attributes,
                                  varnel60::Fastener* fastener, varnel60::FastenerDisplay* display)
{
    using varnel60::Fastener;
    Result out;
    if (!entity || !fastener)
        return out;
    // One made from a user-defined symbol is no toolkit fastener: every getter counts as failed.
    RynkPMIFastener* f = entity->isOfType(101) ? static_cast<RynkPMIFastener*>(entity) : nullptr;
    // Tests f before using the getter, so a null f is never dereferenced and reads as a failed
    // getter. This lets the code below treat both kinds of fastener alike.
    const auto read = [f](auto get, auto&... values) { return f && (f->*get)(values...) != 0; };

    struct TextRow
    {
        int (RynkPMIFastener::*get)(RynkString&) const;
        Result (Fastener::*set)(const String&);
        const char* key;
        // Tells whether the setter's result enters the returned Result; the symbol type's does,
        // while those of type and subtype are dropped.
        bool merged;
    };
    const auto setText = [&](const TextRow& row)
    {
        RynkString text;
        Result r;
        // An empty toolkit text is set as it is and keeps the attribute from being used, unlike
        // the locator's subscript, where an empty text is skipped.
        if (read(row.get, text))
            r = (fastener->*row.set)(HostText(text));
        else if (const String* attribute = attributes.Find(String(row.key)))
            r = (fastener->*row.set)(*attribute);
        // r is still a default Result when neither source has a text.
        if (row.merged)
            out.Merge(r);
    };
    setText({&RynkPMIFastener::getSymbolType, &Fastener::SetSymbolType, "symboltype", true});

    struct FlagRow
    {
        int (RynkPMIFastener::*get)(int&) const;
        Result (Fastener::*set)(const bool&);
        const char* key;
    };
    // Any non-zero toolkit value counts as true; for the attribute, IsTruthText decides.
    for (const FlagRow& row : {FlagRow{&RynkPMIFastener::getThreaded, &Fastener::SetThreaded, "threaded"},
                               FlagRow{&RynkPMIFastener::getCounterbored, &Fastener::SetCounterbored, "counterbored"}})
    {
        int value = 0;
        if (read(row.get, value))
            out.Merge((fastener->*row.set)(value != 0));
        else if (const String* text = attributes.Find(String(row.key)))
            out.Merge((fastener->*row.set)(IsTruthText(text)));
    }

    // Read once and used for diameters, depths and the position, the lengths that come from the
    // toolkit.
    const double factor = CurrentUnitFactor();
    struct ListRow
    {
        int (RynkPMIFastener::*count)(int&) const;
        int (RynkPMIFastener::*get)(int, double&) const;
        Result (Fastener::*set)(const varnel_api::Array<double>&);
        const char* key;
    };
    for (const ListRow& row : {ListRow{&RynkPMIFastener::numDiameter, &RynkPMIFastener::getDiameter,
                                       &Fastener::SetDiameter, "diameter"},
                               ListRow{&RynkPMIFastener::numDepth, &RynkPMIFastener::getDepth, &Fastener::SetDepth,
                                       "depth"}})
    {
        int count = 0;
        varnel_api::Array<double> values;
        // A count of 0 is treated like a failed read, so a toolkit fastener without diameters or
        // depths can still get them from its attribute.
        if (read(row.count, count) && count > 0)
        {
            for (int i = 0; i < count; ++i)
            {
                double value = 0.0;
                // An item that can't be read is left out, so the array may be shorter than count.
                // With a factor of 10, the items 0.5, unreadable and 2 give 5 and 20.
                if ((f->*row.get)(i, value))
                    values.Append(value * factor);
            }
            out.Merge((fastener->*row.set)(values));
        }
        else if (const String* text = attributes.Find(String(row.key)))
        {
            // Numbers from the attribute are taken as written, without the unit factor, and
            // unreadable text sets nothing.
            if (ReadNumberList(*text, values))
                out.Merge((fastener->*row.set)(values));
        }
    }

    struct VectorRow
    {
        int (RynkPMIFastener::*get)(double*) const;
        Result (Fastener::*set)(const Vector&);
        const char* key;
        bool scaled; // toolkit values only; the attribute's stands as written
    };
    // All three are directions and stay unscaled. The position shares the same row type but is set
    // on its own below, with scaling on.
    const VectorRow vectors[] = {
        {&RynkPMIFastener::getAxisDirection, &Fastener::SetAxisDirection, "axisdirection", false},
        {&RynkPMIFastener::getIndexDirection, &Fastener::SetIndexDirection, "indexdirection", false},
        {&RynkPMIFastener::getOptDirection, &Fastener::SetOptDirection, "optdirection", false}};
    // Unlike the lists above, the setters' results are not merged here, so a rejected vector does
    // not show in the returned Result.
    const auto setVector = [&](const VectorRow& row)
    {
        double xyz[3] = {0.0, 0.0, 0.0};
        Vector vector;
        if (read(row.get, xyz))
            (fastener->*row.set)(ToVector(xyz, row.scaled ? factor : 1.0));
        else if (const String* text = attributes.Find(String(row.key)))
            if (ReadCommaTriple(*text, vector))
                (fastener->*row.set)(vector);
    };
    for (const VectorRow& row : vectors)
        setVector(row);
    setText({&RynkPMIFastener::getType, &Fastener::SetType, "type", false});
    setText({&RynkPMIFastener::getFastenerSubType, &Fastener::SetFastenerSubType, "fastenersubtype", false});
    // The only vector of a fastener that takes the unit factor, and then only when the toolkit
    // supplies it.
    setVector({&RynkPMIFastener::getPosition, &Fastener::SetPosition, "position", true});

    // What follows calls f directly and has no attribute to fall back on, so a fastener from a
    // user-defined symbol ends here.
    if (!f)
        return out;
    RynkPMIText* general = nullptr;
    // A general text is converted whenever there is one, even without items; the coordinated
    // entities below go through AddTextList, which skips empty texts.
    if (f->getGeneralText(general) && general)
        ConvertPMIText(general, fastener->AddGeneralText(), false);
    AddTextList(*this, f, &RynkPMIFastener::numCoordinatedEntity, &RynkPMIFastener::getCoordinatedEntity,
                [fastener] { return fastener->AddCoordinatedEntity(); });
    int value = 0;
    if (display && f->getPrecision(value))
        display->SetPrecision(value);
    // 0 means flat to surface and every other value flat to screen. value is shared with the
    // precision above, but is used only after its own getter has succeeded.
    if (display && f->getDisplayType(value))
        display->SetDisplayType(value == 0 ? varnel60::eAnn3DFastenerDisplayFlatToSurface
                                           : varnel60::eAnn3DFastenerDisplayFlatToScreen);
    return out;
}

} // namespace rynadapter
