// Where converted nodes are recorded, how an object is matched against them, and node numbering.
#include <algorithm>
#include <climits>
#include <functional>
#include <string>

#include "common/PMIClassNames.h"
#include "config/ConfigOption.h"
#include "ryntk/RynkHierarchy.h"
#include "writer/RYNWriter.h"

namespace rynadapter
{
using namespace varnel60;
using varnel_api::Array;
using varnel_api::Object;
using varnel_api::Result;
using varnel_api::String;

// Remembers which node each converted view, instance or occurrence was written to, so that a later
// request for the same object, or an equivalent one, gets that node back. Registration files a
// node at the most specific level known. Lookup for an occurrence tries the plain view's node
// first, then its instance's, then the records of occurrences of the same part. The comparison
// functions decide when one object may stand for another, and the EquivalenceHash overloads have
// to change together with them. Numbers handed out or noted per name are kept in separate maps
// that ClearViewRegistry leaves alone.
ProductRevisionView* AsView(Object* object)
{
    return object && object->IsSubClass(varnelClassProductRevisionView) ? ProductRevisionView::Cast(object)
                                                                        : nullptr;
}

// Null and objects of another class both come back as null, so callers test the result instead of
// the class.
Instance* AsInstance(Object* object)
{
    return object && object->IsSubClass(varnelClassInstance) ? Instance::Cast(object) : nullptr;
}

namespace
{
constexpr int kNewFailed = 4;

// Exact comparison without a tolerance: placements that differ in the last bit count as different,
// and a matrix holding a NaN does not even equal itself.
bool SameMatrix(const varnel_api::Transf& a, const varnel_api::Transf& b)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (!(a(r, c) == b(r, c)))
                return false;
    return true;
}

// The running hash feeds into each step, so the order of calls matters. Objects meant to land in
// the same bucket must have their parts mixed in the same sequence.
void Mix(std::size_t& hash, std::size_t value)
{
    hash ^= value + 0x9e3779b97f4a7c15ull + (hash << 6) + (hash >> 2);
}

void MixPointer(std::size_t& hash, const void* pointer)
{
    Mix(hash, std::hash<const void*>()(pointer));
}

// Matrices equal under SameMatrix hash alike: -0 is hashed as 0.
void MixMatrix(std::size_t& hash, const varnel_api::Transf& matrix)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
        {
            const double value = matrix(r, c);
            Mix(hash, std::hash<double>()(value == 0.0 ? 0.0 : value));
        }
}
} // namespace

// An object that is null or cannot be resolved is skipped without touching the result, so the
// caller sees no error for it.
void RYNWriter::RegisterNode(Object* object, RynkHierarchy* node, Result& result)
{
    if (!object)
        return;
    ProductRevisionView* view = nullptr;
    Instance* instance = nullptr;
    Occurrence* occurrence = nullptr;
    if (!GetPartInstanceOccurrence(object, view, instance, occurrence).Ok())
        return;
    // The most specific level wins. An occurrence may come with its instance and view filled in as
    // well, and filing the node under the view would offer it to plain uses of the part.
    if (occurrence)
        RegisterOccurrenceNode(occurrence, node, result);
    else if (instance)
        RegisterInstanceNode(instance, node, result);
    else if (view)
        RegisterViewNode(view, node);
}

// Files a node under its part first and under the object second, which keeps later equivalence
// searches within objects of one part. Registering the same key again replaces the earlier node,
// unlike RegisterViewNode, where the first one stays.
template <typename Key>
void RYNWriter::RegisterInViewMap(varnel_api::Map<ProductRevisionView*, RegisteredNodes<Key>*>& maps,
                                  ProductRevisionView* view, Key* key, RynkHierarchy* node, Result& result)
{
    auto** map = maps.Find(view);
    if (!map)
    {
        auto* made = new RegisteredNodes<Key>;
        if (!made)
        {
            // The walk goes on without the entry, but the request hears of it.
            Result local;
            result.Merge(ReportError(local, kNewFailed, "RYNWriter", __LINE__));
            return;
        }
        map = &maps.Add(view, made)->second;
    }
    (*map)->own.Remove(key);
    (*map)->own.Add(key, node);
    // Once the hash index exists it has to follow every new entry, because FindEquivalentNode
    // builds it a single time and does not go back to the own map. Before that, the entry in own
    // is enough.
    if ((*map)->indexed)
        (*map)->alike[EquivalenceHash(key)][key] = node;
}

