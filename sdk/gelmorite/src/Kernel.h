// The kernel's process-wide state and the helpers its parts share.
#pragma once
#include <bitset>
#include <cstddef>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gelmorite/gk.h"

namespace gelmorite
{

// One field of an attribute: the values of its type.
struct AttribField
{
    std::vector<int> ints;
    std::vector<double> doubles;
    std::string text;
};

// Tags in the order they were added, kept as runs of consecutive tags: the million points of a point
// set, made one after another, are one run rather than a million entries.
class TagRuns
{
public:
    void push_back(gk_tag_t tag)
    {
        if (!m_runs.empty() && m_runs.back().first + m_runs.back().count == tag)
            ++m_runs.back().count;
        else
            m_runs.push_back({tag, 1});
        ++m_size;
    }
    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }

    class const_iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = gk_tag_t;
        using difference_type = std::ptrdiff_t;
        using pointer = const gk_tag_t*;
        using reference = gk_tag_t;
        const_iterator(const TagRuns& r, std::size_t run) : m_r(&r), m_run(run) {}
        gk_tag_t operator*() const { return m_r->m_runs[m_run].first + m_step; }
        const_iterator& operator++()
        {
            if (++m_step == m_r->m_runs[m_run].count)
            {
                ++m_run;
                m_step = 0;
            }
            return *this;
        }
        bool operator==(const const_iterator& o) const { return m_run == o.m_run && m_step == o.m_step; }
        bool operator!=(const const_iterator& o) const { return !(*this == o); }

    private:
        const TagRuns* m_r;
        std::size_t m_run;
        gk_tag_t m_step = 0;
    };
    const_iterator begin() const { return const_iterator(*this, 0); }
    const_iterator end() const { return const_iterator(*this, m_runs.size()); }

private:
    struct Run
    {
        gk_tag_t first;
        gk_tag_t count;
    };
    std::vector<Run> m_runs;
    std::size_t m_size = 0;
};

struct Entity
{
    int cls = 0;
    gk_tag_t owner = 0;             // the body that owns a vertex, edge, face or geometry; an attribute's owner
    double position[3] = {0, 0, 0}; // points
    gk_tag_t point = 0;             // vertices; attributes: their definition
    int bodyType = 0;               // bodies
    std::vector<gk_tag_t> vertices; // bodies; edges: start and end vertex
    TagRuns geoms;                  // bodies: construction geometry
    std::vector<gk_tag_t> edges;    // bodies
    std::vector<gk_tag_t> faces;    // bodies
    std::vector<gk_tag_t> attribs;  // any entity that owns attributes
    gk_tag_t curve = 0;             // edges
    // transforms: the 16 matrix elements, row by row; curves: their standard form (Curves.cpp); edges: the
    // interval
    std::vector<double> values;
    // attribute definitions: class, owner count, owners, field types; B-curves: their integer fields
    std::vector<int> ints;
    std::vector<std::string> texts; // attribute definitions: name, then the field names
    std::vector<AttribField> fields; // attributes
};

// Entities by tag. Tags are handed out in order and never again, so a look-up is one step whatever the
// model's size. Slots come in pages of consecutive tags, and a page goes once every entity in it is
// deleted: a long session costs what it holds, not every tag it ever gave out.
//
// A free point (a point entity with nothing but its position and owner) is kept compact in its page:
// a point set of a million points is a million of these, not a million entities. Asking for the point
// as an Entity turns it into a whole one first; the point accessors below never do.
class EntityTable
{
public:
    // Tags beyond this are refused (a slot table of that size is the most a model may need).
    static constexpr gk_tag_t maxTag = 1 << 28;

    Entity* find(gk_tag_t tag) const;
    bool count(gk_tag_t tag) const { return classOf(tag) != 0; }
    const Entity& at(gk_tag_t tag) const { return *find(tag); }
    // False for a tag out of range or taken.
    bool emplace(gk_tag_t tag, Entity entity);
    void erase(gk_tag_t tag);
    // Erases the tag only when it is a compact point.
    bool eraseCompactPoint(gk_tag_t tag);
    std::size_t size() const { return m_count; }

    // 0 when the tag is no live entity.
    int classOf(gk_tag_t tag) const;
    gk_tag_t ownerOf(gk_tag_t tag) const;
    void setOwner(gk_tag_t tag, gk_tag_t owner);
    // A live point's position; null for anything else.
    const double* position(gk_tag_t tag) const;

private:
    static constexpr int pageBits = 12;
    static constexpr std::size_t pageSize = std::size_t(1) << pageBits;
    struct Page
    {
        std::size_t live = 0;
        std::unique_ptr<std::unique_ptr<Entity>[]> entities; // made with the page's first whole entity
        // Made with its first compact point: three coordinates a slot, and which slots hold one.
        std::unique_ptr<double[]> positions;
        std::bitset<pageSize> points;
        // The compact points' owners. The points of a page nearly always go to one body, so while they
        // have at most one owner besides none it is kept once, with which slots it owns; an owner a slot
        // comes only with a second one.
        gk_tag_t owner = 0;
        std::bitset<pageSize> owned;
        std::unique_ptr<gk_tag_t[]> owners;

