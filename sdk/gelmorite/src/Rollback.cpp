// Rollback marks: each mark keeps the whole model, as bytes, in a delta of the host's store.
#include <cstdint>
#include <cstring>

#include "Kernel.h"

namespace gelmorite
{
namespace
{
// Every snapshot opens with these bytes, and RestoreModel compares them before it reads anything
// else. The layout carries no other mark of its form, so a change in what SnapshotModel writes
// needs a new value here, or old bytes would be misread.
const char kMagic[4] = {'G', 'K', 'M', '1'};
// Largest piece handed to the store in one call, and the size of the stack buffer in ReadDelta. A
// snapshot of 10000 bytes travels as 4096, 4096 and 1808, after its length.
const unsigned kSlice = 4096;

// The raw bytes go out in the machine's own order, so a snapshot is meant for the same kind of
// machine that wrote it.
void Put(std::string& out, std::int32_t v)
{
    out.append(reinterpret_cast<const char*>(&v), sizeof v);
}
// Keeping the bits rather than a printed number gives back exactly the same double.
void Put(std::string& out, double v)
{
    out.append(reinterpret_cast<const char*>(&v), sizeof v);
}

// Length in bytes, then the bytes without a terminator: "abc" takes 4 + 3 = 7 bytes, and a null
// inside the text survives.
void PutText(std::string& out, const std::string& text)
{
    Put(out, static_cast<std::int32_t>(text.size()));
    out.append(text);
}

// The item type picks the Put overload, while GetList reads sizeof(T) bytes per item, so both must
// agree on the width.
template <typename T> void PutList(std::string& out, const std::vector<T>& items)
{
    Put(out, static_cast<std::int32_t>(items.size()));
    for (const T& item : items)
        Put(out, item);
}

void PutTexts(std::string& out, const std::vector<std::string>& texts)
{
    Put(out, static_cast<std::int32_t>(texts.size()));
    for (const std::string& t : texts)
        PutText(out, t);
}

// A template because tags are held both in vectors and in TagRuns. Both give the same bytes, a
// count and then the single tags.
template <typename Tags> void PutTags(std::string& out, const Tags& tags)
{
    Put(out, static_cast<std::int32_t>(tags.size()));
    for (gk_tag_t t : tags)
        Put(out, t);
}

// Reads a snapshot front to back. m_at never passes the end, so the size minus m_at cannot wrap
// below zero; each reader tests what is left before it moves on. After a false the position may
// already be past a count, so the caller has to give up.
class Cursor
{
public:
    explicit Cursor(const std::string& bytes) : m_bytes(bytes) {}
    // Copies instead of casting, since a value may lie at any offset. T may be an array: the four
    // magic bytes are read in one go, and so is the position that was written double by double.
    template <typename T> bool Get(T& v)
    {
        if (m_bytes.size() - m_at < sizeof v)
            return false;
        std::memcpy(&v, m_bytes.data() + m_at, sizeof v);
        m_at += sizeof v;
        return true;
    }
    // The count is held against the bytes left before the resize, so a damaged count cannot ask
    // for a huge vector.
    bool GetTags(std::vector<gk_tag_t>& tags)
    {
        std::int32_t n = 0;
        if (!Get(n) || n < 0 || static_cast<std::size_t>(n) > (m_bytes.size() - m_at) / sizeof(gk_tag_t))
            return false;
        tags.resize(static_cast<std::size_t>(n));
        // The results can be ignored here, as the check above has shown that the bytes for all n
        // tags are there.
        for (gk_tag_t& t : tags)
            Get(t);
        return true;
    }
    bool GetTags(TagRuns& tags)
    {
        std::vector<gk_tag_t> list;
        if (!GetTags(list))
            return false;
        // Starts from an empty TagRuns and only after the whole list was read, so a failed read
        // leaves the caller's tags as they were.
        tags = TagRuns();
        for (gk_tag_t t : list)
            tags.push_back(t);
        return true;
    }
    // Same bound as for tags, by the width of T: with 40 bytes left, at most 5 doubles are
    // accepted.
    template <typename T> bool GetList(std::vector<T>& items)
    {
        std::int32_t n = 0;
        if (!Get(n) || n < 0 || static_cast<std::size_t>(n) > (m_bytes.size() - m_at) / sizeof(T))
            return false;
        items.resize(static_cast<std::size_t>(n));
        for (T& item : items)
            Get(item);
        return true;
    }
    bool GetText(std::string& text)
    {
        std::int32_t n = 0;
        if (!Get(n) || n < 0 || static_cast<std::size_t>(n) > m_bytes.size() - m_at)
            return false;
        text.assign(m_bytes, m_at, static_cast<std::size_t>(n));
        m_at += static_cast<std::size_t>(n);
        return true;
    }
    bool GetTexts(std::vector<std::string>& texts)
    {
        std::int32_t n = 0;
        // Each text takes at least its four byte length, which bounds the count: 40 bytes left
        // allow at most 10 texts. A single text can still run short, so the loop below checks
        // every one.
        if (!Get(n) || n < 0 || static_cast<std::size_t>(n) > (m_bytes.size() - m_at) / sizeof n)
            return false;
        texts.resize(static_cast<std::size_t>(n));
        for (std::string& t : texts)
            if (!GetText(t))
                return false;
        return true;
    }
    // Bytes left over mean that the reader and the writer disagree about the layout.
    bool AtEnd() const { return m_at == m_bytes.size(); }

private:
    const std::string& m_bytes;
    std::size_t m_at = 0;
};

// Asks the model being rebuilt, not State(), because that model is not the session's yet.
bool Refers(const Model& m, gk_tag_t tag, int cls)
{
    return m.entities.classOf(tag) == cls;
}
} // namespace

// The order of these writes is the format, and RestoreModel has to read in the same order. A new
// member of Entity that is not added to both is lost when the host goes back to a mark.
std::string SnapshotModel(const Model& model)
{
    std::string out(kMagic, sizeof kMagic);
    // Tag numbering is part of the model: after going back, new tags continue from where they
    // stood at the mark.
    Put(out, static_cast<std::int32_t>(model.nextTag));
    Put(out, static_cast<std::int32_t>(model.entities.size()));
    for (const auto& [tag, e] : model.entities)
    {
        Put(out, tag);
        Put(out, e.cls);
        Put(out, e.owner);
        for (double c : e.position)
            Put(out, c);
        Put(out, e.point);
        Put(out, e.bodyType);
        PutTags(out, e.vertices);
        PutTags(out, e.geoms);
        PutList(out, e.values);
        PutList(out, e.ints);
        PutTexts(out, e.texts);
        PutTags(out, e.edges);
        PutTags(out, e.faces);
        PutTags(out, e.attribs);
        Put(out, e.curve);
        Put(out, static_cast<std::int32_t>(e.fields.size()));
        for (const AttribField& f : e.fields)
        {
            PutList(out, f.ints);
            PutList(out, f.doubles);
            PutText(out, f.text);
        }
    }
    return out;
}

// Builds the model aside and hands it over as the last step, so on false the caller's model is
// untouched. The first pass reads the entities, the second checks how they refer to each other.
bool RestoreModel(const std::string& bytes, Model& out)
{
    Cursor c(bytes);
    char magic[4];
    std::int32_t nextTag = 0, count = 0;
    if (!c.Get(magic) || std::memcmp(magic, kMagic, sizeof magic) != 0 || !c.Get(nextTag) || !c.Get(count) ||
        count < 0)
        return false;
    Model m;
    m.nextTag = nextTag;
    for (std::int32_t i = 0; i < count; ++i)
    {
        gk_tag_t tag = 0;
        Entity e;
        // The reads run left to right and stop at the first failure, in the order of the writes in
        // SnapshotModel.
        if (!c.Get(tag) || !c.Get(e.cls) || !c.Get(e.owner) || !c.Get(e.position) || !c.Get(e.point) ||
            !c.Get(e.bodyType) || !c.GetTags(e.vertices) || !c.GetTags(e.geoms) || !c.GetList(e.values) ||
            !c.GetList(e.ints) || !c.GetTexts(e.texts) || !c.GetTags(e.edges) || !c.GetTags(e.faces) ||
            !c.GetTags(e.attribs) || !c.Get(e.curve))
            return false;
        std::int32_t fields = 0;
        // This count is not measured against the bytes left, so a fixed limit bounds the resize:
        // 1024 fields pass, 1025 do not.
        if (!c.Get(fields) || fields < 0 || fields > 1024)
            return false;
        e.fields.resize(static_cast<std::size_t>(fields));
        for (AttribField& f : e.fields)
            if (!c.GetList(f.ints) || !c.GetList(f.doubles) || !c.GetText(f.text))
                return false;
        // Tags run from 1 to nextTag - 1, so that a tag given out later cannot meet a restored
        // one. With nextTag 10, tag 9 passes and 10 is refused.
        if (tag <= 0 || tag >= nextTag || !m.entities.emplace(tag, std::move(e)))
            return false;
    }
    if (!c.AtEnd())
        return false;
    // A separate pass, because an entity may name a tag that stands later in the bytes.
    for (const auto& [tag, e] : m.entities)
    {
        // An attribute may sit on an entity of any class and keeps its definition's tag in point.
        // Other entities have no owner, or a body.
        if (e.cls == GK_CLASS_attrib ? !m.entities.count(e.owner) || !Refers(m, e.point, GK_CLASS_attdef)
                                     : e.owner && !Refers(m, e.owner, GK_CLASS_body))
            return false;
        if (e.cls == GK_CLASS_vertex && !Refers(m, e.point, GK_CLASS_point))
            return false;
        for (gk_tag_t v : e.vertices)
            if (!Refers(m, v, GK_CLASS_vertex))
                return false;
        for (gk_tag_t v : e.edges)
            if (!Refers(m, v, GK_CLASS_edge))
                return false;
        for (gk_tag_t v : e.faces)
            if (!Refers(m, v, GK_CLASS_face))
                return false;
        for (gk_tag_t v : e.attribs)
            if (!Refers(m, v, GK_CLASS_attrib))
                return false;
        // The edge queries and GK_TOPOL_find_box count on two parameters and two vertices. The
        // count test has to stand before at(), which throws for a tag that is absent.
        if (e.cls == GK_CLASS_edge && (e.values.size() != 2 || e.vertices.size() != 2 || !m.entities.count(e.curve) ||
                                       !IsCurveClass(m.entities.at(e.curve).cls)))
            return false;
        if (IsCurveClass(e.cls) && !ConsistentCurve(e))
            return false;
        for (gk_tag_t g : e.geoms)
            if (!Refers(m, g, GK_CLASS_point))
                return false;
        if (e.cls == GK_CLASS_transf && e.values.size() != 16)
            return false;
        // class, owner count, owners, field types; the name, then a name per field
        if (e.cls == GK_CLASS_attdef &&
            (e.texts.empty() || e.ints.size() < 2 || e.ints[1] < 0 ||
             static_cast<std::size_t>(e.ints[1]) > e.ints.size() - 2 ||
             e.ints.size() - 2 - static_cast<std::size_t>(e.ints[1]) != e.texts.size() - 1))
            return false;
    }
    // The snapshot leaves out model.attdefs, which is keyed by a definition's first text. This
    // runs after the checks, when every definition is known to have one.
    IndexAttdefs(m);
    out = std::move(m);
    return true;
}

// Forgets the marks even when the store refuses a remove; GK_SESSION_stop relies on this to leave
// none behind.
void DropAllMarks()
{
    Session& s = State();
    for (const auto& mark : s.marks)
        if (s.deltas.remove)
            s.deltas.remove(mark.second);
    s.marks.clear();
}

} // namespace gelmorite

