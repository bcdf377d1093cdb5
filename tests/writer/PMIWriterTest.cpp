// The PMI writer: its options and frame settings, the target protocol, one entity per annotation by class,
// the tessellated frames, design groups, references and location texts, and the failures it reports.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/StructureBuilder.h"

#include "WriterSupport.h"
#include "common/StringConversions.h"
#include "pmi_tess/PMITessDimFrame.h"
#include "pmi_tess/PMITessFcfFrame.h"
#include "pmi_tess/PMITessFrame.h"
#include "pmi_tess/PMITessLineWeldFrame.h"
#include "pmi_writer/FrameTessellation.h"
#include "pmi_writer/RYNPMIWriterNew.h"
#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkEnvironment.h"
#include "ryntk/RynkFile.h"
#include "ryntk/RynkHierarchy.h"
#include "ryntk/RynkPMIEntity.h"
#include "ryntk/RynkPMIGlyph.h"
#include "varnel/Xml.h"

using namespace varnel60;
using rynadapter::PMITessFrameContext;
using rynadapter::RYNPMIWriterNew;
using rynadapter::RYNWriter;
using varnel_api::Object;
using varnel_api::String;
using writer_test::WriterFixture;

namespace
{
// The option pair the exports below pass so that annotations are written for parts and assemblies.
// It stands first in their settings, with the option under test after it.
const std::pair<const char*, const char*> kPMI{"adapters/RYN/general/PMIOption", "PART_AND_ASM"};

std::string Utf8(const RynkString& text)
{
    String host;
    rynadapter::ToVARNELString(text, host);
    return host.ToUTF8();
}

// A part "Plate" whose view holds one annotation instance group; placed twice in an assembly "Top", the
// second time with a representation of its own (and so a node of its own).
struct PMIDocument
{
    explicit PMIDocument(bool placedTwice = false)
    {
        part = b.Part("Plate");
        if (placedTwice)
        {
            ProductRevisionView* top = b.Part("Top");
            b.Place(top, part, 0, 0, 0);
            b.Place(top, part, 1, 0, 0)->AddRepresentationURI(part->AddRepresentation());
            b.Root(top);
        }
        else
            b.Root(part);
        // The group is attached to the part while still empty. Tests fill it afterwards through
        // Place, and the export sees the members because it runs later, when Exported is
        // constructed.
        group = new Ann3DInstanceGroup(b.graph);
        part->AddGdeInstanceURI(group);
    }
    // An annotation of the class (by its schema name), owned by the document.
    Annotation3D* Make(const char* className, const char* name = "")
    {
        // The class is looked up by its schema name and the result is used at once, so the name
        // must be one the schema knows. The new object belongs to the document, and tests do not
        // delete it.
        Object* object = varnel_api::Schema::FindClass(className)->create();
        object->SetOwner(b.doc.get());
        auto* annotation = Annotation3D::Cast(object);
        // Without a name the property is not touched. This is what makes the writer fall back on a
        // counted name such as Note1.
        if (*name)
            annotation->SetName(String(name));
        return annotation;
    }
    Ann3DInstance* Place(Object* annotation, Ann3DDisplay* display = nullptr, Ann3DInstance* instance = nullptr)
    {
        // A caller that needs a special instance class, as callout dimensions do, builds it on the
        // group and passes it in. Otherwise a plain instance is made. The instance is returned so
        // that references or an id can be added to it.
        if (!instance)
            instance = new Ann3DInstance(group);
        instance->SetInstancedURI(annotation);
        if (display)
            instance->SetDisplayURI(display);
        return instance;
    }
    // Stores the id in the label text: GiveId(view, 3) leaves a reference of the application
    // RYNAdapter labelled "id=3". An object without such a reference counts as having no id in the
    // tests below.
    static void GiveId(AttribOwner* owner, int id)
    {
        ApplicationRef* reference = owner->AddApplicationRef();
        reference->SetApplication(String("RYNAdapter"));
        reference->SetLabel(String::Format("id=%d", id));
    }
    // Face 3 becomes "#VARNEL(RYN-doc/face[@ID='3'])". The same reference is handed back, so the
    // call can wrap an Add call and still give the caller the object.
    static GDEReference* FaceReference(GDEReference* reference, int face)
    {
        reference->AddEntityRef()->SetLocationURI(String::Format("#VARNEL(RYN-doc/face[@ID='%d'])", face));
        return reference;
    }
    structure_test::StructureBuilder b;
    ProductRevisionView* part;
    Ann3DInstanceGroup* group;
};

// Exports the document; the root node holds what the export made (released by the destructor).
struct Exported
{
    // The export runs inside this constructor. Whatever should influence it, such as a refused
    // call or a toolkit option, has to be set before the object is declared. The writer in f is
    // built from the settings first, then the factory is started, then the document is exported.
    Exported(PMIDocument& d, std::initializer_list<std::pair<const char*, const char*>> settings)
        : f(settings)
    {
        RynkEntityFactory::init(0, 0, nullptr);
        result = f.writer->Export(d.b.doc.get(), root);
    }
    // The root may be null when the export made no node. It is released before the factory ends,
    // so entity pointers taken from this object must not be used after it has gone.
    ~Exported()
    {
        if (root)
            root->unref();
        RynkEntityFactory::fini();
    }
    // The PMI entities of the node (the root's by default), in their order.
    std::vector<RynkPMIGenericEntity*> Entities(const RynkHierarchy* node = nullptr) const
    {
        if (!node)
            node = root;
        // The query filters by the generic entity type, which is what makes the cast below valid.
        // It returns annotations, composites and folders together, so tests interested in folders
        // filter again.
        std::vector<RynkPMIGenericEntity*> out;
        int count = 0;
        node->numAttribs(RynkPMIGenericEntity::classTypeID, count);
        for (int i = 0; i < count; ++i)
        {
            RynkAttrib* attrib = nullptr;
            node->getAttrib(RynkPMIGenericEntity::classTypeID, i, attrib);
            out.push_back(static_cast<RynkPMIGenericEntity*>(attrib));
        }
        return out;
    }
    std::string Property(const char* key) const
    {
        // A property that is missing and one that is present with an empty value both give "".
        RynkProperty* property = nullptr;
        RynkString value;
        if (root->getProperty(RynkString(key), property) && property)
            property->getInternal(value);
        return Utf8(value);
    }
    WriterFixture f;
    RynkUnitHierarchy* root = nullptr;
    varnel_api::Result result;
};

std::string NameOf(const RynkPMIEntity* entity)
{
    RynkString name;
    entity->getName(name);
    return Utf8(name);
}

int IdOf(const RynkPMIEntity* entity)
{
    // Starts at -2 so that an entity whose id was not written can be told from one that reports
    // -1.
    int id = -2;
    entity->getId(id);
    return id;
}

// "group NAME:" or "container NAME:" and each member as id/cad type/code.
std::string FolderLine(RynkPMIFolder* folder)
{
    // Type 229 marks a container, anything else is printed as a group. A group G with one note of
    // id 1 reads "group G: 1/40/-1". The path of a member is fetched because the call demands it,
    // but it is not printed.
    std::string line = (folder->isOfType(229) ? "container " : "group ") + NameOf(folder) + ":";
    int count = 0;
    folder->numEntities(count);
    for (int i = 0; i < count; ++i)
    {
        int id = -1, cadType = 0, code = 0;
        RynkString path;
        folder->getEntity(i, id, cadType, path, code);
        line += " " + std::to_string(id) + "/" + std::to_string(cadType) + "/" + std::to_string(code);
    }
    return line;
}
} // namespace

