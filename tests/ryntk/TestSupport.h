#pragma once
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkHierarchy.h"

namespace ryntk_test
{
// A fresh directory, removed with the object.
class TempDir
{
public:
    TempDir();
    ~TempDir();
    const std::string& path() const { return m_path; }
    std::string file(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// Holds one reference and drops it at the end of the scope.
template <typename T> class Ref
{
public:
    explicit Ref(T* entity = nullptr) : m_entity(entity) {}
    ~Ref()
    {
        if (m_entity)
            m_entity->unref();
    }
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    T* get() const { return m_entity; }
    T* operator->() const { return m_entity; }
    explicit operator bool() const { return m_entity != nullptr; }

private:
    T* m_entity;
};

// Adds a child and drops the creator's reference; returns the child.
template <typename T> T* adopt(RynkHierarchy* parent, T* child)
{
    parent->addChild(child);
    child->unref();
    return child;
}

// The toolkit is started for each test (the importer and exporter need it).
class ToolkitStarted : public ::testing::Test
{
protected:
    void SetUp() override { RynkEntityFactory::init(0, 0, nullptr); }
    void TearDown() override { RynkEntityFactory::fini(); }
};

// Compares two hierarchies field by field; empty when equal, else the first difference. Sharing must
// match too: a node reached twice in one must be the same node at both places in the other.
std::string compareHierarchies(RynkHierarchy* expected, RynkHierarchy* actual,
                               bool compareRootFileName = true);

std::string readBytes(const std::string& path);
// A hierarchy made from its text form (one reference, the caller's); null, and a failure, when it cannot
// be made.
RynkHierarchy* make(const std::string& text);
void writeBytes(const std::string& path, const std::string& bytes);
} // namespace ryntk_test
