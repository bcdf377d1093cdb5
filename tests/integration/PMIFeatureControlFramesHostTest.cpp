// Import of feature control frames, composites, datum feature symbols and datum targets through the
// command-line host, object by object.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/DocumentObjects.h"
#include "support/HostTool.h"
#include "varnel/Xml.h"
#include "varnel60/Schema.h"

using namespace host_tool;
using varnel_api::String;

namespace
{
// A millimetre part. F1 names symbol A (met later) from both compartments; F2 has only attributes; the
// composite CF has three members and references an edge and the note N; A names the datum target T1.
const char* const kModel = R"(assembly "Top" id=1 units=2
  part "Plate" id=2 units=2 @plate
    brep box=0,0,0,10,10,10
    shell 12:5,6
    pmi featurecontrolframe name="F1" id=1 cad=103
    pmifield Characteristic 3
    pmichild ToleranceCompartment
      pmifield Value "0,05"
      pmifield ZoneShape 0
      pmifield Projected 1
      pmifield ProjectedValue "12"
      pmichild PrimaryDatum
        pmifield Label "A"
        pmifield Modifier 1
        pmifield ReferenceId 5
        pmifield ReferenceCadType 104
        pmifield ReferencePath ""
      pmiend
      pmichild BeforeIndicator
        pmifield Type 1
        pmifield Symbol 0
      pmiend
    pmiend
    pmichild ToleranceCompartment
      pmifield Value "0,1<M>"
      pmifield Modifier 1
      pmichild SecondaryDatum
        pmifield Label "A"
        pmifield Modifier 0
        pmifield ReferenceId 5
        pmifield ReferenceCadType 104
        pmifield ReferencePath ""
      pmiend
      pmichild AfterIndicator
        pmifield Type 3
        pmifield Symbol 2
      pmiend
    pmiend
    pmichild FCFText
      pmifield Position 1
      pmichild Text
        pmichild Item
          pmifield String "2X"
        pmiend
      pmiend
    pmiend
    pmi featurecontrolframe name="F2" id=2 cad=103
    pmiattr "Characteristic" "flatness" 0
    pmiattr "NumToleranceCompartments" "1" 0
    pmiattr "TolComp1_Value" "0,02" 0
    pmiattr "TolComp1_Precision" "3" 0
    pmiattr "TolComp1_NumPrimaryDatums" "1" 0
    pmiattr "TolComp1_PrimaryDatum1_Label" "B" 0
    pmiattr "TolComp1_PrimaryDatum1_Modifier" "LMC" 0
    pmi datumfeaturesymbol name="A" id=5 cad=104
    pmifield Label "A"
    pmifield DatumTargetId 8
    pmifield DatumTargetCadType 105
    pmifield DatumTargetPath ""
    pmifield DatumTargetCode 0
    pmi compositefeaturecontrolframe name="CF" id=6 cad=138
    pmifield VisualTextHeight 2
    pmiref type=48 id=5 code=0
    pmiref type=40 id=9 code=0
    pmimember featurecontrolframe name="M1" id=10 cad=103
    pmifield Characteristic 3
    pmichild ToleranceCompartment
      pmifield Value "0,3"
    pmiend
    pmimember featurecontrolframe name="M2" id=11 cad=103
    pmifield Characteristic 3
    pmichild ToleranceCompartment
      pmifield Value "0,1"
    pmiend
    pmimember featurecontrolframe name="M3" id=12 cad=103
    pmifield Characteristic 9
    pmi datumtarget name="T1" id=8 cad=105
    pmifield Type 7
    pmifield Label "A1"
    pmifield Length 10
    pmifield Width 5
    pmifield Point1 1,2,3
    pmifield Point2 4,5,6
    pmi note name="N" id=9 cad=40
  instance of=@plate
)";

