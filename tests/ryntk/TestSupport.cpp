/*
 * Helpers shared by the toolkit tests: a temporary directory that removes itself, reading and
 * writing of whole files, building a tree from text, and a comparison of two hierarchies. The
 * comparison walks both trees side by side, remembers which node was paired with which, and keeps
 * only the first difference as text with the path to it. From then on further checks do nothing.
 * The pairs let it verify sharing and parents as well as values.
 */
#include "TestSupport.h"

#include "ryntk/RynkTextForm.h"

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

namespace ryntk_test
{
TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "ryntk-test-XXXXXX").string();
    // mkdtemp writes the chosen name over the six X characters in place, so it needs a writable
    // buffer with a terminating zero, which the next line adds.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    // Stops the whole program, since the tests that use this class have nowhere to write without
    // the directory.
    if (!mkdtemp(buffer.data()))
        std::abort();
    m_path = buffer.data();
}

TempDir::~TempDir()
{
    // With an error code argument, a file that cannot be removed does not throw out of the
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

RynkHierarchy* make(const std::string& text)
{
    std::istringstream in(text);
    std::string error;
    RynkHierarchy* made = RynkTextForm::make(in, error);
    // Records a failure but does not stop the test, so the caller can still receive null.
    EXPECT_TRUE(made) << error;
    return made;
}

std::string readBytes(const std::string& path)
{
    // Binary mode keeps line ends as they are. A file that cannot be opened gives an empty string,
    // the same as an empty file.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeBytes(const std::string& path, const std::string& bytes)
{
    // Replaces the content of an existing file. Directories are not created, so the parent must be
    // there already.
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

namespace
{
// Holds the state of a single comparison. Neither the pairs nor the difference is cleared by run,
// so each comparison needs a fresh object.
class Comparer
{
public:
    std::string run(RynkHierarchy* a, RynkHierarchy* b, bool rootFileName)
    {
        m_rootFileName = rootFileName;
        node(a, b, "root");
        return m_difference;
    }

private:
    template <typename T> void same(const T& a, const T& b, const std::string& where, const char* what)
    {
        // Only the first difference is kept, as later ones are often just its consequences. Only
        // == is asked of the type, so it need not have !=.
        if (m_difference.empty() && !(a == b))
            m_difference = where + ": " + what + " differs";
    }

    static std::string text(const RynkString& s) { return s.toUtf8(); }

    void node(RynkHierarchy* a, RynkHierarchy* b, const std::string& where)
    {
        if (!m_difference.empty())
            return;
        if (!a || !b)
        {
            // Two null nodes count as equal; one null against a real node is a difference.
            same(a == nullptr, b == nullptr, where, "presence");
            return;
        }
        // A node met again must be paired with the same partner as before. In the car, Wheel is
        // first met under Axle and again as a child of Car; two separate wheels in the loaded tree
        // would fail here. Returning also avoids walking the node twice.
        auto seen = m_pairs.find(a);
        if (seen != m_pairs.end())
        {
            same(seen->second, b, where, "sharing");
            return;
        }
        // Must be stored before going down, because the children look up their parent in this map.
        m_pairs[a] = b;
        same(a->typeID(), b->typeID(), where, "type");
        RynkString na, nb;
        a->getName(na);
        b->getName(nb);
        same(text(na), text(nb), where, "name");
        // Both start from the same unlikely value, so nodes without an id still agree if getId
        // leaves it alone. The calls stand in a statement of their own so that the values are
        // filled in before they are compared.
        int ia = -7, ib = -7;
        same(a->getId(ia), b->getId(ib), where, "id presence");
        same(ia, ib, where, "id");
        int va = 0, vb = 0;
        a->getVersion(va);
        b->getVersion(vb);
        same(va, vb, where, "version");
        RynkString fa, fb;
        // Only the first node has the plain path "root"; those below have longer ones such as
        // "root/0", so the flag affects no other node.
        if (m_rootFileName || where != "root")
        {
            same(a->getFileName(fa), b->getFileName(fb), where, "file name presence");
            same(text(fa), text(fb), where, "file name");
        }
        int ua = -1, ub = -1;
        same(a->getUnits(ua), b->getUnits(ub), where, "units presence");
        same(ua, ub, where, "units");
        // A difference in type was noted above but did not end this call, so both nodes are tested
        // before the casts.
        if (a->isOfSubType(RynkUnitHierarchy::classTypeID) && b->isOfSubType(RynkUnitHierarchy::classTypeID))
        {
            auto* ha = static_cast<RynkUnitHierarchy*>(a);
            auto* hb = static_cast<RynkUnitHierarchy*>(b);
            int ma = 0, mb = 0, sa = 0, sb = 0;
            ha->getMassUnits(ma);
            hb->getMassUnits(mb);
            ha->getSubNode(sa);
            hb->getSubNode(sb);
            same(ma, mb, where, "mass units");
            same(sa, sb, where, "sub-node flag");
        }
        for (int h = 1; h <= RynkHierarchy::hiddenIdentifierCount; ++h)
        {
            RynkString xa, xb;
            same(a->getHiddenIdentifier(h, xa), b->getHiddenIdentifier(h, xb), where,
                 "hidden identifier presence");
            same(text(xa), text(xb), where, "hidden identifier");
        }
        RynkString aa, ab;
        a->getApplicationName(aa);
        b->getApplicationName(ab);
        same(text(aa), text(ab), where, "application name");
        a->getApplicationLabel(aa);
        b->getApplicationLabel(ab);
        same(text(aa), text(ab), where, "application label");
        int ka = 0, da = 0, kb = 0, db = 0;
        a->getSortOrder(ka, da);
        b->getSortOrder(kb, db);
        // Packs the two values into one number, as 2 and 1 give 21. This tells pairs apart as long
        // as the second is a single digit.
        same(ka * 10 + da, kb * 10 + db, where, "sort order");
        // The root may be a node inside a larger tree on one side only, so its parent is not
        // compared.
        if (where != "root")
            same(a->getParent() != nullptr, b->getParent() != nullptr, where, "parent presence");
        // Checked only when the parent was visited in this walk; a parent outside it has no known
        // partner.
        if (a->getParent() && m_pairs.count(a->getParent()))
            same(m_pairs[a->getParent()], b->getParent(), where, "parent");
        properties(a, b, where);
        transforms(a, b, where);
        int ca = 0, cb = 0;
        a->numChildren(ca);
        b->numChildren(cb);
        same(ca, cb, where, "child count");
        // Differing counts were reported above; the loop stops at the shorter list so that no
        // missing child is read.
        for (int i = 0; i < ca && i < cb; ++i)
        {
            RynkHierarchy *xa = nullptr, *xb = nullptr;
            a->getChild(i, xa);
            b->getChild(i, xb);
            node(xa, xb, where + "/" + std::to_string(i));
        }
        // Follows an instance to the node it places. A bolt already met at root/0/0 is only
        // checked for sharing when it turns up at root/3/placed.
        if (a->isOfType(RynkInstance::classTypeID) && b->isOfType(RynkInstance::classTypeID))
            node(static_cast<RynkInstance*>(a)->getInstancedNode(),
                 static_cast<RynkInstance*>(b)->getInstancedNode(), where + "/placed");
    }

    void properties(RynkHierarchy* a, RynkHierarchy* b, const std::string& where)
    {
        int na = 0, nb = 0;
        a->numProps(na);
        b->numProps(nb);
        same(na, nb, where, "property count");
        // Goes by index and not by key, so order counts and repeated keys are each compared.
        for (int i = 0; i < na && i < nb; ++i)
        {
            RynkString ka, kb;
            RynkProperty *pa = nullptr, *pb = nullptr;
            a->getProp(i, ka, pa);
            b->getProp(i, kb, pb);
            std::string at = where + " property " + text(ka);
            same(text(ka), text(kb), at, "key");
            int sa = -1, sb = -1;
            pa->getSubType(sa);
            pb->getSubType(sb);
            same(sa, sb, at, "kind");
            RynkString ta, tb;
            int ia = 0, ib = 0;
            float fa = 0, fb = 0;
            RynkDateTime da, db;
            // Each property is asked for all the value types, whatever its kind, so both sides
            // must also agree on which requests are answered.
            same(pa->getInternal(ta), pb->getInternal(tb), at, "string");
            same(text(ta), text(tb), at, "string value");
            same(pa->getInternal(ia) + ia, pb->getInternal(ib) + ib, at, "integer value");
            same(pa->getInternal(fa) + fa, pb->getInternal(fb) + fb, at, "real value");
            same(pa->getInternal(da), pb->getInternal(db), at, "date-time");
            same(da, db, at, "date-time value");
            int xa = 0, xb = 0, ya = 0, yb = 0;
            pa->getFlags(xa);
            pb->getFlags(xb);
            same(xa, xb, at, "flag word");
            // Reuses the variables of the flag word, which therefore has to be compared before
            // this call.
            pa->getCreationFlags(xa, ya);
            pb->getCreationFlags(xb, yb);
            same(xa * 1000 + ya, xb * 1000 + yb, at, "creation flags");
            pa->getInheritance(xa);
            pb->getInheritance(xb);
            same(xa, xb, at, "inheritance");
        }
    }

    void transforms(RynkHierarchy* a, RynkHierarchy* b, const std::string& where)
    {
        int na = 0, nb = 0;
        // Counts transforms only; other attributes, such as PMI entities, are not compared here.
        a->numAttribs(RynkTransform::classTypeID, na);
        b->numAttribs(RynkTransform::classTypeID, nb);
        same(na, nb, where, "transform count");
        for (int i = 0; i < na && i < nb; ++i)
        {
            RynkAttrib *ta = nullptr, *tb = nullptr;
            a->getAttrib(RynkTransform::classTypeID, i, ta);
            b->getAttrib(RynkTransform::classTypeID, i, tb);
            double ea[16], eb[16];
            static_cast<RynkTransform*>(ta)->getMatrix(ea);
            static_cast<RynkTransform*>(tb)->getMatrix(eb);
            // Exact equality with no tolerance: a matrix has to come back bit for bit, apart from
            // the sign of a zero.
            for (int e = 0; e < 16; ++e)
                same(ea[e], eb[e], where + " transform " + std::to_string(i), "element");
        }
    }

    bool m_rootFileName = true;
    // From expected node to actual node. The pointers are borrowed, so both trees must outlive the
    // comparison.
    std::map<RynkHierarchy*, RynkHierarchy*> m_pairs;
    std::string m_difference;
};
} // namespace

std::string compareHierarchies(RynkHierarchy* expected, RynkHierarchy* actual, bool compareRootFileName)
{
    // Gives an empty string for equal trees, or a text such as "root/0: name differs".
    return Comparer().run(expected, actual, compareRootFileName);
}
} // namespace ryntk_test
