// Spot and line welds: the toolkit's values, falling back on the attributes the exporting system left.
#include "common/StringConversions.h"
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
// Process text and coordinated entities: the toolkit's when it has them, else rebuilt from the
// attributes.
template <typename W>
void ConvertWeldTexts(RYNReader& reader, RynkPMIWeld* from, const GenericAttributeMap& attributes, W* to)
{
    // Which source is used depends on whether the toolkit hands over a process text at all, not on
    // what it holds. The attributes are read only when the getter fails or leaves the pointer
    // null.
    RynkPMIText* process = nullptr;
    if (from->getProcessText(process) && process)
    {
        // A toolkit text without items adds nothing and still keeps the attributes out, since the
        // else below belongs to the outer test. AddProcessText is called only inside the branches,
        // so the weld gets no empty process text from here.
        if (TextHasItems(process))
            reader.ConvertPMIText(process, to->AddProcessText(), false);
    }
    else if (const int items = AttributeCount(attributes, String("ProcessText_NumTextItems")))
        AddAttributeItems(attributes, String("ProcessText_Item_"), items, to->AddProcessText());

    int count = 0;
    // Success with a count of 0 counts as having none, so the attributes get their turn.
    if (from->numCoordinatedEntity(count) && count > 0)
    {
        for (int i = 0; i < count; ++i)
        {
            // Reset on each pass, so a failed getter cannot leave the previous entry's text
            // behind. Entries that fail or have no items are skipped, so the weld may end up with
            // fewer coordinated entities than count and their positions need not match i.
            RynkPMIText* text = nullptr;
            if (from->getCoordinatedEntity(i, text) && TextHasItems(text))
                reader.ConvertPMIText(text, to->AddCoordinatedEntity(), false);
        }
        // Leaves even when every entry above was skipped: toolkit entities and attribute entities
        // are never mixed on one weld.
        return;
    }
    // The count key says "Coordinate" while the keys of the entries say "Coordinated"; the two
    // spellings are separate keys and cannot be merged into one prefix.
    const int texts = AttributeCount(attributes, String("NumCoordinateEntities"));
    // Entries are numbered from 1 in the attributes, unlike the toolkit's, which start at 0. With
    // a count of 2 the loop reads CoordinatedEntityText_1_NumTextItems and the items under
    // CoordinatedEntityText_1_Item_, then the same pair for 2.
    for (int i = 1; i <= texts; ++i)
        AddAttributeItems(attributes, String::Format("CoordinatedEntityText_%d_Item_", i),
                          AttributeCount(attributes, String::Format("CoordinatedEntityText_%d_NumTextItems", i)),
                          to->AddCoordinatedEntity());
}

// A template because spot and line welds come with different display types; all it asks of D is
// SetPrecision. A null display is allowed and means there is nowhere to put the value.
template <typename D> void ConvertWeldPrecision(RynkPMIWeld* from, const GenericAttributeMap& attributes, D* display)
{
    int precision = 0;
    if (!display)
        return;
    // The getter's success decides, not the number, so a toolkit precision of 0 is stored and the
    // attribute is not looked at.
    if (from->getPrecision(precision))
        display->SetPrecision(precision);
    else if (const String* text = AttributeText(attributes, "Precision"))
    {
        // A text that does not start with an integer leaves the display's precision untouched
        // instead of writing the 0 it was initialised with.
        if (ReadLeadingInt(*text, precision))
            display->SetPrecision(precision);
    }
}

// Positions and directions: the toolkit's, else "x,y,z" under the named key, else "x y z" under the
// property key (only when the named key is absent).
template <typename From, typename To> struct VectorRow
{
    // A nonzero return means the array was filled; on 0 ConvertVector goes on to the attribute
    // keys.
    int (From::*get)(double[3]) const;
    Result (To::*set)(const Vector&);
    const char* key;
    const char* propertyKey;
    // True for points, which are measured in model units, and false for directions, which have no
    // unit and must keep their length.
    bool scaled;
};