// Imports the model once with the given settings and keeps the objects read back. The tree and the
// flat list come from the base class, and the pointers handed out by the lookups lead into that
// tree, so they must not outlive this object.
struct Imported : document_objects::Objects
{
    // The settings are further command line options, put in as they are before the import command;
    // an empty string runs the defaults.
    explicit Imported(const std::string& settings)
    {
        Fixture fixture(kModel);
        const std::string xml = fixture.dir + "/out.xml";
        const Outcome outcome = Host("--set adapters/RYN/general/PMIOption=PART_AND_ASM " + settings + " import '" +
                                     fixture.file + "' '" + xml + "'");
        // A constructor can't use the ASSERT macros, because they return a value. The failure is
        // recorded and the constructor goes on, so the tests have to check the list or its counts
        // before they use an object.
        EXPECT_EQ(outcome.status, 0) << outcome.output;
        varnel_api::Result read;
        root.reset(varnel_api::XmlReader::ReadFile(xml, read));
        EXPECT_TRUE(read.Ok() && root);
        // Without a tree the list stays empty, and the size checks in the tests stop there.
        if (root)
            document_objects::Collect(root.get(), all);
    }
    // Gives the first object of the class with this name, or null when there is none. Members of
    // the composite can't be found as M1 to M3 this way, since they come out under the name CF.
    template <typename T> T* Named(const char* name) const
    {
        for (T* t : All<T>())
            if (t->GetName() == String(name))
                return t;
        return nullptr;
    }
    // The instances of the frames named CF, in the order made.
    std::vector<varnel60::Ann3DInstance*> Members() const
    {
        // Goes over the instances and not the frames, because the display and the references that
        // the tests compare hang on the instance. The cast leaves out instances of other things,
        // such as the note or a group, before the name is asked for.
        std::vector<varnel60::Ann3DInstance*> out;
        for (varnel60::Ann3DInstance* instance : All<varnel60::Ann3DInstance>())
            if (auto* fcf = varnel60::FeatureControlFrame::Cast(instance->ResolveInstancedURI()))
                if (fcf->GetName() == String("CF"))
                    out.push_back(instance);
        return out;
    }
};

// Gives null for an instance of anything but a frame. Those returned by Members have already
// passed the same cast.
varnel60::FeatureControlFrame* FrameOf(const varnel60::Ann3DInstance* instance)
{
    return varnel60::FeatureControlFrame::Cast(instance->ResolveInstancedURI());
}
} // namespace

