/*
 * Small helpers for reporting and labelling representations and for tagging B-rep properties; they
 * hold no state and tolerate a missing handler, representation or property.
 */
#include "writer/RepresentationHelpers.h"

#include "messages/MessageCatalogue.h"
#include "messages/MessageHandler.h"
#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkHierarchy.h"

namespace rynadapter
{
using varnel_api::Result;
using varnel_api::String;

void WarnRepresentation(Result& result, const String& text)
{
    result.AddError(1, 1, text);
    // Without a handler the warning is still kept in the result, which was filled first.
    if (MessageHandler* handler = GetMessageHandler())
        handler->Warning(RYNA_STATIC_STRING, text.ToUTF8().c_str());
}

String RepresentationLabel(varnel60::Representation* representation)
{
    String name = representation ? representation->GetName() : String();
    // An unnamed representation falls back to its id; a null one yields just the two quote marks.
    if (name.IsEmpty() && representation)
        name = representation->GetId();
    return String("\"") + name + String("\"");
}

RynkProperty* MakeBrepTypeProperty(const char* value)
{
    RynkProperty* property = RynkEntityFactory::createProperty(RynkString("RYN_PROP_ORIGINATING_BREPTYPE"),
                                                               RynkString(value), 1, 1);
    // A null from the factory is passed on, so callers must check it.
    if (property)
        property->setInheritance(2);
    return property;
}
} // namespace rynadapter
