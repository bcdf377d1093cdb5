/*
 * Writes a node tree as indented lines of text and builds a tree from such lines. Dumper first
 * counts how nodes are shared, then prints each node once and refers to it by label afterwards.
 * Maker splits a line into tokens, finds the owning node by indentation and fills it. Links,
 * material references, layers and filters are collected while reading and applied in finish,
 * because a label may be used before its node appears. A word or field changed on one side has to
 * be changed on the other.
 */
#include "ryntk/RynkTextForm.h"

#include <cstdio>
#include <istream>
#include <locale>
#include <map>
#include <ostream>
#include <set>
#include <sstream>
#include <unordered_map>
#include <vector>

#include "RynkNodeAccess.h"
#include "RynkTextFormGeometry.h"
#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkLayerManager.h"
#include "ryntk/RynkMaterial.h"
#include "RynkPMIClasses.h"
#include "ryntk/RynkPMIKinds.h"
#include "RynkFeatureRecords.h"
#include "ryntk/RynkPMIEntity.h"
#include "ryntk/RynkPMIGlyph.h"

namespace
{
std::string quoted(const RynkString& text)
{
    const std::u16string& u = text.units();
    std::string out = "\"";
    for (std::size_t i = 0; i < u.size(); ++i)
    {
        char16_t c = u[i];
        // A pair has to be converted in one piece. Taken singly, each half would count as a lone
        // surrogate and be escaped.
        bool pair = c >= 0xD800 && c < 0xDC00 && i + 1 < u.size() && u[i + 1] >= 0xDC00 && u[i + 1] < 0xE000;
        if (pair)
        {
            out += RynkString::toUtf8(u.substr(i, 2));
            ++i;
        }
        else if (c == u'"' || c == u'\\')
        {
            out += '\\';
            out += static_cast<char>(c);
        }
        else if (c < 0x20 || c == 0x7F || (c >= 0xD800 && c < 0xE000))
        {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(c));
            out += escape;
        }
        else
            out += RynkString::toUtf8(std::u16string(1, c));
    }
    return out + "\"";
}

std::string number(double v, int digits)
{
    std::ostringstream s;
    s.imbue(std::locale::classic());
    s.precision(digits);
    s << v;
    return s.str();
}

// The bare PMI kinds and features by their number (rynkBareKind).
const char* const kBareKinds[] = {"", "annotation", "refgeom", "modelview", "designgroup", "viewset", "feature"};

// An annotation's validation values by kind (RynkValidationValues::Kind).
const char* const kValidationWords[] = {"vlength", "varea", "vcentroid"};

// Prints one tree and is used for one run. The counting pass has to finish before the first line
// is written, because a node's own line must carry its label if anything later refers to it.
class Dumper
{
public:
    explicit Dumper(std::ostream& out) : m_out(out) {}

    void run(RynkHierarchy* root)
    {
        countReferences(root);
        node(root, 0);
    }

private:
    void countReferences(RynkHierarchy* root)
    {
        // Walks the graph with an explicit stack. `seen` lets each node be expanded once, while
        // m_references still counts every link to it. A part that is a child of two assemblies is
        // expanded once and counted twice.
        std::vector<RynkHierarchy*> stack{root};
        std::set<RynkHierarchy*> seen{root};
        while (!stack.empty())
        {
            RynkHierarchy* n = stack.back();
            stack.pop_back();
            std::vector<RynkHierarchy*> next = RynkNodeAccess::children(n);
            if (n->isOfType(RynkTypeId::Instance))
                if (RynkHierarchy* placed = static_cast<RynkInstance*>(n)->getInstancedNode())
                    next.push_back(placed);
            // The placed node was pushed last, so next is longer than the list of children exactly
            // when there is one, and next.back() is it.
            if (n->isOfType(RynkTypeId::Instance) && !next.empty() &&
                next.size() > RynkNodeAccess::children(n).size())
                m_placedNodes.insert(next.back());
            for (RynkHierarchy* c : next)
            {
                ++m_references[c];
                if (seen.insert(c).second)
                    stack.push_back(c);
            }
            for (RynkAttrib* a : RynkNodeAccess::attribs(n))
                if (a->isOfType(RynkTypeId::Material))
                {
                    // Nodes that a material refers to need a label even if the tree reaches them
                    // only once, so they join the placed ones.
                    const RynkReference& reference = static_cast<RynkMaterial*>(a)->getReference();
                    int links = 0;
                    reference.numLinks(links);
                    for (int l = 0; l < links; ++l)
                    {
                        RynkReferenceLink link;
                        if (reference.getLink(l, link) && link.getNode())
                            m_placedNodes.insert(link.getNode());
                    }
                }
        }
    }

    std::string label(RynkHierarchy* n)
    {
        auto it = m_labels.find(n);
        // Labels are numbered in order of first use: the map is empty at the first call, which
        // gives @n1, and the next new node gets @n2. A later call for the same node returns the
        // same text.
        if (it == m_labels.end())
            it = m_labels.emplace(n, "@n" + std::to_string(m_labels.size() + 1)).first;
        return it->second;
    }

    // Prints a node in full the first time and as "child @label" after that. The node's line is
    // followed by its contents, then by the node it places, then by its children, all two spaces
    // deeper. Maker relies on this depth to find the owner.
    void node(RynkHierarchy* n, int depth)
    {
        std::string indent(static_cast<std::size_t>(depth) * 2, ' ');
        if (m_printed.count(n))
        {
            m_out << indent << "child " << label(n) << '\n';
            return;
        }
        // Marked before its contents and children are printed, so anything below that leads back
        // here gets a label and not another full copy.
        m_printed.insert(n);
        bool instance = n->isOfType(RynkTypeId::Instance);
        RynkHierarchy* placed = instance ? static_cast<RynkInstance*>(n)->getInstancedNode() : nullptr;
        m_out << indent;
        if (instance)
        {
            m_out << "instance";
            // A placed node printed earlier is named by of=. One not yet printed follows nested
            // under the instance instead, and Maker takes a node line under an instance without
            // of= as the node it places.
            if (placed && m_printed.count(placed))
                m_out << " of=" << label(placed);
            if (!RynkNodeAccess::ownName(n).isEmpty())
                m_out << " name=" << quoted(RynkNodeAccess::ownName(n));
        }
        else
            m_out << (n->isOfType(RynkTypeId::Assembly) ? "assembly " : "part ")
                  << quoted(RynkNodeAccess::ownName(n));
        fields(n);
        // The label is added only where another line may need it, so a node linked once and never
        // placed prints without one.
        if (m_references[n] > 1 || isPlaced(n))
            m_out << ' ' << label(n);
        m_out << '\n';
        contents(n, indent + "  ");
        if (placed && !m_printed.count(placed))
            node(placed, depth + 1);
        for (RynkHierarchy* child : RynkNodeAccess::children(n))
            node(child, depth + 1);
    }

    bool isPlaced(RynkHierarchy* n) const { return m_placedNodes.count(n) != 0; }

    void fields(RynkHierarchy* n)
    {
        int id = RynkNodeAccess::rawId(n);
        // Values equal to the default are left out here and below: -1 for the id, 0 for the
        // numbers, empty for the texts. nodeField is then not called for them and the new node
        // keeps its own default.
        if (id != -1)
            m_out << " id=" << id;
        int version = 0;
        n->getVersion(version);
        if (version != 0)
            m_out << " version=" << version;
        if (n->isOfSubType(RynkTypeId::UnitHierarchy))
        {
            auto* unit = static_cast<RynkUnitHierarchy*>(n);
            int units = 0, mass = 0, subNode = 0;
            unit->getUnits(units);
            unit->getMassUnits(mass);
            unit->getSubNode(subNode);
            if (units)
                m_out << " units=" << units;
            if (mass)
                m_out << " mass=" << mass;
            if (subNode)
                m_out << " subnode=" << subNode;
        }
        if (!RynkNodeAccess::fileName(n).isEmpty())
            m_out << " file=" << quoted(RynkNodeAccess::fileName(n));
        if (!RynkNodeAccess::appName(n).isEmpty())
            m_out << " app=" << quoted(RynkNodeAccess::appName(n));
        if (!RynkNodeAccess::appLabel(n).isEmpty())
            m_out << " label=" << quoted(RynkNodeAccess::appLabel(n));
        int kind = 0, direction = 0;
        RynkNodeAccess::sortOrder(n, kind, direction);
        if (kind || direction)
            m_out << " sort=" << kind << ',' << direction;
    }

    // Prints everything a node holds apart from other nodes. Within the attributes, an entity's
    // line comes first and its details follow directly, because the reader attaches details to the
    // last entity of the node.
    void contents(RynkHierarchy* n, const std::string& indent)
    {
        const auto* hidden = RynkNodeAccess::hidden(n);
        // The index is written from 1, as setHiddenIdentifier takes it, while the array counts
        // from 0. Empty ones are skipped.
        for (int h = 0; hidden && h < RynkHierarchy::hiddenIdentifierCount; ++h)
            if (!(*hidden)[h].isEmpty())
                m_out << indent << "hidden " << h + 1 << ' ' << quoted((*hidden)[h]) << '\n';
        if (n->isOfSubType(RynkTypeId::UnitHierarchy) && static_cast<RynkUnitHierarchy*>(n)->hasPMIDataManager())
            m_out << indent << "pmidata\n";
        for (RynkProperty* p : RynkNodeAccess::properties(n))
            property(p, indent);
        associations(n, indent);
        if (const RynkMassProperties* mass = n->massProperties())
            massProperties(*mass, indent);
        int version = 0, counts = 0;
        if (n->getPMIFidelityVersion(version))
            m_out << indent << "fidelity " << version << '\n';
        n->numValidationCounts(counts);
        for (int c = 0; c < counts; ++c)
        {
            int kind = 0, count = 0;
            n->getValidationCount(c, kind, count);
            m_out << indent << "vcount " << kind << ' ' << count << '\n';
        }
        RynkLayerManager* layers = RynkEntityFactory::getLayerManager();
        for (RynkLayer* layer : layers->layersOf(n))
        {
            int id = 0;
            layer->getId(id);
            m_out << indent << "layer " << id << '\n';
        }
        // Filters belong to the manager, not to a node, so all are searched for those owned by n.
        int filters = 0;
        layers->numLayerFilters(filters);
        for (int f = 0; f < filters; ++f)
            if (RynkLayerFilter* filter = layers->getLayerFilter(f))
                if (filter->getOwner() == n)
                    layerFilter(*filter, indent);
        for (RynkAttrib* a : RynkNodeAccess::attribs(n))
        {
            if (a->isOfSubType(RynkTypeId::Feature))
            {
                feature(static_cast<RynkFeature*>(a), indent);
                continue;
            }
            // An entity that also has a class in the PMI table is left to the pmi branch below,
            // which can write its fields; this branch writes only id, name and general attributes.
            if (rynkBareKind(a) && !rynk_pmi::classById(a->typeID()))
            {
                bareEntity(a, indent);
                continue;
            }
            if (a->isOfSubType(RynkTypeId::PMIEntity))
            {
                pmi(static_cast<RynkPMIGenericEntity*>(a), indent);
                continue;
            }
            if (a->isOfType(RynkTypeId::Material))
            {
                material(static_cast<RynkMaterial*>(a), indent);
                continue;
            }
            // Attributes that none of the tests match get no line in this loop.
            if (!a->isOfType(RynkTypeId::Transform))
                continue;
            m_out << indent << "transform";
            RynkString name;
            if (a->getName(name) && !name.isEmpty())
                m_out << " name=" << quoted(name);
            // All 16 elements are written, separated by spaces and not commas; transformLine
            // expects one token for each.
            for (int e = 0; e < 16; ++e)
                m_out << ' ' << number(static_cast<RynkTransform*>(a)->elements()[e], 17);
            m_out << '\n';
        }
        printGeometry(n, m_out, indent);
    }

