// Sections, section groups, view sets and model view lists: what they name in their node is found again
// after a file and the text form, and damaged pattern data gives no pattern.
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

#include "TestSupport.h"
#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkFile.h"
#include "ryntk/RynkHierarchy.h"
#include "ryntk/RynkPMIEntity.h"
#include "ryntk/RynkTextForm.h"

using namespace ryntk_test;

namespace
{
// T has to be the class that createPMI makes for the type id, as the cast is unchecked. After the
// unref the node alone keeps the entity, so the returned pointer is good only while the node
// lives.
template <typename T> T* Make(int type, RynkHierarchy* node, int id)
{
    auto* made = static_cast<T*>(RynkEntityFactory::createPMI(type, node));
    made->setId(id);
    made->unref();
    return made;
}

RynkPMIGenericEntity* EntityAt(RynkHierarchy* node, int index)
{
    RynkAttrib* attrib = nullptr;
    node->getAttrib(RynkPMIGenericEntity::classTypeID, index, attrib);
    return static_cast<RynkPMIGenericEntity*>(attrib);
}

// Angle and scale of each group, offset and pairs of each line.
std::string Describe(const RynkCrosshatchPattern* pattern)
{
    if (!pattern)
        return "none";
    std::ostringstream out;
    RynkString name;
    pattern->getName(name);
    out << name.toUtf8();
    int groups = 0;
    // A pattern without groups prints its name alone, and a null pattern prints "none", so the two
    // cannot be confused in a comparison.
    pattern->numGroups(groups);
    for (int g = 0; g < groups; ++g)
    {
        RynkCrosshatchGroup* group = nullptr;
        pattern->getGroup(g, group);
        float angle = 0, scale = 0;
        int lines = 0;
        group->getAngle(angle);
        group->getScale(scale);
        group->numLines(lines);
        out << " [" << angle << " " << scale;
        for (int l = 0; l < lines; ++l)
        {
            int count = 0;
            const RynkCrosshatchLineSegment* pairs = nullptr;
            float offset = 0;
            group->getLine(l, count, pairs, offset);
            out << " (" << offset;
            for (int k = 0; k < count; ++k)
                out << " " << pairs[k].dashLength << "/" << pairs[k].gapLength;
            out << ")";
        }
        out << "]";
    }
    return out.str();
}

struct Written
{
    // The order of creation fixes the indices that ExpectReadBack uses: symbol 0, view 1, set 2,
    // group 3, section 4, section group 5, list 6. A new entity belongs at the end, or the indices
    // must move with it.
    Written()
    {
        symbol = Make<RynkPMICuttingPlaneSymbol>(121, part.get(), 7);
        // A model view and a view set of one id: members are told apart by their class.
        view = Make<RynkPMIModelView>(124, part.get(), 0);
        set = Make<RynkPMIViewSet>(128, part.get(), 0);
        set->setName(RynkString("Set"));
        // The view's id is 0, which has to work as a real id and not be taken for "none".
        set->addModelView(0, 98, -1);
        auto* group = Make<RynkPMIDesignGroup>(127, part.get(), 1);
        group->addModelView(0, 98, -1);

        Ref<RynkCrosshatchPattern> steel(RynkEntityFactory::createCrosshatchPattern(RynkString("Steel")));
        RynkCrosshatchGroup* lines = steel->addGroup();
        lines->setAngle(45);
        lines->setScale(2);
        // These numbers are exact in binary, so they print without rounding and the pattern can be
        // compared as text.
        const RynkCrosshatchLineSegment dashes[] = {{1.5f, 0.5f}, {0.25f, 0.75f}};
        lines->addLine(2, dashes, 0.125f);
        lines->addLine(0, nullptr, 1);
        Ref<RynkCrosshatchPattern> plain(RynkEntityFactory::createCrosshatchPattern(RynkString("Plain")));
        // The group gets neither angle nor scale; it is expected back as "[0 1]", that is angle 0
        // and scale 1.
        plain->addGroup();

        auto* fromSymbol = Make<RynkPMISection>(135, part.get(), 3);
        // EXPECT is used because the ASSERT macros return from the function and cannot stand in a
        // constructor.
        EXPECT_TRUE(fromSymbol->setDerivesFromCuttingPlaneSymbol(symbol));
        // Both pattern references end with this constructor, before anything is written, so the
        // section must hold on to what it needs by itself.
        fromSymbol->setCrosshatchMethod(2, steel.get());
        fromSymbol->setCrosshatchDefaultMaterialPattern(plain.get());
        fromSymbol->setCrosshatchParameters(0.004, 90);
        fromSymbol->setAssemblyCrosshatchAdjacency(0.002);
        const double position[3] = {1, 2, 3}, normal[3] = {0, 0, 1};
        fromSymbol->setPosition(position);
        fromSymbol->setNormal(normal);

        auto* box = Make<RynkPMISectionGroup>(180, part.get(), 4);
        box->setGeometryType(0);
        const double o1[3] = {0, 0, 0}, o2[3] = {0, 0, 5}, up[3] = {0, 0, 1}, axis[3] = {1, 0, 0};
        box->addPlane(o1, up);
        box->addPlane(o2, up);
        // Only plane 1 gets an axis, which leaves plane 0 to show the answer for an axis never
        // set.
        EXPECT_TRUE(box->setPlaneReferenceAxis(1, axis));
        EXPECT_FALSE(box->setPlaneReferenceAxis(2, axis)) << "no third plane";
        box->setCapColour(RynkString("0x00ff0000"));

        RynkPMIModelViewList* list = RynkEntityFactory::createModelViewList(part.get());
        list->unref();
        list->setName(RynkString("Views"));
        list->setCurrent(1);
        // The set is added before the view although it was created after it, so the reading test
        // can tell list order from node order.
        list->addMember(set);
        list->addMember(view);
    }
    // This initialiser runs before the constructor's body, so the part already exists when the
    // first entity is made on it.
    Ref<RynkPart> part{RynkEntityFactory::createPart("Plate")};
    RynkPMICuttingPlaneSymbol* symbol;
    RynkPMIModelView* view;
    RynkPMIViewSet* set;
};

void ExpectReadBack(RynkHierarchy* back)
{
    auto* symbol = dynamic_cast<RynkPMICuttingPlaneSymbol*>(EntityAt(back, 0));
    auto* view = dynamic_cast<RynkPMIModelView*>(EntityAt(back, 1));
    auto* set = dynamic_cast<RynkPMIViewSet*>(EntityAt(back, 2));
    auto* group = dynamic_cast<RynkPMIDesignGroup*>(EntityAt(back, 3));
    auto* section = dynamic_cast<RynkPMISection*>(EntityAt(back, 4));
    auto* box = dynamic_cast<RynkPMISectionGroup*>(EntityAt(back, 5));
    auto* list = dynamic_cast<RynkPMIModelViewList*>(EntityAt(back, 6));
    // An entity of the wrong class turns into null in the casts above and stops the check here,
    // before anything is read through it.
    ASSERT_TRUE(symbol && view && set && group && section && box && list);

    RynkPMICuttingPlaneSymbol* cps = nullptr;
    ASSERT_TRUE(section->getDerivesFromCuttingPlaneSymbol(cps));
    // Comparing addresses shows that the section leads to the very symbol in the tree read, not to
    // a copy of it.
    EXPECT_EQ(cps, symbol);
    int method = 0;
    RynkCrosshatchPattern* pattern = nullptr;
    ASSERT_TRUE(section->getCrosshatchMethod(method, pattern));
    EXPECT_EQ(method, 2);
    EXPECT_EQ(Describe(pattern), "Steel [45 2 (0.125 1.5/0.5 0.25/0.75) (1)]");
    ASSERT_TRUE(section->getCrosshatchDefaultMaterialPattern(pattern));
    EXPECT_EQ(Describe(pattern), "Plain [0 1]");
    double spacing = 0, degrees = 0, adjacency = 0, p[3] = {}, n[3] = {};
    ASSERT_TRUE(section->getCrosshatchParameters(spacing, degrees));
    // The comparison is exact, so the text form too has to write enough digits for 0.004 to come
    // back as the same double.
    EXPECT_EQ(spacing, 0.004);
    EXPECT_EQ(degrees, 90);
    ASSERT_TRUE(section->getAssemblyCrosshatchAdjacency(adjacency));
    EXPECT_EQ(adjacency, 0.002);
    int flag = -1;
    EXPECT_FALSE(section->getRemoveCoincidentEntities(flag)) << "never set";

    int type = -1, planes = 0;
    ASSERT_TRUE(box->getGeometryType(type));
    EXPECT_EQ(type, 0);
    box->numPlanes(planes);
    ASSERT_EQ(planes, 2);
    ASSERT_TRUE(box->getPlane(1, p, n));
    // The planes share a normal and differ only in height; 5 identifies the second one.
    EXPECT_EQ(p[2], 5);
    EXPECT_EQ(n[2], 1);
    EXPECT_FALSE(box->getPlane(2, p, n));
    EXPECT_FALSE(box->getPlaneReferenceAxis(0, p)) << "never set";
    ASSERT_TRUE(box->getPlaneReferenceAxis(1, p));
    EXPECT_EQ(p[0], 1);
    RynkString colour;
    ASSERT_TRUE(box->getCapColour(colour));
    EXPECT_EQ(colour, RynkString("0x00ff0000"));
    RynkPMICuttingPlaneSymbol* none = nullptr;
    EXPECT_FALSE(box->getDerivesFromCuttingPlaneSymbol(none));

    int count = 0, id = -1, cadType = 0, code = 0;
    RynkString path;
    // A view set and a design group both store a model view as an ordinary folder entity, so one
    // loop reads both through the base class.
    for (RynkPMIFolder* folder : {static_cast<RynkPMIFolder*>(set), static_cast<RynkPMIFolder*>(group)})
    {
        folder->numEntities(count);
        ASSERT_EQ(count, 1);
        ASSERT_TRUE(folder->getEntity(0, id, cadType, path, code));
        EXPECT_EQ(id, 0);
        EXPECT_EQ(cadType, 98);
        EXPECT_EQ(code, -1);
    }

    RynkString name;
    list->getName(name);
    EXPECT_EQ(name, RynkString("Views"));
    int current = 0;
    ASSERT_TRUE(list->getCurrent(current));
    EXPECT_EQ(current, 1);
    list->numMembers(count);
    ASSERT_EQ(count, 2);
    RynkPMIEntity* member = nullptr;
    ASSERT_TRUE(list->getMember(0, member));
    EXPECT_EQ(member, set);
    ASSERT_TRUE(list->getMember(1, member));
    EXPECT_EQ(member, view);
    EXPECT_FALSE(list->getMember(2, member));
}

// The temporary directory object ends with this call, so the returned hierarchy is examined
// without it. The caller owns the result; null means failure, with the reason in error.
RynkHierarchy* ThroughFile(RynkHierarchy* part, std::string& error)
{
    TempDir dir;
    if (!RynkFile::write(part, dir.path(), "plate.ryn", RynkFile::WriteOptions(), error))
        return nullptr;
    return RynkFile::read(dir.file("plate.ryn"), error);
}

RynkHierarchy* ThroughText(RynkHierarchy* part, std::string& error)
{
    std::ostringstream out;
    RynkTextForm::dump(part, out);
    std::istringstream in(out.str());
    return RynkTextForm::make(in, error);
}
} // namespace