// Runs one row of the table: picks the first source that is present, reads it, scales it if the
// row says so and calls the row's setter. The source is chosen by presence alone, so a named key
// whose text cannot be read does not lead on to the property key.
template <typename From, typename To>
void ConvertVector(const VectorRow<From, To>& row, const From* from, const GenericAttributeMap& attributes,
                   double factor, To* to)
{
    double xyz[3] = {0.0, 0.0, 0.0};
    Vector vector;
    bool found = false;
    // The comma expression stores the vector first and then yields true for found, which keeps the
    // three sources in one if chain.
    if ((from->*row.get)(xyz))
        found = (vector = Vector(xyz[0], xyz[1], xyz[2]), true);
    else if (const String* text = AttributeText(attributes, row.key))
        found = ReadCommaTriple(*text, vector);
    else if (const String* spaced = AttributeText(attributes, row.propertyKey))
        found = ReadSpacedTriple(*spaced, vector);
    // Without this exit a missing or unreadable value would be written as a default vector and
    // look like real data.
    if (!found)
        return;
    // The factor applies to attribute values as well as toolkit values. With a factor of 1000, a
    // position of (0.5, 0.25, 0) is stored as (500, 250, 0), while a direction of (0, 0, 1) stays
    // (0, 0, 1).
    const double scale = row.scaled ? factor : 1.0;
    (to->*row.set)(Vector(vector.X() * scale, vector.Y() * scale, vector.Z() * scale));
}

// A map-only value of a line weld, kept as user data of the given type.
void AddWeldUserData(varnel60::LineWeld* weld, const char* type, const String& value)
{
    auto* data = new varnel60::UserData;
    data->SetType(String(type));
    data->AddUserValue()->SetValue(value);
    // The weld takes over the user data when it accepts it. Only a refused object still belongs to
    // this function, and it is deleted here so that it does not leak.
    if (!weld->AddAttribute(data).Ok())
        delete data;
}
} // namespace

// Turns an attribute's symbol name into the enumeration's own spelling, because ConvertLineWeld
// writes the result as attribute text and not as an enumeration value. An empty result means the
// name is unknown, and the caller then sets nothing.
String RYNReader::MapLineWeldSymbolName(const String& name)
{
    const auto symbol = EnumNamedIgnoringCase<varnel60::eAnn3DLineWeldSymbol>(name);
    return symbol.IsUnset() ? String() : symbol.ToString();
}

// The counterpart of MapLineWeldSymbolName for supplemental symbols, with the same empty result
// for an unknown name. The two enumerations are separate, so the caller has to choose the right
// mapper through SymbolRow::supplemental.
String RYNReader::MapSupplementalSymbolName(const String& name)
{
    const auto symbol = EnumNamedIgnoringCase<varnel60::eAnn3DLineWeldSupplementalSymbol>(name);
    return symbol.IsUnset() ? String() : symbol.ToString();
}

// Toolkit finish codes start at 1 and the list at 0, hence code - 1: code 1 gives Unspecified, 3
// gives Grinding and 8 gives Rolling. The order of the list is the mapping, so an entry must not
// be moved or inserted in the middle. The caller checks the result for unset before storing it.
varnel60::eAnn3DLineWeldFinishSymbol RYNReader::ToLineWeldFinishSymbol(int code)
{
    using namespace varnel60;
    return Pick<eAnn3DLineWeldFinishSymbol>(
        code - 1, {&eAnn3DLineWeldFinishSymbolUnspecified, &eAnn3DLineWeldFinishSymbolMachining,
                   &eAnn3DLineWeldFinishSymbolGrinding, &eAnn3DLineWeldFinishSymbolChipping,
                   &eAnn3DLineWeldFinishSymbolNone, &eAnn3DLineWeldFinishSymbolHammering,
                   &eAnn3DLineWeldFinishSymbolPeening, &eAnn3DLineWeldFinishSymbolRolling});
}

