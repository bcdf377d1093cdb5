// The sections, folders, view sets, design groups and model view lists of examples/sections.xml exported
// from the command line: what the RYN file holds, entity by entity, and that it imports again.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "support/RoundTrip.h"
#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkFile.h"
#include "ryntk/RynkHierarchy.h"
#include "ryntk/RynkPMIEntity.h"
#include "varnel/Xml.h"
#include "varnel60/Schema.h"


namespace
{
// Six significant digits are kept, so float and double noise past them does not show: 0.002f,
// which widens to about 0.00200000009, still prints as 0.002. The expected texts below rely on
// this.
std::string Number(double value)
{
    // Adding 0.0 turns a negative zero into plain zero, so a normal stored as (-0 0 1) prints as
    // (0 0 1) and not with a "-0". The longest text %.6g can give, such as -1.23457e+308, fits
    // easily in 32 characters.
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", value + 0.0);
    return text;
}

std::string Vector(const double v[3])
{
    return "(" + Number(v[0]) + " " + Number(v[1]) + " " + Number(v[2]) + ")";
}

// Takes the common base class so that sections, views, folders, lists and symbols go through one
// path. An empty name is kept and shows in the lines as two quotes with nothing between them.
std::string NameOf(const RynkPMIEntity* entity)
{
    RynkString name;
    entity->getName(name);
    return name.toUtf8();
}

// Gives the name, then one bracket per group with angle, scale and a parenthesis per line holding
// its offset and dash/gap pairs. "Steel [45 1 (0.002 0.003/0.001)]" is one group at 45 with scale
// 1 and a single line: offset 0.002, dash 0.003, gap 0.001. A group without lines ends after the
// scale, as in "Fallback [0 0]".
std::string PatternText(const RynkCrosshatchPattern* pattern)
{
    RynkString name;
    pattern->getName(name);
    std::string out = name.toUtf8();
    int groups = 0;
    pattern->numGroups(groups);
    for (int g = 0; g < groups; ++g)
    {
        // Declared inside the loop so that values from the previous group cannot carry over into
        // this one.
        RynkCrosshatchGroup* group = nullptr;
        float angle = 0, scale = 0;
        int lines = 0;
        pattern->getGroup(g, group);
        group->getAngle(angle);
        group->getScale(scale);
        group->numLines(lines);
        out += " [" + Number(angle) + " " + Number(scale);
        for (int l = 0; l < lines; ++l)
        {
            int count = 0;
            // The segments come back as a pointer with a count; with a count of 0 the pointer is
            // not touched and the line prints its offset alone.
            const RynkCrosshatchLineSegment* pairs = nullptr;
            float offset = 0;
            group->getLine(l, count, pairs, offset);
            out += " (" + Number(offset);
            for (int k = 0; k < count; ++k)
                out += " " + Number(pairs[k].dashLength) + "/" + Number(pairs[k].gapLength);
            out += ")";
        }
        out += "]";
    }
    return out;
}

// Builds one line in a fixed order of fields. An optional field is added when its getter reports
// success, so a field that is absent from the entity is absent from the text and differs from one
// set to 0. The expected strings of the test depend on this order.
std::string Section(const RynkPMISection* s, RynkHierarchy* node)
{
    // Type 180 decides both the leading word and, further down, the cast to RynkPMISectionGroup,
    // so the two tests must stay the same.
    std::string out = (s->isOfType(180) ? "sectiongroup \"" : "section \"") + NameOf(s) + "\"";
    double a[3], b[3];
    int value = 0;
    RynkString text;
    // Both getters have to succeed, since a plane needs its point and its normal; the normal is
    // not asked for when the position is missing.
    if (s->getPosition(a) && s->getNormal(b))
        out += " plane " + Vector(a) + " " + Vector(b);
    // Reusing a is fine here because the position was already turned into text.
    if (s->getReferenceAxis(a))
        out += " axis " + Vector(a);
    if (s->isOfType(180))
    {
        // The static_cast is unchecked and holds because the entity has just been tested for type
        // 180.
        const auto* group = static_cast<const RynkPMISectionGroup*>(s);
        // Starts at 0, so a group that reports no planes adds nothing. "Along A-A" is such a case:
        // its line goes straight from the name to the cutting plane symbol.
        int planes = 0;
        group->numPlanes(planes);
        if (group->getGeometryType(value))
            out += " type=" + std::to_string(value);
        for (int i = 0; i < planes; ++i)
        {
            // Overwrites a and b for plane i; the axis then goes into a again, after the plane has
            // been written out.
            group->getPlane(i, a, b);
            out += " plane " + Vector(a) + " " + Vector(b);
            if (group->getPlaneReferenceAxis(i, a))
                out += " axis " + Vector(a);
        }
    }
    RynkPMICuttingPlaneSymbol* symbol = nullptr;
    if (s->getDerivesFromCuttingPlaneSymbol(symbol))
    {
        int count = 0;
        node->numAttribs(RynkPMICuttingPlaneSymbol::classTypeID, count);
        // The symbol is compared by address with the first symbol attribute of the node. An equal
        // copy, or a symbol further back in the node's attributes, would read "elsewhere"; so does
        // a node without symbols, because first then stays null.
        RynkAttrib* first = nullptr;
        node->getAttrib(RynkPMICuttingPlaneSymbol::classTypeID, 0, first);
        out += " symbol \"" + NameOf(symbol) + "\"" + (first == symbol ? " of the node" : " elsewhere");
    }
    // Pairs a label with a pointer to the getter, so one loop serves all integer settings. The
    // order of the rows is the order in the line; moving a row changes the text the test compares
    // with.
    const struct
    {
        const char* name;
        int (RynkPMISection::*get)(int&) const;
    } ints[] = {{"display", &RynkPMISection::getDisplay},
                {"render", &RynkPMISection::getRender},
                {"cap", &RynkPMISection::getCapDisplay},
                {"curve", &RynkPMISection::getCurveDisplay},
                {"rotate", &RynkPMISection::getCrosshatchRotate},
                {"removeCoincident", &RynkPMISection::getRemoveCoincidentEntities},
                {"capFromBody", &RynkPMISection::getCapColourFromBody},
                {"curveFromBody", &RynkPMISection::getCurveColourFromBody},
                {"clipWireframe", &RynkPMISection::getClipWireframeEntities},
                {"assemblyMethod", &RynkPMISection::getAssemblyCrosshatchMethod}};
    // The value is written when the getter reports one, even if it is 0: "Section2" shows
    // display=0 and render=0 but has no cap or curve text, because those are not set there.
    for (const auto& row : ints)
        if ((s->*row.get)(value))
            out += std::string(" ") + row.name + "=" + std::to_string(value);
    // The same scheme for the settings held as strings. They follow the integers in the line and
    // share the one text variable, which a successful getter fills before it is read.
    const struct
    {
        const char* name;
        int (RynkPMISection::*get)(RynkString&) const;
    } texts[] = {{"capColour", &RynkPMISection::getCapColour},
                 {"curveColour", &RynkPMISection::getCurveColour},
                 {"hatchColour", &RynkPMISection::getCrosshatchColour}};
    for (const auto& row : texts)
        if ((s->*row.get)(text))
            out += std::string(" ") + row.name + "=" + text.toUtf8();
    RynkCrosshatchPattern* pattern = nullptr;
    // A hatch method can come without a pattern, hence the null test: the number is then followed
    // by "none" instead of pattern text.
    if (s->getCrosshatchMethod(value, pattern))
        out += " hatch=" + std::to_string(value) + " " + (pattern ? PatternText(pattern) : "none");
    // Reuses the pattern pointer, which is read here once this getter has succeeded and so no
    // longer stands for the section's own pattern.
    if (s->getCrosshatchDefaultMaterialPattern(pattern))
        out += " default=" + PatternText(pattern);
    double spacing = 0, degrees = 0, adjacency = 0;
    // One getter delivers spacing and angle together, so the line has both or neither.
    if (s->getCrosshatchParameters(spacing, degrees))
        out += " spacing=" + Number(spacing) + " angle=" + Number(degrees);
    if (s->getAssemblyCrosshatchAdjacency(adjacency))
        out += " adjacency=" + Number(adjacency);
    return out;
}

// The model view of the node with that id.
std::string ViewName(RynkHierarchy* node, int id)
{
    int count = 0;
    // The query is limited to model views, which is what makes the static_casts in the loop valid.
    // The search ends at the first view with the id.
    node->numAttribs(RynkPMIModelView::classTypeID, count);
    for (int i = 0; i < count; ++i)
    {
        RynkAttrib* attrib = nullptr;
        int viewId = -1;
        node->getAttrib(RynkPMIModelView::classTypeID, i, attrib);
        static_cast<RynkPMIEntity*>(attrib)->getId(viewId);
        if (viewId == id)
            return NameOf(static_cast<RynkPMIEntity*>(attrib));
    }
    // An id that matches no view becomes a question mark in the folder's line, so the comparison
    // fails with a readable text.
    return "?";
}

// One line per section, model view member, folder and list of the node, in the node's order.
std::vector<std::string> Describe(RynkHierarchy* node)
{
    std::vector<std::string> lines;
    int count = 0;
    // Asking once for the shared base type gives sections, views, folders and lists in one
    // sequence. A query per type would lose how they interleave, and the expected lines check that
    // order. Entities of other kinds add no line.
    node->numAttribs(RynkPMIGenericEntity::classTypeID, count);
    for (int i = 0; i < count; ++i)
    {
        RynkAttrib* attrib = nullptr;
        node->getAttrib(RynkPMIGenericEntity::classTypeID, i, attrib);
        auto* e = static_cast<RynkPMIGenericEntity*>(attrib);
        // The dynamic types are tried one after another and the first match writes the line, so an
        // entity gives at most one.
        if (auto* s = dynamic_cast<RynkPMISection*>(e))
            lines.push_back(Section(s, node));
        else if (auto* mv = dynamic_cast<RynkPMIModelView*>(e))
        {
            int members = 0, id = -1, cadType = 0, code = 0;
            RynkString name;
            mv->numModelViewMembers(members);
            std::string line = "modelview \"" + NameOf(mv) + "\"";
            // A member whose getter fails is left out of the line. Its id and name are fetched but
            // not printed; the CAD type and the code are what the test compares.
            for (int k = 0; k < members; ++k)
                if (mv->getModelViewMember(k, id, cadType, name, code))
                    line += " member cad=" + std::to_string(cadType) + " code=" + std::to_string(code);
            lines.push_back(line);
        }
        else if (auto* folder = dynamic_cast<RynkPMIFolder*>(e))
        {
            // One class serves three kinds of folder: type 128 is a view set, type 127 a design
            // group, and whatever is neither is written as a container.
            std::string line = (e->isOfType(128) ? "viewset \"" : e->isOfType(127) ? "designgroup \"" : "container \"") +
                               NameOf(folder) + "\"";
            int entries = 0, id = -1, cadType = 0, code = 0;
            RynkString path;
            folder->numEntities(entries);
            for (int k = 0; k < entries; ++k)
            {
                folder->getEntity(k, id, cadType, path, code);
                // An entry of CAD type 98 is a model view, and its id is turned into a name by
                // searching the whole node. The view may therefore come after the folder: the
                // unnamed view set lists "Loose" before the line of that view.
                line += cadType == 98 ? " view \"" + ViewName(node, id) + "\""
                                      : " entity cad=" + std::to_string(cadType) + " code=" + std::to_string(code);
            }
            lines.push_back(line);
        }
        else if (auto* list = dynamic_cast<RynkPMIModelViewList*>(e))
        {
            int current = 0, members = 0;
            std::string line = "list \"" + NameOf(list) + "\"" + (list->getCurrent(current) ? " current" : "");
            list->numMembers(members);
            for (int k = 0; k < members; ++k)
            {
                // Reset for each member, so one that cannot be fetched is written as " missing"
                // rather than repeating its predecessor. Lists can hold view sets beside views,
                // and type 128 tells them apart.
                RynkPMIEntity* member = nullptr;
                list->getMember(k, member);
                line += member ? (member->isOfType(128) ? " set \"" : " view \"") + NameOf(member) + "\"" : " missing";
            }
            lines.push_back(line);
        }
    }
    return lines;
}
// The folders and lists an imported document's views hold, one line each with the names of its contents.
std::vector<std::string> DescribeFolders(varnel_api::Object* root)
{
    // A dynamic_cast of a null pointer is null again, so contents that did not resolve are written
    // as "?" just like objects without a name.
    auto name = [](varnel_api::Object* object) {
        auto* named = dynamic_cast<varnel60::DescriptionObject*>(object);
        return named ? named->GetName().ToUTF8() : std::string("?");
    };
    std::vector<std::string> lines;
    // Goes by the references to folders and not by the folders themselves: a folder that two views
    // refer to would give two lines, and one without a reference gives none.
    for (varnel_api::Object* element : root->GetElementsByClass(varnel_api::String("AssociatedFolder")))
    {
        // May be null when the reference does not resolve; both conditions below test target
        // before using it, and such an element is skipped.
        varnel_api::Object* target = varnel60::AssociatedFolder::Cast(element)->ResolveFolderURI();
        std::string line;
        varnel_api::Array<varnel_api::Object*> contents;
        // Folders and lists are told apart by class before the cast. Each branch starts the line
        // and fills contents, so the names are added by one loop for both.
        if (auto* folder = target && target->Is(varnelClassFolder) ? varnel60::Folder::Cast(target) : nullptr)
        {
            line = folder->GetSubType().ToUTF8() + " \"" + name(folder) + "\"";
            contents = folder->ResolveFolderContentURIs();
        }
        else if (auto* list = target && target->Is(varnelClassModelViewList) ? varnel60::ModelViewList::Cast(target)
                                                                             : nullptr)
        {
            line = "list \"" + name(list) + "\"" + (list->GetCurrent() ? " current" : "");
            contents = list->ResolveFolderContentURIs();
        }
        else
            continue;
        for (varnel_api::Object* content : contents)
            line += " \"" + name(content) + "\"";
        lines.push_back(line);
    }
    return lines;
}
} // namespace