// Looks for a node of a different but equivalent object. The hash only narrows the candidates and
// the predicate decides, so a collision costs time but cannot give a wrong node; an equivalent
// pair with different hashes would be missed.
template <typename Key, typename Equivalent>
RynkHierarchy* RYNWriter::FindEquivalentNode(RegisteredNodes<Key>& nodes, Key* key, Equivalent equivalent) const
{
    // The index is built on the first search, so parts whose objects are found directly never pay
    // for hashing.
    if (!nodes.indexed)
    {
        for (auto& entry : nodes.own)
            nodes.alike[EquivalenceHash(entry.first)][entry.first] = entry.second;
        nodes.indexed = true;
    }
    auto bucket = nodes.alike.find(EquivalenceHash(key));
    if (bucket == nodes.alike.end())
        return nullptr;
    for (auto& entry : bucket->second)
        if (equivalent(key, entry.first))
            return entry.second;
    return nullptr;
}

// A part that is not a product revision view gives a null key, and instances of such parts share
// that one map. FindInstanceNodeFor derives the key the same way, so the two must stay alike.
void RYNWriter::RegisterInstanceNode(Instance* instance, RynkHierarchy* node, Result& result)
{
    RegisterInViewMap(m_viewInstanceNodes, AsView(GetInstancePart(instance)), instance, node, result);
}

void RYNWriter::RegisterOccurrenceNode(Occurrence* occurrence, RynkHierarchy* node, Result& result)
{
    RegisterInViewMap(m_viewOccurrenceNodes, AsView(GetOccurrencePart(occurrence)), occurrence, node, result);
}

// Keeps the first unit node registered for a view and ignores later ones. The subtype test has to
// come before the static_cast, and m_prvOrder gains an entry only together with the map, so it
// lists each view once in order of registration.
void RYNWriter::RegisterViewNode(ProductRevisionView* view, RynkHierarchy* node)
{
    if (view && node && node->isOfSubType(RynkUnitHierarchy::classTypeID) && !m_prvNodes.Contains(view))
    {
        m_prvNodes.Add(view, static_cast<RynkUnitHierarchy*>(node));
        m_prvOrder.push_back(view);
    }
}

// Deletes the per-part records allocated in RegisterInViewMap, but not the nodes they point to.
// The records must be deleted before the maps are cleared, since the maps hold the only pointers
// to them used here.
void RYNWriter::ClearViewRegistry()
{
    m_prvNodes.Clear();
    m_prvOrder.clear();
    for (auto& entry : m_viewInstanceNodes)
        delete entry.second;
    m_viewInstanceNodes.Clear();
    for (auto& entry : m_viewOccurrenceNodes)
        delete entry.second;
    m_viewOccurrenceNodes.Clear();
}

// Resolves the object into its levels and passes them to the overload below. On failure node is
// null, so an old value in the caller's variable cannot be mistaken for a match.
bool RYNWriter::FindConvertedNode(Object* object, RynkHierarchy*& node)
{
    node = nullptr;
    if (!object)
        return false;
    ProductRevisionView* view = nullptr;
    Instance* instance = nullptr;
    Occurrence* occurrence = nullptr;
    if (!GetPartInstanceOccurrence(object, view, instance, occurrence).Ok())
        return false;
    return FindConvertedNode(view, instance, occurrence, node);
}

// Checks the levels in the same order as RegisterNode. An occurrence is looked up by itself alone;
// its view and instance are derived again in FindOccurrenceNode.
bool RYNWriter::FindConvertedNode(ProductRevisionView* view, Instance* instance, Occurrence* occurrence,
                                  RynkHierarchy*& node) const
{
    // FindViewNode leaves node untouched when it finds nothing, so the null has to be set here.
    node = nullptr;
    if (occurrence)
        return FindOccurrenceNode(occurrence, node);
    if (instance)
        return FindInstanceNodeIn(view, instance, node);
    if (view)
        return FindViewNode(view, node);
    return false;
}

// Finds only the view's own registered node, with no search for an equivalent view.
bool RYNWriter::FindViewNode(ProductRevisionView* view, RynkHierarchy*& node) const
{
    RynkUnitHierarchy* const* found = m_prvNodes.Find(view);
    if (!found)
        return false;
    node = *found;
    return true;
}