TEST(PMIWriterOptions, LineWeldAndFrameSettingsFollowTheOptionsForTheProcess)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<const char*, const char*>> settings;
        // In these rows the flip is 2 for inOrder, 1 for shiftX and 0 for another text or none.
        // Draw version 3 gives 2 without any flip text.
        int drawVersion, flip;
    } cases[] = {
        {"draw version 3 alone also sets the flip", {{"adapters/RYN/export/LineWeldDrawVersion", "3"}}, 3, 2},
        {"2 with inOrder", {{"adapters/RYN/export/LineWeldDrawVersion", "2"},
                            {"adapters/RYN/export/LineWeldFlipBehaviour", "inOrder"}}, 2, 2},
        {"2 with shiftX", {{"adapters/RYN/export/LineWeldDrawVersion", "2"},
                           {"adapters/RYN/export/LineWeldFlipBehaviour", "shiftX"}}, 2, 1},
        {"1 with another flip text", {{"adapters/RYN/export/LineWeldDrawVersion", "1"},
                                      {"adapters/RYN/export/LineWeldFlipBehaviour", "other"}}, 1, 0},
        // Version 1 by its text: the earlier writer's flip does not stay in force.
        {"a text such as 4 gives version 1 and the default flip", {{"adapters/RYN/export/LineWeldDrawVersion", "4"}}, 1, 0},
        {"defaults", {}, 1, 0},
    };
    // The draw versions and the flip are read through static functions, so they belong to the
    // process and not to a writer. Each pass first lets another writer leave its values behind and
    // then checks that a new writer sets all of them, including those its options do not mention.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // An earlier export in the process left other settings.
        WriterFixture earlier({{"adapters/RYN/export/LineWeldDrawVersion", "2"},
                               {"adapters/RYN/export/LineWeldFlipBehaviour", "shiftX"},
                               {"adapters/RYN/export/PMITessFrame/FCF/DrawVersion", "2"}});
        // Proves that the earlier settings took effect. Without it, the rows expecting flip 0
        // could pass merely because nothing had ever been set.
        ASSERT_EQ(rynadapter::PMITessLineWeldFrame::GetFlipBehaviour(), 1);
        WriterFixture f({});
        for (const auto& s : c.settings)
            f.config.Set(String(s.first), String(s.second));
        // The fixture built its own writer before the settings were added, so that writer knows
        // nothing of them. The option list is built again from the changed configuration, and a
        // second writer is made from it.
        rynadapter::ConfigOptionList options;
        rynadapter::BuildConfigOptions(options, &f.config);
        RYNWriter writer(&options, nullptr);
        EXPECT_EQ(rynadapter::PMITessLineWeldFrame::GetDrawVersion(), c.drawVersion);
        EXPECT_EQ(rynadapter::PMITessLineWeldFrame::GetFlipBehaviour(), c.flip);
        EXPECT_EQ(rynadapter::PMITessFcfFrame::GetDrawVersion(), 1);
    }

    // A frame draw version of 3 falls back to 1 here, although the line weld option accepts 3. The
    // other options are given together, as they do not influence one another.
    WriterFixture others({{"adapters/RYN/export/PMITessFrame/FCF/DrawVersion", "3"},
                          {"adapters/RYN/export/PMIParallelToScreenMapping", "property"},
                          {"adapters/RYN/export/PMI/PreventTextReorientation", "TRUE"},
                          {"adapters/RYN/export/PMITessFrame/Dimension/OriginPositionedBy", "TERMINATOR"},
                          {"adapters/RYN/export/PMITessFrame/Dimension/ClipAngularDimensions", "TRUE"},
                          {"adapters/RYN/export/PMITessFrame/FCF/RemoveAdditionalSpacing", "TRUE"}});
    RYNPMIWriterNew* pmi = others.writer->GetPMIWriter();
    EXPECT_EQ(rynadapter::PMITessFcfFrame::GetDrawVersion(), 1);
    EXPECT_EQ(pmi->GetParallelToScreenAsProperty(), 0) << "the text differs in letter case";
    EXPECT_EQ(pmi->GetPreventTextReorientation(), 1);
    EXPECT_EQ(rynadapter::PMITessDimFrame::GetOriginPositionedByTerminator(), 1);
    EXPECT_EQ(rynadapter::PMITessDimFrame::GetClipAngularDimensions(), 1);
    EXPECT_EQ(rynadapter::PMITessFcfFrame::GetRemoveAdditionalSpacing(), 1);
    // This writer names none of the dimension options. Its construction alone must bring the
    // terminator setting back to 0, after the writer above had set it to 1.
    WriterFixture plain({{"adapters/RYN/export/PMIParallelToScreenMapping", "PROPERTY"}});
    EXPECT_EQ(plain.writer->GetPMIWriter()->GetParallelToScreenAsProperty(), 1);
    EXPECT_EQ(rynadapter::PMITessDimFrame::GetOriginPositionedByTerminator(), 0) << "set anew by every writer";
}

TEST(PMIWriterTarget, ReferencesAreExportedByTargetTypeAndNodeKind)
{
    RynkEntityFactory::init(0, 0, nullptr);
    RynkPart* part = RynkEntityFactory::createPart("p", 0, 5);
    RynkAssembly* assembly = RynkEntityFactory::createAssembly(RynkString("a"));
    // ASSEMBLY_ONLY is the one type where the node matters: a part exports no references, while an
    // assembly or no node at all does. The other two types export them for the part.
    struct Case
    {
        const char* targetType;
        RynkUnitHierarchy* node;
        int exportReferences;
    } cases[] = {{"ASSEMBLY_ONLY", part, 0},       {"ASSEMBLY_ONLY", assembly, 1},     {"ASSEMBLY_ONLY", nullptr, 1},
                 {"ASSEMBLY_AND_PARTS", part, 1}, {"PARTS_ONLY", part, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.targetType) + (c.node == part ? " part" : c.node ? " assembly" : " none"));
        WriterFixture f({{"adapters/RYN/RynTk/exporter/TargetType", c.targetType}});
        RYNPMIWriterNew* pmi = f.writer->GetPMIWriter();
        pmi->SetTarget(nullptr, c.node, nullptr);
        EXPECT_EQ(pmi->GetExportReferences(), c.exportReferences);
        int id = -1;
        if (c.node)
            c.node->getId(id);
        EXPECT_EQ(pmi->GetTargetId(), id) << "the node's own id, -1 without a node";
    }
    WriterFixture f;
    RYNPMIWriterNew* pmi = f.writer->GetPMIWriter();
    Note note;
    pmi->SetTarget(nullptr, part, nullptr);
    // The null entity is a mere marker, since the test looks at the number of entries alone.
    // Setting the same node again must keep what was collected for it, while a change of node must
    // empty the map, or annotations of one node would be taken for those of another.
    pmi->TargetAnnotationMap.Add(&note, nullptr);
    pmi->SetTarget(nullptr, part, nullptr);
    EXPECT_EQ(pmi->TargetAnnotationMap.Count(), 1u) << "the same node";
    pmi->SetTarget(nullptr, assembly, nullptr);
    EXPECT_TRUE(pmi->TargetAnnotationMap.IsEmpty()) << "another node";
    part->unref();
    assembly->unref();
    RynkEntityFactory::fini();
}

