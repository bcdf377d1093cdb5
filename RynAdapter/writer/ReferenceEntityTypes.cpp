// Entity type codes of PMI references and the node paths that lead to their targets.
#include <vector>

#include "ryntk/RynkHierarchy.h"
#include "ryntk/RynkReference.h"
#include "writer/RYNWriter.h"

namespace rynadapter
{
using varnel_api::Object;
using varnel_api::String;
using namespace varnel60;

namespace
{
struct EntityTypeRow
{
    const char* name;
    int code;
};

// Searched in this order; the first row of a name wins. The last row ends the table and is never matched.
constexpr EntityTypeRow kEntityTypeRows[] = {
    {"CoordinateSystem", 19},
    {"Dimension", 20},
    {"Line", 26},
    {"Plane", 28},
    {"RefPoint", 29},
    {"Point", 29},
    {"DatumFeatureSymbol", 34},
    {"DatumTarget", 35},
    {"FeatureControlFrame", 36},
    {"Locator", 37},
    {"LineWeld", 38},
    {"MeasurementPoint", 39},
    {"Note", 40},
    {"SurfaceFinish", 41},
    {"SpotWeld", 42},
    {"PMI", 99},
    {"Part", 55},
    {"face", 49},
    {"edge", 48},
    {"vertex", 50},
    {"wire", 52},
    {"RYN", 55},
    {"CalloutDimension", 20},
    {"HoleFeature", 101},
    {"ThreadedFeature", 101},
    {"ContinuousJoinDesignFeature", 101},
    {"SurfaceAddDesignFeature", 101},
    {"DiscreteJoinDesignFeature", 101},
    {"DatumDesignFeature", 101},
    {"FeatureDescriptions", 101},
    {"", -1},
};

constexpr int kUnknownEntityType = 99;

struct EntityTypeTable
{
    std::vector<std::pair<String, int>> rows;
    EntityTypeTable()
    {
        for (const EntityTypeRow& row : kEntityTypeRows)
            rows.emplace_back(String(row.name), row.code);
    }
};

String SubTypeOf(Object* object)
{
    return object->IsSubClass(varnelClassManaged) ? Managed::Cast(object)->GetSubType() : String();
}
} // namespace

int RYNWriter::GetReferenceEntityType(const String& typeName)
{
    // Built on first use; an object, not a heap block, so that it goes when the library is unloaded.
    static const EntityTypeTable table;
    for (std::size_t i = 0; i + 1 < table.rows.size(); ++i)
        if (table.rows[i].first == typeName)
            return table.rows[i].second;
    return kUnknownEntityType;
}

int RYNWriter::GetObjectEntityType(Object* object)
{
    if (!object)
        return kUnknownEntityType;
    if (object->IsSubClass(varnelClassAnn3DInstance))
    {
        if (object->Is(varnelClassAnn3DInstance))
        {
            Object* instanced = Ann3DInstance::Cast(object)->ResolveInstancedURI();
            return instanced ? GetReferenceEntityType(instanced->GetClassName()) : 0;
        }
        return object->Is(varnelClassCalloutDimensionInstance) ? 20 : 0;
    }
    if (object->IsSubClass(varnelClassAnnotation3D))
        return GetReferenceEntityType(object->GetClassName());
    if (object->Is(varnelClassGDEInstanceGroup))
        return SubTypeOf(object) == String("RYNPMIContainer") ? 100 : 31;
    if (object->Is(varnelClassProductView))
        return 98;
    if (object->Is(varnelClassAnn3DGroup))
        return SubTypeOf(object) == String("compositeFCF") ? 36 : 0;
    if (object->Is(varnelClassHoleFeature) || object->Is(varnelClassThreadedFeature) ||
        object->IsSubClass(varnelClassContinuousJoinDesignFeature) ||
        object->IsSubClass(varnelClassSurfaceAddDesignFeature) ||
        object->IsSubClass(varnelClassDiscreteJoinDesignFeature) ||
        object->IsSubClass(varnelClassDatumDesignFeature) || object->Is(varnelClassFeatureDescriptions))
        return 101;
    return GetReferenceEntityType(object->GetClassName());
}

int RYNWriter::BuildReferencePath(RynkHierarchy* ancestor, RynkHierarchy* descendant, RynkReference& reference)
{
    int count = 0;
    if (descendant && ancestor != descendant)
    {
        // From the descendant up to just below the ancestor, or to the root when the ancestor is not
        // above it; then appended top down.
        std::vector<RynkHierarchy*> chain;
        for (RynkHierarchy* node = descendant; node && node != ancestor; node = node->getParent())
            chain.push_back(node);
        for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        {
            RynkReferenceLink link;
            link.setNode(*it);
            reference.addLink(link);
        }
    }
    reference.numLinks(count);
    return count;
}

int RYNWriter::GetReferencePathString(RynkHierarchy* ancestor, RynkHierarchy* descendant, RynkString& out)
{
    out = RynkString();
    RynkReference reference;
    if (BuildReferencePath(ancestor, descendant, reference) > 0)
        reference.getPath(out);
    return static_cast<int>(out.units().size());
}

} // namespace rynadapter