    void feature(RynkFeature* f, const std::string& indent)
    {
        m_out << indent << "feature " << (f->typeID() ? f->typeID() : RynkTypeId::Feature);
        int id = -1;
        f->getId(id);
        if (id != -1)
            m_out << " id=" << id;
        RynkString name;
        if (f->getName(name) && !name.isEmpty())
            m_out << " name=" << quoted(name);
        m_out << '\n';
        generalAttributes(f, indent);
        featureBody(f, indent);
    }

    // Fields and parts; a part between "fpart TYPE" and "fend".
    void featureBody(RynkRefCounted* entity, const std::string& indent)
    {
        // A tri-strip set keeps its data as primitives and not in a field store, so it gets fstrip
        // lines and returns before the store is asked for. Each line holds the coordinates of one
        // strip, then its colour if it has one.
        if (entity->isOfSubType(RynkTypeId::TriStripSet))
        {
            const auto* set = static_cast<const RynkShape*>(entity);
            int count = 0;
            set->getNumPrimitives(count);
            for (int p = 0; p < count; ++p)
            {
                const float *xyz = nullptr, *rgb = nullptr;
                int vertices = 0, colours = 0;
                set->getVertexData(p, xyz, vertices);
                set->getColourData(p, rgb, colours);
                m_out << indent << "fstrip";
                for (int k = 0; k < 3 * vertices; ++k)
                    m_out << (k ? ',' : ' ') << number(xyz[k], 9);
                if (colours)
                    m_out << " rgb=" << number(rgb[0], 9) << ',' << number(rgb[1], 9) << ',' << number(rgb[2], 9);
                m_out << '\n';
            }
            return;
        }
        const RynkFieldStore* store = rynk_format::featureStore(entity);
        for (const auto& [no, value] : store->fieldValues())
        {
            // A field with no values at all still gets an "ints" line without numbers, so that the
            // field is there again after reading. A field that holds only reals or texts gets no
            // such line.
            if (!value.ints.empty() || (value.reals.empty() && value.texts.empty()))
            {
                m_out << indent << "ffield " << no << " ints";
                for (std::size_t k = 0; k < value.ints.size(); ++k)
                    m_out << (k ? ',' : ' ') << value.ints[k];
                m_out << '\n';
            }
            if (!value.reals.empty())
            {
                m_out << indent << "ffield " << no << " reals";
                for (std::size_t k = 0; k < value.reals.size(); ++k)
                    m_out << (k ? ',' : ' ') << number(value.reals[k], 17);
                m_out << '\n';
            }
            for (const RynkString& text : value.texts)
                m_out << indent << "ffield " << no << " text " << quoted(text) << '\n';
        }
        for (RynkRefCounted* part : store->parts())
        {
            // Parts can hold parts, so the body is printed recursively. The lines of a part are
            // not indented any deeper; "fend" alone tells the reader where it stops.
            m_out << indent << "fpart " << part->typeID() << '\n';
            featureBody(part, indent);
            m_out << indent << "fend\n";
        }
    }

    void bareEntity(RynkAttrib* a, const std::string& indent)
    {
        const int kind = rynkBareKind(a);
        m_out << indent << "entity " << kBareKinds[kind];
        int id = -1;
        // Kind 6 is a feature, which gets its id through another class than the PMI kinds do. The
        // cast has to follow the kind.
        if (kind == 6)
            static_cast<RynkFeature*>(a)->getId(id);
        else
            static_cast<RynkPMIEntity*>(a)->getId(id);
        if (id != -1)
            m_out << " id=" << id;
        RynkString name;
        if (a->getName(name) && !name.isEmpty())
            m_out << " name=" << quoted(name);
        m_out << '\n';
        generalAttributes(a, indent);
    }

    void generalAttributes(RynkAttrib* a, const std::string& indent)
    {
        RynkGeneralAttributes* attributes = rynkGeneralAttributes(a);
        int count = 0;
        if (attributes)
            attributes->numGeneralAttributes(count);
        for (int i = 0; i < count; ++i)
        {
            RynkString text, value, category, unit;
            // These starting values are the same as the defaults in generalAttributeLine.
            int measure = -1, type = 6, editable = 0, values = 0;
            attributes->getGeneralAttribute(i, text, value, category, unit, measure, type, editable);
            m_out << indent << "genattr " << quoted(text) << ' ' << quoted(value);
            if (!unit.isEmpty())
                m_out << " unit=" << quoted(unit);
            if (!category.isEmpty())
                m_out << " category=" << quoted(category);
            m_out << " measure=" << measure << " type=" << type << " editable=" << editable;
            attributes->numGeneralAttributeListValues(i, values);
            // The list values follow as item= fields on the same line, in index order, as many as
            // the attribute has. `text` is reused here, which is fine because the attribute's name
            // has been printed.
            for (int v = 0; v < values; ++v)
            {
                attributes->getGeneralAttributeListValue(i, v, text);
                m_out << " item=" << quoted(text);
            }
            m_out << '\n';
        }
        if (a->isOfSubType(RynkTypeId::PMIAnnotation))
            for (int k = 0; k < RynkValidationValues::KindCount; ++k)
                for (const RynkValidationValues::Value& v : static_cast<RynkPMIAnnotation*>(a)->validationValues(k))
                {
                    m_out << indent << kValidationWords[k] << ' ' << v.type;
                    // A centroid writes its type and three coordinates without a unit. A length or
                    // area writes its type, one value and the unit code. The reader checks the
                    // token count, 5 against 4 with the word included.
                    for (int i = 0; i < (k == RynkValidationValues::Centroid ? 3 : 1); ++i)
                        m_out << ' ' << number(v.values[i], 17);
                    if (k != RynkValidationValues::Centroid)
                        m_out << ' ' << v.units;
                    m_out << '\n';
                }
    }

    void massProperties(const RynkMassProperties& mass, const std::string& indent)
    {
        // The order of these names is the order of the value indices and bits, and massLine has
        // the same table. Both have to change together.
        static const char* const names[] = {"mass",      "area",      "volume",  "density",
                                            "centre",    "thickness", "inertia", "modulus"};
        for (int asserted = 0; asserted < 2; ++asserted)
        {
            if (!mass.present[asserted])
                continue;
            m_out << indent << "massprops " << (asserted ? "asserted" : "computed");
            for (int v = 0; v < RynkMassProperties::ValueCount; ++v)
            {
                // Bit v of `present` tells whether value v was given, so 0b101 prints mass and
                // volume only. The numbers of all values lie in one array, value v taking width(v)
                // of them from offset(v).
                if (!(mass.present[asserted] & (1u << v)))
                    continue;
                m_out << ' ' << names[v] << '=';
                for (int i = 0; i < RynkMassProperties::width(v); ++i)
                    m_out << (i ? "," : "") << number(mass.values[asserted][RynkMassProperties::offset(v) + i], 17);
            }
            m_out << '\n';
        }
    }

    void layerFilter(const RynkLayerFilter& filter, const std::string& indent)
    {
        RynkString name;
        filter.getName(name);
        m_out << indent << "layerfilter " << quoted(name);
        int count = 0;
        filter.numLayers(count);
        for (int i = 0; i < count; ++i)
        {
            int number = 0;
            filter.getLayer(i, number);
            m_out << (i ? "," : " layers=") << number;
        }
        if (filter.isActive())
            m_out << " active";
        m_out << '\n';
    }

    void material(RynkMaterial* m, const std::string& indent)
    {
        static const char* const channels[] = {"ambient", "diffuse", "specular", "emission"};
        RynkString name;
        m->getName(name);
        m_out << indent << "material " << quoted(name);
        int inheritance = 0;
        m->getInheritance(inheritance);
        if (inheritance)
            m_out << " inherit=" << inheritance;
        for (int c = 0; c < RynkMaterial::channelCount; ++c)
        {
            m_out << ' ' << channels[c] << '=';
            for (int i = 0; i < 4; ++i)
                m_out << (i ? "," : "") << number(m->channel(c)[i], 9);
            // A fifth number in a channel is its inheritance, written only when it is not 0. Four
            // numbers read back as inheritance 0.
            if (m->channelInheritance(c))
                m_out << ',' << m->channelInheritance(c);
        }
        int alpha = 0;
        m->getDiffuseAlphaInheritance(alpha);
        if (alpha)
            m_out << " alphainherit=" << alpha;
        float shininess = 0.0f;
        m->getShininess(shininess);
        if (shininess != 0.0f)
            m_out << " shininess=" << number(shininess, 9);
        const RynkReference& reference = m->getReference();
        int links = 0;
        reference.numLinks(links);
        for (int l = 0; l < links; ++l)
        {
            RynkReferenceLink link;
            reference.getLink(l, link);
            // A link without a node still takes its place in the list, as @none, so the number and
            // order of links are kept.
            m_out << (l ? "," : " ref=") << (link.getNode() ? label(link.getNode()) : std::string("@none"));
        }
        RynkString path;
        reference.getPath(path);
        if (!path.isEmpty())
            m_out << " path=" << quoted(path);
        m_out << '\n';
    }

    // An entity and then its members (a callout's parameter dimensions, ...), each filled by the lines
    // after its own.
    void pmi(RynkPMIGenericEntity* e, const std::string& indent)
    {
        pmiEntity("pmi", e, indent);
        for (int i = 0; i < e->numMembers(); ++i)
            pmiEntity("pmimember", const_cast<RynkPMIGenericEntity*>(e->member(i)), indent); // read only
    }

