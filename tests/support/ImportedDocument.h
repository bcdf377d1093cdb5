#pragma once
// A document that `varnel-host import` wrote, read back: every object in document order, found by class
// and name, and the properties of a geometry.
#include <memory>
#include <string>
#include <vector>

#include "support/HostTool.h"
#include "varnel/Geometry.h"
#include "varnel/Xml.h"
#include "varnel60/Schema.h"

namespace host_tool
{
inline void CollectObjects(varnel_api::Object* object, std::vector<varnel_api::Object*>& all)
{
    all.push_back(object);
    for (varnel_api::Object* child : object->GetElements())
        CollectObjects(child, all);
}

struct ImportedDocument
{
    std::unique_ptr<varnel_api::Object> root;
    std::vector<varnel_api::Object*> all;
    Outcome outcome;
    varnel_api::Result read;

    // Imports the fixture's file with the host's options (the text before the command) into the fixture's
    // directory and reads the document back.
    ImportedDocument(const Fixture& fixture, const std::string& options)
    {
        const std::string xml = fixture.dir + "/out.xml";
        outcome = Host(options + " import '" + fixture.file + "' '" + xml + "'");
        if (outcome.status != 0)
            return;
        root.reset(varnel_api::XmlReader::ReadFile(xml, read));
        if (root)
            CollectObjects(root.get(), all);
    }
    bool Ok() const { return outcome.status == 0 && read.Ok() && root; }

    // Objects of exactly that class.
    template <typename T> std::vector<T*> All() const
    {
        std::vector<T*> found;
        for (varnel_api::Object* object : all)
            if (T* t = T::Cast(object); t && object->Is(T::s_class.id))
                found.push_back(t);
        return found;
    }
    template <typename T> T* Named(const std::string& name) const
    {
        for (T* t : All<T>())
            if (t->GetName().ToUTF8() == name)
                return t;
        return nullptr;
    }
};
} // namespace host_tool
