/*
 * Reads small node hierarchies, described as text, into a varnel60 document and checks what
 * becomes of their materials. ReadRun turns the text into nodes, puts the mapping option into the
 * configuration and runs the reader, and the tests then follow the document from the top view to
 * its properties, instances and occurrences. Without the mapping option a material becomes a
 * Colour among the properties, and with it a Material that the view or instance refers to.
 * Describe and Colours turn these objects into text, so one comparison covers all their values.
 */
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/EntityKeepAliveList.h"
#include "config/ConfigOption.h"
#include "config/OptionSchema.h"
#include "messages/LoggingSetup.h"
#include "messages/MessageHandler.h"
#include "messages/MessageLog.h"
#include "support/MetadataTestSupport.h"
#include "reader/NodeMetadata.h"
#include "reader/RYNReaderInternal.h"
#include "ryntk/RynkAttrib.h"
#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkHierarchy.h"
#include "ryntk/RynkMaterial.h"
#include "ryntk/RynkTextForm.h"
#include "varnel60/Schema.h"

using namespace rynadapter;
using metadata_test::Make;
using varnel_api::Result;
using varnel_api::String;

namespace
{
// A whole Read of a described hierarchy, with the mapping option given.
struct ReadRun
{
    varnel_api::Configuration config;
    ConfigOptionList options;
    std::ostringstream logText;
    RYNMessageLog log{&logText};
    // Members are destroyed in reverse order, so the reader goes before the log and the option
    // list whose addresses it was given.
    std::unique_ptr<RYNReaderInternal> reader;
    RynkHierarchy* root;
    varnel60::Document* document = nullptr;
    Result result;

    explicit ReadRun(const std::string& text, const char* mapping = nullptr, bool read = true) : root(Make(text))
    {
        // The mapping has to be set before BuildConfigOptions fills the list. The spellings
        // "MATERIAL", "material" and "Material" used in this file all select the material road.
        if (mapping)
            config.Set(String("adapters/RYN/import/mapping/Material"), String(mapping));
        BuildConfigOptions(options, &config);
        metadata_test::CollectWarnings(config);
        reader = std::make_unique<RYNReaderInternal>(&options, &log);
        // With read off, the reader gets an empty document instead, so a test can call a single
        // conversion method directly. The struct's own pointer is set as well, so the destructor
        // deletes the document in both cases.
        if (read)
            reader->Read(result, root, root, &document);
        else
            reader->Document = document = new varnel60::Document;
    }
    ~ReadRun()
    {
        delete document;
        // The keep-alive list may still hold the root, so it is released until the list no longer
        // finds it. The last unref() gives up the reference that came from Make.
        while (EntityKeepAliveList.IndexOf(root) >= 0)
            ReleaseEntity(root);
        root->unref();
    }
    // Index 0 is the view of the root node in these tests. It needs a document filled by a Read,
    // as the empty one has no product definition.
    varnel60::ProductRevisionView* View(std::size_t i) const
    {
        return document->GetProductDef(0)->GetInstanceGraph(0)->GetPart(i);
    }
};

// The "?" makes a comparison fail with readable text when the instance's part is not a product
// revision view.
String ViewNameOf(varnel60::Instance* instance)
{
    auto* view = varnel60::ProductRevisionView::Cast(instance->ResolvePartURI());
    return view ? view->GetName() : String("?");
}

std::string Reals(const varnel_api::Array<double>& values)
{
    std::ostringstream out;
    for (std::size_t i = 0; i < values.Count(); ++i)
        out << (i ? "," : "") << values[i];
    return out.str();
}

// "name a=r,g,b d=r,g,b s=... e=... alpha shininess" and the overrides that are set.
std::string Describe(varnel_api::Object* object)
{
    std::ostringstream out;
    if (auto* colour = varnel60::Colour::Cast(object))
    {
        out << "colour " << colour->GetName().ToUTF8() << " a=" << Reals(colour->GetAmbient())
            << " d=" << Reals(colour->GetDiffuse()) << " s=" << Reals(colour->GetSpecular())
            << " e=" << Reals(colour->GetEmissive()) << " alpha=" << colour->GetAlpha()
            << " shine=" << colour->GetShininess();
        // Overrides print in the order of this table, with alpha ahead of specular, and the
        // expected strings rely on that order.
        const std::pair<const char*, varnel60::ePropertyOverrideEnum> overrides[] = {
            {"ambient", colour->GetAmbientOverride()},   {"diffuse", colour->GetDiffuseOverride()},
            {"alpha", colour->GetAlphaOverride()},       {"specular", colour->GetSpecularOverride()},
            {"emissive", colour->GetEmissiveOverride()},
        };
        for (const auto& o : overrides)
            if (o.second != varnel60::ePropertyOverrideEnumUnset)
                out << ' ' << o.first << ':' << o.second.ToString().ToUTF8();
    }
    else if (auto* material = varnel60::Material::Cast(object))
        out << "material " << material->GetName().ToUTF8() << " a=" << Reals(material->GetAmbient())
            << " d=" << Reals(material->GetDiffuse()) << " alpha=" << material->GetAlpha()
            << " shine=" << material->GetShininess();
    else
        out << "-";
    return out.str();
}

// A property that is neither a colour nor a material shows up as "-", so comparing the whole
// vector also proves that nothing else was attached.
std::vector<std::string> Colours(varnel60::ProductRevisionView* view)
{
    std::vector<std::string> out;
    for (varnel_api::Object* object : view->ResolvePropertyURIs())
        out.push_back(Describe(object));
    return out;
}
} // namespace