    void pmiEntity(const char* word, RynkPMIGenericEntity* e, const std::string& indent)
    {
        const int type = e->typeID();
        const rynk_pmi::ClassInfo* tableClass = rynk_pmi::classById(type);
        m_out << indent << word << ' '
              << (tableClass                                    ? tableClass->text
                  : type == RynkTypeId::PMIFolder               ? "folder"
                  : type == RynkTypeId::PMIContainer            ? "container"
                  : e->isOfSubType(RynkTypeId::PMIVisualEntity) ? "visual"
                                                                : "generic");
        RynkString text;
        if (e->getName(text) && !text.isEmpty())
            m_out << " name=" << quoted(text);
        int id = -1, cad = 0, pmiType = 0, count = 0;
        e->getId(id);
        e->getCadType(cad);
        e->getPMIType(pmiType, text);
        m_out << " id=" << id << " cad=" << cad << " type=" << pmiType;
        if (!text.isEmpty())
            m_out << " typename=" << quoted(text);
        m_out << '\n';
        e->numProperties(count);
        for (int i = 0; i < count; ++i)
        {
            RynkString name, value;
            int valueType = 0;
            e->getAttrProperty(i, name, value, valueType);
            m_out << indent << "pmiattr " << quoted(name) << ' ' << quoted(value) << ' ' << valueType << '\n';
        }
        // The count still holds the number of attribute properties. Without this reset the loop
        // below would run for an entity that is not visual, with a null pointer.
        count = 0;
        auto* visual = e->isOfSubType(RynkTypeId::PMIVisualEntity) ? static_cast<RynkPMIVisualEntity*>(e) : nullptr;
        if (visual)
            visual->numReference(count);
        for (int i = 0; i < count; ++i)
        {
            RynkPMIReference reference;
            int code = 0, origin = 0, entityType = -1, entityId = -1;
            visual->getReference(i, reference, code, origin);
            reference.getEntityType(entityType);
            reference.getEntityId(entityId);
            reference.getPath(text);
            m_out << indent << "pmiref type=" << entityType << " id=" << entityId << " code=" << code
                  << " origin=" << origin << " path=" << quoted(text) << '\n';
        }
        fields(e, indent);
        generalAttributes(e, indent);
    }

    // The table fields of a PMI entity; a sub-object's between "pmichild" and "pmiend".
    void fields(const RynkPMIGenericEntity* e, const std::string& indent)
    {
        for (const auto& [fieldNumber, value] : e->fieldValues())
        {
            // A value whose number the table does not know for this entity has no name to write it
            // under and is skipped.
            const rynk_pmi::FieldInfo* f = rynk_pmi::fieldOf(e, fieldNumber);
            if (!f)
                continue;
            if (f->kind == rynk_pmi::Kind::Child)
            {
                for (const RynkHeld<RynkPMIGenericEntity>& child : value.children)
                {
                    RynkString name;
                    m_out << indent << "pmichild " << f->name;
                    if (child.get()->getName(name) && !name.isEmpty())
                        m_out << " name=" << quoted(name);
                    m_out << '\n';
                    // Sub-objects can hold sub-objects, so this calls itself. The deeper indent is
                    // for the reader's eye only: Maker pairs pmichild and pmiend by a stack, and
                    // indentation settles only the owning node.
                    fields(child.get(), indent + "  ");
                    m_out << indent << "pmiend\n";
                }
                continue;
            }
            if (f->kind == rynk_pmi::Kind::Text)
            {
                for (const RynkString& item : value.texts)
                    m_out << indent << "pmifield " << f->name << ' ' << quoted(item) << '\n';
                continue;
            }
            // Lists of numbers take a line per item, so that a line always adds what it says.
            std::vector<std::string> items;
            for (int v : value.ints)
                items.push_back(std::to_string(v));
            for (double v : value.reals)
                items.push_back(number(v, 17));
            // Anything but a list goes on one line, such as 1,2,3, and replaces the field when
            // read. A list of the same numbers takes three lines, each of which adds an item.
            const bool whole = f->shape != rynk_pmi::Shape::List;
            std::string joined;
            for (const std::string& item : items)
            {
                if (!whole)
                    m_out << indent << "pmifield " << f->name << ' ' << item << '\n';
                joined += (joined.empty() ? "" : ",") + item;
            }
            // An empty array is written as "none", since the line needs a value token.
            if (whole)
                m_out << indent << "pmifield " << f->name << ' ' << (joined.empty() ? "none" : joined) << '\n';
        }
    }

    void associations(RynkHierarchy* n, const std::string& indent)
    {
        int count = 0;
        n->numPMIAssociations(count);
        for (int i = 0; i < count; ++i)
        {
            int code = 0, firstType = -1, firstId = -1, secondType = -1, secondId = -1;
            RynkPMIReference first, second;
            n->getPMIAssociation(i, code, first, second);
            first.getEntityType(firstType);
            first.getEntityId(firstId);
            second.getEntityType(secondType);
            second.getEntityId(secondId);
            RynkString path;
            second.getPath(path);
            m_out << indent << "pmiassoc code=" << code << " first=" << firstType << ',' << firstId
                  << " second=" << secondType << ',' << secondId;
            if (!path.isEmpty())
                m_out << " path=" << quoted(path);
            m_out << '\n';
        }
    }

    void property(RynkProperty* p, const std::string& indent)
    {
        RynkString key, text;
        p->getName(key);
        m_out << indent << "property " << quoted(key);
        int integer = 0;
        float real = 0.0f;
        RynkDateTime when;
        // Each overload of getInternal is tried in turn and the first that succeeds names the
        // kind. If none does, the kind number is written with no value, the form that propertyLine
        // calls numbered.
        if (p->getInternal(text))
            m_out << " string " << quoted(text);
        else if (p->getInternal(integer))
            m_out << " int " << integer;
        else if (p->getInternal(real))
            m_out << " real " << number(real, 9);
        else if (p->getInternal(when))
        {
            p->getValueText(text);
            m_out << " datetime " << text.toUtf8();
        }
        else
        {
            int kind = 0;
            p->getSubType(kind);
            m_out << ' ' << kind;
        }
        int flags = 0, first = 0, second = 0, inheritance = 0;
        p->getFlags(flags);
        p->getCreationFlags(first, second);
        p->getInheritance(inheritance);
        if (flags)
            m_out << " flags=" << flags;
        if (first || second)
            m_out << " create=" << first << ',' << second;
        if (inheritance)
            m_out << " inherit=" << inheritance;
        m_out << '\n';
    }

    std::ostream& m_out;
    std::unordered_map<RynkHierarchy*, int> m_references;
    std::set<RynkHierarchy*> m_placedNodes;
    std::unordered_map<RynkHierarchy*, std::string> m_labels;
    std::set<RynkHierarchy*> m_printed;
};
} // namespace

// A null root writes nothing. Each call uses a new Dumper, so labels start from @n1 in every dump.
void RynkTextForm::dump(RynkHierarchy* root, std::ostream& out)
{
    if (root)
        Dumper(out).run(root);
}

namespace
{
// A word of a line: bare characters and quoted pieces run together until white space. A quoted piece
// may hold spaces and the escapes \" \\ and \uXXXX (one UTF-16 unit).
struct Token
{
    std::u16string units;
    bool quoted = false;                       // began with a quote: never a key=value
    std::size_t equals = std::u16string::npos; // the first "=" outside quotes
    std::string utf8() const { return RynkString::toUtf8(units); }
};

// Splits a line into words. Bytes gather in `pending` and are decoded in whole runs, so a UTF-8
// sequence is never cut. For name="a b" the result is one token with the units name=a b and equals
// at 4.
bool tokenize(const std::string& line, std::vector<Token>& tokens, std::string& error)
{
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    std::size_t i = 0;
    while (true)
    {
        while (i < line.size() && space(line[i]))
            ++i;
        // A "#" starts a comment only where a word would begin; inside a word, as in a#b, it is an
        // ordinary character.
        if (i >= line.size() || line[i] == '#')
            return true;
        Token token;
        token.quoted = line[i] == '"';
        std::string pending;
        auto flush = [&]
        {
            token.units += RynkString::fromUtf8(pending.data(), pending.size());
            pending.clear();
        };
        bool inQuotes = false;
        while (i < line.size() && (inQuotes || !space(line[i])))
        {
            char c = line[i++];
            if (c == '"')
                inQuotes = !inQuotes;
            else if (inQuotes && c == '\\')
            {
                if (i >= line.size())
                    break;
                // After a backslash any character but u stands for itself, which covers the quote
                // and the backslash that quoted() escapes.
                char e = line[i++];
                unsigned value = 0;
                if (e != 'u')
                    pending += e;
                else if (i + 4 <= line.size() && std::sscanf(line.substr(i, 4).c_str(), "%4x", &value) == 1)
                {
                    // The bytes before the escape must go in first to keep the order. The unit is
                    // then appended directly, not through UTF-8, so a lone surrogate survives.
                    flush();
                    token.units += static_cast<char16_t>(value);
                    i += 4;
                }
                else
                {
                    error = "bad \\u escape";
                    return false;
                }
            }
            else
            {
                // Only the first "=" outside quotes counts: a=b=c has the key a and the value b=c.
                // Flushing first makes `equals` an index into the UTF-16 units and not into the
                // bytes.
                if (c == '=' && !inQuotes && !token.quoted && token.equals == std::u16string::npos)
                {
                    flush();
                    token.equals = token.units.size();
                }
                pending += c;
            }
        }
        if (inQuotes)
        {
            error = "unterminated quoted text";
            return false;
        }
        flush();
        tokens.push_back(token);
    }
}

bool toInt(const std::string& text, int& value)
{
    std::istringstream s(text);
    s.imbue(std::locale::classic());
    long long v = 0;
    // Reading has to stop exactly at the end of the text, so 12x and an empty text fail. Going
    // through a wider type lets a number outside 32 bits be refused instead of cut.
    if (!(s >> v) || !s.eof() || v < INT32_MIN || v > INT32_MAX)
        return false;
    value = static_cast<int>(v);
    return true;
}

bool toDouble(const std::string& text, double& value)
{
    std::istringstream s(text);
    s.imbue(std::locale::classic());
    return (s >> value) && s.eof();
}

bool toPair(const std::string& text, int& a, int& b)
{
    std::size_t comma = text.find(',');
    return comma != std::string::npos && toInt(text.substr(0, comma), a) && toInt(text.substr(comma + 1), b);
}

// Builds one tree from the lines of a stream. It owns a reference to every node it makes until it
// is destroyed, so a failure on any line needs no clean-up of its own. The remaining members track
// what the next line belongs to and what waits for finish.
class Maker
{
public:
    // Drops the reference taken when each node was made. In a successful run the root has one more
    // by then, taken for the caller.
    ~Maker()
    {
        for (RynkHierarchy* n : m_nodes)
            n->unref();
    }