TEST(PMIWriterEntities, EachClassGetsItsTypeAndDefaultNameFromItsCounter)
{
    PMIDocument d;
    struct Row
    {
        const char* className;
        const char* name; // the annotation's own, or empty
        int type;         // 0: no entity
        // The counters run on for named annotations too: "Width" uses up number 1, so the next
        // dimension is Dimension2. Tables and callout dimensions share one counter, which is why
        // the order Table, Callout, Table gives Table1, CalloutDimension2 and Table3.
        const char* entityName;
    } rows[] = {
        {"Balloon", "", 113, "Balloon1"},
        {"DatumFeatureSymbol", "", 104, "DatumFeatureSymbol1"},
        {"DatumTarget", "", 105, "DatumTarget1"},
        {"Dimension", "Width", 100, "Width"},
        {"Dimension", "", 100, "Dimension2"},
        {"Fastener", "", 101, "Fastener1"},
        {"FeatureControlFrame", "", 103, "FeatureControlFrame1"},
        {"LineWeld", "", 107, "LineWeld1"},
        {"MeasurementPoint", "", 114, "MeasurementPoint1"},
        {"Note", "", 112, "Note1"},
        {"SpotWeld", "", 106, "SpotWeld1"},
        {"SurfaceFinish", "", 102, "SurfaceFinish1"},
        {"Locator", "", 115, "Locator1"},
        {"CuttingPlaneSymbol", "", 121, "CuttingPlaneSymbol1"},
        {"Crosshatch", "", 122, "Crosshatch1"},
        {"UserDefinedSymbol", "", 116, "UserDefinedSymbol1"},
        {"Ann3DeMarking", "", 123, "eMarking1"},
        {"MaterialSpec", "", 108, "MaterialSpec1"},
        {"PartSpec", "", 110, "PartSpec1"},
        {"ProcessSpec", "", 109, "ProcessSpec1"},
        {"CoordinateNote", "", 118, "CoordinateNote1"},
        {"Ann3DOrganisation", "", 111, "Organisation1"},
        {"AttributeNote", "", 119, "AttributeNote1"},
        {"CircleCentre", "", 117, "CircleCentre1"},
        {"Ann3DRegion", "", 134, "Region1"},
        {"BundleDressingNote", "", 120, "BundleDressingNote1"},
        {"FitDesignation", "", 137, "FitDesignation1"},
        {"Centerline", "", 136, "Centerline1"},
        {"Chamfer", "", 143, "Chamfer1"},
        {"Ann3DTable", "", 241, "Table1"},
        {"CalloutDimension", "", 141, "CalloutDimension2"},
        {"Ann3DTable", "", 241, "Table3"},
        {"ParameterDimension", "", 0, ""},
        {"Note", "", 112, "Note2"},
    };
    // The instances are placed in row order, and the check below walks the entities in the same
    // order. A new row can therefore go anywhere, as long as the counted names after it are
    // adjusted.
    for (const Row& row : rows)
    {
        Annotation3D* annotation = d.Make(row.className, row.name);
        // A callout dimension is placed through its own instance class, whereas the other rows use
        // the plain one.
        if (annotation->Is(varnelClassCalloutDimension))
            d.Place(annotation, nullptr, new CalloutDimensionInstance(d.group));
        else
            d.Place(annotation);
    }
    Exported e(d, {kPMI});
    ASSERT_TRUE(e.result.Ok());
    const std::vector<RynkPMIGenericEntity*> entities = e.Entities();
    std::size_t at = 0;
    // Counts up just for rows that get an entity. The parameter dimension takes no number, so the
    // last note follows Table3, which has 32, with 33.
    int id = 1;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(std::string(row.className) + " " + row.entityName);
        if (!row.type)
            continue;
        // Stops the test before the access below would run past the end when too few entities were
        // made.
        ASSERT_LT(at, entities.size());
        EXPECT_TRUE(entities[at]->isOfType(row.type));
        EXPECT_EQ(NameOf(entities[at]), row.entityName);
        EXPECT_EQ(IdOf(entities[at]), id++) << "the next entity number";
        ++at;
    }
    EXPECT_EQ(at, entities.size()) << "a parameter dimension alone gets no entity";
}

TEST(PMIWriterEntities, AnAnnotationMetTwiceIsOneEntityWithTheReferencesOfEachInstance)
{
    // The note carries face 1 itself, and its two instances add faces 2 and 3. Reading the note a
    // second time must not add face 1 again, so the expected list is 1, 2, 3 and not 1, 2, 1, 3.
    PMIDocument d;
    Annotation3D* note = d.Make("Note", "N");
    PMIDocument::FaceReference(note->AddGDEReference(), 1);
    Ann3DInstance* first = d.Place(note);
    PMIDocument::FaceReference(first->AddReference(), 2);
    Ann3DInstance* second = d.Place(note);
    PMIDocument::FaceReference(second->AddReference(), 3);
    // This id comes too late to count: the entity already exists from the first instance, which
    // has no id and therefore received the running number 1.
    PMIDocument::GiveId(second, 44);
    // A datum target named by a symbol is made through the symbol's instance and shares its id.
    Annotation3D* target = d.Make("DatumTarget");
    Annotation3D* symbol = d.Make("DatumFeatureSymbol");
    // The target is not placed anywhere. It can reach the export just through this link, which
    // makes the third entity the proof that the link was followed.
    DatumFeatureSymbol::Cast(symbol)->AddDatumTargetRef(target);
    d.Place(symbol);
    Exported e(d, {kPMI});
    ASSERT_TRUE(e.result.Ok());
    const std::vector<RynkPMIGenericEntity*> entities = e.Entities();
    ASSERT_EQ(entities.size(), 3u);
    auto* visual = static_cast<RynkPMIVisualEntity*>(entities[0]);
    int count = 0;
    visual->numReference(count);
    std::vector<int> faces;
    for (int i = 0; i < count; ++i)
    {
        RynkPMIReference reference;
        int code = 0, origin = 0, face = 0;
        visual->getReference(i, reference, code, origin);
        reference.getEntityId(face);
        faces.push_back(face);
    }
    EXPECT_EQ(faces, (std::vector<int>{1, 2, 3})) << "the annotation's own reference once";
    EXPECT_EQ(IdOf(entities[0]), 1) << "the first instance's";
    EXPECT_TRUE(entities[1]->isOfType(104));
    EXPECT_TRUE(entities[2]->isOfType(105));
    EXPECT_EQ(IdOf(entities[1]), IdOf(entities[2]));
    RynkPMIReference link;
    int code = 0, origin = 0, linked = 0;
    ASSERT_TRUE(static_cast<RynkPMIVisualEntity*>(entities[1])->getReference(0, link, code, origin));
    link.getEntityType(linked);
    // The type of the linked entity is checked and not its id, as symbol and target carry the same
    // id and the id could not tell them apart.
    EXPECT_EQ(linked, 35) << "the symbol refers to its target (toolkit option 3 unset)";
}