bool RYNWriter::FindInstanceNodeFor(Instance* instance, RynkHierarchy*& node) const
{
    return FindInstanceNodeIn(AsView(GetInstancePart(instance)), instance, node);
}

// Prefers the view's node when the instance adds nothing to its part, so that plain instances
// share one node. Otherwise the instance's own entry is tried before the costlier search for an
// equivalent one. The view must be the instance's part, or null if that part is no view.
bool RYNWriter::FindInstanceNodeIn(ProductRevisionView* view, Instance* instance, RynkHierarchy*& node) const
{
    // InstanceMatchesView, with the view already known to be the instance's part.
    if (view && instance->NumberOfRepresentationURIs() == 0 && NamesMatch(instance, view, view) &&
        FindViewNode(view, node))
        return true;
    InstanceNodes* const* map = m_viewInstanceNodes.Find(view);
    if (!map)
        return false;
    if (RynkHierarchy* const* own = (*map)->own.Find(instance))
    {
        node = *own;
        return true;
    }
    node = FindEquivalentNode(**map, instance, [this](Instance* a, Instance* b) { return InstancesEquivalent(a, b); });
    return node != nullptr;
}

// Goes from the most widely shared node to the most specific: the view's, the instance's, the
// occurrence's own and last an equivalent occurrence's. A match at one level without a registered
// node there falls through to the next.
bool RYNWriter::FindOccurrenceNode(Occurrence* occurrence, RynkHierarchy*& node) const
{
    ProductRevisionView* view = AsView(GetOccurrencePart(occurrence));
    if (OccurrenceMatchesView(view, occurrence) && FindViewNode(view, node))
        return true;
    Instance* instance = AsInstance(GetOccurrenceInstance(occurrence));
    if (instance && InstanceStandsForOccurrence(instance, occurrence) && FindInstanceNodeFor(instance, node))
        return true;
    OccurrenceNodes* const* map = m_viewOccurrenceNodes.Find(view);
    if (!map)
        return false;
    if (RynkHierarchy* const* own = (*map)->own.Find(occurrence))
    {
        node = *own;
        return true;
    }
    node = FindEquivalentNode(**map, occurrence,
                              [this](Occurrence* a, Occurrence* b) { return OccurrencesEquivalent(a, b); });
    return node != nullptr;
}

// The negative test must come before the cast, which would turn -1 into a huge unsigned index. An
// index out of range gives null.
Object* RYNWriter::GetRepresentationURIObject(StructureUsage* usage, long index) const
{
    if (!usage || index < 0 || static_cast<std::size_t>(index) >= usage->NumberOfRepresentationURIs())
        return nullptr;
    return usage->ResolveRepresentationURI(static_cast<std::size_t>(index));
}

// Treats an occurrence's own representations and its URI references as one list, own ones first.
// With 2 own and 3 referenced, index 1 is an own one and index 3 becomes reference 1. Other usages
// have only the references.
Object* RYNWriter::GetUsageRepresentation(StructureUsage* usage, long index) const
{
    if (!usage || index < 0 || !usage->IsSubClass(varnelClassOccurrence))
        return GetRepresentationURIObject(usage, index);
    // Only an occurrence has representations of its own.
    auto* occurrence = Occurrence::Cast(usage);
    const long own = static_cast<long>(occurrence->NumberOfRepresentations());
    if (index < own)
        return occurrence->GetRepresentation(static_cast<std::size_t>(index));
    return GetRepresentationURIObject(usage, index - own);
}

// With naming method 10 (and, for instances, an assembly view) the two objects' node names must agree.
bool RYNWriter::NamesMatch(Object* a, Object* b, ProductRevisionView* view) const
{
    if (m_optionWords.nodeNaming != 10)
        return true;
    if (view && !IsViewAssembly(view))
        return true;
    return GetNodeName(a) == GetNodeName(b);
}

// Two instances are equivalent when they share the part object, list the same representation
// objects in the same order and, where names count, have the same node name. The transform is not
// compared, so two placements of one part can share a node.
bool RYNWriter::InstancesEquivalent(Instance* a, Instance* b) const
{
    if (a == b || !b)
        return true;
    if (!a)
        return false;
    Object* part = GetInstancePart(a);
    if (part != GetInstancePart(b))
        return false;
    const std::size_t uris = a->NumberOfRepresentationURIs();
    if (uris != b->NumberOfRepresentationURIs())
        return false;
    for (std::size_t i = 0; i < uris; ++i)
        if (GetRepresentationURIObject(a, static_cast<long>(i)) !=
            GetRepresentationURIObject(b, static_cast<long>(i)))
            return false;
    // A part that is no view gives a null here, which makes NamesMatch compare the names under
    // method 10.
    return NamesMatch(a, b, AsView(part));
}

