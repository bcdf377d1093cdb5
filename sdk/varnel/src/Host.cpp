/*
 * Loads plug-ins as shared libraries and keeps a descriptor for each node they register, to be
 * looked up by name. Libraries are closed in reverse order of loading.
 */
#include "varnel/Host.h"

#include <dlfcn.h>
#include <set>

namespace varnel_api
{

PluginRegistry::~PluginRegistry()
{
    // The plug-ins' static link nodes go with their libraries; the descriptors the host made go after.
    for (auto it = m_libraries.rbegin(); it != m_libraries.rend(); ++it)
        dlclose(*it);
    m_plugins.clear();
}

bool PluginRegistry::Load(const std::string& path, std::string& error)
{
    // Loading a library runs its static constructors, which add nodes to the global list; nodes
    // absent from this snapshot are taken as the plug-in's. Loading the same library again runs no
    // constructors, adds no nodes and so ends in "registered nothing".
    std::set<LinkNode*> before;
    for (LinkNode* n = LinkNode::First(); n; n = n->Next())
        before.insert(n);

    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library)
    {
        const char* why = dlerror();
        error = "cannot load plug-in " + path + ": " + (why ? why : "unknown error");
        return false;
    }
    m_libraries.push_back(library);

    std::size_t found = 0;
    for (LinkNode* n = LinkNode::First(); n; n = n->Next())
    {
        if (before.count(n) || !n->GetDescribeFunction())
            continue;
        std::unique_ptr<PluginDescriptor> descriptor(new PluginDescriptor);
        if (!descriptor || n->GetDescribeFunction()(descriptor.get()) == 0)
            continue;
        m_plugins.push_back(Entry{std::move(descriptor), n});
        ++found;
    }
    if (found == 0)
    {
        error = "plug-in " + path + " registered nothing";
        return false;
    }
    return true;
}

PluginDescriptor* PluginRegistry::Find(const String& name) const
{
    for (const Entry& e : m_plugins)
        if (e.descriptor->GetName() == name)
            return e.descriptor.get();
    return nullptr;
}

} // namespace varnel_api