    RynkHierarchy* run(std::istream& in, std::string& error)
    {
        std::string line;
        // The first bad line ends the reading, and its number goes in front of the reason. Lines
        // that are blank or hold only a comment give no tokens and so never reach statement.
        while (std::getline(in, line))
        {
            ++m_line;
            std::size_t indent = 0;
            // Only spaces count towards the indent; tokenize accepts tabs as white space, but they
            // do not make a line deeper.
            while (indent < line.size() && line[indent] == ' ')
                ++indent;
            std::vector<Token> tokens;
            std::string reason;
            if (!tokenize(line, tokens, reason) || (!tokens.empty() && !statement(indent, tokens, reason)))
            {
                error = "line " + std::to_string(m_line) + ": " + reason;
                return nullptr;
            }
        }
        std::string reason;
        if (!m_root)
            reason = "no node described";
        else
            finish(reason);
        if (!reason.empty())
        {
            error = reason;
            return nullptr;
        }
        // The caller's own reference, which keeps the root alive when ~Maker drops the references
        // in m_nodes.
        m_root->ref();
        return m_root;
    }

private:
    // A node whose lines may still follow, and the indent of its own line. On the stack the
    // indents rise strictly from bottom to top, as owner removes equal and deeper ones first.
    struct Open
    {
        std::size_t indent;
        RynkHierarchy* node;
    };
    // A child link or placement made once every label is known.
    struct Link
    {
        RynkHierarchy* from;
        bool place;
        RynkHierarchy* node; // or, when null, the label
        std::string label;
        int line;
    };

    RynkHierarchy* owner(std::size_t indent)
    {
        // Closes each node at this indent or deeper; the one left on top owns the line. With nodes
        // open at 0, 2 and 4, a line at indent 2 closes the last two and belongs to the node at 0.
        while (!m_open.empty() && m_open.back().indent >= indent)
            m_open.pop_back();
        return m_open.empty() ? nullptr : m_open.back().node;
    }

    // "glyphset ID NAME" (re)makes a glyph set of the process; "glyph ID CODE KIND X,Y,..." adds a
    // primitive (triangles, strip or fan of 2-D vertices in the glyph cell) to the character's glyph.
    bool glyphLine(const std::string& word, const std::vector<Token>& t, std::string& error)
    {
        int id = 0, code = 0, kind = -1;
        if (word == "glyphset")
        {
            if (t.size() != 3 || !toInt(t[1].utf8(), id) || id >= 0)
                return error = "glyphset needs a negative id and a name", false;
            RynkPMIGlyphSetTable::setGlyphSet(id, RynkString(t[2].units));
            return true;
        }
        static const char* const kinds[] = {"triangles", "strip", "fan"};
        // The index of the word in this table is the kind number passed to addPrimitive, so the
        // order matters. With any other number of tokens the loop does not run, and kind stays at
        // -1.
        for (int k = 0; t.size() == 5 && k < 3; ++k)
            if (t[3].utf8() == kinds[k])
                kind = k;
        std::vector<double> values;
        RynkPMIGlyph* glyph = nullptr;
        if (t.size() != 5 || !toInt(t[1].utf8(), id) || !toInt(t[2].utf8(), code) || code < 0 || code > 0xFFFF ||
            kind < 0 || !toDoubles(t[4].utf8(), values) || values.size() < 2 || values.size() % 2 != 0)
            return error = "glyph needs a glyph set id, a character code, triangles, strip or fan and x,y values",
                   false;
        RynkString name;
        int count = 0;
        int* codes = nullptr;
        RynkPMIGlyph** glyphs = nullptr;
        const bool known = RynkPMIGlyphSetTable::getGlyphSet(id, name, count, codes, glyphs);
        // getGlyphSet is used here only to learn whether the set exists. The glyphs and both
        // arrays it hands out are released at once, before the result is looked at, so that
        // neither way out keeps them.
        for (int k = 0; k < count; ++k)
            glyphs[k]->unref();
        RynkEntityFactory::deleteMemory(codes);
        RynkEntityFactory::deleteMemory(glyphs);
        if (!known)
            return error = "glyph of a glyph set not made", false;
        if (RynkPMIGlyphSetTable::getGlyphSetCharacter(id, code, glyph) && !glyph->isOfType(RynkPMIPolygonGlyph::classTypeID))
        {
            glyph->unref();
            return error = "glyph adds to a polygon glyph only", false;
        }
        if (!glyph)
        {
            glyph = new RynkPMIPolygonGlyph(2);
            // The first line for a character makes its glyph and puts it in the set, and later
            // lines add their primitives to the same one. In both cases one reference is held
            // here, and it is dropped at the end.
            RynkPMIGlyphSetTable::addGlyphSetCharacter(id, code, glyph, 0);
        }
        const std::vector<float> points(values.begin(), values.end());
        static_cast<RynkPMIPolygonGlyph*>(glyph)->addPrimitive(kind, static_cast<int>(points.size() / 2), points.data());
        glyph->unref();
        return true;
    }

    bool statement(std::size_t indent, const std::vector<Token>& t, std::string& error)
    {
        // A quoted first word gives an empty text, so "part" in quotes is not taken as a
        // statement.
        const std::string word = t[0].quoted ? std::string() : t[0].utf8();
        // Called for every statement, even glyph lines that need no node, so a glyph line at
        // indent 0 also closes all open nodes. A node line after it with no node above is then a
        // second top-level node.
        RynkHierarchy* parent = owner(indent);
        if (word == "assembly" || word == "part" || word == "instance")
            return nodeLine(indent, parent, word, t, error);
        if (word == "glyphset" || word == "glyph")
            return glyphLine(word, t, error);
        if (!parent)
            error = "\"" + word + "\" outside a node";
        else if (word == "property")
            return propertyLine(parent, t, error);
        else if (word == "transform")
            return transformLine(parent, t, error);
        else if (word == "pmi" || word == "pmimember")
            return pmiLine(parent, word == "pmimember", t, error);
        else if (word == "pmiattr")
            return pmiAttrLine(parent, t, error);
        else if (word == "material")
            return materialLine(parent, t, error);
        else if (word == "massprops")
            return massLine(parent, t, error);
        else if (word == "entity")
            return entityLine(parent, t, error);
        else if (word == "feature" || word == "fpart" || word == "fend" || word == "ffield" || word == "fstrip")
            return featureLine(parent, word, t, error);
        else if (word == "fidelity" || word == "vcount")
            return validationLine(parent, word == "vcount", t, error);
        else if (word == "vlength" || word == "varea" || word == "vcentroid")
            return validationValueLine(parent, word, t, error);
        else if (word == "genattr")
            return generalAttributeLine(parent, t, error);
        else if (word == "layer")
        {
            int id = 0;
            if (t.size() != 2 || !toInt(t[1].utf8(), id))
                error = "layer needs a layer id";
            else
            {
                // Only noted here; finish makes the layer and adds the member once the tree is
                // linked.
                m_memberships.push_back({parent, id});
                return true;
            }
        }
        else if (word == "layerfilter")
            return layerFilterLine(parent, t, error);
        else if (isGeometryStatement(word))
        {
            std::vector<std::string> args;
            for (const Token& token : t)
                args.push_back(token.utf8());
            return geometryLine(parent, args, error);
        }
        else if (word == "pmiref")
            return pmiRefLine(parent, t, error);
        else if (word == "pmifield")
            return pmiFieldLine(parent, t, error);
        else if (word == "pmichild")
            return pmiChildLine(parent, t, error);
        else if (word == "pmiend")
        {
            // The sub-object closed must belong to the node that owns this line, so a pmiend under
            // another node is an error.
            if (t.size() != 1 || m_pmiChildNode != parent || m_pmiChildren.empty())
                error = "pmiend closes a pmichild";
            else
            {
                m_pmiChildren.pop_back();
                return true;
            }
        }
        else if (word == "pmiassoc")
            return pmiAssociationLine(parent, t, error);
        else if (word == "pmidata")
        {
            if (t.size() != 1 || !parent->isOfSubType(RynkTypeId::UnitHierarchy))
                error = "pmidata stands alone, in an assembly or part";
            else
            {
                // The reader's counterpart of the bare pmidata line; it takes no values and
                // applies to nodes with units only.
                static_cast<RynkUnitHierarchy*>(parent)->__addPMIDataManager();
                return true;
            }
        }
        else if (word == "hidden")
        {
            int index = 0;
            if (t.size() != 3 || !toInt(t[1].utf8(), index) ||
                !parent->setHiddenIdentifier(index, RynkString(t[2].units)))
                error = "hidden needs an index from 1 to 8 and a text";
            else
                return true;
        }
        else if (word == "child")
        {
            if (t.size() != 2 || t[1].units.empty() || t[1].units[0] != u'@')
                error = "child needs a @label";
            else
                return link(parent, false, nullptr, t[1].utf8(), error);
        }
        else
            error = "unknown statement \"" + t[0].utf8() + "\"";
        return false;
    }

    bool link(RynkHierarchy* from, bool place, RynkHierarchy* node, const std::string& label,
              std::string& error)
    {
        // Placing is allowed from an instance, which nodeLine has checked already, so the assembly
        // rule applies to children only. The link itself is made in finish, by which time all
        // labels are known.
        if (!place && !from->isOfType(RynkTypeId::Assembly))
        {
            error = "only an assembly has children";
            return false;
        }
        m_links.push_back({from, place, node, label, m_line});
        return true;
    }

    // Makes a node, reads its fields and settles how it hangs in the tree: placed by an instance,
    // child of an assembly, or the root. The node joins m_nodes before anything can fail, so an
    // error in a field does not leak it.
    bool nodeLine(std::size_t indent, RynkHierarchy* parent, const std::string& word,
                  const std::vector<Token>& t, std::string& error)
    {
        bool instance = word == "instance";
        std::size_t next = 1;
        RynkHierarchy* node = nullptr;
        if (instance)
        {
            node = RynkNodeAccess::unplacedInstance();
            // An instance stays in this set until an of= field or a nested node line places
            // something. What is still there at the end is an error in finish.
            m_unplaced.insert(node);
        }
        else
        {
            // A bare name with "=" in it would look like a field, so such a name must begin with a
            // quote; the name is then taken whole.
            if (next >= t.size() || t[next].equals != std::u16string::npos)
            {
                error = word + " needs a name";
                return false;
            }
            node = word == "assembly" ? static_cast<RynkHierarchy*>(new RynkAssembly) : new RynkPart;
            node->setName(RynkString(t[next++].units));
        }
        m_nodes.push_back(node);
        for (; next < t.size(); ++next)
            if (!nodeField(node, t[next], error))
                return false;
        // A node line right under an instance without a label is the node it places.
        if (parent && parent->isOfType(RynkTypeId::Instance))
        {
            // The parent has left the set if it had of= or an earlier nested node, and it can
            // place only one.
            if (!m_unplaced.count(parent))
            {
                error = "the instance places a node already";
                return false;
            }
            m_unplaced.erase(parent);
            m_links.push_back({parent, true, node, {}, m_line});
        }
        else if (parent)
        {
            if (!link(parent, false, node, {}, error))
                return false;
        }
        else if (m_root)
        {
            error = "a second top-level node";
            return false;
        }
        else
            m_root = node;
        // Opened last, after owner has closed the nodes at this depth, so that the following
        // deeper lines find this node.
        m_open.push_back({indent, node});
        return true;
    }