std::size_t RYNWriter::EquivalenceHash(Instance* instance) const
{
    // What InstancesEquivalent compares: the part, the representations, and the name where it counts.
    std::size_t hash = 0;
    Object* part = GetInstancePart(instance);
    MixPointer(hash, part);
    const std::size_t uris = instance->NumberOfRepresentationURIs();
    Mix(hash, uris);
    for (std::size_t i = 0; i < uris; ++i)
        MixPointer(hash, GetRepresentationURIObject(instance, static_cast<long>(i)));
    ProductRevisionView* view = AsView(part);
    // Must be the same condition as in NamesMatch. If the name were mixed in where it is not
    // compared, equivalent instances would fall into different buckets and never be found.
    if (m_optionWords.nodeNaming == 10 && (!view || IsViewAssembly(view)))
        Mix(hash, std::hash<std::u16string>()(GetNodeName(instance).Str()));
    return hash;
}

std::size_t RYNWriter::EquivalenceHash(Occurrence* occurrence) const
{
    // What OccurrencesEquivalent compares at the occurrence's own level; a leaf's instance is left out.
    std::size_t hash = 0;
    MixPointer(hash, GetOccurrencePart(occurrence));
    const long combined =
        static_cast<long>(occurrence->NumberOfRepresentations() + occurrence->NumberOfRepresentationURIs());
    Mix(hash, static_cast<std::size_t>(combined));
    for (long i = 0; i < combined; ++i)
        MixPointer(hash, GetUsageRepresentation(occurrence, i));
    const std::size_t children = occurrence->NumberOfOccurrences();
    Mix(hash, children);
    // OccurrencesEquivalent may accept a leaf with an instance against one without, and it does
    // not compare the occurrences' own names. Hashing either would separate such pairs, so a leaf
    // stops here.
    if (children == 0)
        return hash;
    if (m_optionWords.nodeNaming == 10)
        Mix(hash, std::hash<std::u16string>()(GetNodeName(occurrence).Str()));
    // Only the children's parts and placements are mixed in, not their subtrees. Assemblies that
    // differ deeper down share a bucket, and the recursive comparison tells them apart.
    for (std::size_t c = 0; c < children; ++c)
    {
        Occurrence* child = occurrence->GetOccurrence(c);
        MixPointer(hash, GetOccurrencePart(child));
        varnel_api::Transf transform;
        if (GetOccurrenceTransform(child, transform, false).Ok())
            MixMatrix(hash, transform);
    }
    return hash;
}

// True when the instance can be written as its bare part: same part, no representations of its own
// and, where names count, the same name. A null instance adds nothing and so matches.
bool RYNWriter::InstanceMatchesView(ProductRevisionView* view, Instance* instance) const
{
    if (!instance)
        return true;
    if (!view || AsView(GetInstancePart(instance)) != view || instance->NumberOfRepresentationURIs() != 0)
        return false;
    return NamesMatch(instance, view, view);
}

// True when the occurrence adds nothing to what the instance already says, so the instance's node
// can serve for it. The occurrence must have no representations and its whole subtree must match
// the part's structure.
bool RYNWriter::InstanceStandsForOccurrence(Instance* instance, Occurrence* occurrence) const
{
    if (!occurrence)
        return true;
    if (!instance)
        return false;
    ProductRevisionView* part = AsView(GetInstancePart(instance));
    if (part != AsView(GetOccurrencePart(occurrence)))
        return false;
    if (occurrence->NumberOfRepresentations() != 0 || occurrence->NumberOfRepresentationURIs() != 0)
        return false;
    if (!OccurrenceMatchesView(part, occurrence))
        return false;
    return NamesMatch(occurrence, instance, part);
}

