/*
 * Keeps the list of plugin nodes, makes adapters and gives them their default behaviour. Each
 * LinkNode enters a global list when constructed and leaves it when destroyed. A PluginDescriptor
 * makes adapters through its function pointer and remembers them until RemoveInstance. A
 * PluginProcessData carries an operation and pointer slots to Adapter::Process, whose base version
 * records the call and reports an error through the result slot.
 */
#include "varnel/Plugin.h"

namespace varnel_api
{

Pointer::Pointer(const String& location) : m_fullPath(location)
{
    // With "a/b/c.x" the last slash is at 3, so the path is "a/b/" and the name "c.x"; without a
    // slash, -1 makes the whole text the name.
    long slash = -1;
    for (std::size_t i = 0; i < location.Length(); ++i)
        if (location[i] == u'/')
            slash = static_cast<long>(i);
    std::size_t nameStart = static_cast<std::size_t>(slash + 1);
    m_path = location.Substring(0, nameStart);
    m_basePath = m_path;
    m_fileName = location.Substring(nameStart);
}

// True means only that the index is in range: the pointer may still be null, which is why Process
// tests both.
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
    // The cast from void* adjusts nothing, so the function must return the address of the Adapter
    // base itself.
    auto* adapter = static_cast<Adapter*>(m_instance());
    if (adapter)
        m_instances.Append(adapter);
    return adapter;
}

void PluginDescriptor::RemoveInstance(void* adapter)
{
    // Only the entry is dropped; the adapter is not deleted, and an unknown one is ignored.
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
// Constant initialisation sets these before any static LinkNode's constructor runs.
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
    // A null request is counted as operation 0 and reports nothing.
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

String LocationSteps(const String& reference)
{
    const std::u16string& text = reference.Str();
    const std::u16string frame = u"#VARNEL(";
    // The frame is the last "#VARNEL(" outside the steps' brackets: a prefix (a file name) may hold the
    // same text, and a value inside brackets may too, but values hold no bracket of their own.
    std::size_t at = std::u16string::npos;
    for (std::size_t p = text.find(frame); p != std::u16string::npos; p = text.find(frame, p + 1))
    {
        // A next bracket of ']' means this match lies inside a value, so it is passed over.
        const std::size_t bracket = text.find_first_of(u"[]", p + frame.size());
        if (bracket == std::u16string::npos || text[bracket] == u'[')
            at = p;
    }
    if (at == std::u16string::npos)
        return reference;
    // From "a.x#VARNEL(RYN/p[1])" this leaves "RYN/p[1])", then "RYN/p[1]" and finally "p[1]".
    std::u16string steps = text.substr(at + frame.size());
    if (!steps.empty() && steps.back() == u')')
        steps.pop_back();
    if (steps == u"RYN")
        steps.clear();
    else if (steps.compare(0, 4, u"RYN/") == 0)
        steps.erase(0, 4);
    return String(steps);
}

int Adapter::BaseProcessCalls() { return g_baseProcessCalls; }
int Adapter::LastBaseOperation() { return g_lastBaseOperation; }

} // namespace varnel_api