    bool nodeField(RynkHierarchy* node, const Token& token, std::string& error)
    {
        std::string text = token.utf8();
        if (!token.quoted && !token.units.empty() && token.units[0] == u'@' &&
            token.equals == std::u16string::npos)
        {
            // The label keeps its "@" in the map, the same spelling that child, of= and ref= look
            // up. emplace leaves the first entry and reports false when the label exists.
            if (!m_labels.emplace(text, node).second)
            {
                error = "label " + text + " given twice";
                return false;
            }
            return true;
        }
        if (token.equals == std::u16string::npos)
        {
            error = "unexpected \"" + text + "\"";
            return false;
        }
        std::string key = RynkString::toUtf8(token.units.substr(0, token.equals));
        std::u16string valueUnits = token.units.substr(token.equals + 1);
        std::string value = RynkString::toUtf8(valueUnits);
        auto* unit =
            node->isOfSubType(RynkTypeId::UnitHierarchy) ? static_cast<RynkUnitHierarchy*>(node) : nullptr;
        int a = 0, b = 0;
        // Each test sets `ok` only when its key matches. A known key with a bad value therefore
        // falls through the chain with `ok` false and gets the message about the value, while an
        // unknown key arrives with `ok` true.
        bool ok = true;
        // erase tells whether the instance was still without a node. For a second of= it returns
        // 0, and the field is then reported as unknown.
        if (key == "of" && node->isOfType(RynkTypeId::Instance) && m_unplaced.erase(node))
            m_links.push_back({node, true, nullptr, value, m_line});
        else if (key == "id" && (ok = toInt(value, a)))
            node->setId(a);
        else if (key == "version" && (ok = toInt(value, a)))
            node->setVersion(a);
        else if (key == "file")
            node->setFileName(RynkString(valueUnits));
        else if (key == "name")
            node->setName(RynkString(valueUnits));
        else if (key == "app")
            node->setApplicationName(RynkString(valueUnits));
        else if (key == "label")
            node->setApplicationLabel(RynkString(valueUnits));
        else if (key == "sort" && (ok = toPair(value, a, b)))
            node->setSortOrder(a, b);
        else if (unit && key == "units" && (ok = toInt(value, a)))
            unit->setUnits(a);
        else if (unit && key == "mass" && (ok = toInt(value, a)))
            unit->setMassUnits(a);
        else if (unit && key == "subnode" && (ok = toInt(value, a)))
            unit->setSubNode(a);
        else if (ok)
        {
            error = "unknown field \"" + key + "\"";
            return false;
        }
        if (!ok)
            error = "bad value for " + key;
        return ok;
    }

    // The value comes before the creation flags on the line, but the constructor needs the flags.
    // So a first property takes the value, the other fields are read, and a second property is
    // made with the flags and given the same value. The first is released on both ways out.
    bool propertyLine(RynkHierarchy* node, const std::vector<Token>& t, std::string& error)
    {
        // A kind number of no known kind takes no value.
        int valueless = 0;
        const bool numbered = t.size() >= 3 && toInt(t[2].utf8(), valueless) && valueless > RynkProperty::DateTime &&
                              valueless < 256;
        if (t.size() < (numbered ? 3u : 4u))
        {
            error = "property needs a key, a kind and a value";
            return false;
        }
        RynkString key(t[1].units);
        std::string kind = t[2].utf8(), value = numbered ? std::string() : t[3].utf8();
        // Only a holder for the value while the line is checked; it never reaches the node.
        auto* property = new RynkProperty(key, 0, 0);
        bool ok = true;
        int integer = 0;
        double real = 0.0;
        if (numbered)
            property->setValuelessKind(valueless);
        else if (kind == "string")
            property->setValue(RynkString(t[3].units));
        else if (kind == "int" && (ok = toInt(value, integer)))
            property->setValue(integer);
        else if (kind == "real" && (ok = toDouble(value, real)))
            property->setValue(static_cast<float>(real));
        else if (kind == "datetime")
        {
            RynkDateTime when;
            char zone[2] = {0, 0};
            // One more character is read after the seconds so that trailing text is noticed. Six
            // items mean local time and seven with Z mean UTC; anything else is refused.
            int n = std::sscanf(value.c_str(), "%hd-%hd-%hdT%hd:%hd:%hd%1s", &when.year, &when.month,
                                &when.day, &when.hour, &when.minute, &when.second, zone);
            ok = (n == 6 || (n == 7 && zone[0] == 'Z'));
            // The text counts months from 1 and the property from 0, so month 3 is kept as 2.
            when.month = static_cast<short>(when.month - 1);
            when.utc = n == 7 ? 1 : 0;
            property->setValue(when);
        }
        else if (ok)
            ok = false;
        int flags = 0, first = 0, second = 0, inheritance = 0;
        for (std::size_t i = numbered ? 3 : 4; ok && i < t.size(); ++i)
        {
            std::string field = t[i].utf8();
            std::size_t eq = t[i].equals;
            std::string name = eq == std::u16string::npos ? field : field.substr(0, eq);
            std::string v = eq == std::u16string::npos ? std::string() : field.substr(eq + 1);
            // A name that fits none of these, or a value that does not parse, ends the loop and
            // rejects the line.
            ok = (name == "flags" && toInt(v, flags)) || (name == "create" && toPair(v, first, second)) ||
                 (name == "inherit" && toInt(v, inheritance));
        }
        if (!ok)
        {
            property->unref();
            error = "bad property \"" + key.toUtf8() + "\"";
            return false;
        }
        // The creation flags are given at construction only.
        auto* made = new RynkProperty(key, first, second);
        RynkString text;
        RynkDateTime when;
        float f = 0.0f;
        // The value is moved over by asking each type in turn, as the dump does. A property that
        // answers to none is one of the numbered kinds.
        if (property->getInternal(text))
            made->setValue(text);
        else if (property->getInternal(integer))
            made->setValue(integer);
        else if (property->getInternal(f))
            made->setValue(f);
        else if (property->getInternal(when))
            made->setValue(when);
        else
            made->setValuelessKind(valueless);
        property->unref();
        made->setFlags(flags);
        made->setInheritance(inheritance);
        node->addProperty(made);
        // addProperty has been given the property, and the reference from making it is not needed
        // any more.
        made->unref();
        return true;
    }

    // A "key=value" token (or a bare key), with the value as a number when it is one.
    struct Field
    {
        // The key and the value are cut at the token's first "=", in units. For id=7 the key is
        // id, the number 7 and isNumber true; for a bare word the value is empty and isNumber
        // false.
        explicit Field(const Token& token)
        {
            const std::size_t eq = token.equals;
            hasValue = eq != std::u16string::npos;
            key = hasValue ? RynkString::toUtf8(token.units.substr(0, eq)) : token.utf8();
            if (hasValue)
                value = token.units.substr(eq + 1);
            isNumber = toInt(RynkString::toUtf8(value), number);
        }
        std::string key;
        std::u16string value;
        bool hasValue = false;
        int number = 0;
        bool isNumber = false;
    };

    // The entity that the lines after a pmi or pmimember line fill: the member read last while its owner
    // is still the node's last entity, else that entity.
    RynkAttrib* filled(RynkHierarchy* node) const
    {
        const auto& attribs = RynkNodeAccess::attribs(node);
        RynkAttrib* last = attribs.empty() ? nullptr : attribs.back();
        // Any attribute added to the node after the pmimember line becomes the last one, so the
        // comparison fails and the member stops receiving lines without having to be reset.
        return last && m_pmiMember && m_pmiMemberOwner == last ? m_pmiMember : last;
    }

    // A PMI entity of the node, or a member of the node's last PMI entity (which must take one of its kind).
    bool pmiLine(RynkHierarchy* node, bool member, const std::vector<Token>& t, std::string& error)
    {
        const std::string kind = t.size() > 1 ? t[1].utf8() : std::string();
        const rynk_pmi::ClassInfo* tableClass = rynk_pmi::classByText(kind);
        const int type = tableClass               ? tableClass->id
                         : kind == "generic"     ? RynkTypeId::PMIGenericEntity
                         : kind == "folder"    ? RynkTypeId::PMIFolder
                         : kind == "container" ? RynkTypeId::PMIContainer
                         : kind == "visual"    ? RynkTypeId::PMIVisualEntity
                                               : 0;
        if (!type)
        {
            error = "pmi needs a kind: generic, folder, container, visual or a PMI class (note, dimension, ...)";
            return false;
        }
        const auto& attribs = RynkNodeAccess::attribs(node);
        // The owner is the last attribute of the node itself, not filled(), so several pmimember
        // lines in a row all go to the same pmi entity.
        RynkAttrib* owner = member && !attribs.empty() ? attribs.back() : nullptr;
        if (member && (!owner || !owner->isOfSubType(RynkTypeId::PMIGenericEntity)))
        {
            error = "pmimember comes after a pmi line";
            return false;
        }
        // A member is made without a node and handed to the entity before it; otherwise it would
        // be listed as an entity of the node as well.
        auto* e =
            static_cast<RynkPMIGenericEntity*>(RynkEntityFactory::createPMI(type, member ? nullptr : node));
        if (!e)
        {
            error = "the toolkit made no PMI entity";
            return false;
        }
        if (member && !static_cast<RynkPMIGenericEntity*>(owner)->adoptMember(e))
        {
            e->unref();
            error = "the PMI entity before takes no member of this kind";
            return false;
        }
        // The node holds its own entity, so the reference from making it is dropped. A member
        // keeps its reference, which adoptMember took over; the failing path above has to drop it
        // instead.
        if (!member)
            e->unref();
        m_pmiMember = member ? e : nullptr;
        m_pmiMemberOwner = owner;
        // A new entity ends any sub-object left open, so that the next pmifield does not go to an
        // older entity.
        m_pmiChildren.clear();
        int pmiType = 0;
        RynkString typeName;
        for (std::size_t i = 2; i < t.size(); ++i)
        {
            const Field f(t[i]);
            const std::string& key = f.key;
            const std::u16string& value = f.value;
            const int number = f.number;
            const bool isNumber = f.isNumber;
            if (key == "name")
                e->setName(RynkString(value));
            else if (key == "typename")
                typeName = RynkString(value);
            else if (key == "id" && isNumber)
                e->setId(number);
            else if (key == "cad" && isNumber)
                e->setCadType(number);
            else if (key == "type" && isNumber)
                pmiType = number;
            else
            {
                error = "bad pmi field \"" + key + "\"";
                return false;
            }
        }
        // Number and name are set by one call and can stand in either order on the line, so this
        // waits for the end of the loop.
        e->setPMIType(pmiType, typeName);
        return true;
    }