// Walks the occurrence tree alongside the view's structure and succeeds only if they agree in
// part, child count, placement and, where it counts, name. It recurses through the children,
// directly for part references and through InstanceStandsForOccurrence for instances.
bool RYNWriter::OccurrenceMatchesView(ProductRevisionView* view, Occurrence* occurrence) const
{
    if (!occurrence)
        return true;
    if (!view || AsView(GetOccurrencePart(occurrence)) != view)
        return false;
    if (occurrence->NumberOfRepresentations() != 0 || occurrence->NumberOfRepresentationURIs() != 0)
        return false;
    // Children are expected in the order of the references, instances first. With 2 instance and 1
    // part references, children 0 and 1 are checked against the instances and child 2 against part
    // reference 0.
    const std::size_t nI = view->NumberOfInstanceRefs();
    const std::size_t nP = view->NumberOfPartRefs();
    const std::size_t children = occurrence->NumberOfOccurrences();
    if (children != nI + nP)
        return false;
    if (children == 0)
    {
        // A leaf has no children to compare, but its instance may still carry a representation or
        // a name that the bare view lacks.
        Instance* instance = AsInstance(GetOccurrenceInstance(occurrence));
        return !instance || InstanceMatchesView(view, instance);
    }
    if (m_optionWords.nodeNaming == 10 && GetNodeName(occurrence) != GetNodeName(view))
        return false;
    for (std::size_t c = 0; c < children; ++c)
    {
        Occurrence* child = occurrence->GetOccurrence(c);
        varnel_api::Transf reference, own;
        // A part reference has no instance and so no transform to read; the default-constructed
        // matrix is then what the child's own transform must equal.
        Instance* instance = c < nI ? AsInstance(view->ResolveInstanceRef(c)) : nullptr;
        if (instance && !GetInstanceTransformContent(instance, reference).Ok())
            return false;
        if (!GetOccurrenceTransform(child, own, false).Ok() || !SameMatrix(reference, own))
            return false;
        if (c < nI ? !(instance && InstanceStandsForOccurrence(instance, child))
                   : !OccurrenceMatchesView(AsView(view->ResolvePartRef(c - nI)), child))
            return false;
    }
    return true;
}

// Compares the two trees level by level, with children paired by position, so the same children in
// another order are not equivalent. The cheap checks on part and counts come first to avoid most
// of the recursion.
bool RYNWriter::OccurrencesEquivalent(Occurrence* a, Occurrence* b) const
{
    if (a == b || !b)
        return true;
    if (!a)
        return false;
    if (GetOccurrencePart(a) != GetOccurrencePart(b))
        return false;
    if (a->NumberOfRepresentations() != b->NumberOfRepresentations() ||
        a->NumberOfRepresentationURIs() != b->NumberOfRepresentationURIs())
        return false;
    const long combined = static_cast<long>(a->NumberOfRepresentations() + a->NumberOfRepresentationURIs());
    for (long i = 0; i < combined; ++i)
        if (GetUsageRepresentation(a, i) != GetUsageRepresentation(b, i))
            return false;
    const std::size_t children = a->NumberOfOccurrences();
    if (children != b->NumberOfOccurrences())
        return false;
    // For leaves the instance decides. When only one side has an instance, the other stands for
    // the bare part, so that instance must add nothing to it.
    if (children == 0)
    {
        Instance* ia = AsInstance(GetOccurrenceInstance(a));
        Instance* ib = AsInstance(GetOccurrenceInstance(b));
        if (ia && ib)
            return InstancesEquivalent(ia, ib);
        if (ia)
            return InstanceMatchesView(AsView(GetOccurrencePart(b)), ia);
        if (ib)
            return InstanceMatchesView(AsView(GetOccurrencePart(a)), ib);
        return true;
    }
    if (m_optionWords.nodeNaming == 10 && GetNodeName(a) != GetNodeName(b))
        return false;
    for (std::size_t c = 0; c < children; ++c)
    {
        Occurrence* childA = a->GetOccurrence(c);
        Occurrence* childB = b->GetOccurrence(c);
        varnel_api::Transf ta, tb;
        // A transform that cannot be read counts as a difference, since sharing a node could then
        // put a child in the wrong place.
        if (!GetOccurrenceTransform(childA, ta, false).Ok() ||
            !GetOccurrenceTransform(childB, tb, false).Ok() || !SameMatrix(ta, tb) ||
            !OccurrencesEquivalent(childA, childB))
            return false;
    }
    return true;
}