// The fourth diffuse number becomes the alpha, here 0.8, while the fourth numbers of the other
// colours do not reach it. A fifth number sets the override: 1 prints nothing, 2 gives inhibit and
// 3 gives final. The alpha takes its override from alphainherit.
TEST(NodeMaterials, ColourAndMaterialRoadsWithOverridesAndAlpha)
{
    const char* const text = R"(part "P" units=5
  material "Red" ambient=0.1,0.2,0.3,0.4,1 diffuse=0.5,0.6,0.7,0.8,2 specular=0,0,1,1,3 emission=1,1,1,0.5 alphainherit=3 shininess=0.25
)";
    {
        ReadRun colour(text);
        ASSERT_TRUE(colour.result.Ok());
        EXPECT_EQ(Colours(colour.View(0)),
                  std::vector<std::string>{"colour Red a=0.1,0.2,0.3 d=0.5,0.6,0.7 s=0,0,1 e=1,1,1 alpha=0.8 "
                                           "shine=0.25 diffuse:inhibit alpha:final specular:final"});
    }
    {
        ReadRun material(text, "MATERIAL");
        varnel60::ProductRevisionView* view = material.View(0);
        // On this road the material hangs on the view's material reference and belongs to the
        // document. Describe leaves out specular, emissive and overrides for it.
        EXPECT_EQ(Describe(view->ResolveMaterialRef()), "material Red a=0.1,0.2,0.3 d=0.5,0.6,0.7 alpha=0.8 shine=0.25");
        EXPECT_EQ(view->ResolveMaterialRef()->GetOwner(), material.document);
    }
}

// Each component is clamped by itself: ambient -0.5 becomes 0, 2 becomes 1 and 0.5 stays, and the
// diffuse alpha 7 becomes 1.
TEST(NodeMaterials, OutOfRangeComponentsAreClampedAndNamed)
{
    ReadRun run("part \"P\"\n  material \"M\" ambient=-0.5,2,0.5,1 diffuse=0,0,0,7 specular=0,0,0,1 emission=0,0,0,1\n");
    EXPECT_EQ(Colours(run.View(0)),
              std::vector<std::string>{"colour M a=0,1,0.5 d=0,0,0 s=0,0,0 e=0,0,0 alpha=1 shine=0"});
    // There is one warning for each clamped component, so ambient is named twice and alpha once.
    // The extra parentheses keep the preprocessor from splitting the macro argument at the commas
    // between the strings.
    EXPECT_EQ(metadata_test::Warnings(), (std::vector<std::string>{
                              "A material's ambient colour lies outside 0 to 1 and is clamped.",
                              "A material's ambient colour lies outside 0 to 1 and is clamped.",
                              "A material's alpha colour lies outside 0 to 1 and is clamped.",
                          }));
}

// Both materials of the assembly survive as colours, but a view has a single material reference,
// so on the material road the first one wins and "Two" is dropped with a note.
TEST(NodeMaterials, SurplusMaterialsOnlyOnTheMaterialRoadAndInstancesGetTheirOwn)
{
    const char* const text = R"(assembly "A" id=1
  material "One" diffuse=1,0,0,1
  material "Two" diffuse=0,1,0,1
  part "P" id=3 @p
  instance of=@p id=2
    material "Own" diffuse=0,0,1,1
)";
    {
        ReadRun colours(text);
        EXPECT_EQ(colours.View(0)->NumberOfPropertyURIs(), 2u);
        // The part written directly under the assembly takes index 0, so the explicit instance
        // with its own material is at index 1.
        auto* instance = varnel60::Instance::Cast(colours.View(0)->ResolveInstanceRef(1));
        ASSERT_NE(instance, nullptr);
        ASSERT_EQ(instance->NumberOfPropertyURIs(), 1u);
        EXPECT_EQ(varnel60::Colour::Cast(instance->ResolvePropertyURI(0))->GetName(), String("Own"));
    }
    ReadRun materials(text, "material");
    varnel60::ProductRevisionView* view = materials.View(0);
    EXPECT_EQ(varnel60::Material::Cast(view->ResolveMaterialRef())->GetName(), String("One"));
    auto* instance = varnel60::Instance::Cast(view->ResolveInstanceRef(1));
    auto* own = varnel60::Material::Cast(instance->ResolveMaterialRef());
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->GetName(), String("Own"));
    // The document keeps the instance's material, as it keeps the view's.
    EXPECT_EQ(own->GetOwner(), materials.document);
    EXPECT_NE(materials.logText.str().find("More than one material defined"), std::string::npos);
    // The Read reports it too, and goes on.
    EXPECT_TRUE(materials.result.Ok());
    EXPECT_TRUE(materials.result.HasError(1));
    // The surplus note is severe 2 and stops nothing.
    Result out;
    // Converting the same node again into a fresh Result isolates this step, so the error count
    // covers the surplus note alone.
    materials.reader->ConvertNodeMaterials(out, materials.root, view);
    EXPECT_TRUE(out.Ok());
    ASSERT_EQ(out.NumberOfErrors(), 1u);
    EXPECT_EQ(out.GetError(0).code, 1);
    EXPECT_EQ(out.GetError(0).severity, 2);
    EXPECT_EQ(out.GetError(0).text,
              String("More than one material defined - additional materials have been ignored."));
}