// Goes through F1, which is built from fields, F2, built from attributes, and then the symbol with
// its target. Each size or pointer is asserted before the object behind it is used, as a missing
// one would otherwise end the whole program and not just this test.
TEST(PMIFeatureControlFramesHost, FramesSymbolsAndTargetsReachTheDocument)
{
    Imported d("");
    ASSERT_FALSE(d.all.empty());

    // One symbol object, named by both compartments before its own conversion and filled once.
    const std::vector<varnel60::DatumFeatureSymbol*> symbols = d.All<varnel60::DatumFeatureSymbol>();
    // Both compartments of F1 refer to id 5 before the symbol itself is met. If each mention made
    // its own object there would be more than one here, and the pointer comparisons below would
    // fail.
    ASSERT_EQ(symbols.size(), 1u);
    // The label shows that the object made for the first reference was filled later from the
    // symbol's own entity.
    EXPECT_EQ(symbols[0]->GetLabel(), String("A"));
    auto* f1 = d.Named<varnel60::FeatureControlFrame>("F1");
    ASSERT_NE(f1, nullptr);
    // Characteristic 3 is position; the composite's first two members use the same number.
    EXPECT_EQ(f1->GetCharacteristic(), varnel60::eAnn3DFCFPosition);
    ASSERT_EQ(f1->NumberOfToleranceCompartments(), 2u);
    const varnel60::Ann3DFCFToleranceCompartment* first = f1->GetToleranceCompartment(0);
    // The decimal comma becomes a point. The precision is not given in the model and follows from
    // the digits behind the comma: two for "0,05", one for "0,1<M>" further down.
    EXPECT_EQ(first->GetValue(), String("0.05"));
    EXPECT_EQ(first->GetPrecision(), 2);
    // ZoneShape 0 is a real choice, the diameter, and must not be taken for a missing value.
    EXPECT_EQ(first->GetZoneShape(), varnel60::eAnn3DFCFZoneShapeDiameter);
    EXPECT_TRUE(first->GetProjected());
    // The projected value is a text and stays "12"; it is not scaled to metres as the datum
    // target's lengths are.
    EXPECT_EQ(first->GetProjectedValue(), String("12"));
    // The pointer is tested before the count in one assertion, so that the datum at index 0 can be
    // used after it.
    ASSERT_TRUE(first->GetPrimary() && first->GetPrimary()->NumberOfDatums() == 1);
    const varnel60::Ann3DFCFDatumReference* a = first->GetPrimary()->GetDatum(0);
    EXPECT_EQ(a->GetLabel(), String("A"));
    EXPECT_EQ(a->GetModifier(), varnel60::eAnn3DFCFModifierMMC);
    // Compares pointers: the reference has to lead to the one symbol in the document, not to some
    // object with the same label.
    EXPECT_EQ(a->ResolveDatumRef(), symbols[0]);
    ASSERT_EQ(first->NumberOfBeforeIndicators(), 1u);
    // Numbers again select enum values: type 1 with symbol 0 is an orientation plane and parallel,
    // type 3 with symbol 2 on the second compartment a direction feature and angular.
    EXPECT_EQ(first->GetBeforeIndicator(0)->GetType(), varnel60::eAnn3DFCFIndicatorEnumOrientationPlane);
    EXPECT_EQ(first->GetBeforeIndicator(0)->GetSymbol(), varnel60::eAnn3DFCFIndicatorSymbolEnumParallel);
    const varnel60::Ann3DFCFToleranceCompartment* second = f1->GetToleranceCompartment(1);
    // The <M> marker of "0,1<M>" must not stay in the value; the modifier is held apart from it.
    EXPECT_EQ(second->GetValue(), String("0.1"));
    EXPECT_EQ(second->GetPrecision(), 1);
    EXPECT_EQ(second->GetModifier(), varnel60::eAnn3DFCFModifierMMC);
    ASSERT_TRUE(second->GetSecondary() && second->GetSecondary()->NumberOfDatums() == 1);
    // Modifier 0 is LMC, not the lack of a modifier. The first compartment has 1, which is MMC.
    EXPECT_EQ(second->GetSecondary()->GetDatum(0)->GetModifier(), varnel60::eAnn3DFCFModifierLMC);
    EXPECT_EQ(second->GetSecondary()->GetDatum(0)->ResolveDatumRef(), symbols[0]);
    ASSERT_EQ(second->NumberOfAfterIndicators(), 1u);
    EXPECT_EQ(second->GetAfterIndicator(0)->GetType(), varnel60::eAnn3DFCFIndicatorEnumDirectionFeature);
    EXPECT_EQ(second->GetAfterIndicator(0)->GetSymbol(), varnel60::eAnn3DFCFIndicatorSymbolEnumAngular);

    ASSERT_EQ(f1->NumberOfFCFTexts(), 1u);
    // Position 1 is above, for a frame's text as well as for a dimension's.
    EXPECT_EQ(f1->GetFCFText(0)->GetPosition(), varnel60::eAnn3DDimensionTextPositionAbove);
    ASSERT_TRUE(f1->GetFCFText(0)->GetText() && f1->GetFCFText(0)->GetText()->NumberOfItems() == 1);
    String content;
    f1->GetFCFText(0)->GetText()->GetItem(0)->GetContent(content);
    EXPECT_EQ(content, String("2X"));

    // F2 from its attributes alone.
    auto* f2 = d.Named<varnel60::FeatureControlFrame>("F2");
    ASSERT_NE(f2, nullptr);
    EXPECT_EQ(f2->GetCharacteristic(), varnel60::eAnn3DFCFFlatness);
    ASSERT_EQ(f2->NumberOfToleranceCompartments(), 1u);
    EXPECT_EQ(f2->GetToleranceCompartment(0)->GetValue(), String("0.02"));
    // Here the precision attribute is given and wins: "0,02" has two decimals, but the result is
    // 3. Without the attribute the digits decide, as in F1.
    EXPECT_EQ(f2->GetToleranceCompartment(0)->GetPrecision(), 3);
    ASSERT_NE(f2->GetToleranceCompartment(0)->GetPrimary(), nullptr);
    const varnel60::Ann3DFCFDatumReference* b = f2->GetToleranceCompartment(0)->GetPrimary()->GetDatum(0);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetLabel(), String("B"));
    // The attribute holds the word "LMC", where a field would hold the number 0; both end as the
    // same enum value.
    EXPECT_EQ(b->GetModifier(), varnel60::eAnn3DFCFModifierLMC);

    // The symbol's datum target, in metres.
    const std::vector<varnel60::DatumTarget*> targets = d.All<varnel60::DatumTarget>();
    ASSERT_EQ(targets.size(), 1u);
    ASSERT_EQ(symbols[0]->NumberOfDatumTargetRefs(), 1u);
    // The symbol names its target by id 8 although T1 comes later in the model, so the reference
    // has to be joined to the object that is filled afterwards. The handle is turned into its
    // object for the comparison.
    EXPECT_EQ(varnel_api::HandleObject(symbols[0]->GetDatumTargetRef(0)), targets[0]);
    EXPECT_EQ(targets[0]->GetLabel(), String("A1"));
    // Type 7 is the rectangular target, the kind that has both a length and a width: 10 by 5 mm.
    EXPECT_EQ(targets[0]->GetType(), varnel60::eAnn3DDatumTargetRectangular);
    EXPECT_DOUBLE_EQ(targets[0]->GetLength(), 0.01);
    EXPECT_DOUBLE_EQ(targets[0]->GetWidth(), 0.005);
    // Scaling millimetres to metres may round in the last bits, so the coordinates are compared
    // with a tiny tolerance.
    EXPECT_NEAR(targets[0]->GetPoint1().Z(), 0.003, 1e-15);
    EXPECT_NEAR(targets[0]->GetPoint2().X(), 0.004, 1e-15);
}