using namespace gelmorite;

namespace
{
// Only GK_MARK_create asks this. Going to a mark and deleting one call the store without a test,
// which holds because GK_DELTA_register_callbacks refuses a change while marks exist.
bool DeltasReady(const Session& s)
{
    const gk_delta_cbs_t& d = s.deltas;
    return s.options.rollback == 1 && d.open_for_write && d.open_for_read && d.close && d.write && d.read &&
           d.remove;
}

// Writes the length and then the slices. After a successful open, any failure closes and removes
// the delta, so no half written one stays in the store.
gk_code_t WriteDelta(const gk_delta_cbs_t& d, gk_mark_t mark, const std::string& bytes, gk_delta_key_t& key)
{
    key = 0;
    if (d.open_for_write(mark, &key) != 0)
        return GK_ERR_delta;
    const std::uint32_t length = static_cast<std::uint32_t>(bytes.size());
    bool ok = d.write(key, sizeof length, reinterpret_cast<const char*>(&length)) == 0;
    for (std::size_t at = 0; ok && at < bytes.size(); at += kSlice)
    {
        const unsigned n = static_cast<unsigned>(std::min<std::size_t>(kSlice, bytes.size() - at));
        ok = d.write(key, n, bytes.data() + at) == 0;
    }
    // close stands first in the expression so that it runs after a failed write too.
    ok = d.close(key) == 0 && ok;
    if (!ok)
    {
        d.remove(key);
        return GK_ERR_delta;
    }
    return GK_OK;
}

// bytes must come in empty, since its size is the count of what has been read so far.
gk_code_t ReadDelta(const gk_delta_cbs_t& d, gk_delta_key_t key, std::string& bytes)
{
    if (d.open_for_read(key) != 0)
        return GK_ERR_delta;
    std::uint32_t length = 0;
    bool ok = d.read(key, sizeof length, reinterpret_cast<char*>(&length)) == 0;
    // Grows with what the store gives back, not with the length it claims.
    char slice[kSlice];
    while (ok && bytes.size() < length)
    {
        // The last piece is cut to what is missing, so the reads ask for the same sizes as the
        // writes did.
        const unsigned n = static_cast<unsigned>(std::min<std::size_t>(kSlice, length - bytes.size()));
        ok = d.read(key, n, slice) == 0;
        if (ok)
            bytes.append(slice, n);
    }
    ok = d.close(key) == 0 && ok;
    return ok ? GK_OK : GK_ERR_delta;
}

// The mark's entry, or null after reporting why there is none.
gk_code_t FindMark(const char* function, gk_mark_t mark, std::map<gk_mark_t, gk_delta_key_t>::iterator& it)
{
    if (gk_code_t code = NeedSession(function))
        return code;
    // On success the iterator points into the session's marks and stays good until that entry is
    // erased.
    it = State().marks.find(mark);
    return it == State().marks.end() ? Fail(function, GK_ERR_bad_mark, "no such mark") : GK_OK;
}
} // namespace

