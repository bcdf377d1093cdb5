/*
 * Keeps the model's entities by tag and answers the C calls that make, query, group and delete
 * them. A tag splits into a page number and a slot in that page, and a slot holds either a whole
 * Entity or a compact point, not both. Look-ups through slot() leave a compact point as it is,
 * while find() and what builds on it make it whole. The C calls check the session, then the tags,
 * then the remaining arguments or the other way round where no tag is needed, and change the model
 * only once those checks have passed.
 */
#include <algorithm>
#include <cmath>
#include <cstring>

#include "Kernel.h"

namespace gelmorite
{

namespace
{
// A point that carries nothing a compact point cannot hold.
bool IsPlainPoint(const Entity& e)
{
    // Owner and position are not tested because the compact form stores both. A field added to
    // Entity must be tested here too, or its value is lost when the point is stored compact.
    return e.cls == GK_CLASS_point && !e.point && !e.bodyType && !e.curve && e.vertices.empty() && e.geoms.empty() &&
           e.edges.empty() && e.faces.empty() && e.attribs.empty() && e.values.empty() && e.ints.empty() &&
           e.texts.empty() && e.fields.empty();
}
} // namespace

// Const only for the table's own members: the page behind it changes when a compact point is made
// whole. The live counts stay as they are, since the slot is occupied before and after.
Entity* EntityTable::find(gk_tag_t tag) const
{
    Page* page = pageOf(tag);
    if (!page)
        return nullptr;
    const std::size_t slot = slotOf(tag);
    if (Entity* e = whole(page, slot))
        return e;
    const CompactPoint point = compact(page, slot);
    if (!point)
        return nullptr;
    // Whoever asks for the entity may change any of it: the point becomes a whole entity.
    auto e = std::make_unique<Entity>();
    e->cls = GK_CLASS_point;
    // The owner is read from the page on request, so it has to be taken before setOwnerAt clears
    // it below.
    e->owner = point.owner();
    std::memcpy(e->position, point.position, sizeof e->position);
    page->points.reset(slot);
    page->setOwnerAt(slot, 0);
    if (!page->entities)
        page->entities = std::make_unique<std::unique_ptr<Entity>[]>(pageSize);
    page->entities[slot] = std::move(e);
    return page->entities[slot].get();
}

bool EntityTable::emplace(gk_tag_t tag, Entity entity)
{
    // A refused tag leaves the table untouched. Tags start at 1, so 0 can stand for no entity.
    if (tag <= 0 || tag > maxTag || count(tag))
        return false;
    // With 4096 slots a page, tag 5000 goes to page 1, slot 904.
    const std::size_t p = static_cast<std::size_t>(tag) >> pageBits;
    // At least doubling the page list keeps growth cheap when tags arrive in order. The pages
    // themselves do not move, so pointers into them survive.
    if (p >= m_pages.size())
        m_pages.resize(std::max(p + 1, 2 * m_pages.size()));
    if (!m_pages[p])
        m_pages[p] = std::make_unique<Page>();
    if (p > m_newest)
    {
        // While it was the newest, erase() kept this page even when empty, so it has to be freed
        // here. It may also be null, when no tag of page 0 was ever stored.
        if (m_pages[m_newest] && m_pages[m_newest]->live == 0)
            m_pages[m_newest].reset();
        m_newest = p;
    }
    Page& page = *m_pages[p];
    const std::size_t slot = slotOf(tag);
    if (IsPlainPoint(entity))
    {
        if (!page.positions)
            page.positions = std::make_unique<double[]>(3 * pageSize);
        // Three doubles a slot: slot 904 fills elements 2712 to 2714.
        std::memcpy(&page.positions[3 * slot], entity.position, sizeof entity.position);
        page.setOwnerAt(slot, entity.owner);
        page.points.set(slot);
    }
    else
    {
        if (!page.entities)
            page.entities = std::make_unique<std::unique_ptr<Entity>[]>(pageSize);
        page.entities[slot] = std::make_unique<Entity>(std::move(entity));
    }
    ++page.live;
    ++m_count;
    return true;
}

// A tag that is not live is ignored. Entity pointers and position pointers for an erased tag must
// not be used afterwards.
void EntityTable::erase(gk_tag_t tag)
{
    Page* page = pageOf(tag);
    if (!page)
        return;
    const std::size_t slot = slotOf(tag);
    if (whole(page, slot))
        page->entities[slot].reset();
    else if (compact(page, slot))
    {
        page->points.reset(slot);
        // Clearing the owner lets `owned` become empty once the last owned point has gone, so
        // another body can then use the page's single owner field.
        page->setOwnerAt(slot, 0);
    }
    else
        return;
    --m_count;
    // The newest page goes on taking new tags: freeing it would make it again for the next one.
    const std::size_t p = static_cast<std::size_t>(tag) >> pageBits;
    if (--page->live == 0 && p != m_newest)
        m_pages[p].reset();
}

// If slots 0 to 2 belong to body 7 and slot 3 is given to body 9, the page switches to one owner a
// slot: 7, 7, 7, 9 and zeros. It does not switch back, and from then on `owner` and `owned` are no
// longer read.
void EntityTable::Page::setOwnerAt(std::size_t slot, gk_tag_t to)
{
    if (owners)
        owners[slot] = to;
    else if (to == 0)
        owned.reset(slot);
    else if (to == owner || owned.none())
    {
        // With no slot owned, the old `owner` value means nothing and may be replaced.
        owner = to;
        owned.set(slot);
    }
    else
    {
        owners = std::make_unique<gk_tag_t[]>(pageSize);
        for (std::size_t i = 0; i < pageSize; ++i)
            owners[i] = owned[i] ? owner : 0;
        owners[slot] = to;
    }
}

// Looks a tag up without making a compact point whole, which is why the accessors below go through
// it. At most one of the two parts is set.
EntityTable::Slot EntityTable::slot(gk_tag_t tag) const
{
    const Page* page = pageOf(tag);
    if (!page)
        return {};
    if (Entity* e = whole(page, slotOf(tag)))
        return {e, CompactPoint{}};
    return {nullptr, compact(page, slotOf(tag))};
}

// False leaves a whole entity in place, so the caller can delete it together with what it owns.
bool EntityTable::eraseCompactPoint(gk_tag_t tag)
{
    if (!slot(tag).point)
        return false;
    erase(tag);
    return true;
}

// count() takes 0 to mean not live, so an entity must be stored with a non-zero class.
int EntityTable::classOf(gk_tag_t tag) const
{
    const Slot s = slot(tag);
    return s.whole ? s.whole->cls : s.point ? GK_CLASS_point : 0;
}

gk_tag_t EntityTable::ownerOf(gk_tag_t tag) const
{
    const Slot s = slot(tag);
    return s.whole ? s.whole->owner : s.point ? s.point.owner() : 0;
}

void EntityTable::setOwner(gk_tag_t tag, gk_tag_t owner)
{
    const Slot s = slot(tag);
    if (s.whole)
        s.whole->owner = owner;
    else if (s.point)
        s.point.page->setOwnerAt(s.point.slot, owner);
}

// The pointer leads into the page or the entity, so it serves only until the point is erased or
// made whole.
const double* EntityTable::position(gk_tag_t tag) const
{
    const Slot s = slot(tag);
    if (s.whole)
        return s.whole->cls == GK_CLASS_point ? s.whole->position : nullptr;
    return s.point ? s.point.position : nullptr;
}

// Moves on to the next live slot, or to the end if none is left. Compact points are copied into
// m_point, so a loop over the table does not make them whole, but a reference to such a point is
// overwritten on the next step. Adding entities during a loop can lengthen m_pages and move the
// end away from the one the loop compares with.
void EntityTable::const_iterator::skip()
{
    const std::size_t end = m_t->m_pages.size() << pageBits;
    for (; m_i < end; ++m_i)
    {
        const Page* page = m_t->m_pages[m_i >> pageBits].get();
        if (!page)
        {
            // Goes to the page's last slot, and the loop's increment then enters the next page:
            // 4096 becomes 8191, then 8192.
            m_i |= pageSize - 1; // the whole page is empty
            continue;
        }
        const std::size_t slot = m_i & (pageSize - 1);
        // The assignment is intended: a null m_at tells operator* to give m_point instead.
        if ((m_at = whole(page, slot)))
            return;
        if (const CompactPoint point = compact(page, slot))
        {
            m_point.cls = GK_CLASS_point;
            m_point.owner = point.owner();
            std::memcpy(m_point.position, point.position, sizeof m_point.position);
            return;
        }
    }
}

Entity* FindEntity(gk_tag_t tag)
{
    return State().model.entities.find(tag);
}

// Pointers to other whole entities stay valid across this call, because each is held in its own
// allocation.
gk_tag_t AddEntity(const Entity& entity)
{
    Model& m = State().model;
    const gk_tag_t tag = m.nextTag++;
    m.entities.emplace(tag, entity);
    return tag;
}

namespace
{
// An empty list gives count 0 and a null array with GK_OK, without allocating. A failed allocation
// leaves the same two values.
template <typename Tags> gk_code_t HandOutTags(const Tags& tags, int* count, gk_tag_t** out)
{
    *count = 0;
    *out = nullptr;
    if (tags.empty())
        return GK_OK;
    void* block = nullptr;
    const gk_code_t code = GK_MEMORY_alloc(static_cast<int>(tags.size() * sizeof(gk_tag_t)), &block);
    if (code != GK_OK)
        return code;
    // The iterators of TagRuns spell the runs out: a run from 10 of length 3 is copied as 10, 11,
    // 12.
    std::copy(tags.begin(), tags.end(), static_cast<gk_tag_t*>(block));
    *out = static_cast<gk_tag_t*>(block);
    *count = static_cast<int>(tags.size());
    return GK_OK;
}
} // namespace

gk_code_t HandOut(const std::vector<gk_tag_t>& tags, int* count, gk_tag_t** out)
{
    return HandOutTags(tags, count, out);
}

gk_code_t HandOut(const TagRuns& tags, int* count, gk_tag_t** out)
{
    return HandOutTags(tags, count, out);
}

// Sets the owner on the point only; a body's list of geometry is left to the caller.
gk_tag_t AddPoint(const double position[3], gk_tag_t owner)
{
    Entity point;
    point.cls = GK_CLASS_point;
    point.owner = owner;
    std::memcpy(point.position, position, sizeof point.position);
    return AddEntity(point);
}

// The point must be free, which callers check first. The body is added before the vertex because
// the vertex records its tag.
gk_tag_t MakePointBody(gk_tag_t point)
{
    Entity body;
    body.cls = GK_CLASS_body;
    body.bodyType = GK_BODY_TYPE_point;
    const gk_tag_t bodyTag = AddEntity(body);
    Entity vertex;
    vertex.cls = GK_CLASS_vertex;
    vertex.owner = bodyTag;
    vertex.point = point;
    const gk_tag_t vertexTag = AddEntity(vertex);
    State().model.entities.setOwner(point, bodyTag);
    // AddEntity stored a copy, so the list is filled in the table's body and not in the local one.
    FindEntity(bodyTag)->vertices.push_back(vertexTag);
    return bodyTag;
}

// `out` is null after any failure. Asking for a point this way makes it whole; NeedPoint does not.
gk_code_t Need(const char* function, gk_tag_t tag, int cls, Entity*& out)
{
    out = nullptr;
    if (gk_code_t code = NeedSession(function))
        return code;
    Entity* e = FindEntity(tag);
    if (!e)
        return Fail(function, GK_ERR_bad_tag, "not a live entity", tag);
    if (cls && e->cls != cls)
        return Fail(function, GK_ERR_wrong_class, "entity of another class", tag);
    out = e;
    return GK_OK;
}

gk_code_t NeedPoint(const char* function, gk_tag_t tag)
{
    if (gk_code_t code = NeedSession(function))
        return code;
    const int cls = State().model.entities.classOf(tag);
    if (!cls)
        return Fail(function, GK_ERR_bad_tag, "not a live entity", tag);
    if (cls != GK_CLASS_point)
        return Fail(function, GK_ERR_wrong_class, "entity of another class", tag);
    return GK_OK;
}

} // namespace gelmorite

