#pragma once
#include <memory>
#include <string>
#include <vector>

#include "varnel/Plugin.h"

namespace varnel_api
{

// Host-side registry: loads plug-in files and finds what they registered through their link nodes.
class PluginRegistry
{
public:
    PluginRegistry() = default;
    ~PluginRegistry(); // unloads the plug-ins it loaded, last first
    PluginRegistry(const PluginRegistry&) = delete;
    PluginRegistry& operator=(const PluginRegistry&) = delete;

    // dlopen the file and describe every link node that appeared. False with a message on failure.
    bool Load(const std::string& path, std::string& error);
    std::size_t NumberOfPlugins() const { return m_plugins.size(); }
    PluginDescriptor* GetPlugin(std::size_t i) const { return m_plugins[i].descriptor.get(); }
    // The registered plug-in of that name, or null.
    PluginDescriptor* Find(const String& name) const;

private:
    struct Entry
    {
        std::unique_ptr<PluginDescriptor> descriptor;
        LinkNode* node;
    };
    std::vector<void*> m_libraries;
    std::vector<Entry> m_plugins;
};

} // namespace varnel_api