    // An attribute property of the node's last PMI entity.
    bool pmiAttrLine(RynkHierarchy* node, const std::vector<Token>& t, std::string& error)
    {
        RynkAttrib* entity = filled(node);
        int type = 0;
        if (!entity || !entity->isOfSubType(RynkTypeId::PMIEntity) || t.size() != 4 ||
            !toInt(t[3].utf8(), type))
        {
            error = "pmiattr needs a name, a value and a type, after a pmi line";
            return false;
        }
        static_cast<RynkPMIGenericEntity*>(entity)->addAttrProperty(RynkString(t[1].units),
                                                                    RynkString(t[2].units), type);
        return true;
    }

    // Field name and value of a key=value token; false for a bare word.
    static bool field(const Token& token, std::string& key, std::u16string& value)
    {
        if (token.equals == std::u16string::npos)
            return false;
        key = RynkString::toUtf8(token.units.substr(0, token.equals));
        value = token.units.substr(token.equals + 1);
        return true;
    }

    static bool wholeNumber(double v, int& out)
    {
        // The range is tested first, since converting a double outside the range of the integer is
        // undefined. The negated form also refuses NaN. 3 passes, while 2.5 and 2147483648 do not.
        if (!(v >= -2147483648.0 && v <= 2147483647.0) || v != static_cast<double>(static_cast<long long>(v)))
            return false;
        out = static_cast<int>(v);
        return true;
    }

    static bool toDoubles(const std::string& text, std::vector<double>& out)
    {
        out.clear();
        std::size_t start = 0;
        while (true)
        {
            std::size_t comma = text.find(',', start);
            double v = 0.0;
            // An empty piece is no number, so an empty text, "1,,2" and "1," all fail. The output
            // may then hold the numbers before the fault, so it counts only when the result is
            // true.
            if (!toDouble(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start), v))
                return false;
            out.push_back(v);
            if (comma == std::string::npos)
                return true;
            start = comma + 1;
        }
    }

    // Goes over the fields twice. The first pass checks that each is key=value and finds the
    // inheritance, which createMaterial needs at once; the second sets the rest on the material in
    // the order given.
    bool materialLine(RynkHierarchy* node, const std::vector<Token>& t, std::string& error)
    {
        static const char* const channels[] = {"ambient", "diffuse", "specular", "emission"};
        if (t.size() < 2 || t[1].equals != std::u16string::npos)
        {
            error = "material needs a name";
            return false;
        }
        int inheritance = 0;
        std::vector<std::pair<std::string, std::u16string>> fields;
        for (std::size_t i = 2; i < t.size(); ++i)
        {
            std::string key;
            std::u16string value;
            if (!field(t[i], key, value))
            {
                error = "bad material field \"" + t[i].utf8() + "\"";
                return false;
            }
            if (key == "inherit" && !toInt(RynkString::toUtf8(value), inheritance))
            {
                error = "bad material inheritance";
                return false;
            }
            fields.emplace_back(key, value);
        }
        RynkMaterial* material = RynkEntityFactory::createMaterial(inheritance);
        material->setName(RynkString(t[1].units));
        // Once the node holds the material, its own reference can go. An error further down then
        // leaves it to the node, and the pointer kept in PendingReference stays valid for as long
        // as the node lives.
        node->addAttrib(material);
        material->unref();
        PendingReference reference{material, {}, {}};
        for (const auto& f : fields)
        {
            const std::string value = RynkString::toUtf8(f.second);
            std::vector<double> numbers;
            int channel = -1;
            for (int c = 0; c < RynkMaterial::channelCount; ++c)
                if (f.first == channels[c])
                    channel = c;
            int number = 0;
            bool ok = true;
            if (channel >= 0)
            {
                // Four numbers are the colour and a fifth is the channel's inheritance, as in the
                // dump.
                ok = toDoubles(value, numbers) && (numbers.size() == 4 || numbers.size() == 5);
                if (ok)
                {
                    const float rgba[4] = {static_cast<float>(numbers[0]), static_cast<float>(numbers[1]),
                                           static_cast<float>(numbers[2]), static_cast<float>(numbers[3])};
                    material->setChannel(channel, rgba, numbers.size() == 5 ? static_cast<int>(numbers[4]) : 0);
                }
            }
            else if (f.first == "alphainherit" && (ok = toInt(value, number)))
                material->setDiffuseAlphaInheritance(number);
            else if (f.first == "shininess" && (ok = toDoubles(value, numbers) && numbers.size() == 1))
                material->setShininess(static_cast<float>(numbers[0]));
            else if (f.first == "ref")
            {
                std::size_t start = 0;
                while (true)
                {
                    std::size_t comma = value.find(',', start);
                    // The labels are only cut apart at the commas here. Looking them up waits for
                    // finish, because the nodes may be described further down.
                    reference.labels.push_back(value.substr(start, comma == std::string::npos ? comma : comma - start));
                    if (comma == std::string::npos)
                        break;
                    start = comma + 1;
                }
            }
            else if (f.first == "path")
                reference.path = RynkString(f.second);
            else if (f.first != "inherit")
                ok = false;
            if (!ok)
            {
                error = "bad material field \"" + f.first + "\"";
                return false;
            }
        }
        reference.line = m_line;
        // Every material is added, with or without a ref= field, so finish gives each a reference,
        // even if an empty one.
        m_references.push_back(std::move(reference));
        return true;
    }

    bool validationLine(RynkHierarchy* node, bool count, const std::vector<Token>& t, std::string& error)
    {
        int a = 0, b = 0;
        // One function serves both statements: fidelity takes one number and vcount takes two.
        if (t.size() != (count ? 3u : 2u) || !toInt(t[1].utf8(), a) || (count && !toInt(t[2].utf8(), b)))
        {
            error = count ? "vcount needs a kind code and a count" : "fidelity needs a version";
            return false;
        }
        if (count)
            node->addValidationCount(a, b);
        else
            node->setPMIFidelityVersion(a);
        return true;
    }

    // A validation value of the node's last entity, an annotation.
    bool validationValueLine(RynkHierarchy* node, const std::string& word, const std::vector<Token>& t,
                             std::string& error)
    {
        RynkAttrib* entity = filled(node);
        const bool centroid = word == "vcentroid";
        int type = 0, units = 0;
        double v[3] = {0, 0, 0};
        // Kind 1 is "annotation" in kBareKinds. The tokens are counted before any is read, so the
        // indices below stay inside the line.
        bool ok = entity && rynkBareKind(entity) == 1 && t.size() == (centroid ? 5u : 4u) &&
                  toInt(t[1].utf8(), type);
        for (int i = 0; ok && i < (centroid ? 3 : 1); ++i)
            ok = toDouble(t[2 + i].utf8(), v[i]);
        if (ok && !centroid)
            ok = toInt(t[3].utf8(), units);
        if (!ok)
        {
            error = word + " needs a type and " + (centroid ? "x, y, z" : "a value and a unit") +
                    ", after an annotation entity line";
            return false;
        }
        auto* annotation = static_cast<RynkPMIAnnotation*>(entity);
        if (centroid)
            annotation->addValidationCentroid(type, v[0], v[1], v[2]);
        else
            annotation->add(word == "vlength" ? RynkValidationValues::Length : RynkValidationValues::Area,
                            {type, {v[0], 0, 0}, units});
        return true;
    }