        gk_tag_t ownerAt(std::size_t slot) const { return owners ? owners[slot] : owned[slot] ? owner : 0; }
        void setOwnerAt(std::size_t slot, gk_tag_t to);
    };
    // A compact point: its position, and its page and slot for the owner.
    struct CompactPoint
    {
        double* position = nullptr;
        Page* page = nullptr;
        std::size_t slot = 0;
        explicit operator bool() const { return position != nullptr; }
        gk_tag_t owner() const { return page->ownerAt(slot); }
    };

    // The tag's entity, whole or compact (both empty when it is none).
    struct Slot
    {
        Entity* whole = nullptr;
        CompactPoint point;
    };
    Slot slot(gk_tag_t tag) const;

    Page* pageOf(gk_tag_t tag) const
    {
        const std::size_t p = static_cast<std::size_t>(tag) >> pageBits;
        return tag > 0 && p < m_pages.size() ? m_pages[p].get() : nullptr;
    }
    static std::size_t slotOf(gk_tag_t tag) { return static_cast<std::size_t>(tag) & (pageSize - 1); }
    static Entity* whole(const Page* page, std::size_t slot)
    {
        return page->entities ? page->entities[slot].get() : nullptr;
    }
    static CompactPoint compact(const Page* page, std::size_t slot)
    {
        if (!page->positions || !page->points[slot])
            return {};
        return {&page->positions[3 * slot], const_cast<Page*>(page), slot};
    }

    std::vector<std::unique_ptr<Page>> m_pages;
    std::size_t m_newest = 0; // the page of the highest tag taken
    std::size_t m_count = 0;

public:
    class const_iterator
    {
    public:
        const_iterator(const EntityTable& t, std::size_t i) : m_t(&t), m_i(i) { skip(); }
        std::pair<gk_tag_t, const Entity&> operator*() const
        {
            return {static_cast<gk_tag_t>(m_i), m_at ? *m_at : m_point};
        }
        const_iterator& operator++()
        {
            ++m_i;
            skip();
            return *this;
        }
        bool operator!=(const const_iterator& o) const { return m_i != o.m_i; }

    private:
        void skip();
        const EntityTable* m_t;
        std::size_t m_i;
        const Entity* m_at = nullptr; // null on a compact point
        Entity m_point;               // that point as an entity
    };
    const_iterator begin() const { return const_iterator(*this, 0); }
    const_iterator end() const { return const_iterator(*this, m_pages.size() << pageBits); }
};

struct Model
{
    EntityTable entities;
    gk_tag_t nextTag = 1;
    // Attribute definitions by name (rebuilt after a restore).
    std::map<std::string, gk_tag_t> attdefs;
};

struct Session
{
    bool running = false;
    gk_session_start_o_t options{};
    gk_frustrum_t frustrum{};
    gk_error_cbs_t errors{};
    gk_delta_cbs_t deltas{};
    Model model;
    std::map<gk_mark_t, gk_delta_key_t> marks; // mark -> delta holding the model as it was
    gk_mark_t lastMark = 0;
    gk_code_t failNextStart = 0;
};

Session& State();

// Reports a failure to the registered error handler and gives back what the function returns.
gk_code_t Fail(const char* function, gk_code_t code, const char* message, gk_tag_t entity = 0);
// 0 inside a session, otherwise the reported GK_ERR_not_started.
gk_code_t NeedSession(const char* function);

Entity* FindEntity(gk_tag_t tag);
// 0 with the entity when the tag is live and of the class (any class for 0); otherwise the reported
// failure.
gk_code_t Need(const char* function, gk_tag_t tag, int cls, Entity*& out);
// Need for a point, without making a compact point whole.
gk_code_t NeedPoint(const char* function, gk_tag_t tag);
gk_tag_t AddEntity(const Entity& entity);
// Hands a tag list out as a kernel array.
gk_code_t HandOut(const std::vector<gk_tag_t>& tags, int* count, gk_tag_t** out);
gk_code_t HandOut(const TagRuns& tags, int* count, gk_tag_t** out);

gk_tag_t AddPoint(const double position[3], gk_tag_t owner);
// A point body around a free point, which the body then owns.
gk_tag_t MakePointBody(gk_tag_t point);

// The model as bytes for a rollback mark, and back; Restore fails on data it did not write.
std::string SnapshotModel(const Model& model);
bool RestoreModel(const std::string& bytes, Model& out);

void DropAllMarks();

// Deletes the entity with everything it owns (a body's topology and geometry, attributes).
void DeleteEntity(gk_tag_t tag);
bool IsCurveClass(int cls);
// The curve's fields have the sizes its form needs.
bool ConsistentCurve(const Entity& curve);
// The attribute definitions by name, from the entities.
void IndexAttdefs(Model& model);

} // namespace gelmorite