// A material with a path applies to one placement and not to the whole assembly, so it becomes an
// occurrence of the top view. "Deep" names instances that exist, "Lost" names labels that match no
// node, and "Nowhere" has a reference that leads to nothing and leaves no occurrence at all.
TEST(NodeMaterials, AMaterialOfAnInstancePathBecomesAnOccurrence)
{
    const char* const text = R"(assembly "Top" id=1
  material "Deep" diffuse=1,0,0,1 ref=@i1,@i2
  material "Lost" diffuse=0,1,0,1 path="Sub.asm;0;9:/Gone.part;0;8:"
  material "Nowhere" diffuse=0,0,1,1 ref=@none
  assembly "Sub" id=3 @sub
    part "Bolt" id=5 @bolt
    instance of=@bolt id=4 @i2
  instance of=@sub id=2 @i1
)";
    ReadRun run(text);
    // The message reads the first error only if there is one.
    ASSERT_TRUE(run.result.Ok()) << (run.result.NumberOfErrors() ? run.result.GetError(0).text.ToUTF8() : "");
    varnel60::ProductRevisionView* top = run.View(0);
    // None of the three materials falls back to the top view itself.
    EXPECT_EQ(top->NumberOfPropertyURIs(), 0u);
    ASSERT_EQ(top->NumberOfOccurrences(), 2u);
    varnel60::Occurrence* deep = top->GetOccurrence(0);
    EXPECT_EQ(varnel60::Colour::Cast(deep->ResolvePropertyURI(0))->GetName(), String("Deep"));
    // The path runs from the outside in: first the instance that places "Sub", then the one inside
    // it that places "Bolt".
    ASSERT_EQ(deep->NumberOfInstanceURIs(), 2u);
    auto* first = varnel60::Instance::Cast(deep->ResolveInstanceURI(0));
    auto* second = varnel60::Instance::Cast(deep->ResolveInstanceURI(1));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(ViewNameOf(first), String("Sub"));
    EXPECT_EQ(ViewNameOf(second), String("Bolt"));

    varnel60::Occurrence* lost = top->GetOccurrence(1);
    // A path that cannot be resolved is kept as an external reference with the path text unchanged
    // as its NGID. The occurrence then points to it through a URI built from the reference's id.
    ASSERT_EQ(run.document->NumberOfExternalReferences(), 1u);
    varnel60::ExternalReference* external = run.document->GetExternalReference(0);
    EXPECT_EQ(external->GetNGID(), String("Sub.asm;0;9:/Gone.part;0;8:"));
    String uri;
    lost->GetInstanceURI(0, uri);
    EXPECT_EQ(uri, String("#VARNEL(VARNEL-doc/id=") + external->GetId() + String("/NGID-doc)"));
}

// A material with a crosshatch pattern becomes a material specification named after the node's
// CAD_MATERIAL_NAME property. ConvertMaterial is called directly, so the run is made without a
// Read.
TEST(NodeMaterials, CrosshatchedMaterialsShareASpecificationByName)
{
    ReadRun run("part \"P\"\n  property \"CAD_MATERIAL_NAME\" string \"Steel\"\n", "Material", false);
    RynkCrosshatchPattern* pattern = RynkEntityFactory::createCrosshatchPattern("Hatch");
    varnel60::ProductRevisionView view;
    varnel60::Instance instance;
    // The first pass converts for the view and the second for the instance. Each has a new
    // material object, so sharing one specification must rest on the name "Steel".
    for (int i = 0; i < 2; ++i)
    {
        RynkMaterial* material = RynkEntityFactory::createMaterial(1);
        material->setCrosshatchPattern(pattern);
        Result out;
        // The cast gives both branches of the conditional a common pointer type, as a view pointer
        // and an instance pointer do not convert to each other.
        EXPECT_EQ(run.reader->ConvertMaterial(material, run.root, i ? &instance : static_cast<varnel_api::Object*>(&view), out), 1);
        material->unref();
    }
    ASSERT_EQ(run.document->NumberOfMaterialSpecifications(), 1u);
    EXPECT_EQ(run.document->GetMaterialSpecification(0)->GetName(), String("Steel"));
    // The view refers to it; an instance never does.
    ASSERT_EQ(view.NumberOfPropertyURIs(), 1u);
    EXPECT_EQ(view.ResolvePropertyURI(0), run.document->GetMaterialSpecification(0));
    EXPECT_EQ(instance.NumberOfPropertyURIs(), 0u);
    // Both materials used the same pattern, so the test releases it only after the loop.
    pattern->unref();
}