    // A feature of the node, and its fields and parts: the entity open last takes them.
    bool featureLine(RynkHierarchy* node, const std::string& word, const std::vector<Token>& t, std::string& error)
    {
        // A feature line opens a new feature and forgets the parts of the one before.
        // m_featureOpen is a stack: the feature at the bottom, the parts open inside it above. The
        // pointers are not counted; the node holds the feature, and each part is held by the store
        // it was added to.
        if (word == "feature")
        {
            int type = 0;
            RynkFeature* made = t.size() >= 2 && toInt(t[1].utf8(), type) ? rynkMakeFeature(type) : nullptr;
            if (!made)
            {
                error = "feature needs the type of a feature class";
                return false;
            }
            node->addFeature(made);
            made->unref();
            m_featureNode = node;
            m_featureOpen.assign(1, made);
            for (std::size_t i = 2; i < t.size(); ++i)
            {
                const Field f(t[i]);
                int id = 0;
                if (f.key == "name")
                    made->setName(RynkString(f.value));
                else if (f.key == "id" && toInt(RynkString::toUtf8(f.value), id))
                    made->setId(id);
                else
                {
                    error = "bad feature field \"" + t[i].utf8() + "\"";
                    return false;
                }
            }
            return true;
        }
        // Lines for a feature must belong to the same node as the feature line, so a node line in
        // between ends it as soon as a line of that other node comes.
        if (m_featureNode != node || m_featureOpen.empty())
        {
            error = word + " follows a feature line";
            return false;
        }
        RynkRefCounted* open = m_featureOpen.back();
        if (word == "fend")
        {
            // With one entry left only the feature is open, and it is not closed by fend. After
            // the last part ends, further ffield lines go to the feature again.
            if (t.size() != 1 || m_featureOpen.size() < 2)
            {
                error = "fend closes an fpart";
                return false;
            }
            m_featureOpen.pop_back();
            return true;
        }
        if (word == "fpart")
        {
            int type = 0;
            RynkRefCounted* part = t.size() == 2 && toInt(t[1].utf8(), type) ? rynkMakeFeatureEntity(type) : nullptr;
            RynkFieldStore* store = rynk_format::featureStore(open);
            // The part is checked against what holds it before it is added, and one that does not
            // fit is released here.
            if (!part || !store || !rynk_format::featureHolds(open, part))
            {
                if (part)
                    part->unref();
                error = "fpart needs the type of a part that the open feature or part holds";
                return false;
            }
            store->addPart(part);
            // The store keeps the part, so the pointer pushed next stays valid without a reference
            // of its own.
            part->unref();
            m_featureOpen.push_back(part);
            return true;
        }
        if (word == "fstrip")
        {
            std::vector<double> xyz, rgb;
            // rgb= is the only third token allowed; a strip without it stays uncoloured.
            const bool coloured = t.size() == 3 && Field(t[2]).key == "rgb";
            if (!open->isOfSubType(RynkTypeId::TriStripSet) || (t.size() != 2 && !coloured) ||
                !toDoubles(t[1].utf8(), xyz) || xyz.size() % 3 != 0 ||
                (coloured && (!toDoubles(RynkString::toUtf8(Field(t[2]).value), rgb) || rgb.size() != 3)))
            {
                error = "fstrip needs x,y,z per vertex and may give rgb=r,g,b, in a tri-strip part";
                return false;
            }
            auto* set = static_cast<RynkShape*>(open);
            const std::vector<float> floats(xyz.begin(), xyz.end());
            set->addPrimitive(floats.data(), static_cast<int>(floats.size() / 3));
            if (coloured)
            {
                const float colour[3] = {static_cast<float>(rgb[0]), static_cast<float>(rgb[1]),
                                         static_cast<float>(rgb[2])};
                int count = 0;
                set->getNumPrimitives(count);
                // The strip just added is the last one, so its index is the count less 1.
                set->setColour(count - 1, colour);
            }
            return true;
        }
        // ffield NUMBER ints|reals|text VALUES: appended to what the field holds.
        RynkFieldStore* store = rynk_format::featureStore(open);
        int no = 0;
        if (!store || t.size() < 3 || !toInt(t[1].utf8(), no))
        {
            error = "ffield needs a field number, ints, reals or text and the values";
            return false;
        }
        // Starts from a copy of what the field holds and writes the whole back, so a field with
        // ints and texts can come over several lines. Two lines of ints 1,2 and 3 leave the field
        // with 1, 2, 3.
        RynkFieldStore::FieldValue value;
        auto it = store->fieldValues().find(no);
        if (it != store->fieldValues().end())
            value = it->second;
        const std::string kind = t[2].utf8();
        std::vector<double> numbers;
        bool ok = true;
        if (kind == "text" && t.size() == 4 && t[3].quoted)
            value.texts.push_back(RynkString(t[3].units));
        else if ((kind == "ints" || kind == "reals") && t.size() <= 4)
        {
            // "ints" or "reals" without a number is allowed: it sets the field with nothing added,
            // which is how an empty field is written.
            ok = t.size() == 3 || toDoubles(t[3].utf8(), numbers);
            for (double v : numbers)
            {
                int whole = 0;
                if (kind == "reals")
                    value.reals.push_back(v);
                else if ((ok = ok && wholeNumber(v, whole)))
                    value.ints.push_back(whole);
            }
        }
        else
            ok = false;
        // The check is made on the merged value, so a line can be refused because of what earlier
        // lines put in the field.
        if (!ok || !rynk_format::featureFieldFits(open, no, value))
        {
            error = "ffield " + std::to_string(no) + " does not fit the open feature or part";
            return false;
        }
        store->setFieldValue(no, std::move(value));
        return true;
    }

    bool entityLine(RynkHierarchy* node, const std::vector<Token>& t, std::string& error)
    {
        int kind = 0;
        // Starts at 1 because entry 0 is the empty word, standing for no kind. An unmatched word
        // leaves kind at 0.
        for (int k = 1; k < 7 && t.size() > 1; ++k)
            if (t[1].utf8() == kBareKinds[k])
                kind = k;
        RynkAttrib* entity = rynkMakeBareKind(kind);
        if (!entity)
        {
            error = "entity needs a kind: annotation, refgeom, modelview, designgroup, viewset or feature";
            return false;
        }
        node->addAttrib(entity);
        entity->unref();
        for (std::size_t i = 2; i < t.size(); ++i)
        {
            std::string key;
            std::u16string value;
            int id = 0;
            // field fills `key` even when the name test after it fails, and the next branch relies
            // on that. A bare word leaves the key empty and ends in the error.
            if (field(t[i], key, value) && key == "name")
                entity->setName(RynkString(value));
            else if (key == "id" && toInt(RynkString::toUtf8(value), id))
            {
                // Mirrors bareEntity: kind 6 keeps its id in the feature class.
                if (kind == 6)
                    static_cast<RynkFeature*>(entity)->setId(id);
                else
                    static_cast<RynkPMIEntity*>(entity)->setId(id);
            }
            else
            {
                error = "bad entity field \"" + t[i].utf8() + "\"";
                return false;
            }
        }
        return true;
    }

    // A general attribute of the node's last entity.
    bool generalAttributeLine(RynkHierarchy* node, const std::vector<Token>& t, std::string& error)
    {
        RynkAttrib* entity = filled(node);
        RynkGeneralAttributes* attributes = entity ? rynkGeneralAttributes(entity) : nullptr;
        if (!attributes || t.size() < 3)
        {
            error = "genattr needs a name and a value, after an entity line of a kind that has them";
            return false;
        }
        RynkString unit, category;
        int measure = -1, type = 6, editable = 0;
        std::vector<RynkString> items;
        for (std::size_t i = 3; i < t.size(); ++i)
        {
            std::string key;
            std::u16string value;
            // Each line accepts one key. The comma expressions make an assignment count as true,
            // and the numeric ones also require that the value parses. item= may be repeated, and
            // the order is kept.
            const bool ok = field(t[i], key, value) &&
                            ((key == "unit" && (unit = RynkString(value), true)) ||
                             (key == "category" && (category = RynkString(value), true)) ||
                             (key == "item" && (items.push_back(RynkString(value)), true)) ||
                             (key == "measure" && toInt(RynkString::toUtf8(value), measure)) ||
                             (key == "type" && toInt(RynkString::toUtf8(value), type)) ||
                             (key == "editable" && toInt(RynkString::toUtf8(value), editable)));
            if (!ok)
            {
                error = "bad genattr field \"" + t[i].utf8() + "\"";
                return false;
            }
        }
        int index = 0;
        // The number of attributes before the new one is added is the index it will have, and the
        // list values are attached to that index.
        attributes->numGeneralAttributes(index);
        attributes->addGeneralAttribute(RynkString(t[1].units), RynkString(t[2].units), unit, category, measure,
                                        type, editable);
        for (const RynkString& item : items)
            attributes->addGeneralAttributeListValue(index, item);
        return true;
    }

    bool massLine(RynkHierarchy* node, const std::vector<Token>& t, std::string& error)
    {
        static const char* const names[] = {"mass",      "area",      "volume",  "density",
                                            "centre",    "thickness", "inertia", "modulus"};
        const std::string kind = t.size() > 1 ? t[1].utf8() : std::string();
        if (kind != "computed" && kind != "asserted")
        {
            error = "massprops needs computed or asserted";
            return false;
        }
        const int asserted = kind == "asserted" ? 1 : 0;
        for (std::size_t i = 2; i < t.size(); ++i)
        {
            std::string key;
            std::u16string value;
            std::vector<double> numbers;
            int which = -1;
            if (field(t[i], key, value))
                for (int v = 0; v < RynkMassProperties::ValueCount; ++v)
                    if (key == names[v])
                        which = v;
            // An unknown key, a bare word or a wrong number of values is refused. The count is
            // tested before setMassValue, which gets only a pointer to the numbers.
            if (which < 0 || !toDoubles(RynkString::toUtf8(value), numbers) ||
                static_cast<int>(numbers.size()) != RynkMassProperties::width(which))
            {
                error = "bad massprops field \"" + t[i].utf8() + "\"";
                return false;
            }
            node->setMassValue(which, asserted, numbers.data());
        }
        return true;
    }

    bool layerFilterLine(RynkHierarchy* node, const std::vector<Token>& t, std::string& error)
    {
        if (t.size() < 2 || t[1].equals != std::u16string::npos)
        {
            error = "layerfilter needs a name";
            return false;
        }
        // Kept with its node and applied in finish. Nothing is made in the layer manager while
        // lines are read, so a bad line later on leaves no filter behind.
        PendingFilter filter{node, RynkString(t[1].units), {}, false};
        for (std::size_t i = 2; i < t.size(); ++i)
        {
            std::string key;
            std::u16string value;
            std::vector<double> numbers;
            if (t[i].utf8() == "active")
                filter.active = true;
            else if (field(t[i], key, value) && key == "layers" && toDoubles(RynkString::toUtf8(value), numbers))
                for (double n : numbers)
                    filter.layers.push_back(static_cast<int>(n));
            else
            {
                error = "bad layerfilter field \"" + t[i].utf8() + "\"";
                return false;
            }
        }
        m_filters.push_back(std::move(filter));
        return true;
    }

    // A reference of the node's last PMI entity, a visual one: its path as a text.
    bool pmiRefLine(RynkHierarchy* node, const std::vector<Token>& t, std::string& error)
    {
        RynkAttrib* entity = filled(node);
        // Only a visual entity takes references; this covers a member as well, since filled may
        // return one.
        if (!entity || !entity->isOfSubType(RynkTypeId::PMIVisualEntity))
        {
            error = "pmiref comes after a pmi visual line";
            return false;
        }
        RynkPMIReference reference;
        int code = 0, origin = 0;
        for (std::size_t i = 1; i < t.size(); ++i)
        {
            const Field f(t[i]);
            const std::string& key = f.key;
            const std::u16string& value = f.value;
            const int number = f.number;
            const bool isNumber = f.isNumber;
            // A path must have a "=", though its text may be empty. The numeric fields need a
            // value that parses.
            if (key == "path" && f.hasValue)
                reference.setPath(RynkString(value));
            else if (key == "type" && isNumber)
                reference.setEntityType(number);
            else if (key == "id" && isNumber)
                reference.setEntityId(number);
            else if (key == "code" && isNumber)
                code = number;
            else if (key == "origin" && isNumber)
                origin = number;
            else
            {
                error = "bad pmiref field \"" + key + "\"";
                return false;
            }
        }
        static_cast<RynkPMIVisualEntity*>(entity)->addReference(reference, code, origin);
        return true;
    }

    // A field of the node's last PMI entity: a text, a number, or numbers separated by "," ("none" for
    // an empty array). A list field gets an item per line.
    // The entity that field lines fill: the open sub-object, else the node's last PMI entity.
    RynkPMIGenericEntity* pmiFieldOwner(RynkHierarchy* node)
    {
        // The innermost open sub-object of this node comes first. After the last pmiend the fields
        // go to the entity again.
        if (m_pmiChildNode == node && !m_pmiChildren.empty())
            return m_pmiChildren.back();
        RynkAttrib* entity = filled(node);
        return entity && entity->isOfSubType(RynkTypeId::PMIGenericEntity)
                   ? static_cast<RynkPMIGenericEntity*>(entity)
                   : nullptr;
    }