TEST(PMISections, SectionsGroupsViewSetsAndListsFindWhatTheyNameAgain)
{
    using Pass = std::function<RynkHierarchy*(RynkHierarchy*, std::string&)>;
    const struct
    {
        const char* name;
        Pass pass;
    } passes[] = {{"file", ThroughFile}, {"text form", ThroughText}};
    for (const auto& pass : passes)
    {
        SCOPED_TRACE(pass.name);
        // Each pass builds its own tree, so nothing that one way of writing does to the nodes can
        // affect the other.
        Written written;
        std::string error;
        Ref<RynkHierarchy> back(pass.pass(written.part.get(), error));
        ASSERT_TRUE(back) << error;
        ExpectReadBack(back.get());
    }
}

TEST(PMISections, DamagedPatternsAndMissingMembersGiveNothing)
{
    // The data start with a group count. In the last case there is one group with two values, 0
    // and 1, then a line count of 1, one value for that line and a pair count of 9 with no pairs
    // after it. In the first case 5 groups are announced, but the numbers suffice for one.
    const struct
    {
        const char* name;
        std::vector<double> data;
    } cases[] = {{"more groups than values", {5, 0, 1, 0}},
                 {"a negative count", {-1}},
                 {"a fraction", {0.5, 0, 1, 0}},
                 {"values left over", {0, 7}},
                 {"a pair count beyond the end", {1, 0, 1, 1, 0, 9}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Ref<RynkPart> part(RynkEntityFactory::createPart("Plate"));
        auto* section = Make<RynkPMISection>(135, part.get(), 1);
        section->setCrosshatchMethod(1, nullptr);
        section->setCrosshatchPatternName(RynkString("Bad"));
        // Name and numbers are set directly and not through a pattern object, which is how
        // malformed numbers get into the file at all.
        section->setCrosshatchPatternData(static_cast<int>(c.data.size()), c.data.data());
        // A symbol and a member that the node does not hold.
        section->setCuttingPlaneSymbolId(9);
        RynkPMIModelViewList* list = RynkEntityFactory::createModelViewList(part.get());
        list->unref();
        // The type and the id are added separately but together describe one member: an entity of
        // type 124 with id 5, which this part lacks.
        list->addMemberType(124);
        list->addMemberId(5);
        std::string error;
        Ref<RynkHierarchy> back(ThroughFile(part.get(), error));
        // A bad pattern or a dangling name is no reason to refuse the file; only the getters
        // concerned come back empty.
        ASSERT_TRUE(back) << error;
        auto* read = dynamic_cast<RynkPMISection*>(EntityAt(back.get(), 0));
        ASSERT_TRUE(read);
        int method = 0;
        RynkCrosshatchPattern* pattern = nullptr;
        // The method itself was stored and is still answered, while the pattern that cannot be
        // built is given as null. A caller must therefore check the pattern as well as the return
        // value.
        ASSERT_TRUE(read->getCrosshatchMethod(method, pattern));
        EXPECT_EQ(pattern, nullptr);
        RynkPMICuttingPlaneSymbol* symbol = nullptr;
        EXPECT_FALSE(read->getDerivesFromCuttingPlaneSymbol(symbol));
        auto* readList = dynamic_cast<RynkPMIModelViewList*>(EntityAt(back.get(), 1));
        ASSERT_TRUE(readList);
        // The pointer starts as something other than null, so the null found below must have been
        // written by getMember. It answers 1 because the list does have an entry at index 0; only
        // an index past the end answers 0.
        RynkPMIEntity* member = readList;
        ASSERT_TRUE(readList->getMember(0, member));
        EXPECT_EQ(member, nullptr);
    }
}