TEST(PMIWriterEntities, CommonAttributesValidityAndValidationStringsFollowTheValuesOption)
{
    // With TRUE the keyword, the description and the name components are written, with FALSE none
    // of them. The validity and the validation string must be there in both passes. The checks
    // compare against the first letter of the option, so both passes share the same lines.
    for (const char* values : {"TRUE", "FALSE"})
    {
        SCOPED_TRACE(values);
        PMIDocument d;
        Annotation3D* note = d.Make("Note", "N");
        note->AddKeyword()->SetContentText(String("k"));
        note->AddSafetyClassification()->SetValue(String("critical"));
        note->SetDescription(String("about"));
        note->SetStringRep(String("N|1"));
        auto* display = new NoteDisplay(d.b.doc.get());
        display->SetName(String("front"));
        Ann3DInstance* instance = d.Place(note, display);
        // The unknown state is written as 2 and not left out, so a reader can tell it from an
        // annotation without any validity.
        instance->SetValid(eTriStateBooleanEnumUnknown);
        Exported e(d, {kPMI, {"adapters/RYN/export/PMIValuesAsProperties", values}});
        ASSERT_TRUE(e.result.Ok());
        // Uses at() so that an export without entities ends in an exception the test framework
        // reports, and not in an access to an empty vector.
        auto* entity = static_cast<RynkPMIAnnotation*>(e.Entities().at(0));
        RynkString text, second;
        int count = 0, valid = -1;
        EXPECT_EQ(entity->numKeyword(count) == 1, values[0] == 'T');
        EXPECT_EQ(entity->getDescription(text) == 1, values[0] == 'T');
        EXPECT_EQ(entity->getNameComponents(text, second) == 1, values[0] == 'T');
        ASSERT_TRUE(entity->getValid(valid));
        EXPECT_EQ(valid, 2);
        ASSERT_TRUE(entity->getValidationString(0, text));
        EXPECT_EQ(Utf8(text), "N|1");
    }
}

namespace
{
struct FrameCall
{
    std::string annotation;
    bool composite;
    int index;
};
// The tessellator is set as a plain function, which cannot carry state of its own, so the calls
// are collected here. The list outlives a single export and has to be cleared before each pass.
std::vector<FrameCall> g_frames;
void RecordFrame(const PMITessFrameContext& context)
{
    // Copies the class name and the index and keeps just whether a composite was given. No pointer
    // into the context or the document is held after the call.
    g_frames.push_back({context.annotation->GetClassName().ToUTF8(), context.composite != nullptr,
                        context.compositeIndex});
}
} // namespace

TEST(PMIWriterFrames, EachInstanceButACalloutAndEachCompositeMemberIsTessellated)
{
    PMIDocument d;
    d.Place(d.Make("Note"));
    d.Place(d.Make("CalloutDimension"), nullptr, new CalloutDimensionInstance(d.group));
    // The composite is built apart from the group and placed through an instance like an
    // annotation. Its three members are a note at index 0 and two control frames at 1 and 2.
    auto* composite = new Ann3DGroup(d.b.doc.get());
    composite->SetSubType(String("compositeFCF"));
    for (const char* member : {"Note", "FeatureControlFrame", "FeatureControlFrame"})
    {
        auto* instance = new Ann3DInstance(d.b.doc.get());
        instance->SetInstancedURI(d.Make(member));
        composite->AddGdeInstanceURI(instance);
    }
    d.Place(composite);
    for (const char* option : {"TRUE", "FALSE"})
    {
        SCOPED_TRACE(option);
        g_frames.clear();
        rynadapter::FrameTessellator previous = rynadapter::SetFrameTessellator(RecordFrame);
        Exported e(d, {kPMI, {"adapters/RYN/export/CreatePMIFrame", option}});
        // The former tessellator goes back in before the first assertion. A failed ASSERT leaves
        // the function at once and would otherwise keep the recorder in place for later tests.
        rynadapter::SetFrameTessellator(previous);
        ASSERT_TRUE(e.result.Ok());
        if (option[0] == 'F')
        {
            EXPECT_TRUE(g_frames.empty());
            continue;
        }
        // One call comes from the placed note and two from the control frames in the composite.
        // The callout is skipped, the note inside the composite is not drawn, and the composite as
        // a whole gets no call of its own.
        ASSERT_EQ(g_frames.size(), 3u);
        EXPECT_EQ(g_frames[0].annotation, "Note");
        EXPECT_FALSE(g_frames[0].composite);
        EXPECT_EQ(g_frames[1].annotation, "FeatureControlFrame");
        EXPECT_TRUE(g_frames[1].composite);
        EXPECT_EQ(g_frames[1].index, 1) << "the index counts every member URI";
        EXPECT_EQ(g_frames[2].index, 2);
        // The entities are the note, the callout and the composite. The callout has an entity
        // although no frame was drawn for it.
        const std::vector<RynkPMIGenericEntity*> entities = e.Entities();
        ASSERT_EQ(entities.size(), 3u);
        EXPECT_EQ(NameOf(entities[2]), "compositeFCF");
        int members = 0;
        static_cast<RynkPMICompositeFeatureControlFrame*>(entities[2])->numFeatureControlFrames(members);
        // The note among the members does not count here: a composite takes in control frames
        // alone.
        EXPECT_EQ(members, 2);
    }
}

