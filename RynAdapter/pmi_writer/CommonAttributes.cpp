// An annotation's values: its kind's own through the kind's converter, then what every annotation has.
#include "common/StringConversions.h"
#include "config/ConfigOption.h"
#include "pmi_writer/RYNPMIWriterNew.h"
#include "ryntk/RynkPMIEntity.h"
#include "writer/RYNWriter.h"

namespace rynadapter
{
using varnel_api::Object;
using varnel_api::Result;
using varnel_api::String;
using namespace varnel60;

// Runs the converter of the annotation's kind first and adds the values common to all annotations
// after it. A text that does not convert is left out without an error, so the result carries only
// what the kind's converter reported.
Result RYNPMIWriterNew::ConvertAnnotation(Annotation3D* annotation, Ann3DDisplay* display, RynkPMIAnnotation* entity)
{
    Result result;
    // The values are written only when this option exists and is 1. Without an option list, or
    // with another value, the method returns a good result and the entity stays as it was.
    ConfigOption* option =
        m_optionList ? m_optionList->Find(String("adapters/RYN/export/PMIValuesAsProperties")) : nullptr;
    if (!annotation || !entity || !option || option->GetEnumValue() != 1)
        return result;
// Each row of the included table becomes an if with a trailing else, and the empty block after the
// include closes the last one. The first row that matches therefore wins and at most one converter
// runs. A row whose Display is false hands its converter a null display.
#define KIND(C, Type, Counter, Format, Converter, Display)                                                   \
    if (annotation->Is(varnelClass##C))                                                                      \
        result.Merge(Converter(C::Cast(annotation), Display ? display : nullptr, entity));                   \
    else
#include "pmi_writer/PMIEntityKinds.def"
#undef KIND
    {
    }
    if (!result.Ok())
        return result;

    RynkString text, second;
    // Clears the shared text before converting, so nothing of an earlier value can remain. Each
    // setter has to use text before the next convert call overwrites it.
    auto convert = [this, &text](const String& from)
    {
        text = RynkString();
        return ToRynkPMIString(from, text, m_owner);
    };
    if (display && display->HasName())
    {
        if (!ToRynkPMIString(annotation->GetName(), text, m_owner))
            text = RynkString();
        // Needs a second string because both names go into one call. If just one converts, the
        // other is passed empty; if both are empty, no call is made.
        if (!ToRynkPMIString(display->GetName(), second, m_owner))
            second = RynkString();
        if (!text.isEmpty() || !second.isEmpty())
            entity->setNameComponents(text, second);
    }
    for (std::size_t i = 0; i < annotation->NumberOfKeywords(); ++i)
        if (StringField* keyword = annotation->GetKeyword(i))
            if (convert(keyword->GetContentText()))
                entity->addKeyword(text);
    if (UserEnum* safety = annotation->GetSafetyClassification())
        if (convert(safety->GetValue()))
            entity->setSafetyClassification(text);
    if (UserEnum* value = annotation->GetValueToCustomer())
        if (convert(value->GetValue()))
            entity->setValueToCustomer(text);
    if (annotation->HasAccountabilityId())
        entity->setAccountabilityId(annotation->GetAccountabilityId());
    if (annotation->HasGroup() && convert(annotation->GetGroup()))
        entity->setGroup(text);
    if (annotation->HasUsage() && convert(annotation->GetUsage()))
        entity->setUsage(text);
    for (std::size_t i = 0; i < annotation->NumberOfUriURIs(); ++i)
    {
        String uri;
        if (annotation->GetUriURI(i, uri).Ok() && convert(uri))
            entity->addUriRefs(text);
    }
    if (annotation->HasDescription() && convert(annotation->GetDescription()))
        entity->setDescription(text);
    ConvertUserAttributes(annotation, entity);
    // The entity takes a single feature identification, so the first one is written and later ones
    // are not.
    if (annotation->NumberOfFeatureIdentifications() > 0)
        if (UserEnum* feature = annotation->GetFeatureIdentification(0))
            if (convert(feature->GetValue()))
                entity->setFeatureIdentification(text);
    if (annotation->HasRevisionModifier() && convert(annotation->GetRevisionModifier()))
        entity->setRevisionModifier(text);
    return result;
}

void RYNPMIWriterNew::ConvertUserAttributes(AttribOwner* owner, RynkEntity* entity)
{
    if (!owner || !m_owner)
        return;
    const varnel_api::Array<Attribute*> attributes = owner->GetAttributes();
    // The index passed on is the place in the full attribute list, counting entries of other
    // classes: a general attribute behind one other attribute gets 1, not 0.
    for (std::size_t i = 0; i < attributes.Count(); ++i)
        if (attributes[i] && attributes[i]->Is(varnelClassGeneralAttribute))
            m_owner->ConvertGeneralAttribute(static_cast<int>(i), GeneralAttribute::Cast(attributes[i]), entity);
}

} // namespace rynadapter
