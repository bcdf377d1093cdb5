// The toolkit's layer information as user data.
#include "plugin/LayerFilters.h"

#include "common/StringConversions.h"
#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkLayerManager.h"

namespace rynadapter
{
using varnel_api::String;

int CreateLayerFilterUserData(RynkHierarchy* node, varnel60::UserData*& data)
{
    RynkLayerManager* manager = RynkEntityFactory::getLayerManager();
    int filters = 0;
    if (!manager || !manager->numLayerFilters(filters) || filters <= 0)
        return 0;
    int written = 0;
    for (int f = 0; f < filters; ++f)
    {
        RynkLayerFilter* filter = manager->getLayerFilter(f);
        // Filters are listed for the whole toolkit, so those of other nodes are passed over; a
        // node that owns none leaves data as it came.
        if (!filter || filter->getOwner() != node)
            continue;
        if (!data)
        {
            // The library's own operator new returns null when the host allocator does, hence the
            // test after it.
            data = new varnel60::UserData;
            if (!data)
                return written;
            data->SetType(String("RynkProperties"));
        }
        RynkString rynkName;
        filter->getName(rynkName);
        String name;
        ToVARNELString(rynkName, name);
        // The value is the name followed by the layer numbers: a filter A with layers 3 and 7
        // gives "A=3,7", and one without layers gives just "A".
        String text = name;
        int layers = 0;
        filter->numLayers(layers);
        for (int l = 0; l < layers; ++l)
        {
            int number = 0;
            filter->getLayer(l, number);
            text += String::Format(l == 0 ? "=%d" : ",%d", number);
        }
        if (varnel60::UserValue* value = data->AddUserValue())
        {
            value->SetValue(text);
            // Numbered by the filters written, not by f: if the node owns filters 0 and 2, their
            // titles end in 000 and 001.
            value->SetTitle(String::Format("LAYERFILTER%03d", written));
        }
        ++written;
        if (filter->isActive())
            if (varnel60::UserValue* active = data->AddUserValue())
            {
                // Holds the name alone, without layers, and follows the filter's own value.
                active->SetValue(name);
                active->SetTitle(String("ACTIVELAYERFILTER"));
            }
    }
    return written;
}

// Asks the layers in the manager's order, so an entity in several layers gets the id of the first;
// without a manager the answer is -1 too.
int GetLayerFilterId(const RynkEntity* entity)
{
    RynkLayerManager* manager = RynkEntityFactory::getLayerManager();
    int layers = 0;
    if (!manager || !manager->numLayers(layers))
        return -1;
    for (int l = 0; l < layers; ++l)
    {
        RynkLayer* layer = manager->getLayer(l);
        int member = -1;
        if (layer && layer->isMember(entity, member, 0) == 1)
        {
            int id = 0;
            layer->getId(id);
            return id;
        }
    }
    return -1;
}
} // namespace rynadapter
