// The annotations of a document exported from the command line and imported again, instance by instance.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/RoundTrip.h"
#include "varnel/Xml.h"
#include "varnel60/Schema.h"

using namespace varnel60;
using varnel_api::Object;
using varnel_api::String;

namespace
{
// The tests here send annotations out through the command-line export and back in, and compare the
// two documents as lists of text lines. Describe flattens a document into one line per annotation
// instance, and the tests read those lines by index, so the order of instances counts as much as
// their content. The first test uses a stored example. The second builds a small document in
// memory and must write it to the trip's source path before running the trip.
std::string Text(const String& text)
{
    return text.ToUTF8();
}

// One line per annotation instance, in the order of the views' instance groups.
std::vector<std::string> Describe(Object* root)
{
    std::vector<std::string> lines;
    for (Object* object : root->GetElementsByClass(String("Ann3DInstance")))
    {
        auto* instance = Ann3DInstance::Cast(object);
        Object* instanced = instance->ResolveInstancedURI();
        // An instance that resolves to nothing, or to something that is no annotation such as a
        // part, adds no line and so doesn't count in the sizes compared below.
        if (!instanced || !instanced->IsSubClass(varnelClassAnnotation3D))
            continue;
        auto* a = Annotation3D::Cast(instanced);
        std::string line = Text(a->GetClassName()) + " \"" + Text(a->GetName()) + "\"";
        for (ApplicationRef* reference : instance->GetApplicationRefs())
            line += " " + Text(reference->GetLabel());
        // Optional values add their piece only when present, so a value lost or gained on the way
        // changes the line. A description that is present but empty still shows as "
        // description=".
        if (instance->HasValid())
            line += " valid=" + Text(instance->GetValid().ToString());
        for (StringField* keyword : a->GetKeywords())
            line += " keyword=" + Text(keyword->GetContentText());
        if (UserEnum* e = a->GetSafetyClassification())
            line += " safety=" + Text(e->GetValue());
        if (UserEnum* e = a->GetValueToCustomer())
            line += " value=" + Text(e->GetValue());
        for (UserEnum* e : a->GetFeatureIdentifications())
            line += " feature=" + Text(e->GetValue());
        if (a->HasDescription())
            line += " description=" + Text(a->GetDescription());
        if (a->HasAccountabilityId())
            line += " accountability=" + std::to_string(a->GetAccountabilityId());
        if (a->HasGroup())
            line += " group=" + Text(a->GetGroup());
        if (a->HasUsage())
            line += " usage=" + Text(a->GetUsage());
        if (a->HasRevisionModifier())
            line += " revision=" + Text(a->GetRevisionModifier());
        for (varnel60::Attribute* attribute : a->GetAttributes())
            if (attribute->Is(varnelClassGeneralAttribute))
            {
                auto* general = GeneralAttribute::Cast(attribute);
                line += " attribute " + Text(general->GetName()) + "=" + Text(general->GetValue()) + " " +
                        Text(general->GetType().ToString());
            }
        // The order of these checks matters: the display may be null, and HasName is asked only
        // once the class is known to fit the cast.
        Object* display = instance->ResolveDisplayURI();
        if (display && display->IsSubClass(varnelClassDescriptionObject) &&
            DescriptionObject::Cast(display)->HasName())
            line += " display=" + Text(DescriptionObject::Cast(display)->GetName());
        lines.push_back(line);
    }
    return lines;
}
} // namespace

TEST(PMIRoundTrip, TheExampleComesBackInstanceByInstance)
{
    round_trip::RoundTrip t(round_trip::Example("pmi.xml"));
    ASSERT_TRUE(t.Run());
    std::vector<std::string> expected = Describe(t.original.get());
    // The fixed count keeps two empty lists from passing as equal, and makes expected[0] valid
    // below.
    ASSERT_EQ(expected.size(), 29u);
    // An unnamed annotation comes back with the default name it was written with.
    ASSERT_EQ(expected[0].rfind("Balloon \"\"", 0), 0u);
    // Ten characters are the length of Balloon, a space and two quotes, so the rest of the line
    // stays as it was.
    expected[0].replace(0, 10, "Balloon \"Balloon1\"");
    const std::vector<std::string> lines = Describe(t.returned.get());
    // Equal sizes are required first because the loop uses one index for both lists.
    ASSERT_EQ(lines.size(), expected.size());
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i], expected[i]);
}

TEST(PMIRoundTrip, BadInputIsReportedWithoutACrash)
{
    round_trip::RoundTrip t;
    Document doc;
    ProductDef* definition = doc.AddProductDef();
    InstanceGraph* graph = definition->AddInstanceGraph();
    ProductRevisionView* plate = graph->AddPart();
    plate->SetName(String("Plate"));
    Instance* root = graph->AddInstance();
    root->SetPartURI(plate);
    graph->AddRootRef(root);
    auto* group = new Ann3DInstanceGroup(graph);
    plate->AddGdeInstanceURI(group);
    // An instance of nothing, of a view, of a note whose texts are empty and whose attribute holds no name,
    // and references that name no entity.
    new Ann3DInstance(group);
    (new Ann3DInstance(group))->SetInstancedURI(plate);
    // The instance reaches this note through its URI below. Its empty name is expected back as
    // Note1.
    auto* note = new Note(&doc);
    note->SetName(String(""));
    note->AddKeyword()->SetContentText(String(""));
    note->AddAttribute(new GeneralAttribute());
    auto* instance = new Ann3DInstance(group);
    instance->SetInstancedURI(note);
    // The location text has the usual form, but its ID is a letter where a number is expected.
    instance->AddReference()->AddEntityRef()->SetLocationURI(String("#VARNEL(RYN-doc/face[@ID='x'])"));
    instance->AddReference()->SetTargetURI(plate);
    ASSERT_TRUE(varnel_api::XmlWriter::WriteFile(doc, t.source).Ok());
    ASSERT_TRUE(t.Run());
    const std::vector<std::string> lines = Describe(t.returned.get());
    // Of the three instances only the one that shows the note gives a line.
    ASSERT_EQ(lines.size(), 1u);
    // Searching from position 0 makes this a prefix test, so the pieces after the name are left
    // open.
    EXPECT_EQ(lines[0].rfind("Note \"Note1\"", 0), 0u) << lines[0];
}
