// Notes, balloons and e-markings: their texts from the toolkit or, failing that, from the attributes
// the exporting system left, their alternative texts, placed note texts and note data.
#include "common/StringConversions.h"
#include "pmi_reader/AttributeValues.h"
#include "pmi_reader/PMITextSupport.h"
#include "reader/RYNReader.h"
#include "ryntk/RynkPMIEntity.h"

namespace rynadapter
{
using varnel_api::Result;
using varnel_api::String;

namespace
{
// The marker is a slash followed by the letter n, two ordinary characters, and is stored as the
// content of an item of its own.
const String kLineMarker("/n");

// Returns the new item so that a caller can go on to set its format or underline.
varnel60::Ann3DTextItem* AddItem(varnel60::Ann3DText* text, const String& content)
{
    varnel60::Ann3DTextItem* item = text->AddItem();
    item->SetContent(content);
    return item;
}

double UnitFactor(RYNReader& reader)
{
    // Starts at 1.0 and the Result is dropped, so a lookup that leaves the factor alone means
    // lengths pass through unscaled.
    double factor = 1.0;
    Result ignored;
    reader.GetUnitFactor(ignored, reader.CurrentUnits, factor);
    return factor;
}
} // namespace

// Rebuilds one text from the numbered attribute keys. Both t and the item numbers start at 1, so
// the first key asked for is Text_1_Item_1_Symbol. Items with neither a symbol nor a content are
// skipped without ending the loop.
void RYNReader::AddAttributeText(GenericAttributeMap& attributes, int t, int itemCount, bool lineMarkers,
                                 varnel60::Ann3DText* text)
{
    for (int i = 1; i <= itemCount; ++i)
    {
        // A symbol wins over a content under the same number, and the continue below also passes
        // over the underline lookup.
        if (const String* token = attributes.Find(String::Format("Text_%d_Item_%d_Symbol", t, i)))
        {
            // An unknown token stays as the item's content instead of an empty symbol.
            const String symbol = MapTextSymbolName(*token);
            varnel60::Ann3DTextItem* item = text->AddItem();
            if (symbol.IsEmpty())
                item->SetContent(*token);
            else
                item->SetSymbol(symbol);
            continue;
        }
        const String* content = attributes.Find(String::Format("Text_%d_Item_%d_Content", t, i));
        if (!content)
            continue;
        // Set on every path that reaches the underline step: a content split at newlines yields at
        // least the piece before the first one.
        varnel60::Ann3DTextItem* last = nullptr;
        // Without line markers a content holding newlines is stored whole in a single item.
        if (lineMarkers && content->Find(u'\n') >= 0)
        {
            // Walked by hand: a blank line keeps an item of its own.
            std::size_t start = 0;
            for (std::size_t at = 0; at < content->Length(); ++at)
                if ((*content)[at] == u'\n')
                {
                    last = AddItem(text, content->Substring(start, at - start));
                    AddItem(text, kLineMarker);
                    start = at + 1;
                }
            // The rest after the last newline. "a\nb" gives the items a, marker, b. "a\n" gives a
            // and marker, plus an empty item only when it is the text's last content, where the
            // closing marker below then ends that blank line.
            if (start < content->Length() || i == itemCount)
                last = AddItem(text, content->Substring(start));
        }
        else
            last = AddItem(text, *content);
        // For a split content the underline reaches only the last piece stored, not the earlier
        // lines or the markers.
        if (const String* underline = attributes.Find(String::Format("Text_%d_Item_%d_Underline", t, i)))
            last->SetUnderline(*underline);
    }
    // Closes the last line, so the text ends in a marker even when no item was found.
    if (lineMarkers)
        AddItem(text, kLineMarker);
}

// Shared by notes, balloons and e-markings, which pass their own annotation as the note. Toolkit
// and attribute sources add up for alternative texts, but for the main texts the attributes serve
// only as a fallback.
Result RYNReader::ConvertNoteTexts(RynkPMIEntity* entity, GenericAttributeMap& attributes,
                                   varnel60::Note* note)
{
    Result out;
    if (!note || !entity || !entity->isOfSubType(RynkPMINote::classTypeID))
        return out;
    auto* from = static_cast<RynkPMINote*>(entity);
    // The entity's property count goes into each AttributeCount call below, as the bound for
    // counts that come from attribute text.
    int limit = 0;
    from->numProperties(limit);

    if (const String* url = attributes.Find(String("PMI_PROP_NOTE_HAS_URL")))
    {
        auto* data = new varnel60::UserData;
        data->SetType(String("PMI_PROP_NOTE_HAS_URL"));
        varnel60::UserValue* value = data->AddUserValue();
        value->SetTitle(String("PMI_PROP_NOTE_HAS_URL"));
        value->SetValue(*url);
        // When the note does not accept the data, it still belongs to this function and has to be
        // deleted here.
        if (!note->AddAttribute(data).Ok())
            delete data;
    }
    varnel60::Ann3DText* alternative = nullptr;
    if (const String* count = attributes.Find(String("NumHiddenText")))
    {
        alternative = note->AddAltText();
        const int n = AttributeCount(*count, limit);
        // Hidden texts and URLs are numbered from 0, unlike the Text_ keys, which start at 1. A
        // gap in the numbering is skipped.
        for (int k = 0; k < n; ++k)
            if (const String* hidden = attributes.Find(String::Format("HiddenText%d", k)))
                AddItem(alternative, *hidden)->SetFormat(varnel60::eUserValueDataTypeString);
    }
    if (const String* count = attributes.Find(String("NumURL")))
    {
        // URLs join the alternative text that holds the hidden texts; one is created here only if
        // there were none.
        if (!alternative)
            alternative = note->AddAltText();
        const int n = AttributeCount(*count, limit);
        for (int k = 0; k < n; ++k)
            if (const String* url = attributes.Find(String::Format("URL%d", k)))
                AddItem(alternative, *url)->SetFormat(varnel60::eUserValueDataTypeReference);
    }
    // Each toolkit alternative text that has items gets an alternative text of its own, beside the
    // one built from attributes.
    int count = 0;
    from->numAltText(count);
    for (int k = 0; k < count; ++k)
    {
        RynkPMIText* text = nullptr;
        if (from->getAltText(k, text) && TextHasItems(text))
            ConvertPMIText(text, note->AddAltText(), false);
    }

    const bool lineMarkers = LineMarkerFormAskedOnce();
    count = 0;
    // One or more toolkit texts shut out the attribute texts, even if all of them turn out to have
    // no items.
    if (from->numText(count) && count > 0)
    {
        for (int k = 0; k < count; ++k)
        {
            RynkPMIText* text = nullptr;
            if (from->getText(k, text) && TextHasItems(text))
                ConvertPMIText(text, note->AddText(), true);
        }
    }
    else if (const String* texts = attributes.Find(String("NumTexts")))
    {
        const int n = AttributeCount(*texts, limit);
        // A text number without its NumTextItems key adds nothing, while a key that is present
        // adds a text even for a count of 0.
        for (int t = 1; t <= n; ++t)
            if (const String* items = attributes.Find(String::Format("Text_%d_NumTextItems", t)))
                AddAttributeText(attributes, t, AttributeCount(*items, limit), lineMarkers, note->AddText());
    }

    count = 0;
    if (from->numNoteText(count) && count > 0)
    {
        const double factor = UnitFactor(*this);
        for (int k = 0; k < count; ++k)
        {
            // Added before anything is read, so each toolkit index has a placed text even where
            // its direction, origin or text is not available.
            varnel60::Ann3DUserDefinedSymbolText* placed = note->AddNoteText();
            double v[3] = {0.0, 0.0, 0.0};
            if (from->getNoteTextDirection(k, v))
                placed->SetDirection(varnel_api::Vector(v[0], v[1], v[2]));
            // Only the origin is a position and takes the unit factor; the direction above is
            // passed on as read.
            if (from->getNoteTextOrigin(k, v))
                placed->SetOrigin(varnel_api::Vector(v[0], v[1], v[2]) * factor);
            RynkPMIText* text = nullptr;
            if (from->getNoteTextText(k, text) && TextHasItems(text))
                ConvertPMIText(text, placed->AddText(), false);
        }
    }
    int code = -1;
    if (from->getStandard(code))
    {
        const varnel60::eAnn3DDimensionStandardType standard = MapDimensionStandard(code);
        // A code that maps to no known standard leaves the note's standard untouched.
        if (!standard.IsUnset())
            out.Merge(note->SetStandard(standard));
    }
    RynkString text;
    String value;
    // Pairs each toolkit getter with the setter that receives its text, so another plain text
    // field needs only a new row. Empty texts are not set.
    const struct
    {
        int (RynkPMINote::*get)(RynkString&) const;
        Result (varnel60::Note::*set)(const String&);
    } texts[] = {{&RynkPMINote::getCategory, &varnel60::Note::SetCategory},
                 {&RynkPMINote::getIdentifier, &varnel60::Note::SetIdentifier},
                 {&RynkPMINote::getRevision, &varnel60::Note::SetRevision}};
    for (const auto& row : texts)
        if ((from->*row.get)(text) && !text.isEmpty())
        {
            ToVARNELString(text, value);
            out.Merge((note->*row.set)(value));
        }
    code = 0;
    if (from->getAllAround(code))
        note->SetAllAround(code != 0);
    return out;
}

Result RYNReader::ConvertNote(RynkPMIEntity* entity, GenericAttributeMap& attributes,
                              varnel60::Note* annotation, varnel60::NoteDisplay* display)
{
    Result out;
    if (!annotation)
        return out;
    // Runs before the display is looked at, so a note without a display still gets its texts and
    // data.
    out.Merge(ConvertNoteTexts(entity, attributes, annotation));
    if (!entity->isOfSubType(RynkPMINote::classTypeID) || !display)
        return out;
    auto* from = static_cast<RynkPMINote*>(entity);
    int code = -1;
    // The range test lets the last branch stand for code 2 alone; any other code sets nothing.
    if (from->getDatumOnLeader(code) && code >= 0 && code <= 2)
        out.Merge(display->SetDatumOnLeader(code == 0   ? varnel60::eAnn3DDatumOnLeaderEnumNone
                                            : code == 1 ? varnel60::eAnn3DDatumOnLeaderEnumSolid
                                                        : varnel60::eAnn3DDatumOnLeaderEnumFilled));
    code = -1;
    // A display type the toolkit did deliver keeps the attribute from being read, even when its
    // code is neither 0 nor 1.
    if (from->getDisplayType(code))
    {
        if (code == 0 || code == 1)
            display->SetDisplayType(code == 0 ? varnel60::eAnn3DNoteDisplayEnumFlatToSurface
                                              : varnel60::eAnn3DNoteDisplayEnumFlatToScreen);
    }
    else if (const String* inPlane = attributes.Find(String("PMITextInPlane")))
    {
        // Only the exact text "0" has an effect; other values leave the display type as it was.
        if (*inPlane == String("0"))
            display->SetDisplayType(varnel60::eAnn3DNoteDisplayEnum(String("flatToScreen")));
    }
    return out;
}

Result RYNReader::ConvertBalloon(RynkPMIEntity* entity, GenericAttributeMap& attributes,
                                 varnel60::Balloon* annotation, varnel60::BalloonDisplay* display)
{
    Result out;
    if (!annotation)
        return out;
    out.Merge(ConvertNoteTexts(entity, attributes, annotation));
    // The common note texts are already converted here, so an entity that is no balloon loses just
    // the id and the radius.
    if (!entity->isOfSubType(RynkPMIBalloon::classTypeID))
        return out;
    auto* from = static_cast<RynkPMIBalloon*>(entity);
    RynkString id;
    String value;
    if (from->getBalloonId(id) && !id.isEmpty())
    {
        ToVARNELString(id, value);
        annotation->SetBalloonId(value);
    }
    double radius = 0.0;
    // The radius is a length and is scaled like the note text origins: 0.5 with a factor of 25.4
    // becomes 12.7.
    if (display && from->getRadius(radius))
        display->SetRadius(radius * UnitFactor(*this));
    return out;
}

Result RYNReader::ConvertEMarking(RynkPMIEntity* entity, GenericAttributeMap& attributes,
                                  varnel60::Ann3DeMarking* annotation)
{
    Result out;
    if (!annotation)
        return out;
    out.Merge(ConvertNoteTexts(entity, attributes, annotation));
    int type = -1;
    // The subtype test must come first, since the cast is valid only after it. A type outside 0 to
    // 2 leaves the annotation's type unset here.
    if (entity->isOfSubType(RynkPMIeMarking::classTypeID) &&
        static_cast<RynkPMIeMarking*>(entity)->getType(type) && type >= 0 && type <= 2)
        annotation->SetType(type == 0   ? varnel60::eAnn3DeMarkingEnumTypeExportControl
                            : type == 1 ? varnel60::eAnn3DeMarkingEnumTypeProductProprietaryInfo
                                        : varnel60::eAnn3DeMarkingEnumTypeGovernmentSecurityInfo);
    return out;
}

} // namespace rynadapter