// Fills a spot weld and, when there is one, its display. For each value the toolkit getter is
// asked first and the attribute is read only if that getter fails; Delta differs, as a toolkit 0
// also leads on to the attribute. A null entity or weld, or an entity of another type, returns a
// default result with nothing written. The display may be null.
Result RYNReader::ConvertSpotWeld(RynkPMIEntity* entity, GenericAttributeMap& attributes, varnel60::SpotWeld* weld,
                                  varnel60::SpotWeldDisplay* display)
{
    Result out;
    if (!entity || !weld || !entity->isOfType(106))
        return out;
    using Weld = varnel60::SpotWeld;
    // This cast is unchecked and relies on the isOfType test above.
    auto* s = static_cast<RynkPMISpotWeld*>(entity);
    const double factor = CurrentUnitFactor();
    // Scratch variable shared by the integer getters below; its value means something only right
    // after a getter or a parse has succeeded.
    int code = 0;

    if (s->getType(code))
    {
        // Codes start at 1: 1 is resistance, 2 is projection. A code that maps to nothing leaves
        // the weld's type as it was, and the Type attribute is not tried because the toolkit did
        // answer.
        const auto type = Pick<varnel60::eAnn3DSpotWeld>(
            code - 1, {&varnel60::eAnn3DSpotWeldResistance, &varnel60::eAnn3DSpotWeldProjection});
        if (!type.IsUnset())
            weld->SetType(type);
    }
    else if (const String* text = AttributeText(attributes, "Type"))
    {
        if (*text == String("resistance"))
            weld->SetType(varnel60::eAnn3DSpotWeldResistance);
        else if (*text == String("projection"))
            weld->SetType(varnel60::eAnn3DSpotWeldProjection);
    }

    struct LengthRow
    {
        int (RynkPMISpotWeld::*get)(double&) const;
        Result (Weld::*set)(const double&);
        const char* key;
    };
    // Both rows are lengths, so both go through the unit factor whichever source they come from.
    // With a factor of 1000, a toolkit diameter of 0.5 is stored as 500. A new row here must be a
    // length too.
    for (const LengthRow& row : {LengthRow{&RynkPMISpotWeld::getDiameter, &Weld::SetDiameter, "Diameter"},
                                 LengthRow{&RynkPMISpotWeld::getThickness, &Weld::SetThickness, "Thickness"}})
    {
        double value = 0.0;
        if ((s->*row.get)(value))
            (weld->*row.set)(value * factor);
        else if (const String* text = AttributeText(attributes, row.key))
        {
            // Only a text that holds a number sets one.
            if (ReadLeadingNumber(*text, value))
                (weld->*row.set)(value * factor);
        }
    }

    // An integer and not a length, so it is kept out of the table above and never multiplied by
    // the unit factor.
    if (s->getThicknesses(code))
        weld->SetThicknesses(code);
    else if (const String* text = AttributeText(attributes, "Thicknesses"))
    {
        if (ReadLeadingInt(*text, code))
            weld->SetThicknesses(code);
    }
    ConvertWeldPrecision(s, attributes, display);

    struct IdRow
    {
        int (RynkPMISpotWeld::*get)(RynkString&) const;
        Result (Weld::*set)(const String&);
        const char* key;
    };
    for (const IdRow& row : {IdRow{&RynkPMISpotWeld::getJointId, &Weld::SetJointId, "JointId"},
                             IdRow{&RynkPMISpotWeld::getGroupId, &Weld::SetGroupId, "GroupId"}})
    {
        RynkString id;
        // An id the toolkit reports is taken as it is, even if empty; the attribute is used only
        // when the getter fails.
        if ((s->*row.get)(id))
            (weld->*row.set)(HostText(id));
        else if (const String* text = AttributeText(attributes, row.key))
            (weld->*row.set)(*text);
    }

    // Both conditions are in one test so that a toolkit 0 falls through to the attribute. Delta is
    // only ever set to true here; when neither source says so, the weld is left alone.
    if (s->getDelta(code) && code != 0)
        weld->SetDelta(true);
    else if (IsTruthText(AttributeText(attributes, "Delta")))
        out.Merge(weld->SetDelta(true));

    using Row = VectorRow<RynkPMISpotWeld, Weld>;
    // Each row gives getter, setter, named key, property key and whether to scale. Only the
    // position is scaled; the other three are directions.
    const Row vectors[] = {
        {&RynkPMISpotWeld::getPosition, &Weld::SetPosition, "Position", "PMI_PROP_ANCHOR_POINT", true},
        {&RynkPMISpotWeld::getApproachDirection, &Weld::SetApproachDirection, "ApproachDirection",
         "PMI_PROP_APPROACH_DIR", false},
        {&RynkPMISpotWeld::getNormalDirection, &Weld::SetNormalDirection, "NormalDirection", "PMI_PROP_NORMAL_DIR",
         false},
        {&RynkPMISpotWeld::getClampingDirection, &Weld::SetClampingDirection, "ClampingDirection",
         "PMI_PROP_CLAMPING_DIR", false}};
    for (const Row& row : vectors)
        ConvertVector(row, s, attributes, factor, weld);

    ConvertWeldTexts(*this, s, attributes, weld);

    // Code 0 means flat to surface, and every other code is taken as flat to screen. There is no
    // attribute for this one, so a failed getter leaves the display as it was.
    if (display && s->getDisplayType(code))
        display->SetDisplayType(code == 0 ? varnel60::eAnn3DSpotWeldDisplayFlatToSurface
                                          : varnel60::eAnn3DSpotWeldDisplayFlatToScreen);
    return out;
}