// Imports the same model twice. By default each member becomes an annotation with its own display;
// with the setting FALSE a group holds the members and has the only display. The two results are
// separate trees, so no pointers are compared between them.
TEST(PMIFeatureControlFramesHost, CompositeMembersInBothLayouts)
{
    Imported d("");
    const std::vector<varnel60::Ann3DInstance*> members = d.Members();
    // The checks below index the members by their place in the composite, so their number has to
    // be right first.
    ASSERT_EQ(members.size(), 3u);
    const varnel60::eAnn3DFCF characteristics[] = {varnel60::eAnn3DFCFPosition, varnel60::eAnn3DFCFPosition,
                                                    varnel60::eAnn3DFCFParallelism};
    // A null stands for no compartment at all: M3 has a characteristic but no ToleranceCompartment
    // in the model, and none may be added.
    const char* values[] = {"0.3", "0.1", nullptr};
    for (int k = 0; k < 3; ++k)
    {
        SCOPED_TRACE(k);
        varnel60::FeatureControlFrame* fcf = FrameOf(members[k]);
        EXPECT_EQ(fcf->GetCharacteristic(), characteristics[k]);
        EXPECT_EQ(fcf->NumberOfToleranceCompartments(), values[k] ? 1u : 0u);
        if (values[k])
        {
            EXPECT_EQ(fcf->GetToleranceCompartment(0)->GetValue(), String(values[k]));
        }
        auto* display = varnel60::Ann3DDisplay::Cast(members[k]->ResolveDisplayURI());
        ASSERT_TRUE(display && display->GetDisplayPlane());
        // Moved by h (n - 2k - 1) along Z x X: 2 mm text, rows 4 mm apart.
        EXPECT_NEAR(display->GetDisplayPlane()->GetOrigin().Y(), 0.002 * (2 - 2 * k), 1e-12);
        // Drawn as strokes, the only geometry left.
        EXPECT_GE(display->NumberOfGeometries(), 1u);
    }
    // The others carry the first member's associated references.
    const varnel60::Ann3DInstance* lead = members[0];
    // The composite has two pmiref lines in the model, one to an edge and one to the note N.
    ASSERT_EQ(lead->NumberOfReferences(), 2u);
    for (int k = 1; k < 3; ++k)
    {
        SCOPED_TRACE(k);
        ASSERT_EQ(members[k]->NumberOfReferences(), 2u);
        for (std::size_t r = 0; r < 2; ++r)
        {
            varnel60::GDEReference* from = lead->GetReference(r);
            varnel60::GDEReference* copy = members[k]->GetReference(r);
            // The copies are separate reference objects, so type and target are compared by
            // content and not by pointer.
            EXPECT_EQ(copy->GetType(), varnel60::eGDERelationshipTypeAssociated);
            String a, b;
            from->GetTargetURI(a);
            copy->GetTargetURI(b);
            EXPECT_EQ(a, b);
            // Either both references have an entity or neither has. After this, testing the first
            // one is enough to use both.
            ASSERT_EQ(from->GetEntityRef() != nullptr, copy->GetEntityRef() != nullptr);
            if (from->GetEntityRef())
            {
                from->GetEntityRef()->GetLocationURI(a);
                copy->GetEntityRef()->GetLocationURI(b);
                EXPECT_EQ(a, b);
            }
        }
    }

    // The setting switches to the grouped layout; the rest of the command is the same as for the
    // first import.
    Imported grouped("--set adapters/RYN/import/SeparateCompositeFeatureControlFrames=FALSE");
    const std::vector<varnel60::Ann3DGroup*> groups = grouped.All<varnel60::Ann3DGroup>();
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0]->GetName(), String("CF"));
    EXPECT_EQ(groups[0]->GetSubType(), String("compositeFCF"));
    // Grouping doesn't merge the frames: the group lists three instances, and Members still finds
    // three frames under the composite's name.
    ASSERT_EQ(groups[0]->NumberOfGdeInstanceURIs(), 3u);
    const std::vector<varnel60::Ann3DInstance*> inside = grouped.Members();
    ASSERT_EQ(inside.size(), 3u);
    // In this layout a member must not be drawn by itself, or the composite would appear twice.
    for (varnel60::Ann3DInstance* member : inside)
        EXPECT_FALSE(member->HasDisplayURI());
    // The group is reached like any annotation, through the instance that refers to it. That
    // instance carries what the members had in the other layout, the display and the references.
    varnel60::Ann3DInstance* holder = nullptr;
    for (varnel60::Ann3DInstance* instance : grouped.All<varnel60::Ann3DInstance>())
        if (instance->ResolveInstancedURI() == groups[0])
            holder = instance;
    ASSERT_NE(holder, nullptr);
    auto* display = varnel60::Ann3DDisplay::Cast(holder->ResolveDisplayURI());
    ASSERT_NE(display, nullptr);
    // One display stands for the three rows, so its plane is not moved, unlike those of the
    // separate members at 0.004 and -0.004.
    EXPECT_NEAR(display->GetDisplayPlane()->GetOrigin().Y(), 0.0, 1e-12);
    EXPECT_EQ(holder->NumberOfReferences(), 2u);
}
