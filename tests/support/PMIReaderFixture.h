#pragma once
// A reader with a document of its own, converting a millimetre part, and toolkit entities held for a test.
#include <memory>
#include <utility>
#include <vector>

#include "reader/RYNReaderInternal.h"
#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkHierarchy.h"
#include "ryntk/RynkPMIEntity.h"
#include "varnel60/Schema.h"

namespace pmi_reader_test
{
struct Reader
{
    Reader()
    {
        reader.Document = document.get();
        reader.CurrentUnits = RynkUnitsMillimeters;
    }
    std::unique_ptr<varnel60::Document> document{new varnel60::Document};
    rynadapter::RYNReaderInternal reader{nullptr, nullptr};
};

using Attributes = std::vector<std::pair<const char*, const char*>>;

// A reader converting the PMI of part "P" (id 7), with the entities a test makes.
struct PartReader : Reader
{
    PartReader()
    {
        part = RynkEntityFactory::createPart("P");
        part->setId(7);
        reader.CurrentPMINode = part;
    }
    ~PartReader()
    {
        for (RynkPMIGenericEntity* e : entities)
            e->unref();
        part->unref();
    }
    PartReader(const PartReader&) = delete;
    PartReader& operator=(const PartReader&) = delete;
    template <typename T> T* make(int type, const Attributes& attributes = {})
    {
        auto* e = static_cast<RynkPMIGenericEntity*>(RynkEntityFactory::createPMI(type, nullptr));
        for (const auto& [key, value] : attributes)
            e->addAttrProperty(RynkString(key), RynkString(value), 0);
        entities.push_back(e);
        return static_cast<T*>(static_cast<RynkPMIEntity*>(e));
    }
    rynadapter::GenericAttributeMap map(RynkPMIGenericEntity* e)
    {
        rynadapter::GenericAttributeMap out;
        rynadapter::ValidationAttributeMap validation;
        reader.BuildGenericAttributeMap(e, out, validation);
        return out;
    }
    // The annotation that the entity's conversion fills when it is met under the key (null when the key
    // holds another class); its new display goes to `display`.
    varnel60::Annotation3D* meet(RynkPMIEntity* entity, const char* key, std::unique_ptr<varnel_api::Object>& display)
    {
        varnel60::Annotation3D** known = reader.Annotations3DByKey.Find(varnel_api::String(key));
        varnel60::Annotation3D* annotation = known ? *known : nullptr;
        if (reader.MatchPMIObjectClass(entity, annotation) != 1)
            return nullptr;
        varnel60::Ann3DDisplay* made = nullptr;
        reader.CreateAnnotation(entity, annotation, made);
        display.reset(made);
        return annotation;
    }
    RynkPart* part;
    std::vector<RynkPMIGenericEntity*> entities;
};

template <typename T> struct Held
{
    Held() : e(new T) {}
    ~Held() { e->unref(); }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    T* operator->() const { return e; }
    T* e;
};
} // namespace pmi_reader_test