using namespace gelmorite;

namespace
{
// A query of one live entity of the class with one answer.
template <typename Out, typename F>
gk_code_t Ask(const char* function, gk_tag_t tag, int cls, Out* out, F answer)
{
    Entity* e = nullptr;
    if (gk_code_t code = Need(function, tag, cls, e))
        return code;
    if (!out)
        return Fail(function, GK_ERR_bad_argument, "no place for the answer");
    // Runs after all checks, so a failed query leaves the caller's variable unchanged.
    answer(*e, *out);
    return GK_OK;
}

// The member pointer decides the list type, and with it which HandOut is called: plain tags for
// vertices, runs for geoms.
template <typename List>
gk_code_t AskTags(const char* function, gk_tag_t body, List Entity::*list, int* n,
                  gk_tag_t** tags)
{
    Entity* b = nullptr;
    if (gk_code_t code = Need(function, body, GK_CLASS_body, b))
        return code;
    if (!n || !tags)
        return Fail(function, GK_ERR_bad_argument, "no place for the answer");
    return HandOut((*b).*list, n, tags);
}
} // namespace

extern "C"
{

    // A tag that is not live is a valid question here, answered with 0 and not reported as an
    // error.
    gk_code_t GK_ENTITY_is(gk_tag_t entity, gk_logical_t* is)
    {
        if (gk_code_t code = NeedSession("GK_ENTITY_is"))
            return code;
        if (!is)
            return Fail("GK_ENTITY_is", GK_ERR_bad_argument, "no place for the answer");
        *is = State().model.entities.count(entity) ? 1 : 0;
        return GK_OK;
    }

    gk_code_t GK_ENTITY_ask_class(gk_tag_t entity, int* entity_class)
    {
        if (gk_code_t code = NeedSession("GK_ENTITY_ask_class"))
            return code;
        const int cls = State().model.entities.classOf(entity);
        if (!cls)
            return Fail("GK_ENTITY_ask_class", GK_ERR_bad_tag, "not a live entity", entity);
        if (!entity_class)
            return Fail("GK_ENTITY_ask_class", GK_ERR_bad_argument, "no place for the answer");
        *entity_class = cls;
        return GK_OK;
    }

    gk_code_t GK_ENTITY_delete(gk_tag_t entity)
    {
        Entity* e = nullptr;
        if (gk_code_t code = Need("GK_ENTITY_delete", entity, 0, e))
            return code;
        // Deleting an owned entity alone would leave its owner listing a dead tag.
        if (e->owner)
            return Fail("GK_ENTITY_delete", GK_ERR_in_use,
                        e->cls == GK_CLASS_attrib ? "an attribute goes with its owner" : "owned by a body",
                        entity);
        // An attribute keeps its definition's tag in `point`, so the whole table is searched for
        // one that still uses this definition.
        if (e->cls == GK_CLASS_attdef)
            for (const auto& [tag, other] : State().model.entities)
                if (other.cls == GK_CLASS_attrib && other.point == entity)
                    return Fail("GK_ENTITY_delete", GK_ERR_in_use, "attributes of the definition exist", entity);
        DeleteEntity(entity);
        return GK_OK;
    }

    gk_code_t GK_POINT_create(double x, double y, double z, gk_tag_t* point)
    {
        if (gk_code_t code = NeedSession("GK_POINT_create"))
            return code;
        if (!point || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z))
            return Fail("GK_POINT_create", GK_ERR_bad_argument, "finite coordinates expected");
        const double position[3] = {x, y, z};
        *point = AddPoint(position, 0);
        return GK_OK;
    }

    gk_code_t GK_POINT_ask(gk_tag_t point, gk_vector_t* position)
    {
        if (gk_code_t code = NeedPoint("GK_POINT_ask", point))
            return code;
        if (!position)
            return Fail("GK_POINT_ask", GK_ERR_bad_argument, "no place for the answer");
        // NeedPoint has succeeded, so position() cannot be null here.
        std::memcpy(position->coord, State().model.entities.position(point), sizeof position->coord);
        return GK_OK;
    }

    gk_code_t GK_POINT_make_minimum_body(gk_tag_t point, gk_tag_t* body)
    {
        if (gk_code_t code = NeedPoint("GK_POINT_make_minimum_body", point))
            return code;
        if (!body)
            return Fail("GK_POINT_make_minimum_body", GK_ERR_bad_argument, "no place for the answer");
        if (State().model.entities.ownerOf(point))
            return Fail("GK_POINT_make_minimum_body", GK_ERR_in_use, "the point belongs to a body", point);
        *body = MakePointBody(point);
        return GK_OK;
    }

    gk_code_t GK_PART_add_geoms(gk_tag_t body, int n_geoms, const gk_tag_t* geoms)
    {
        Entity* b = nullptr;
        if (gk_code_t code = Need("GK_PART_add_geoms", body, GK_CLASS_body, b))
            return code;
        if (n_geoms < 0 || (n_geoms > 0 && !geoms))
            return Fail("GK_PART_add_geoms", GK_ERR_bad_argument, "bad geometry list");
        // Check all before changing any.
        EntityTable& table = State().model.entities;
        for (int i = 0; i < n_geoms; ++i)
        {
            const int cls = table.classOf(geoms[i]);
            if (!cls)
                return Fail("GK_PART_add_geoms", GK_ERR_bad_tag, "not a live entity", geoms[i]);
            if (cls != GK_CLASS_point)
                return Fail("GK_PART_add_geoms", GK_ERR_wrong_class, "only points can be added", geoms[i]);
            if (table.ownerOf(geoms[i]))
                return Fail("GK_PART_add_geoms", GK_ERR_in_use, "the geometry belongs to a body", geoms[i]);
        }
        // Repeats found by sorting: a pairwise search made a million points take minutes.
        if (n_geoms > 1)
        {
            // Sorting a copy keeps the caller's order for the body. The owner check above cannot
            // notice repeats, as no owner is set until the last loop: 5, 3, 5 sorts to 3, 5, 5 and
            // tag 5 is reported.
            std::vector<gk_tag_t> sorted(geoms, geoms + n_geoms);
            std::sort(sorted.begin(), sorted.end());
            const auto repeated = std::adjacent_find(sorted.begin(), sorted.end());
            if (repeated != sorted.end())
                return Fail("GK_PART_add_geoms", GK_ERR_bad_argument, "geometry given twice", *repeated);
        }
        for (int i = 0; i < n_geoms; ++i)
        {
            // Owner and list are changed together, so each point names the body that lists it. `b`
            // stays valid because setOwner moves no entity.
            table.setOwner(geoms[i], body);
            b->geoms.push_back(geoms[i]);
        }
        return GK_OK;
    }

    gk_code_t GK_PART_ask_geoms(gk_tag_t body, int* n_geoms, gk_tag_t** geoms)
    {
        return AskTags("GK_PART_ask_geoms", body, &Entity::geoms, n_geoms, geoms);
    }

    gk_code_t GK_BODY_ask_type(gk_tag_t body, int* body_type)
    {
        return Ask("GK_BODY_ask_type", body, GK_CLASS_body, body_type,
                   [](const Entity& e, int& out) { out = e.bodyType; });
    }

    gk_code_t GK_BODY_ask_vertices(gk_tag_t body, int* n_vertices, gk_tag_t** vertices)
    {
        return AskTags("GK_BODY_ask_vertices", body, &Entity::vertices, n_vertices, vertices);
    }

    gk_code_t GK_VERTEX_ask_point(gk_tag_t vertex, gk_tag_t* point)
    {
        return Ask("GK_VERTEX_ask_point", vertex, GK_CLASS_vertex, point,
                   [](const Entity& e, gk_tag_t& out) { out = e.point; });
    }

} // extern "C"
