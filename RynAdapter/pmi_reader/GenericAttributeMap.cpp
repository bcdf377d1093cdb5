// The attribute properties of a PMI entity as the fill converters look them up.
#include "common/StringConversions.h"
#include "reader/RYNReader.h"
#include "ryntk/RynkPMIEntity.h"

namespace rynadapter
{
using varnel_api::String;

void RYNReader::BuildGenericAttributeMap(RynkPMIEntity* entity, GenericAttributeMap& attributes,
                                         ValidationAttributeMap& validation)
{
    auto* generic = entity && entity->isOfSubType(RynkPMIGenericEntity::classTypeID)
                        ? static_cast<RynkPMIGenericEntity*>(entity)
                        : nullptr;
    if (!generic)
        return;
    const RynkString validationPrefix("CAD_PMI_");
    int count = 0;
    // The count is asked again at every step: nothing here may read past what the entity holds.
    for (int i = 0; generic->numProperties(count) && i < count; ++i)
    {
        RynkString name, value;
        int type = 0;
        // A property that cannot be read counts as one with an empty name and value.
        generic->getAttrProperty(i, name, value, type);
        String key;
        ToVARNELString(name, key);
        if (name.find(validationPrefix) == 0)
        {
            validation.Add(key, value);
            continue;
        }
        String text;
        ToVARNELString(value, text);
        attributes.Add(key, text);
        String normalised = key;
        normalised.Replace(String(" "), String(""));
        attributes.Add(normalised.LowerCase(), text);
    }
}

} // namespace rynadapter