// Picks a number for the name and records it. The candidate is the running counter plus one or,
// when a user value is configured, that value. If the name already has the candidate, the number
// after its largest is used. A negative result means that none was assigned.
int RYNWriter::GetInstanceNumber(Object* object, const String& name)
{
    // Past the largest int no number is left to hand out: the toolkit numbers the node then.
    const auto next = [](int number) { return number < INT_MAX ? number + 1 : -1; };
    if (!m_instanceNumberSet)
        m_instanceCounter = next(m_instanceCounter);
    else
    {
        // The option must hold exactly two strings, which are passed together to GetUserValue.
        // With any other count the counter keeps its value, and only the duplicate check below
        // moves it on.
        const Array<String>& entries = m_instanceNumberNames;
        if (entries.Count() == 2)
        {
            String value = GetUserValue(object, entries[0], entries[1]);
            if (value.IsEmpty())
                m_instanceCounter = next(m_instanceCounter);
            else
                ScanInt(value, m_instanceCounter);
        }
    }
    // No number: the toolkit numbers the node. Recording it would make the next request for the name
    // skip a number nobody holds, and every round trip would raise the ids by one.
    if (m_instanceCounter < 0)
        return m_instanceCounter;
    NumberRecord** found = m_instanceNumbers.Find(name);
    NumberRecord* handed = found ? *found : nullptr;
    if (!handed)
    {
        handed = new NumberRecord;
        if (!handed)
            return m_instanceCounter;
        m_instanceNumbers.Add(name, handed);
    }
    // A number above all before it joins the rising list: the largest handed out ends it.
    else if (handed->Contains(m_instanceCounter))
    {
        // With 3, 7 and 5 handed out for a name, a repeated 5 becomes 8 rather than 6. No further
        // check is needed, as nothing recorded is above the end of the list. The counter moves
        // too, so the next call continues from there.
        m_instanceCounter = next(handed->rising.back());
        if (m_instanceCounter < 0)
            return m_instanceCounter;
    }
    handed->Insert(m_instanceCounter);
    return m_instanceCounter;
}

RYNWriter::NumberRecord* RYNWriter::NumberRecordFor(const String& name)
{
    if (NumberRecord** found = m_numberRegistry.Find(name.Str()))
        return *found;
    auto* record = new NumberRecord;
    if (!record)
        return nullptr;
    // Points at the key held in the map entry, so the pointer is good only while that entry stays
    // in place.
    record->name = &m_numberRegistry.Add(name.Str(), record)->first;
    return record;
}

// Writes to m_numberRegistry, which IsInstanceNumberUsed reads. GetInstanceNumber keeps its own
// map, so numbers noted here do not influence what it hands out.
void RYNWriter::NoteInstanceNumber(const String& name, int number)
{
    if (NumberRecord* record = NumberRecordFor(name))
        record->Insert(number);
}

bool RYNWriter::IsInstanceNumberUsed(const String& name, int number) const
{
    NumberRecord* const* record = m_numberRegistry.Find(name.Str());
    return record && (*record)->Contains(number);
}

// The binary search relies on rising being sorted, which holds because Insert appends only values
// larger than the last.
bool RYNWriter::NumberRecord::Contains(int number) const
{
    return std::binary_search(rising.begin(), rising.end(), number) || (!others.empty() && others.count(number) != 0);
}

// Inserting 3, 7, 5, 7 leaves rising as 3, 7 and others as 5, with the second 7 dropped. Numbers
// that arrive in ascending order thus need only an append, and rising.back() is the largest number
// recorded.
void RYNWriter::NumberRecord::Insert(int number)
{
    if (rising.empty() || number > rising.back())
        rising.push_back(number);
    else if (!Contains(number))
        others.insert(number);
}

// Reads the version from a user value named by the option. Without an object, the option or its
// two strings, the version is 0.
int RYNWriter::GetVersionNumber(Object* object) const
{
    if (!object)
        return 0;
    ConfigOption* option =
        m_optionList ? m_optionList->Find(String("adapters/RYN/export/VersionNumber")) : nullptr;
    if (!option)
        return 0;
    // The version belongs to the part, so an instance or occurrence is replaced by the part it
    // refers to before the value is read.
    Object* source = object;
    if (IsInstanceOrProductInstance(object))
        source = GetInstancePart(Instance::Cast(object));
    else if (object->Is(varnelClassOccurrence))
        source = GetOccurrencePart(Occurrence::Cast(object));
    Array<String> entries = option->GetStringArrayValue();
    int version = 0;
    if (entries.Count() == 2)
        ScanInt(GetUserValue(source, entries[0], entries[1]), version);
    return version;
}

} // namespace rynadapter
