#include "varnel/Plugin.h"

namespace varnel_api
{

Pointer::Pointer(const String& location) : m_fullPath(location)
{
    long slash = -1;
    for (std::size_t i = 0; i < location.Length(); ++i)
        if (location[i] == u'/')
            slash = static_cast<long>(i);
    std::size_t nameStart = static_cast<std::size_t>(slash + 1);
    m_path = location.Substring(0, nameStart);
    m_basePath = m_path;
    m_fileName = location.Substring(nameStart);
}

bool PluginProcessData::Get(int index, void*& pointer) const
{
    if (index < 0 || index >= NumberOfSlots)
    {
        pointer = nullptr;
        return false;
    }
    pointer = m_slots[index];
    return true;
}

bool PluginProcessData::Set(int index, void* pointer)
{
    if (index < 0 || index >= NumberOfSlots)
        return false;
    m_slots[index] = pointer;
    return true;
}

Adapter* PluginDescriptor::CreateInstance()
{
    if (!m_instance)
        return nullptr;
    auto* adapter = static_cast<Adapter*>(m_instance());
    if (adapter)
        m_instances.Append(adapter);
    return adapter;
}

void PluginDescriptor::RemoveInstance(void* adapter)
{
    long at = m_instances.IndexOf(adapter);
    if (at >= 0)
        m_instances.RemoveAt(static_cast<std::size_t>(at));
}

void PluginDescriptor::GetProperties(Configuration& properties)
{
    if (m_properties)
        m_properties(this, &properties);
}

namespace
{
LinkNode* g_firstNode = nullptr;
LinkNode* g_lastNode = nullptr;
int g_baseProcessCalls = 0;
int g_lastBaseOperation = 0;
} // namespace

LinkNode::LinkNode(DescribeFunction describe, int flag) : m_describe(describe), m_flag(flag)
{
    m_previous = g_lastNode;
    if (g_lastNode)
        g_lastNode->m_next = this;
    else
        g_firstNode = this;
    g_lastNode = this;
}

LinkNode::~LinkNode()
{
    if (m_previous)
        m_previous->m_next = m_next;
    else
        g_firstNode = m_next;
    if (m_next)
        m_next->m_previous = m_previous;
    else
        g_lastNode = m_previous;
}

LinkNode* LinkNode::First() { return g_firstNode; }

PluginDescriptor* Adapter::GetPluginDescriptor() { return nullptr; }

Adapter::~Adapter() = default;

void Adapter::Process(PluginProcessData* request)
{
    ++g_baseProcessCalls;
    g_lastBaseOperation = request ? request->GetOperation() : 0;
    void* slot = nullptr;
    if (request && request->Get(SlotResult, slot) && slot)
        static_cast<Result*>(slot)->AddError(
            1, String::Format("operation %d is not handled by this adapter", request->GetOperation()));
}

PluginDescriptor* Adapter::GetStaticPluginDescriptor()
{
    static PluginDescriptor* base = []
    {
        auto* d = new PluginDescriptor;
        d->SetType(0);
        d->SetName("Adapter");
        return d;
    }();
    return base;
}

int Adapter::BaseProcessCalls() { return g_baseProcessCalls; }
int Adapter::LastBaseOperation() { return g_lastBaseOperation; }

} // namespace varnel_api