    // A new sub-object in a field of the entity being filled ("pmichild FIELD [name=TEXT]"); the lines up
    // to its "pmiend" fill it.
    bool pmiChildLine(RynkHierarchy* node, const std::vector<Token>& t, std::string& error)
    {
        RynkPMIGenericEntity* e = pmiFieldOwner(node);
        const rynk_pmi::FieldInfo* f = e && t.size() >= 2 ? rynk_pmi::fieldOf(e, t[1].utf8()) : nullptr;
        if (!f || f->kind != rynk_pmi::Kind::Child || t.size() > 3)
        {
            error = "pmichild needs a sub-object field of the PMI entity, and at most a name";
            return false;
        }
        RynkHeld<RynkPMIGenericEntity> child(f->make());
        if (t.size() == 3)
        {
            const Field named(t[2]);
            if (named.key != "name")
            {
                error = "bad pmichild field \"" + named.key + "\"";
                return false;
            }
            child.get()->setName(RynkString(named.value));
        }
        RynkPMIGenericEntity::FieldValue value;
        // A list field keeps the sub-objects it has and gains this one, while any other field is
        // given just this one.
        auto it = e->fieldValues().find(f->number);
        if (f->shape == rynk_pmi::Shape::List && it != e->fieldValues().end())
            value = it->second;
        if (f->shape == rynk_pmi::Shape::List)
            value.children.push_back(child);
        else
            value.children.assign(1, child);
        e->setFieldValue(f->number, std::move(value));
        // Sub-objects still open under another node are dropped, since the stack serves one node
        // at a time.
        if (m_pmiChildNode != node)
            m_pmiChildren.clear();
        m_pmiChildNode = node;
        // The child was stored before its own fields are known. The following lines fill the same
        // object through this pointer, and the field value keeps it alive.
        m_pmiChildren.push_back(child.get());
        return true;
    }

    bool pmiFieldLine(RynkHierarchy* node, const std::vector<Token>& t, std::string& error)
    {
        RynkPMIGenericEntity* e = pmiFieldOwner(node);
        if (!e || t.size() != 3)
        {
            error = "pmifield needs a field name and a value, after a pmi line";
            return false;
        }
        const rynk_pmi::FieldInfo* f = rynk_pmi::fieldOf(e, t[1].utf8());
        if (!f)
        {
            error = "the PMI entity has no field \"" + t[1].utf8() + "\"";
            return false;
        }
        RynkPMIGenericEntity::FieldValue value;
        bool ok = true;
        if (f->kind == rynk_pmi::Kind::Text)
        {
            // A text must be quoted, so a text of digits cannot be mistaken for a number.
            ok = t[2].quoted;
            value.texts.push_back(RynkString(t[2].units));
        }
        else if (f->shape != rynk_pmi::Shape::Array || t[2].utf8() != "none")
        {
            std::vector<double> numbers;
            ok = toDoubles(t[2].utf8(), numbers);
            for (double v : numbers)
            {
                int whole = 0;
                if (f->kind == rynk_pmi::Kind::Int)
                {
                    ok = ok && wholeNumber(v, whole);
                    value.ints.push_back(whole);
                }
                else
                    value.reals.push_back(v);
            }
        }
        const bool list = f->shape == rynk_pmi::Shape::List;
        // A list line must give exactly one item, so 1,2 is refused there and accepted for an
        // array.
        if (!ok || !rynk_pmi::fits(*f, value) ||
            (list && value.ints.size() + value.reals.size() + value.texts.size() != 1))
        {
            error = std::string("bad value for the PMI field ") + f->name;
            return false;
        }
        auto it = e->fieldValues().find(f->number);
        // Only lists gather over lines; a second line for a number, text or array replaces what
        // was there. The new items go behind the old ones, so the order of lines is the order of
        // the list.
        if (list && it != e->fieldValues().end())
        {
            RynkPMIGenericEntity::FieldValue items = it->second;
            items.ints.insert(items.ints.end(), value.ints.begin(), value.ints.end());
            items.reals.insert(items.reals.end(), value.reals.begin(), value.reals.end());
            items.texts.insert(items.texts.end(), value.texts.begin(), value.texts.end());
            value = std::move(items);
        }
        e->setFieldValue(f->number, std::move(value));
        return true;
    }

    // A PMI association of the node: its code, the first reference's entity type and id, the second's,
    // and the second's path as a text.
    bool pmiAssociationLine(RynkHierarchy* node, const std::vector<Token>& t, std::string& error)
    {
        int code = 0;
        RynkPMIReference first, second;
        for (std::size_t i = 1; i < t.size(); ++i)
        {
            const Field f(t[i]);
            std::vector<double> pair;
            int type = 0, id = 0;
            if (f.key == "code" && f.isNumber)
                code = f.number;
            else if (f.key == "path" && f.hasValue)
                second.setPath(RynkString(f.value));
            else if ((f.key == "first" || f.key == "second") && toDoubles(RynkString::toUtf8(f.value), pair) &&
                     pair.size() == 2 && wholeNumber(pair[0], type) && wholeNumber(pair[1], id))
            {
                RynkPMIReference& r = f.key == "first" ? first : second;
                r.setEntityType(type);
                r.setEntityId(id);
            }
            else
            {
                error = "bad pmiassoc field \"" + f.key + "\"";
                return false;
            }
        }
        node->addPMIAssociation(code, first, second);
        return true;
    }

    bool transformLine(RynkHierarchy* node, const std::vector<Token>& t, std::string& error)
    {
        std::size_t next = 1;
        RynkString name;
        // The name is optional and recognised only in first place; `next` then skips it, so that
        // the count below covers just the numbers.
        if (next < t.size() && t[next].equals != std::u16string::npos &&
            RynkString::toUtf8(t[next].units.substr(0, t[next].equals)) == "name")
        {
            name = RynkString(t[next].units.substr(t[next].equals + 1));
            ++next;
        }
        double e[16];
        if (t.size() - next != 16)
        {
            error = "transform needs 16 numbers";
            return false;
        }
        for (int i = 0; i < 16; ++i)
            if (!toDouble(t[next + i].utf8(), e[i]))
            {
                error = "transform needs 16 numbers";
                return false;
            }
        auto* transform = new RynkTransform(e);
        transform->setName(name);
        node->addAttrib(transform);
        transform->unref();
        return true;
    }

    // Applies what was collected, once every line is read. The order matters: the tree is linked
    // first, then references, layers and filters are set, and linkNodeEntities runs at the end
    // over every node. A reason left in `error` makes run return null.
    void finish(std::string& error)
    {
        if (!m_unplaced.empty())
        {
            error = "an instance places no node";
            return;
        }
        // Links are made in the order of their lines, which gives children their order whether
        // they were nested or named by label.
        for (const Link& l : m_links)
        {
            RynkHierarchy* target = l.node;
            if (!target)
            {
                auto it = m_labels.find(l.label);
                if (it == m_labels.end())
                {
                    error = "line " + std::to_string(l.line) + ": unknown label " + l.label;
                    return;
                }
                target = it->second;
            }
            if (l.place)
                RynkNodeAccess::place(static_cast<RynkInstance*>(l.from), target);
            else if (!l.from->addChild(target))
            {
                error = "line " + std::to_string(l.line) + ": a node cannot contain itself";
                return;
            }
        }
        for (const PendingReference& pending : m_references)
        {
            RynkReference reference;
            for (const std::string& label : pending.labels)
            {
                auto it = m_labels.find(label);
                // @none stands for a link without a node and becomes a null one; any other label
                // that is not in the map is an error.
                if (it == m_labels.end() && label != "@none")
                {
                    error = "line " + std::to_string(pending.line) + ": unknown label " + label;
                    return;
                }
                reference.addLink(RynkReferenceLink(it == m_labels.end() ? nullptr : it->second));
            }
            reference.setPath(pending.path);
            pending.material->setReference(reference);
        }
        RynkLayerManager* layers = RynkEntityFactory::getLayerManager();
        // Layers are asked for by id under the root of the tree, then the node is added as a
        // member.
        for (const auto& membership : m_memberships)
            layers->addMember(layers->layer(m_root, membership.second), membership.first);
        for (const PendingFilter& filter : m_filters)
            layers->addFilter(m_root, filter.owner, filter.name, filter.layers, filter.active);
        for (RynkHierarchy* node : m_nodes)
            rynk_pmi::linkNodeEntities(node);
    }

    // A material's reference while its labels are still texts. `line` is kept because the fault of
    // an unknown label shows only after the last line.
    struct PendingReference
    {
        RynkMaterial* material; // held by its node
        std::vector<std::string> labels;
        RynkString path;
        int line = 0;
    };
    // A layerfilter line as read; the owner is the node it stood under and is not counted, since
    // m_nodes holds it.
    struct PendingFilter
    {
        RynkHierarchy* owner;
        RynkString name;
        std::vector<int> layers;
        bool active;
    };
    std::vector<PendingReference> m_references;
    std::vector<std::pair<RynkHierarchy*, int>> m_memberships;
    std::vector<PendingFilter> m_filters;
    // Raised before a line is handled, so the first line is number 1 in messages.
    int m_line = 0;
    RynkHierarchy* m_root = nullptr;
    // Every node made, one reference each. This is what keeps the plain node pointers in the other
    // members valid.
    std::vector<RynkHierarchy*> m_nodes;
    std::vector<Open> m_open;
    // Sub-objects open in the PMI entity being filled (pmichild ... pmiend), of that node.
    std::vector<RynkPMIGenericEntity*> m_pmiChildren;
    // The member read last (pmimember), and the entity that holds it.
    RynkPMIGenericEntity* m_pmiMember = nullptr;
    RynkAttrib* m_pmiMemberOwner = nullptr;
    // The feature read last, and the parts of it open now (the last takes the next lines).
    RynkHierarchy* m_featureNode = nullptr;
    std::vector<RynkRefCounted*> m_featureOpen;
    RynkHierarchy* m_pmiChildNode = nullptr;
    std::vector<Link> m_links;
    std::map<std::string, RynkHierarchy*> m_labels;
    // Instances that place nothing yet. It has to be empty when finish starts.
    std::set<RynkHierarchy*> m_unplaced;
};
} // namespace

RynkHierarchy* RynkTextForm::make(std::istream& in, std::string& error)
{
    // The temporary Maker is destroyed after run has returned, which frees everything on failure
    // and leaves the caller with one reference to the root on success. On failure the result is
    // null and `error` tells why.
    return Maker().run(in, error);
}

// Gives the quoting above to code outside the unnamed namespace, so that text printed elsewhere
// has the same form.
std::string quotedText(const RynkString& text)
{
    return quoted(text);
}