TEST(PMIWriterFrames, TheFramesDrawOnCopiesAndLeaveTheDocumentAsItWas)
{
    PMIDocument d;
    Annotation3D* note = d.Make("Note");
    // The user data asks for a rectangle around the text, and the display adds a leader with an
    // open arrow. Together they give the tessellation something to draw, without which the
    // comparison of the document before and after would prove little.
    auto* frame = new UserData(note);
    frame->SetType(String("TextFrame"));
    frame->AddUserValue()->SetValue(String("RECTANGLE"));
    Ann3DTextItem* item = Note::Cast(note)->AddText()->AddItem();
    item->SetContent(String("NOTE"));
    auto* display = new NoteDisplay(d.b.doc.get());
    display->SetTextHeight(1);
    Ann3DLeader* leader = display->AddLeader();
    leader->SetArrowType(eAnn3DArrowOpen);
    auto* line = new PolyLine();
    line->SetDimension(3);
    line->SetPoints(varnel_api::Array<double>{20, -0.5, 0, 2, -0.5, 0});
    leader->SetCurve(line);
    Ann3DInstance* instance = d.Place(note, display);
    PMIDocument::GiveId(instance, 1);
    // The whole document is kept as XML text, so a change to any part that is written out shows up
    // in the comparison, wherever the drawing may have made it.
    const std::string before = varnel_api::XmlWriter::WriteString(*d.b.doc);
    // Two exports of the document write one file; the header's time is fixed, or a second may tick between them.
    static const rynadapter::HeaderPropertySource fixed = {[](char*, std::size_t) { return false; },
                                                           []() -> std::time_t { return 1700000000; }};
    // A guard object, so that the header source is taken away again even when an ASSERT leaves the
    // test early. The source itself is static, because the writer is given its address and not a
    // copy.
    struct FixedHeader
    {
        FixedHeader() { RYNWriter::SetHeaderPropertySource(&fixed); }
        ~FixedHeader() { RYNWriter::SetHeaderPropertySource(nullptr); }
    } fixedHeader;
    // mkdtemp replaces the six X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/rynpmiwriterXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    std::string files[2];
    for (std::string& file : files)
    {
        // The export object lives for one pass. The file is written while its root node still
        // exists, and the second pass starts from a new writer and a new node on the same
        // document.
        Exported e(d, {kPMI, {"adapters/RYN/export/CreatePMIFrame", "TRUE"}});
        ASSERT_TRUE(e.result.Ok());
        std::string error;
        // The name is chosen by comparing addresses, as the loop has no index: the first array
        // element gives first.ryn and the other second.ryn.
        const std::string name = &file == &files[0] ? "first.ryn" : "second.ryn";
        ASSERT_TRUE(RynkFile::write(e.root, dir, name, RynkFile::WriteOptions(), error)) << error;
        std::ifstream in(dir + "/" + name, std::ios::binary);
        file.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::filesystem::remove_all(dir);
    EXPECT_FALSE(files[0].empty());
    EXPECT_EQ(files[0], files[1]);
    EXPECT_EQ(varnel_api::XmlWriter::WriteString(*d.b.doc), before);
    // Drawn on the document itself, the frame would have changed it.
    rynadapter::TessellatePMIAnnotation(PMITessFrameContext(note, display));
    EXPECT_NE(varnel_api::XmlWriter::WriteString(*d.b.doc), before);
}

TEST(PMIWriterNodes, TheViewKindsLeaveTheAssociativeUpdateTypesWhenTheViewCannotCarryThem)
{
    // Each value builds another mix of model views and folders onto the same part, while the
    // option text stays the same. The difference in the result thus comes from the document alone.
    enum Views
    {
        None,
        IdentifiedModelView,
        UnidentifiedFirstThenSection,
        IdentifiedFolderAndList
    };
    struct Case
    {
        const char* name;
        Views views;
        const char* kept;
    } cases[] = {
        {"no model views or folders", None, ""},
        {"identified model views without a section keep theirs", IdentifiedModelView, "ModelView:1"},
        {"the scan stops at a model view without an id", UnidentifiedFirstThenSection, ""},
        {"an identified folder beside a list without an id", IdentifiedFolderAndList, "ViewSet:1"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PMIDocument d;
        auto modelView = [&d](bool identified)
        {
            ProductView* view = d.b.definition->AddProductView();
            view->SetUsage(String("ModelView"));
            // The occurrence ties the view to the part. The id is optional, since the presence of
            // an id is what the cases vary.
            view->AddOccurrence()->SetPartURI(d.part);
            if (identified)
                PMIDocument::GiveId(view, 3);
            return view;
        };
        if (c.views == IdentifiedModelView)
            modelView(true);
        // The order of these two views is the point. The first has no id and ends the scan, so the
        // second one, although it has an id and an identified section, no longer counts, and
        // neither ModelView nor Section is kept.
        if (c.views == UnidentifiedFirstThenSection)
        {
            modelView(false);
            auto* section = new Section(d.b.doc.get());
            PMIDocument::GiveId(section, 4);
            modelView(true)->SetSectionURI(section);
        }
        if (c.views == IdentifiedFolderAndList)
        {
            auto* folder = new Folder(d.b.doc.get());
            PMIDocument::GiveId(folder, 5);
            auto* list = new ModelViewList(d.b.doc.get());
            // Both targets are cast to the common base so that the list has one element type.
            // Folder and list are then hung on the part in the same way, through an associated
            // folder each.
            for (Object* target : {static_cast<Object*>(folder), static_cast<Object*>(list)})
            {
                auto* associated = new AssociatedFolder();
                d.part->AttachElement(associated);
                associated->SetFolderURI(target);
            }
        }
        // All four types are asked for in every case. The result uses other names: ProductView:1
        // comes back as ModelView:1 and Folder:1 as ViewSet:1. The list has no id and drops out,
        // which does not take the folder with it.
        Exported e(d, {kPMI, {"adapters/RYN/export/PMIAssociativeUpdateTypes",
                              "ProductView:1,Section:1,Folder:1,ModelViewList:1"}});
        EXPECT_EQ(e.Property("PMI_ASSOCIATIVE_UPDATE_TYPES"), c.kept);
    }
}

TEST(PMIWriterNodes, GDEInstanceGroupsBecomeDesignGroupsOrContainersWithTheirMembers)
{
    PMIDocument d;
    Annotation3D* note = d.Make("Note", "N");
    d.Place(note);
    // This note is named by the group "L" alone and not placed in the annotation group, so no
    // entity exists for it when the folders are filled.
    Annotation3D* lonely = d.Make("Note", "never converted");
    struct GroupRow
    {
        const char* name;
        const char* subType;
        bool withMember;
    } groups[] = {{"G", "", true},    {"G", "", true},  {"", "", true},
                  {"", "", true},     {"C", "RYNPMIContainer", true},
                  {"C", "", true},    {"L", "", false}};
    // Each group gets one member and one user value, so the member and property counts in the
    // expected lines show how many groups went into a folder. The two groups named G give 1 + 1 =
    // 2 of both.
    for (const GroupRow& row : groups)
    {
        auto* group = new GDEInstanceGroup(d.b.graph);
        group->SetName(String(row.name));
        if (*row.subType)
            group->SetSubType(String(row.subType));
        auto* member = new Ann3DInstance(group);
        member->SetInstancedURI(row.withMember ? note : lonely);
        auto* data = new UserData(group);
        data->AddUserValue()->SetTitle(String("Owner"));
        d.part->AddGdeInstanceURI(group);
    }
    Exported e(d, {kPMI});
    ASSERT_TRUE(e.result.Ok());
    std::vector<std::string> folders;
    for (RynkPMIGenericEntity* entity : e.Entities())
    {
        // The converted note stands in the same list as the folders and is passed over here.
        if (!entity->isOfSubType(RynkPMIFolder::classTypeID))
            continue;
        auto* folder = static_cast<RynkPMIFolder*>(entity);
        std::string line = FolderLine(folder);
        int count = 0;
        folder->numDGProperties(count);
        line += " properties " + std::to_string(count);
        folders.push_back(line);
    }
    EXPECT_EQ(folders, (std::vector<std::string>{
                           "group G: 1/40/-1 1/40/-1 properties 2", // named alike: one group, both members
                           "group : 1/40/-1 properties 1",         // unnamed groups never share
                           "group : 1/40/-1 properties 1",
                           // found again by name, the container stays one: no name, no properties
                           "container : 1/40/40 1/40/40 properties 0",
                           "group L: properties 1", // its member was never converted
                       }));
}

TEST(PMIWriterNodes, PlainGroupMembersNameANestedGroupOrCarryAReference)
{
    PMIDocument d;
    auto* inner = new GDEInstanceGroup(d.b.graph);
    inner->SetName(String("Inner"));
    // The two preferences differ in whether geometry is displayed. For a plain group this decides
    // the code of a face reference: 14 when shown and 19 when hidden. A container writes 40 in
    // either case.
    auto* hiding = new DisplayPreferences(d.b.doc.get());
    hiding->SetDisplayGeometry(false);
    auto* showing = new DisplayPreferences(d.b.doc.get());
    showing->SetDisplayGeometry(true);
    struct Row
    {
        const char* name;
        const char* subType;
        DisplayPreferences* property;
    } rows[] = {{"Shown", "", showing}, {"Hidden", "", hiding}, {"", "RYNPMIContainer", hiding}};
    // Four entries are added to each group and two come through: the nested group and the face
    // reference. The entry that names nothing and the one naming an unconverted note are passed
    // over without an error.
    for (const Row& row : rows)
    {
        auto* group = new GDEInstanceGroup(d.b.graph);
        group->SetName(String(row.name));
        if (*row.subType)
            group->SetSubType(String(row.subType));
        group->AddPropertyURI(row.property);
        group->AddGDEInstance()->SetInstancedURI(inner);
        PMIDocument::FaceReference(group->AddGDEInstance()->AddReference(), 3);
        group->AddGDEInstance();                                           // names nothing
        group->AddGDEInstance()->SetInstancedURI(d.Make("Note", "loose")); // not a group
        d.part->AddGdeInstanceURI(group);
    }
    // Made as a member of the first group, the inner group is found again by name, with no members.
    d.part->AddGdeInstanceURI(inner);
    Exported e(d, {kPMI});
    ASSERT_TRUE(e.result.Ok());
    std::vector<std::string> folders;
    // The id of the inner group is read from the result instead of being written into the
    // expectations, because it depends on how many entities were numbered before it.
    int innerId = -1;
    for (RynkPMIGenericEntity* entity : e.Entities())
    {
        if (!entity->isOfSubType(RynkPMIFolder::classTypeID))
            continue;
        auto* folder = static_cast<RynkPMIFolder*>(entity);
        if (NameOf(folder) == "Inner")
            innerId = IdOf(folder);
        const std::string line = FolderLine(folder);
        folders.push_back(line);
    }
    const std::string in = std::to_string(innerId);
    EXPECT_EQ(folders, (std::vector<std::string>{"group Shown: " + in + "/31/73 3/49/14",
                                                 "group Inner:", "group Hidden: " + in + "/31/73 3/49/19",
                                                 "container : " + in + "/31/40 3/49/40"}));
    // The import reads the members back from the node's associations: one per entry, from its folder.
    std::vector<std::string> associations;
    // Three folders with two members give six associations, in the order of the folders. The inner
    // group has no members and adds none. The first type tells the kind of owner: 31 for a group
    // and 100 for the container.
    int count = 0;
    e.root->numPMIAssociations(count);
    for (int i = 0; i < count; ++i)
    {
        int code = 0, firstType = 0, secondType = 0, secondId = -1;
        RynkPMIReference first, second;
        e.root->getPMIAssociation(i, code, first, second);
        first.getEntityType(firstType);
        second.getEntityType(secondType);
        second.getEntityId(secondId);
        associations.push_back(std::to_string(code) + " " + std::to_string(firstType) + "->" +
                               std::to_string(secondType) + ":" + std::to_string(secondId));
    }
    EXPECT_EQ(associations, (std::vector<std::string>{"73 31->31:" + in, "14 31->49:3", "73 31->31:" + in,
                                                      "19 31->49:3", "40 100->31:" + in, "40 100->49:3"}));
}

TEST(PMIWriterNodes, EveryNodeShowingTheViewGetsItsGroupsWithTheirMembers)
{
    PMIDocument d(true);
    Annotation3D* note = d.Make("Note", "N");
    d.Place(note);
    // A named and an unnamed group are both needed. The named one could be found again by name
    // when the second node is handled, and it must still be made anew there, just like the unnamed
    // one.
    for (const char* name : {"G", ""})
    {
        auto* group = new GDEInstanceGroup(d.b.graph);
        group->SetName(String(name));
        // Constructing the instance on the group is enough to make it a member, which is why it
        // can be fetched by index on the next line.
        new Ann3DInstance(group);
        group->GetGDEInstance(0)->SetInstancedURI(note);
        d.part->AddGdeInstanceURI(group);
    }
    Exported e(d, {kPMI});
    ASSERT_TRUE(e.result.Ok());
    int count = 0;
    e.root->numChildren(count);
    ASSERT_EQ(count, 2);
    // Declared outside the loop so that the id from the first node is still known in the second
    // pass. The test for a negative value keeps the second node's note from replacing it.
    int noteId = -1;
    for (int i = 0; i < count; ++i)
    {
        SCOPED_TRACE(i);
        RynkHierarchy* node = nullptr;
        ASSERT_TRUE(e.root->getChild(i, node));
        std::vector<std::string> folders;
        for (RynkPMIGenericEntity* entity : e.Entities(node))
        {
            if (entity->isOfSubType(RynkPMIFolder::classTypeID))
                folders.push_back(FolderLine(static_cast<RynkPMIFolder*>(entity)));
            else if (noteId < 0)
                noteId = IdOf(entity);
        }
        // Members name the note of the first node, the one the view's node map holds.
        const std::string member = std::to_string(noteId) + "/40/-1";
        EXPECT_EQ(folders, (std::vector<std::string>{"group G: " + member, "group : " + member}));
    }
}

TEST(PMIWriterReferences, LocationTextsBecomeNodeAssociations)
{
    PMIDocument d;
    ProductRevisionView* bolt = d.b.Part("Bolt");
    d.part->SetName(String("Plate"));
    // The bolt is placed inside the plate so that the text naming it as a part has an occurrence
    // to find and a path to lead to it.
    d.b.Place(d.part, bolt, 0, 0, 0);
    auto* external = new ExternalReference(d.b.doc.get());
    external->SetId(String("ext"));
    external->SetNGID(String("NG-1"));
    Exported e(d, {kPMI});
    ASSERT_TRUE(e.result.Ok());
    RYNPMIWriterNew* pmi = e.f.writer->GetPMIWriter();
    // The target is set by hand, because the parsing below is called directly and not by an export
    // that would have set it.
    pmi->SetTarget(nullptr, e.root, nullptr);
    // Creating the owner with the root as its parent attaches it there, so it can still be used
    // after its own reference is given back. The id 8 is what the associations must name as their
    // first end.
    RynkPMIEntity* owner = RynkEntityFactory::createPMI(112, e.root);
    owner->setId(8);
    owner->unref();
    struct Case
    {
        // A text with the external id "ext" yields the path NG-1, while "plate" names the part
        // itself and gives no path. The unknown word "thing" becomes type 99, and an entity given
        // by name has id -1. The edge in the bolt brings the path "Bolt.part;0;0:" and one link.
        const char* text;
        // type/id/path/links of the association added, or empty for none
        const char* added;
    } cases[] = {
        {"#VARNEL(VARNEL-doc/id=ext/NGID-doc/RYN-doc/face[@ID='12'])", "49/12/NG-1/0"},
        {"#VARNEL(VARNEL-doc/id=plate/NGID-doc/RYN-doc/face[@ID='12'])", "49/12//0"},
        {"#VARNEL(RYN-doc/type[@name='solid'])", "5001/-1//0"},
        {"#VARNEL(RYN-doc/thing[@ID='7'])", "99/7//0"},
        {"#VARNEL(RYN-doc/part[@name='Bolt']/edge[@ID='3'])", "48/3/Bolt.part;0;0:/1"},
        {"NGID-doc/face[@ID='2']", "49/2//0"},
        {"#VARNEL(RYN-doc/face[@ID='99999999999'])", ""},
        {"#VARNEL(RYN-doc/face[@ID='12x'])", ""},
        {"#VARNEL(RYN-doc/face[@ID=''])", ""},
        {"#VARNEL(RYN-doc/HierarchyID[@ID='4'])", ""},
        {"#VARNEL(RYN-doc/face[ID='4'])", ""},
        {"", ""},
    };
    // The id is given after the export and before the first parse, in time for the row that looks
    // for id=plate.
    d.part->SetId(String("plate"));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        int before = 0, after = 0;
        // The counts before and after show whether a text added anything. The refused texts
        // include an id of 99999999999, which is too large for a 32-bit int, one with a letter
        // after the digits, an empty one and one without the @ sign. None of them may leave a
        // half-made association.
        e.root->numPMIAssociations(before);
        pmi->ParseLocationReference(String(c.text), owner, 14, e.root);
        e.root->numPMIAssociations(after);
        if (!*c.added)
        {
            EXPECT_EQ(after, before);
            continue;
        }
        // New associations go to the end, so the old count is the index of the one just added.
        ASSERT_EQ(after, before + 1);
        int code = 0, type = 0, id = 0, ownerId = 0, links = 0;
        RynkPMIReference first, second;
        ASSERT_TRUE(e.root->getPMIAssociation(before, code, first, second));
        EXPECT_EQ(code, 14);
        first.getEntityId(ownerId);
        EXPECT_EQ(ownerId, 8);
        second.getEntityType(type);
        second.getEntityId(id);
        second.numLinks(links);
        RynkString path;
        second.getPath(path);
        EXPECT_EQ(std::to_string(type) + "/" + std::to_string(id) + "/" + Utf8(path) + "/" + std::to_string(links),
                  c.added);
    }
    // These calls need no document or target: the function is static and maps a bare type name to
    // a code, with -1 for a name it does not list.
    EXPECT_EQ(RYNPMIWriterNew::GetViewReferenceEntityType(String("Point")), -1);
    EXPECT_EQ(RYNPMIWriterNew::GetViewReferenceEntityType(String("Part")), 55);
    EXPECT_EQ(RYNPMIWriterNew::GetViewReferenceEntityType(String("SpotWeld")), 42);
}

TEST(PMIWriterReferences, EachReferenceIsRecordedOnceAndIntersectionsNeedTwo)
{
    PMIDocument d;
    Exported e(d, {kPMI});
    RYNPMIWriterNew* pmi = e.f.writer->GetPMIWriter();
    pmi->SetTarget(nullptr, e.root, nullptr);
    RynkPMIEntity* owner = RynkEntityFactory::createPMI(112, e.root);
    owner->unref();
    // The references live in a document of their own, so the export above has not seen them and
    // the map holds nothing for them yet.
    Document scratch;
    auto* reference = PMIDocument::FaceReference(new GDEReference(&scratch), 5);
    reference->SetType(eGDERelationshipTypeAttached);
    // The same reference is converted twice with different types. The map is keyed by the
    // reference and keeps the later record with code 99, while the entity itself receives a
    // reference from both calls and ends up with two.
    pmi->ConvertGDEReferences(reference, owner);
    reference->SetType(eGDERelationshipTypeLinked);
    pmi->ConvertGDEReferences(reference, owner);
    ASSERT_EQ(pmi->IntersectionTargetMap.Count(), 1u) << "a second record takes the place of the first";
    EXPECT_EQ((*pmi->IntersectionTargetMap.Find(reference))->Code, 99);
    int references = 0;
    static_cast<RynkPMIVisualEntity*>(owner)->numReference(references);
    EXPECT_EQ(references, 2);

    auto* pair = new Ann3DIntersectionReference(&scratch);
    PMIDocument::FaceReference(pair->AddReference(), 6);
    // With one reference the call must leave no trace in the map. The same object is used again
    // with a second reference added, which shows that the first attempt did not block the later
    // one.
    pmi->ConvertIntersectionReference(pair, owner);
    EXPECT_EQ(pmi->IntersectionTargetMap.Find(pair), nullptr) << "one reference is no intersection";
    PMIDocument::FaceReference(pair->AddReference(), 7);
    pmi->ConvertIntersectionReference(pair, owner);
    int intersections = 0;
    static_cast<RynkPMIAnnotation*>(owner)->numIntersectionReferences(intersections);
    EXPECT_EQ(intersections, 1);
    ASSERT_NE(pmi->IntersectionTargetMap.Find(pair), nullptr);
    EXPECT_EQ((*pmi->IntersectionTargetMap.Find(pair))->Code, 10);
}

TEST(PMIWriterFailures, RefusedToolkitCallsAreReportedAndTheNodeGoesOn)
{
    PMIDocument d;
    d.Place(d.Make("Note", "first"));
    auto* composite = new Ann3DGroup(d.b.doc.get());
    composite->SetSubType(String("compositeFCF"));
    auto* member = new Ann3DInstance(d.b.doc.get());
    member->SetInstancedURI(d.Make("FeatureControlFrame"));
    composite->AddGdeInstanceURI(member);
    d.Place(composite);
    d.Place(d.Make("Note", "last"));
    // The document itself is no annotation, so this instance has nothing to convert. It is there
    // to show that it costs no entity and does not stop the others.
    d.Place(d.b.doc.get());
    {
        // Set before the export object is declared, as the export runs in its constructor, and
        // taken back right after it. The inner block ends this export and its factory before the
        // second one starts.
        RynkEnvironment::failCall("addFeatureControlFrame");
        Exported e(d, {kPMI});
        RynkEnvironment::reset();
        EXPECT_TRUE(e.result.Ok()) << "a refused member is severity 2";
        EXPECT_TRUE(e.result.HasError(518));
        const std::vector<RynkPMIGenericEntity*> entities = e.Entities();
        ASSERT_EQ(entities.size(), 3u);
        EXPECT_EQ(IdOf(entities[1]), 2) << "the composite still gets its id";
        // The composite is recorded for its group even though its member was refused, so a later
        // look-up of the group still finds an entity.
        EXPECT_EQ(e.f.writer->GroupEntityMap.Count(), 1u);
        EXPECT_EQ(NameOf(entities[2]), "last");
    }
    // Now the creation itself is refused, which leaves no entity for the notes. The export must
    // nevertheless finish with an Ok result and carry the reason in its error list.
    RynkEnvironment::failCall("createPMI");
    Exported e(d, {kPMI});
    RynkEnvironment::reset();
    EXPECT_TRUE(e.result.Ok());
    bool named = false;
    // A result of 0 from find means that the error text starts with the phrase. The rest of the
    // text, and any other errors in the list, are left open.
    for (const varnel_api::Error& error : e.result.Errors())
        named = named || error.text.ToUTF8().find("Failed to create the PMI entity of Note") == 0;
    EXPECT_TRUE(named);
}

TEST(PMIWriterEntities, ToolkitOption3AttachesDatumReferencesTheOtherWay)
{
    PMIDocument d;
    Annotation3D* target = d.Make("DatumTarget");
    Annotation3D* symbol = d.Make("DatumFeatureSymbol");
    symbol->SetId(String("dfs"));
    DatumFeatureSymbol::Cast(symbol)->AddDatumTargetRef(target);
    Annotation3D* frame = d.Make("FeatureControlFrame");
    // Builds the chain from the frame over its primary datum to the symbol, and from there to the
    // target. Just the frame is placed, so the other two entities have to be made by following the
    // links.
    FeatureControlFrame::Cast(frame)->AddToleranceCompartment()->AddPrimary()->AddDatum()->SetDatumRef(symbol);
    d.Place(frame);
    // The option belongs to the process and not to the writer. It is set before the export runs
    // and put back straight afterwards, before any assertion could leave the test.
    RynkEnvironment::setOption(3, 1);
    Exported e(d, {kPMI});
    RynkEnvironment::setOption(3, 0);
    ASSERT_TRUE(e.result.Ok());
    const std::vector<RynkPMIGenericEntity*> entities = e.Entities();
    ASSERT_EQ(entities.size(), 3u) << "the frame makes its symbol, the symbol its target";
    int references = 0, targets = 0;
    static_cast<RynkPMIVisualEntity*>(entities[0])->numReference(references);
    EXPECT_EQ(references, 0) << "the frame finds its symbols through the map instead";
    // The map is keyed by the symbol's schema id, "dfs", and not by its name or its number. The
    // entry must point to the very entity found in the node.
    RynkPMIEntity** mapped = e.f.writer->GetPMIWriter()->DatumSymbolMap.Find(String("dfs"));
    ASSERT_NE(mapped, nullptr);
    EXPECT_EQ(*mapped, entities[1]);
    auto* dfs = static_cast<RynkPMIDatumFeatureSymbol*>(entities[1]);
    dfs->numReference(references);
    dfs->numDatumTargetReferences(targets);
    // The target is counted among the symbol's datum target references, while its ordinary
    // references stay at zero. With the option unset, the same link appears as an ordinary
    // reference instead.
    EXPECT_EQ(references, 0);
    EXPECT_EQ(targets, 1);
    EXPECT_EQ(IdOf(entities[0]), IdOf(entities[2])) << "all three through the frame's instance";
}

TEST(PMIWriterOptions, TheToolkitsGlyphSetsAreKnownByNameAndCodes)
{
    RynkEntityFactory::init(0, 0, nullptr);
    int empty = 0, filled = 0;
    // The sets have to be registered before the writer is built, since the checks read its maps
    // straight after construction. The call returns the new set's number through its fifth
    // argument, and that number is the key used below.
    RynkPMIGlyphSetTable::addGlyphSet(RynkString("Empty"), 0, nullptr, nullptr, empty, 0);
    RynkPMIGlyphSetTable::addGlyphSet(RynkString("Arrows"), 0, nullptr, nullptr, filled, 0);
    auto* glyph = new RynkPMIPolygonGlyph();
    // One glyph serves the codes 65 and 66, which gives two codes in the map although there is a
    // single shape. The local reference can be dropped once both entries are made.
    RynkPMIGlyphSetTable::addGlyphSetCharacter(filled, 65, glyph, 0);
    RynkPMIGlyphSetTable::addGlyphSetCharacter(filled, 66, glyph, 0);
    glyph->unref();
    {
        WriterFixture f;
        RYNPMIWriterNew* pmi = f.writer->GetPMIWriter();
        ASSERT_NE(pmi->GlyphSetNameMap.Find(String("Empty")), nullptr);
        EXPECT_EQ(*pmi->GlyphSetNameMap.Find(String("Empty")), empty);
        // The empty set is known by name but has no entry among the codes, so a look-up by number
        // must expect null for a set that exists.
        EXPECT_EQ(pmi->GlyphCodeMap.Find(empty), nullptr) << "a set without codes";
        ASSERT_NE(pmi->GlyphCodeMap.Find(filled), nullptr);
        EXPECT_EQ((*pmi->GlyphCodeMap.Find(filled))->Count(), 2u);
    }
    RynkPMIGlyphSetTable::clear();
    RynkEntityFactory::fini();
}

TEST(PMIWriterFailures, WithoutATargetNodeNothingIsMade)
{
    PMIDocument d;
    d.Place(d.Make("Note"));
    auto* group = new GDEInstanceGroup(d.b.graph);
    d.part->AddGdeInstanceURI(group);
    RynkEntityFactory::init(0, 0, nullptr);
    {
        // The inner block destroys the writer before the factory is ended.
        WriterFixture f;
        RYNPMIWriterNew* pmi = f.writer->GetPMIWriter();
        // The view is given and the node is null. The part has a note and a group that would both
        // be converted for a real node, so the empty maps show that the missing node alone stops
        // the work, and that it is not treated as an error.
        pmi->SetTarget(d.part, nullptr, nullptr);
        EXPECT_TRUE(pmi->ConvertNodePMI().Ok());
        EXPECT_TRUE(f.writer->AnnotationEntityMap.IsEmpty());
        EXPECT_TRUE(pmi->FolderObjectMap.IsEmpty());
    }
    RynkEntityFactory::fini();
}
