#pragma once
// Every object of a document read back, to find them by class, for tests that check it object by object.
#include <memory>
#include <vector>

#include "varnel/Xml.h"
#include "varnel60/Schema.h"

namespace document_objects
{
inline void Collect(varnel_api::Object* object, std::vector<varnel_api::Object*>& all)
{
    all.push_back(object);
    for (varnel_api::Object* child : object->GetElements())
        Collect(child, all);
}

struct Objects
{
    // The objects of exactly that class, in document order.
    template <typename T> std::vector<T*> All() const
    {
        std::vector<T*> found;
        for (varnel_api::Object* object : all)
            if (T* t = T::Cast(object); t && object->Is(T::s_class.id))
                found.push_back(t);
        return found;
    }
    std::unique_ptr<varnel_api::Object> root;
    std::vector<varnel_api::Object*> all;
};
} // namespace document_objects