// Fills a line weld and, when there is one, its display, mostly through tables of getter, setter
// and attribute key. It has the same entry checks as ConvertSpotWeld. Setter results merged into
// out reach the caller; the others are dropped. Values that exist only as attributes and have no
// field end up as user data on the weld.
Result RYNReader::ConvertLineWeld(RynkPMIEntity* entity, GenericAttributeMap& attributes, varnel60::LineWeld* weld,
                                  varnel60::LineWeldDisplay* display)
{
    Result out;
    if (!entity || !weld || !entity->isOfType(107))
        return out;
    using Weld = varnel60::LineWeld;
    using Toolkit = RynkPMILineWeld;
    auto* w = static_cast<Toolkit*>(entity);
    int code = 0;
    // Reused by the string getters below, as code is by the integer ones, so each value has to be
    // stored before the next getter runs.
    RynkString text;

    if (w->getStandard(code))
    {
        using namespace varnel60;
        // Unlike the weld type and finish codes, this one starts at 0 and is used without an
        // offset: 0 is ANSI, 1 is ISO and 5 is GB.
        const auto standard = Pick<eAnn3DLineWeldStandardType>(
            code, {&eAnn3DLineWeldStandardTypeANSI, &eAnn3DLineWeldStandardTypeISO, &eAnn3DLineWeldStandardTypeJIS,
                   &eAnn3DLineWeldStandardTypeDIN, &eAnn3DLineWeldStandardTypeESKD, &eAnn3DLineWeldStandardTypeGB});
        if (!standard.IsUnset())
            out.Merge(weld->SetStandard(standard));
    }
    else if (const String* name = AttributeText(attributes, "Standard"))
    {
        // A text the enumeration lacks sets nothing ("unset" among them).
        const varnel60::eAnn3DLineWeldStandardType standard(*name);
        if (!standard.IsUnset())
            out.Merge(weld->SetStandard(standard));
    }

    // Symbols: the toolkit's code, else the attribute's name as the enumeration's text.
    struct SymbolRow
    {
        int (Toolkit::*get)(int&) const;
        // Tells which of the two setters below is filled in; the other is null and must not be
        // called. It also picks the code mapper and the name mapper.
        bool supplemental;
        Result (Weld::*setSymbol)(const varnel60::eAnn3DLineWeldSymbol&);
        Result (Weld::*setSupplemental)(const varnel60::eAnn3DLineWeldSupplementalSymbol&);
        const char* key;
        // The weld's own name for the field, used only when the value comes from an attribute and
        // is written with SetAttributeValue.
        const char* xml;
    };
    // Captures by reference, so each call overwrites the shared code. A toolkit code that has no
    // mapping sets nothing, and the attribute is not tried in its place.
    const auto convertSymbol = [&](const SymbolRow& row) {
        if ((w->*row.get)(code))
        {
            if (!row.supplemental)
            {
                const auto symbol = MapLineWeldSymbol(code);
                if (!symbol.IsUnset())
                    out.Merge((weld->*row.setSymbol)(symbol));
            }
            else
            {
                const auto symbol = MapLineWeldSupplementalSymbol(code);
                if (!symbol.IsUnset())
                    out.Merge((weld->*row.setSupplemental)(symbol));
            }
        }
        else if (const String* name = AttributeText(attributes, row.key))
        {
            const String mapped = row.supplemental ? MapSupplementalSymbolName(*name) : MapLineWeldSymbolName(*name);
            if (!mapped.IsEmpty())
                out.Merge(weld->SetAttributeValue(String(row.xml), mapped));
        }
    };
    convertSymbol({&Toolkit::getArrowSideSymbol, false, &Weld::SetArrowSideSymbol, nullptr, "ArrowSideSymbol",
                   "arrowSideSymbol"});
    convertSymbol({&Toolkit::getOtherSideSymbol, false, &Weld::SetOtherSideSymbol, nullptr, "OtherSideSymbol",
                   "otherSideSymbol"});

    struct SizeRow
    {
        // Sizes are texts in the toolkit and in the weld, so they are passed on as written and no
        // unit factor applies.
        int (Toolkit::*get)(RynkString&) const;
        Result (Weld::*set)(const String&);
        const char* key;
    };
    const SizeRow sizes[] = {
        {&Toolkit::getArrowSideMainSize, &Weld::SetArrowSideMainSize, "ArrowSideMainSize"},
        {&Toolkit::getOtherSideMainSize, &Weld::SetOtherSideMainSize, "OtherSideMainSize"},
        {&Toolkit::getArrowSideLongitudinalSize, &Weld::SetArrowSideLongitudinalSize, "ArrowSideLongitudinalSize"},
        {&Toolkit::getOtherSideLongitudinalSize, &Weld::SetOtherSideLongitudinalSize, "OtherSideLongitudinalSize"},
        {&Toolkit::getArrowSideStaggeredSize, &Weld::SetArrowSideStaggeredSize, "ArrowSideStaggeredSize"},
        {&Toolkit::getOtherSideStaggeredSize, &Weld::SetOtherSideStaggeredSize, "OtherSideStaggeredSize"}};
    for (const SizeRow& row : sizes)
    {
        if ((w->*row.get)(text))
            out.Merge((weld->*row.set)(HostText(text)));
        else if (const String* size = AttributeText(attributes, row.key))
            out.Merge((weld->*row.set)(*size));
    }

    convertSymbol({&Toolkit::getArrowSideSupplementalSymbol, true, nullptr, &Weld::SetArrowSideSupplementalSymbol,
                   "ArrowSideSupplementalSymbol", "arrowSideSupplementalSymbol"});
    convertSymbol({&Toolkit::getOtherSideSupplementalSymbol, true, nullptr, &Weld::SetOtherSideSupplementalSymbol,
                   "OtherSideSupplementalSymbol", "otherSideSupplementalSymbol"});

    // Flags are set, never cleared: a toolkit 0 still lets the attribute set one.
    struct FlagRow
    {
        int (Toolkit::*get)(int&) const;
        Result (Weld::*set)(const bool&);
        const char* key;
    };
    const FlagRow flags[] = {{&Toolkit::getAllAround, &Weld::SetAllAround, "AllAround"},
                             {&Toolkit::getDelta, &Weld::SetDelta, "Delta"},
                             {&Toolkit::getFieldWeld, &Weld::SetFieldWeld, "FieldWeld"},
                             {&Toolkit::getReferenceSign, &Weld::SetReferenceSign, "ReferenceSign"}};
    // The attribute is looked up only when the toolkit has not already given a nonzero value.
    for (const FlagRow& row : flags)
        if (((w->*row.get)(code) && code != 0) || IsTruthText(AttributeText(attributes, row.key)))
            out.Merge((weld->*row.set)(true));

    // Code 0 means no contour and is skipped, which is why the list starts at code 1: 1 is closed,
    // 2 open, 3 trilateral and 4 all around.
    if (w->getContour(code) && code != 0)
    {
        using namespace varnel60;
        weld->SetContour(Pick<eAnn3DLineWeldContourEnum>(
            code - 1, {&eAnn3DLineWeldContourEnumClosed, &eAnn3DLineWeldContourEnumOpen,
                       &eAnn3DLineWeldContourEnumTrilateral, &eAnn3DLineWeldContourEnumAllAround}));
    }
    if (w->getSymmetric(code) && code != 0)
        weld->SetSymmetric(true);
    ConvertWeldPrecision(w, attributes, display);

    ConvertWeldTexts(*this, w, attributes, weld);

    struct FinishRow
    {
        int (Toolkit::*get)(int&) const;
        Result (Weld::*set)(const varnel60::eAnn3DLineWeldFinishSymbol&);
        const char* key;
        const char* type;
    };
    const FinishRow finishes[] = {
        {&Toolkit::getArrowSideFinishSymbol, &Weld::SetArrowSideFinishSymbol, "ArrowSideFinishSymbol",
         "arrowSideFinishSymbol"},
        {&Toolkit::getOtherSideFinishSymbol, &Weld::SetOtherSideFinishSymbol, "OtherSideFinishSymbol",
         "otherSideFinishSymbol"}};
    for (const FinishRow& row : finishes)
    {
        // The two sources end in different places: a toolkit code becomes the enumeration value on
        // the weld, while an attribute's text is not matched to the enumeration and is kept word
        // for word as user data under row.type.
        if ((w->*row.get)(code))
        {
            const auto finish = ToLineWeldFinishSymbol(code);
            if (!finish.IsUnset())
                (weld->*row.set)(finish);
        }
        else if (const String* value = AttributeText(attributes, row.key))
            AddWeldUserData(weld, row.type, *value);
    }
    // Values the schema has no field for, kept as user data under their own types.
    static const char* const kMapOnly[][2] = {
        {"ArrowSideAngle", "arrowSideAngle"},         {"OtherSideAngle", "otherSideAngle"},
        {"ArrowSideRootDepth", "arrowSideRootDepth"}, {"OtherSideRootDepth", "otherSideRootDepth"},
        {"ArrowSideSize", "arrowSideSize"},           {"OtherSideSize", "otherSideSize"},
        {"ArrowSidePitch", "arrowSidePitch"},         {"OtherSidePitch", "otherSidePitch"}};
    // Each pair is the attribute key followed by the user data type. Rows are independent: a
    // missing key adds nothing, and a present one adds one user data object.
    for (const auto& row : kMapOnly)
        if (const String* value = AttributeText(attributes, row[0]))
            AddWeldUserData(weld, row[1], *value);

    struct JisRow
    {
        int (Toolkit::*get)(int&) const;
        Result (Weld::*set)(const bool&);
    };
    const JisRow jis[] = {
        {&Toolkit::getJisStaggeredFilletWeld, &Weld::SetJisStaggeredFilletWeld},
        {&Toolkit::getJisArrowSidePartialPenetrationGrooveWeld, &Weld::SetJisArrowSidePartialPenetrationGrooveWeld},
        {&Toolkit::getJisOtherSidePartialPenetrationGrooveWeld, &Weld::SetJisOtherSidePartialPenetrationGrooveWeld}};
    // Unlike the flags above, these are written whenever the toolkit answers, so a 0 is stored as
    // an explicit false.
    for (const JisRow& row : jis)
        if ((w->*row.get)(code))
            (weld->*row.set)(code != 0);

    // Reuses SizeRow with a null key because these values have no attribute fallback; the loop
    // over them must not read key.
    const SizeRow grooves[] = {{&Toolkit::getArrowSideGrooveGap, &Weld::SetArrowSideGrooveGap, nullptr},
                               {&Toolkit::getOtherSideGrooveGap, &Weld::SetOtherSideGrooveGap, nullptr},
                               {&Toolkit::getArrowSideGrooveAngle, &Weld::SetArrowSideGrooveAngle, nullptr},
                               {&Toolkit::getOtherSideGrooveAngle, &Weld::SetOtherSideGrooveAngle, nullptr}};
    // An empty text is skipped here, whereas the main sizes above store whatever the getter
    // returns.
    for (const SizeRow& row : grooves)
        if ((w->*row.get)(text) && !text.isEmpty())
            (weld->*row.set)(HostText(text));

    if (w->getStaggeredWeld(code) && code != 0)
        weld->SetStaggeredWeld(true);
    // Any nonzero code is stored as 1, so a code of 3 also gives 1. The compound main size below
    // is read on its own and does not depend on this flag.
    if (w->getArrowSideCompoundWeld(code) && code != 0)
        weld->SetArrowSideCompoundWeld(1);
    if (w->getArrowSideCompoundMainSize(text))
        weld->SetArrowSideCompoundMainSize(HostText(text));
    if (w->getOtherSideCompoundWeld(code) && code != 0)
        weld->SetOtherSideCompoundWeld(1);
    if (w->getOtherSideCompoundMainSize(text))
        weld->SetOtherSideCompoundMainSize(HostText(text));

    if (display)
    {
        using Display = varnel60::LineWeldDisplay;
        // Only code 1 changes the display; with other codes, or when the getter fails, it keeps
        // the type it already has. The field weld type follows the same rule.
        if (w->getReferenceSignType(code) && code == 1)
            display->SetReferenceSignType(varnel60::eAnn3DLineWeldReferenceSignEnumBox);
        if (w->getFieldWeldType(code) && code == 1)
            display->SetFieldWeldType(varnel60::eAnn3DLineWeldFieldWeldEnumEskd);
        struct DisplayFlagRow
        {
            int (Toolkit::*get)(int&) const;
            Result (Display::*set)(const bool&);
        };
        const DisplayFlagRow displayFlags[] = {
            {&Toolkit::getArrowSideAboveLine, &Display::SetArrowSideAboveLine},
            {&Toolkit::getIdentificationLine, &Display::SetIdentificationLine},
            {&Toolkit::getIdentificationBelowReference, &Display::SetIdentificationBelowReference}};
        for (const DisplayFlagRow& row : displayFlags)
            if ((w->*row.get)(code) && code != 0)
                (display->*row.set)(true);
        // Just a holder for the two numbers below, not the unit factor used for spot welds; both
        // are passed on unscaled.
        double factor = 0.0;
        if (w->getFieldSpaceFactor(factor))
            display->SetFieldSpaceFactor(factor);
        if (w->getLineGap(factor))
            display->SetLineGap(factor);
    }
    if (w->getSolder(code) && code != 0)
        weld->SetSolder(true);
    if (w->getGlue(code) && code != 0)
        weld->SetGlue(true);
    if (display)
    {
        using namespace varnel60;
        if (w->getFieldWeldDirection(code))
        {
            // Codes start at 0 here: 0 is up, 1 is down. The text style below counts the same way,
            // from 0 for inside to 2 for arrow.
            const auto direction = Pick<eAnn3DFieldWeldDirectionEnum>(
                code, {&eAnn3DFieldWeldDirectionEnumUp, &eAnn3DFieldWeldDirectionEnumDown});
            if (!direction.IsUnset())
                display->SetFieldWeldDirection(direction);
        }
        if (w->getGrooveGapTextStyle(code))
        {
            const auto style = Pick<eAnn3DGrooveGapTextStyleEnum>(
                code, {&eAnn3DGrooveGapTextStyleEnumInside, &eAnn3DGrooveGapTextStyleEnumOutside,
                       &eAnn3DGrooveGapTextStyleEnumArrow});
            if (!style.IsUnset())
                display->SetGrooveGapTextStyle(style);
        }
        RynkPMITextFormat* format = nullptr;
        // The format is added to the display only after the getter succeeds, so a weld without one
        // gets no empty entry.
        if (w->getGrooveGapTextFormat(format))
            ConvertPMITextFormat(format, display->AddGrooveGapTextFormat());
    }

    // A weld met again keeps the finish of its first meeting.
    RynkPMISurfaceFinish* finish = nullptr;
    // Attaching creates a new annotation and a new virtual instance each time, so doing it again
    // on a refill would add duplicates to the document.
    if (!FillingAgain && w->getSurfaceFinish(finish) && finish)
        AttachWeldSurfaceFinish(out, finish, weld);

    if (w->getArrowSideSupplementalSymbol2(code))
        weld->SetArrowSideSupplementalSymbol2(MapLineWeldSupplementalSymbol(code));
    if (w->getOtherSideSupplementalSymbol2(code))
        weld->SetOtherSideSupplementalSymbol2(MapLineWeldSupplementalSymbol(code));

    const SizeRow compounds[] = {
        {&Toolkit::getArrowSideCompoundLongitudinalSize, &Weld::SetArrowSideCompoundLongitudinalSize, nullptr},
        {&Toolkit::getOtherSideCompoundLongitudinalSize, &Weld::SetOtherSideCompoundLongitudinalSize, nullptr},
        {&Toolkit::getArrowSideCompoundStaggeredSize, &Weld::SetArrowSideCompoundStaggeredSize, nullptr},
        {&Toolkit::getOtherSideCompoundStaggeredSize, &Weld::SetOtherSideCompoundStaggeredSize, nullptr}};
    // Also toolkit only, with null keys, but an empty text is stored here, unlike the groove
    // values.
    for (const SizeRow& row : compounds)
        if ((w->*row.get)(text))
            out.Merge((weld->*row.set)(HostText(text)));

    int count = 0;
    // The return value is not needed: count starts at 0, so if it is not filled in the loop does
    // not run.
    w->numLeaderText(count);
    for (int i = 0; i < count; ++i)
    {
        RynkPMIDimensionText* leader = nullptr;
        // AddLeaderText is called only for a leader that was really obtained, so a failed entry
        // leaves no blank leader text on the weld.
        if (w->getLeaderText(i, leader) && leader)
            ConvertPMIDimensionText(leader, weld->AddLeaderText());
    }
    return out;
}

