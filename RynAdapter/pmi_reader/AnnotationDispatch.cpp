// Annotation kinds: the objects each toolkit PMI type becomes, the attributes all annotations share and
// the hand-over to the fill converter of the annotation's class (one table, AnnotationKinds.def).
#include <memory>

#include "common/StringConversions.h"
#include "messages/MessageCatalogue.h"
#include "messages/MessageHandler.h"
#include "pmi_reader/PMITextSupport.h"
#include "reader/RYNReader.h"
#include "ryntk/RynkPMIEntity.h"

namespace rynadapter
{
using varnel_api::Object;
using varnel_api::Result;
using varnel_api::String;

namespace
{
// Turns a toolkit PMI entity into a host annotation with its display, then fills both.
// CreateAnnotation picks the classes from the type of the entity, and MatchPMIObjectClass tells
// whether an object already at hand can serve instead. ConvertAnnotation sets the names, converts
// the visual text and the display, and calls ConvertAnnotationClass, which selects a fill by the
// class of the annotation rather than by the type of the entity. FilledAnnotations remembers which
// annotations have been filled; it has to be read before ConvertAnnotationClass runs, because that
// call adds the annotation to it. FillingAgain is true while a repeated meeting is being filled.
void ReportMessage(bool warning, const char* id, const char* a = nullptr, const char* b = nullptr)
{
    MessageHandler* handler = GetMessageHandler();
    if (!handler)
        return;
    if (warning)
        handler->Warning(id, a, b);
    else
        handler->Info(id);
}

// Holds a flag at a value for its lifetime and gives the old one back (nested conversions included).
class FlagScope
{
public:
    // The old value is saved in the initialiser list, before the body overwrites the flag; setting
    // the flag earlier would save the new value instead.
    FlagScope(bool& flag, bool value) : m_flag(flag), m_was(flag) { flag = value; }
    ~FlagScope() { m_flag = m_was; }
    // A copy would restore the flag a second time, possibly after another scope had changed it, so
    // copying is ruled out.
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& m_flag;
    bool m_was;
};

// Types that reference geometry converts: they pass the annotation creation without a message.
bool IsReferenceGeometryType(const RynkEntity* entity)
{
    for (int type : {130, 131, 132, 133, 139, 140})
        if (entity->isOfType(type))
            return true;
    return false;
}
} // namespace

// The table expands to a chain of tests, and the first row that is marked Made and fits the entity
// type wins. An annotation passed in is kept and only a null one is created, whereas the display
// is made new in either case. With no matching row both pointers stay as the caller passed them.
void RYNReader::CreateAnnotation(RynkPMIEntity* entity, varnel60::Annotation3D*& annotation,
                                 varnel60::Ann3DDisplay*& display)
{
    if (!entity)
        return;
    // Parameter dimensions belong to the document from the start; the caller adds the others.
#define KIND(Id, C, D, Fill, Args, Made, Reused)                                                             \
    if (Made && entity->isOfType(Id))                                                                        \
    {                                                                                                        \
        varnel_api::Object* owner = Id == 142 ? static_cast<Object*>(Document) : nullptr;                    \
        if (!annotation)                                                                                     \
            annotation = new varnel60::C(owner);                                                             \
        display = new varnel60::D(owner);                                                                    \
        return;                                                                                              \
    }
#include "pmi_reader/AnnotationKinds.def"
#undef KIND
    if (!IsReferenceGeometryType(entity))
        ReportMessage(false, RYNA_UNKNOWN_ANNOT_TYPE);
}

// Returns 1 and keeps the annotation when a row marked Reused fits both the entity type and the
// class of the object. On a mismatch it returns 0 and clears the caller's pointer without deleting
// the object, so that a following CreateAnnotation makes a new one.
int RYNReader::MatchPMIObjectClass(RynkPMIEntity* entity, varnel60::Annotation3D*& annotation)
{
    // With a null entity the annotation pointer is left as it is, unlike the mismatch below, which
    // clears it.
    if (!entity || !annotation)
        return 0;
#define KIND(Id, C, D, Fill, Args, Made, Reused)                                                             \
    if (Reused && entity->isOfType(Id) && annotation->Is(varnelClass##C))                                    \
        return 1;
#include "pmi_reader/AnnotationKinds.def"
#undef KIND
    annotation = nullptr;
    return 0;
}

Result RYNReader::ConvertAnnotation(RynkPMIEntity* entity, GenericAttributeMap& attributes,
                                    varnel60::Annotation3D* annotation, varnel60::Ann3DDisplay* display,
                                    varnel60::Ann3DInstance* instance)
{
    Result out;
    if (!entity || !annotation)
        return out;
    RynkString name, second;
    String text;
    // The plain entity name goes in first, so that it stands when the name components below can't
    // be read.
    if (entity->getName(name) && !name.isEmpty())
    {
        ToVARNELString(name, text);
        annotation->SetName(text);
    }
    if (entity->isOfSubType(RynkPMIAnnotation::classTypeID) &&
        static_cast<RynkPMIAnnotation*>(entity)->getNameComponents(name, second))
    {
        // Once the components can be read they decide: an empty first component removes even the
        // name set just above. The second component names the display, and an empty one leaves the
        // display name alone.
        if (name.isEmpty())
            annotation->UnsetName();
        else
        {
            ToVARNELString(name, text);
            annotation->SetName(text);
        }
        if (!second.isEmpty() && display)
        {
            ToVARNELString(second, text);
            display->SetName(text);
        }
    }
    out.Merge(ConvertVisualText(entity, display));
    out.Merge(ConvertAnnotationDisplay(entity, display, attributes, instance));
    // Asked before ConvertAnnotationClass, which inserts the annotation into FilledAnnotations.
    // Asked afterwards, the answer would be false even at the first meeting, and a note would miss
    // its visual texts.
    const bool firstFill = FilledAnnotations.count(annotation) == 0;
    out.Merge(ConvertAnnotationClass(entity, attributes, annotation, display, instance));
    if (firstFill && annotation->Is(varnelClassNote))
        AddNoteTexts(entity, attributes, static_cast<varnel60::Note*>(varnel60::Note::Cast(annotation)));
    return out;
}

// Entry for callers that have the objects but no attribute map. It builds the generic and the
// validation map in one pass over the entity, gives the validation part to the instance, and
// passes the generic part on to ConvertAnnotation.
Result RYNReader::ConvertHeldAnnotation(RynkPMIEntity* entity, varnel60::Annotation3D* annotation,
                                        varnel60::Ann3DDisplay* display, varnel60::Ann3DInstance* instance)
{
    GenericAttributeMap attributes;
    ValidationAttributeMap validation;
    BuildGenericAttributeMap(entity, attributes, validation);
    ConvertAnnotationValidation(instance, entity, validation);
    return ConvertAnnotation(entity, attributes, annotation, display, instance);
}

void RYNReader::AddNoteTexts(RynkPMIEntity* entity, GenericAttributeMap& attributes, varnel60::Note* note)
{
    // A link counts as present for a value other than "0", so an attribute with empty text counts
    // too; a missing attribute means no link.
    const String* link = attributes.Find(String("PMI_PROP_NOTE_HAS_URL"));
    const bool linked = link && *link != String("0");
    // Taken before a text is added here, since the count decides two things: whether an unlinked
    // note still needs its visual text, and which format the new items get.
    const std::size_t textsBefore = note ? note->NumberOfTexts() : 0;
    int count = 0;
    // An unlinked note that already has texts is left alone, so its content isn't doubled. A
    // linked note gets the visual text in addition to what it has.
    if (!note || (!linked && textsBefore > 0) || !entity->isOfSubType(RynkPMIVisualEntity::classTypeID))
        return;
    auto* visual = static_cast<RynkPMIVisualEntity*>(entity);
    if (!visual->numVisualTextData(count) || count < 1)
        return;
    varnel60::Ann3DText* text = note->AddText();
    if (!text)
        return;
    const bool lineBreaks = LineMarkerFormAskedOnce();
    float previousY = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        RynkString item;
        double position[3] = {0.0, 0.0, 0.0};
        visual->getVisualTextData(i, item, position);
        String content;
        ToVARNELString(item, content);
        if (lineBreaks)
        {
            if (i > 0 && previousY > position[1])
                if (varnel60::Ann3DTextItem* lineBreak = text->AddItem())
                    lineBreak->SetContent(String("/n"));
            previousY = static_cast<float>(position[1]);
        }
        varnel60::Ann3DTextItem* added = text->AddItem();
        if (!added)
            continue;
        added->SetContent(content);
        // This can be true only for a linked note, since an unlinked one with earlier texts has
        // returned above. The added items are then marked as references next to the existing text.
        if (textsBefore > 0)
            added->SetFormat(varnel60::eUserValueDataTypeReference);
    }
}

Result RYNReader::ConvertAnnotationClass(RynkPMIEntity* entity, GenericAttributeMap& attributes,
                                         varnel60::Annotation3D* annotation, varnel60::Ann3DDisplay* display,
                                         varnel60::Ann3DInstance* instance)
{
    Result out;
    if (!annotation || !entity)
        return out;
    // An annotation met again (under its entity key) keeps what its first meeting gave it: the common
    // attributes are set once, and a fill with a display fills a scratch annotation in its place, so that
    // only the new display takes the fill's values. Fill converters need no guard of their own.
    const bool first = FilledAnnotations.insert(annotation).second;
    // The common attributes are partly appended (keywords, URIs, feature identifications), so a
    // second run on the same annotation would duplicate them.
    if (first && entity->isOfSubType(RynkPMIAnnotation::classTypeID))
        ConvertCommonAttributes(static_cast<RynkPMIAnnotation*>(entity), annotation);

// The Args column of the table names one of these argument lists. A stands for the object to fill,
// either the real annotation or the scratch one, so a single table row serves both meetings.
#define RYN_FILL_MAD(C, D, A) entity, attributes, A, varnel60::D::Cast(display)
#define RYN_FILL_MADI(C, D, A) RYN_FILL_MAD(C, D, A), instance
#define RYN_FILL_MA(C, D, A) entity, attributes, A
#define RYN_FILL_AD(C, D, A) entity, A, varnel60::D::Cast(display)
#define RYN_FILL_A(C, D, A) entity, A
// Each flag must agree with the argument list of the same suffix: 1 where the list passes the
// display. With 0 a repeated meeting has nothing new to fill and is skipped.
#define RYN_HAS_DISPLAY_MAD 1
#define RYN_HAS_DISPLAY_MADI 1
#define RYN_HAS_DISPLAY_MA 0
#define RYN_HAS_DISPLAY_AD 1
#define RYN_HAS_DISPLAY_A 0
// The first row whose class test passes returns, so the order of the rows matters where one class
// also answers to the test of another. On a repeat the scratch object is destroyed at the return,
// so a fill must not leave a pointer to it behind. FlagScope resets FillingAgain on each way out.
#define KIND(Id, C, D, Fill, Args, Made, Reused)                                                             \
    if (annotation->Is(varnelClass##C))                                                                      \
    {                                                                                                        \
        const FlagScope again(FillingAgain, !first);                                                         \
        if (first)                                                                                           \
            return out.Merge(Fill(RYN_FILL_##Args(C, D, varnel60::C::Cast(annotation))));                   \
        if (!RYN_HAS_DISPLAY_##Args)                                                                         \
            return out;                                                                                      \
        std::unique_ptr<varnel60::C> scratch(new varnel60::C());                                             \
        return out.Merge(Fill(RYN_FILL_##Args(C, D, scratch.get())));                                        \
    }
#include "pmi_reader/AnnotationKinds.def"
#undef KIND
#undef RYN_FILL_MAD
#undef RYN_FILL_MADI
#undef RYN_FILL_MA
#undef RYN_FILL_AD
#undef RYN_FILL_A
#undef RYN_HAS_DISPLAY_MAD
#undef RYN_HAS_DISPLAY_MADI
#undef RYN_HAS_DISPLAY_MA
#undef RYN_HAS_DISPLAY_AD
#undef RYN_HAS_DISPLAY_A
    // Reached when no row fits the class. The annotation has been recorded as filled by then, and
    // the returned Result carries no error; the warning is the one sign.
    ReportMessage(true, RYNA_UNEXPECTED_OBJECT_TYPE, "Object for Write", annotation->GetClassName().ToUTF8().c_str());
    return out;
}

void RYNReader::ConvertCommonAttributes(RynkPMIAnnotation* entity, varnel60::Annotation3D* annotation)
{
    RynkString value;
    String text;
    int count = 0;
    // Each call overwrites the one shared text and returns a reference to it, so a result has to
    // be used before the next conversion.
    auto convert = [&text](const RynkString& from) -> const String&
    {
        ToVARNELString(from, text);
        return text;
    };
    if (entity->numKeyword(count))
        for (int i = 0; i < count; ++i)
            if (entity->getKeyword(i, value) && !value.isEmpty())
                if (varnel60::StringField* keyword = annotation->AddKeyword())
                    keyword->SetContent(convert(value));
    if (entity->getSafetyClassification(value) && !value.isEmpty())
    {
        auto* made = new varnel60::UserEnum(annotation);
        made->SetValue(convert(value));
        annotation->SetSafetyClassification(made);
    }
    if (entity->getValueToCustomer(value) && !value.isEmpty())
    {
        auto* made = new varnel60::UserEnum(annotation);
        made->SetValue(convert(value));
        annotation->SetValueToCustomer(made);
    }
    int id = 0;
    if (entity->getAccountabilityId(id))
        annotation->SetAccountabilityId(id);
    // Group, usage and revision modifier are set even from an empty value, while description,
    // safety classification and the other tested values are skipped when empty.
    if (entity->getGroup(value))
        annotation->SetGroup(convert(value));
    if (entity->getUsage(value))
        annotation->SetUsage(convert(value));
    if (entity->numUriRefs(count))
        for (int i = 0; i < count; ++i)
            if (entity->getUriRefs(i, value))
                annotation->AddUriURI(convert(value));
    if (entity->getDescription(value) && !value.isEmpty())
        annotation->SetDescription(convert(value));
    // The result of the count call isn't checked, so the count is cleared first; otherwise the
    // number of URI references could be taken for the number of general attributes.
    count = 0;
    entity->numGeneralAttributes(count);
    for (int i = 0; i < count; ++i)
        ConvertGeneralAttribute(entity, i, annotation);
    if (entity->getFeatureIdentification(value) && !value.isEmpty())
        if (varnel60::UserEnum* added = annotation->AddFeatureIdentification())
            added->SetValue(convert(value));
    if (entity->getRevisionModifier(value))
        annotation->SetRevisionModifier(convert(value));
}

} // namespace rynadapter