extern "C"
{

    // Numbers only go up and a deleted one is not used again, so in the ordered map the later
    // marks are the ones further on.
    gk_code_t GK_MARK_create(gk_mark_t* mark)
    {
        Session& s = State();
        if (gk_code_t code = NeedSession("GK_MARK_create"))
            return code;
        if (!mark)
            return Fail("GK_MARK_create", GK_ERR_bad_argument, "no place for the answer");
        if (!DeltasReady(s))
            return Fail("GK_MARK_create", GK_ERR_no_rollback, "the session keeps no marks");
        const gk_mark_t next = s.lastMark + 1;
        gk_delta_key_t key = 0;
        if (WriteDelta(s.deltas, next, SnapshotModel(s.model), key) != GK_OK)
            return Fail("GK_MARK_create", GK_ERR_delta, "the delta store refused the mark");
        // Moves on only once the delta is written, so a refused mark uses up no number and leaves
        // no entry.
        s.lastMark = next;
        s.marks[next] = key;
        *mark = next;
        return GK_OK;
    }

    // Goes back to the mark and drops the later ones, whose states no longer follow from the
    // model. The mark itself stays and can be used again. With marks 1, 2 and 3, going to 2
    // removes 3, and the next one created is 4.
    gk_code_t GK_MARK_goto(gk_mark_t mark)
    {
        Session& s = State();
        std::map<gk_mark_t, gk_delta_key_t>::iterator it;
        if (gk_code_t code = FindMark("GK_MARK_goto", mark, it))
            return code;
        std::string bytes;
        Model restored;
        if (ReadDelta(s.deltas, it->second, bytes) != GK_OK || !RestoreModel(bytes, restored))
            return Fail("GK_MARK_goto", GK_ERR_delta, "the delta store gave back other data");
        // Reached only with a model that was read and checked in full; until here a failure leaves
        // the model and the marks alone.
        s.model = std::move(restored);
        for (auto later = std::next(it); later != s.marks.end();)
        {
            s.deltas.remove(later->second);
            later = s.marks.erase(later);
        }
        return GK_OK;
    }

    // Leaves the model as it is. The entry goes even when the store refuses, so after that error
    // the mark is gone too.
    gk_code_t GK_MARK_delete(gk_mark_t mark)
    {
        Session& s = State();
        std::map<gk_mark_t, gk_delta_key_t>::iterator it;
        if (gk_code_t code = FindMark("GK_MARK_delete", mark, it))
            return code;
        // The key lives in the entry, so the store is called before the erase.
        const gk_code_t removed = s.deltas.remove(it->second);
        s.marks.erase(it);
        return removed == 0 ? GK_OK
                            : Fail("GK_MARK_delete", GK_ERR_delta, "the delta store refused the delete");
    }

} // extern "C"