// The finish becomes an annotation of its own in the document; the weld reaches it only through the
// virtual instance.
void RYNReader::AttachWeldSurfaceFinish(Result& out, RynkPMISurfaceFinish* entity, varnel60::LineWeld* weld)
{
    if (!Document)
        return;
    varnel60::Annotation3D* annotation = nullptr;
    varnel60::Ann3DDisplay* display = nullptr;
    // Fills both pointers by reference. Without an annotation there is nothing to attach and the
    // weld stays as it is; a missing display is accepted, and the steps for it below are skipped.
    CreateAnnotation(entity, annotation, display);
    if (!annotation)
        return;
    // The annotation and its display are handed to the document before the instance refers to
    // them.
    Document->AddAttribOwner(annotation);
    if (display)
        Document->AddAttribOwner(display);
    auto* instance = new varnel60::Ann3DVirtualInstance(Document);
    // Links the chain: the weld points to the instance, and the instance points to the annotation
    // and, if there is one, to its display. The links are in place before ConvertHeldAnnotation is
    // given the instance.
    weld->SetSurfaceFinishInstanceURI(varnel_api::ObjectHandle(instance));
    instance->SetInstancedURI(varnel_api::ObjectHandle(annotation));
    if (display)
        instance->SetDisplayURI(varnel_api::ObjectHandle(display));
    // What the finish reports goes with the weld's, as warnings: the weld stands without it.
    MergeAsWarnings(out, ConvertHeldAnnotation(entity, annotation, display, instance));
}

} // namespace rynadapter