// Runs in three stages: export and read the RYN file with the toolkit, import it and check the
// document, then export that document and compare part of the second file with the first. Each
// stage uses the file of the one before, which is why the calls between them are ASSERTs.
TEST(SectionsRoundTrip, TheExampleIsWrittenEntityByEntityAndImportsAgain)
{
    round_trip::RoundTrip t(round_trip::Example("sections.xml"));
    ASSERT_TRUE(t.Export());

    // The toolkit has to be initialised before a file is read, and it is closed again before the
    // import starts.
    RynkEntityFactory::init(0, 0, nullptr);
    std::string error;
    RynkHierarchy* part = RynkFile::read(t.ryn, error);
    ASSERT_TRUE(part) << error;
    // Copies everything into strings, so the comparisons below can run after the part has been
    // released and the toolkit shut down.
    const std::vector<std::string> lines = Describe(part);
    part->unref();
    RynkEntityFactory::fini();
    // Pattern lengths as the host holds them; a phantom segment is the gap after a dash.
    const std::string steel = "Steel [45 1 (0.002 0.003/0.001)]";
    // The order is part of the expectation. Model views stand directly before the section they go
    // with, and "Box cut" has six planes whose normals point inwards: at x = -10 it is (1 0 0), at
    // x = 10 it is (-1 0 0).
    const std::vector<std::string> expected = {
        "designgroup \"Checks\" entity cad=40 code=-1",
        "designgroup \"\" entity cad=99 code=-1",
        "container \"\" entity cad=40 code=40",
        "designgroup \"Outer\" entity cad=49 code=19 entity cad=31 code=73",
        "modelview \"Single\" member cad=99 code=-1",
        "section \"Middle\" plane (0 0 10) (0 0 1) axis (1 0 0) display=1 render=1 cap=1 curve=1 rotate=1 "
        "removeCoincident=0 capFromBody=1 curveFromBody=1 clipWireframe=1 assemblyMethod=2 capColour=0x000000ff "
        "curveColour=0x00ff7f00 hatchColour=0x00ff0000 hatch=1 " + steel + " spacing=0.004 angle=90 adjacency=0.002",
        "modelview \"Parallel\" member cad=99 code=-1",
        "sectiongroup \"Section2\" type=0 plane (0 0 0) (0 0 1) axis (1 0 0) plane (0 0 20) (0 0 1) axis (1 0 0) "
        "display=0 render=0 assemblyMethod=1 hatch=2 " + steel + " default=Fallback [0 0] spacing=0.006 angle=30",
        "modelview \"Box\" member cad=99 code=-1",
        "sectiongroup \"Box cut\" type=1 plane (-10 0 0) (1 0 0) axis (0 1 0) plane (10 0 0) (-1 0 0) axis (0 1 0) "
        "plane (0 -10 0) (0 1 0) axis (0 0 1) plane (0 10 0) (0 -1 0) axis (0 0 1) "
        "plane (0 0 -10) (0 0 1) axis (1 0 0) plane (0 0 10) (0 0 -1) axis (1 0 0) removeCoincident=0",
        "modelview \"Cut\" member cad=99 code=-1",
        "sectiongroup \"Along A-A\" symbol \"A-A\" of the node removeCoincident=0",
        "viewset \"Set A\" view \"Single\" view \"Parallel\"",
        "designgroup \"Group\" view \"Box\" view \"Cut\"",
        "viewset \"\" view \"Cut\" view \"Loose\"",
        "modelview \"Loose\"",
        "list \"All views\" current view \"Single\" set \"Set A\" set \"\"",
        "list \"Other\" view \"Box\""};
    // Does not stop the test, and the loop runs to the shorter of the two lists, so a missing
    // entity is reported by count and also by the first line that shifted.
    EXPECT_EQ(lines.size(), expected.size());
    for (std::size_t i = 0; i < lines.size() && i < expected.size(); ++i)
        EXPECT_EQ(lines[i], expected[i]) << i;

    ASSERT_TRUE(t.Import("--set adapters/RYN/import/PMI/Containers=TRUE"));

    // Folders of model views come back as view sets (the design group of two views too), lists as lists.
    const std::unique_ptr<varnel_api::Object>& document = t.returned;
    // document is a reference to the pointer that t owns, so the objects read from here on live as
    // long as t keeps its imported document.
    const std::vector<std::string> folders = DescribeFolders(document.get());
    const std::vector<std::string> expectedFolders = {"viewSet \"Set A\" \"Single\" \"Parallel\"",
                                                      "viewSet \"Group\" \"Box\" \"Cut\"",
                                                      "viewSet \"\" \"Cut\" \"Loose\"",
                                                      "list \"All views\" current \"Single\" \"Set A\" \"\"",
                                                      "list \"Other\" \"Box\""};
    EXPECT_EQ(folders, expectedFolders);

    // The design groups and the container with the annotations they hold.
    std::vector<std::string> groups;
    for (varnel_api::Object* object : document->GetElementsByClass(varnel_api::String("GDEInstanceGroup")))
    {
        auto* group = varnel60::GDEInstanceGroup::Cast(object);
        // Starts with the subtype, which is empty for the design groups: their expected lines
        // begin with a space, while that of the container begins with "RYNPMIContainer".
        std::string line = group->GetSubType().ToUTF8() + " \"" + group->GetName().ToUTF8() + "\"";
        // A group without display preferences gets neither word. In the expected lines "Outer" is
        // the one with preferences, and it is hidden.
        for (varnel_api::Object* property : group->ResolvePropertyURIs())
            if (auto* preferences = varnel60::DisplayPreferences::Cast(property))
                line += preferences->GetDisplayGeometry() ? " shown" : " hidden";
        for (varnel60::GDEInstance* member : group->GetGDEInstances())
        {
            // Can be null for a member that points at geometry through a reference. Both casts
            // below then give null and the reference branch is reached.
            varnel_api::Object* instanced = member->ResolveInstancedURI();
            auto* nested =
                member->Is(varnelClassGDEInstance) ? varnel60::GDEInstanceGroup::Cast(instanced) : nullptr;
            // Nested groups are tested before annotations so that they get the word "group";
            // "Outer" holds a face by reference and then the group "Checks".
            if (nested)
                line += " group \"" + nested->GetName().ToUTF8() + "\"";
            else if (auto* annotation = dynamic_cast<varnel60::DescriptionObject*>(instanced))
                line += " \"" + annotation->GetName().ToUTF8() + "\"";
            else if (member->NumberOfReferences() > 0 && member->GetReference(0)->GetEntityRef())
            {
                varnel_api::String location;
                member->GetReference(0)->GetEntityRef()->GetLocationURI(location);
                line += " reference " + location.ToUTF8();
            }
        }
        groups.push_back(line);
    }
    // "Check" appears under "Checks" and under the container, so the import has to keep both
    // memberships of the annotation.
    const std::vector<std::string> expectedGroups = {
        " \"Checks\" \"Check\"", " \"\" \"A-A\"",
        " \"Outer\" hidden reference #VARNEL(RYN-doc/part[@name='Housing']/face[@ID='3']) group \"Checks\"",
        "RYNPMIContainer \"\" \"Check\""};
    EXPECT_EQ(groups, expectedGroups);

    // Written again, the imported group of a face and a group gives the same entity.
    round_trip::RoundTrip again(t.back);
    ASSERT_TRUE(again.Export());
    RynkEntityFactory::init(0, 0, nullptr);
    RynkHierarchy* second = RynkFile::read(again.ryn, error);
    ASSERT_TRUE(second) << error;
    // rfind with position 0 can match at the start of the text alone, which makes it a prefix
    // test: "list " picks the two list lines and skips the rest.
    const auto starting = [](const std::vector<std::string>& described, const std::string& prefix)
    {
        std::vector<std::string> found;
        for (const std::string& line : described)
            if (line.rfind(prefix, 0) == 0)
                found.push_back(line);
        return found;
    };
    // The imported model views are views of the part again, not placements of it: the node is the part,
    // and the lists name the same views.
    EXPECT_TRUE(second->isOfType(RynkTypeId::Part));
    // Just "Outer" and the lists are compared with the first file. A full comparison would not
    // fit, since the design group "Group" came back from the import as a view set.
    const std::vector<std::string> described = Describe(second);
    EXPECT_EQ(starting(described, "designgroup \"Outer\""), starting(lines, "designgroup \"Outer\""));
    EXPECT_EQ(starting(described, "list "), starting(lines, "list "));
    second->unref();
    RynkEntityFactory::fini();
}
