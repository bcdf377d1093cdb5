#pragma once
#include "varnel/Allocator.h"
#include "varnel/Configuration.h"
#include "varnel/Containers.h"
#include "varnel/Handle.h"
#include "varnel/Result.h"
#include "varnel/String.h"

namespace varnel_api
{

// The parts of a request's location.
class Pointer
{
public:
    Pointer() = default;
    // From a path text: the full path as given, its folder (ending in '/', empty without one), the
    // base path that names of files beside it are appended to (the folder) and the file name.
    explicit Pointer(const String& location);

    const String& GetFullPath() const { return m_fullPath; }
    const String& GetPath() const { return m_path; }
    const String& GetBasePath() const { return m_basePath; }
    const String& GetFileName() const { return m_fileName; }

private:
    String m_fullPath, m_path, m_basePath, m_fileName;
};

// One request: an operation code and numbered data slots.
class PluginProcessData : public Allocator
{
public:
    static constexpr int NumberOfSlots = 32;
    explicit PluginProcessData(int operation = 0) : m_operation(operation) {}

    int GetOperation() const { return m_operation; }
    void SetOperation(int operation) { m_operation = operation; }
    // False (and a null pointer) for an index out of range.
    bool Get(int index, void*& pointer) const;
    bool Set(int index, void* pointer);

private:
    int m_operation;
    void* m_slots[NumberOfSlots] = {};
};

class PluginDescriptor;
class Adapter;

using DescribeFunction = int (*)(void* descriptor);
using InstanceFunction = void* (*)();
using PropertiesFunction = void (*)(PluginDescriptor* descriptor, Configuration* properties);

// What a plug-in tells the host about itself.
class PluginDescriptor : public Allocator
{
public:
    void SetType(int type) { m_type = type; }
    void SetName(const String& name) { m_name = name; }
    void SetBase(PluginDescriptor* base) { m_base = base; }
    void SetInstanceFunction(InstanceFunction f) { m_instance = f; }
    void SetPropertiesFunction(PropertiesFunction f) { m_properties = f; }

    int GetType() const { return m_type; }
    const String& GetName() const { return m_name; }
    PluginDescriptor* GetBase() const { return m_base; }
    InstanceFunction GetInstanceFunction() const { return m_instance; }
    PropertiesFunction GetPropertiesFunction() const { return m_properties; }

    // Host side: the adapter objects made through this descriptor that still exist.
    Adapter* CreateInstance();
    void RemoveInstance(void* adapter);
    std::size_t NumberOfInstances() const { return m_instances.Count(); }
    void GetProperties(Configuration& properties);

private:
    int m_type = 0;
    String m_name;
    PluginDescriptor* m_base = nullptr;
    InstanceFunction m_instance = nullptr;
    PropertiesFunction m_properties = nullptr;
    Array<void*> m_instances;
};

// A plug-in's static registration: constructing one appends {describe function, flag} to the
// process-wide list that the host walks after loading the plug-in; destroying it unlinks it.
class LinkNode
{
public:
    LinkNode(DescribeFunction describe, int flag);
    ~LinkNode();
    LinkNode(const LinkNode&) = delete;
    LinkNode& operator=(const LinkNode&) = delete;

    DescribeFunction GetDescribeFunction() const { return m_describe; }
    int GetFlag() const { return m_flag; }
    LinkNode* Next() const { return m_next; }
    static LinkNode* First();

private:
    DescribeFunction m_describe;
    int m_flag;
    LinkNode* m_next = nullptr;
    LinkNode* m_previous = nullptr;
};

// Base of every adapter. Host objects come from the host allocator.
class Adapter : public Allocator
{
public:
    Adapter() = default;
    virtual PluginDescriptor* GetPluginDescriptor();
    virtual ~Adapter();
    // The host's handling of an operation that the adapter leaves to its base: it records the code and
    // adds error 1 saying that the adapter does not handle it.
    virtual void Process(PluginProcessData* request);

    // The request's location, set by the host before a Read, Write, Load or Save.
    void SetLocation(const String& location) { m_location = location; }
    const String& GetLocation() const { return m_location; }
    void ConstructPointer(Pointer& pointer) const { pointer = Pointer(m_location); }

    // The host's own adapter descriptor, the base of every adapter plug-in.
    static PluginDescriptor* GetStaticPluginDescriptor();
    // Test support: how often the base Process ran and the code it saw last.
    static int BaseProcessCalls();
    static int LastBaseOperation();

private:
    String m_location;
};

// The steps of a location reference as a Resolve request takes them: a reference as a document holds it
// ("[prefix]#VARNEL(RYN/type[...]/...)") loses its prefix, its frame, the "RYN" step and the closing ")";
// bare steps are given back as they are.
String LocationSteps(const String& reference);

// The request codes and data slots that hosts and adapters share.
enum ProcessSlot
{
    SlotResult = 0,
    SlotConfiguration = 1,
    SlotAcknowledge = 5,
    SlotHandles = 10,
    SlotResolved = 11,
    SlotReference = 12,
    SlotNewInstance = 16
};

} // namespace varnel_api
