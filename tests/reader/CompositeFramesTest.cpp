// Composite feature control frames in both layouts: members, their displays, places and instance lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "../support/PMIReaderFixture.h"
#include "config/ConfigOption.h"
#include "config/OptionSchema.h"
#include "pmi_tess/PMITessFrame.h"
#include "ryntk/RynkEnvironment.h"
#include "varnel/Configuration.h"

using namespace rynadapter;
using varnel_api::String;
using varnel_api::Vector;

namespace
{
// A global, because the reader's drawing hook is set to a plain function, which has no object to
// keep state in. Composite clears it on construction, so each one starts from an empty record.
std::vector<std::pair<varnel_api::Object*, varnel60::eAnn3DFCF>> g_drawn;

// Records each member drawn, with the characteristic its frame has by then.
void Record(const PMITessFrameContext& context)
{
    auto* fcf = varnel60::FeatureControlFrame::Cast(context.annotation);
    g_drawn.emplace_back(context.display, fcf ? fcf->GetCharacteristic() : varnel60::eAnn3DFCF());
}

// A base class of Composite and not a member, so that the option list is complete before
// PartReader receives its address and is destroyed after it. With a null text the option is left
// unset and its default applies.
struct Options
{
    explicit Options(const char* separate)
    {
        if (separate)
            config.Set(String("adapters/RYN/import/SeparateCompositeFeatureControlFrames"), String(separate));
        BuildConfigOptions(list, &config);
    }
    varnel_api::Configuration config;
    ConfigOptionList list;
};

// A composite of `members` frames (flatness, circularity, straightness, ...) with a drawn leader, drawn
// curves and a text height of 2 mm (none when `withHeight` is false), converted in part "P".
struct Composite : Options, pmi_reader_test::PartReader
{
    // Sets up what convert() works on, including the drawing hook, so a test that wants another
    // hook or a failing member call arranges it between construction and convert(). Member k gets
    // characteristic 11 + k, which lets the checks tell members apart. The name, the id and the
    // polylines are set on the composite, not on its members.
    Composite(int members, const char* separate = nullptr, bool withHeight = true)
        : Options(separate), PartReader(&list)
    {
        g_drawn.clear();
        reader.TessellateMember = Record;
        reader.InstanceGraph = document->AddProductDef()->AddInstanceGraph();
        view = reader.InstanceGraph->AddPart();
        entity = make<RynkPMICompositeFeatureControlFrame>(138);
        entity->setName(RynkString("CF"));
        entity->setId(40);
        if (withHeight)
            entity->setVisualTextHeight(2.0);
        const std::vector<int> ends{0, 1, 2, 3}, runs{2, 3, 4, 8};
        const std::vector<double> points{0, 0, 1, 1, 2, 2};
        entity->setVisualPolylineData(2, 4, 4, ends.data(), runs.data(), points.data(), 0, nullptr);
        for (int k = 0; k < members; ++k)
            entity->addFeatureControlFrame()->setCharacteristic(11 + k);
    }
    // Undoes failCall. Without this, a row that skips member 0 would make the next row lose member
    // 0 as well.
    ~Composite() { RynkEnvironment::reset(); }
    void convert()
    {
        AssociationInfoMap associations;
        reader.ConvertCompositeFeatureControlFrame(0, part, entity, group, view, associations);
    }
    // The member instances in the order made.
    std::vector<varnel60::Ann3DInstance*> instances() const
    {
        std::vector<varnel60::Ann3DInstance*> out;
        // The group stays null when no member was made; an empty array of the same type then makes
        // the loop run zero times.
        for (varnel60::GDEInstance* i : group ? group->GetGDEInstances() : varnel_api::Array<varnel60::GDEInstance*>())
            out.push_back(varnel60::Ann3DInstance::Cast(i));
        return out;
    }
    RynkPMICompositeFeatureControlFrame* entity;
    varnel60::ProductRevisionView* view;
    varnel60::Ann3DInstanceGroup* group = nullptr;
};

varnel60::FeatureControlFrame* FrameOf(const varnel60::Ann3DInstance* instance)
{
    return varnel60::FeatureControlFrame::Cast(instance->ResolveInstancedURI());
}

varnel60::Ann3DDisplay* DisplayOf(const varnel60::Ann3DInstance* instance)
{
    return varnel60::Ann3DDisplay::Cast(instance->ResolveDisplayURI());
}
} // namespace

TEST(CompositeFrames, SeparatedMembersAreFilledMovedAndDrawnInTheirRows)
{
    const struct
    {
        int members;
        int skipped; // -1: none
    } rows[] = {{1, -1}, {2, -1}, {3, -1}, {3, 0}, {3, 1}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(testing::Message() << row.members << " members, skipped " << row.skipped);
        Composite c(row.members);
        if (row.skipped >= 0)
            RynkEnvironment::failCall(("getFeatureControlFrame " + std::to_string(row.skipped)).c_str());
        c.convert();
        const std::vector<varnel60::Ann3DInstance*> made = c.instances();
        ASSERT_EQ(made.size(), static_cast<std::size_t>(row.members - (row.skipped >= 0)));
        ASSERT_EQ(g_drawn.size(), made.size());
        // k counts the composite's members and i those made. A skipped member keeps its row, so
        // places are worked out from k, while the leading member is the first one made, whichever
        // k it has.
        std::size_t i = 0;
        for (int k = 0; k < row.members; ++k)
        {
            if (k == row.skipped)
                continue;
            SCOPED_TRACE(k);
            const bool lead = i == 0;
            varnel60::Ann3DDisplay* display = DisplayOf(made[i]);
            ASSERT_NE(display, nullptr);
            varnel60::eAnn3DFCF characteristic;
            RYNReader::MapFCFCharacteristic(11 + k, characteristic);
            EXPECT_EQ(FrameOf(made[i])->GetCharacteristic(), characteristic);
            EXPECT_EQ(FrameOf(made[i])->GetName(), String("CF"));
            // Drawn after the fill: the strokes see the member's own frame.
            EXPECT_EQ(g_drawn[i].first, display);
            EXPECT_EQ(g_drawn[i].second, characteristic);
            // A row is two text heights high, and the rows are centred on zero. With 2 mm text and
            // three members the origins lie at 0.004, 0 and -0.004 m; when member 1 is skipped,
            // the other two stay at 0.004 and -0.004.
            EXPECT_NEAR(display->GetDisplayPlane()->GetOrigin().Y(), 0.002 * (row.members - 2 * k - 1), 1e-12);
            EXPECT_NEAR(display->GetTextOrigin().Y(), 0.002 * (row.members - 2 * k - 1), 1e-12);
            // No separated member keeps the drawn curves of the whole composite. The leading one
            // keeps the leaders, but without their curves; the others have no leaders at all.
            EXPECT_EQ(display->NumberOfGeometries(), 0u);
            if (lead)
            {
                EXPECT_GT(display->NumberOfLeaders(), 0u);
                for (varnel60::Ann3DLeader* leader : display->GetLeaders())
                    EXPECT_FALSE(leader->HasCurve());
            }
            else
            {
                EXPECT_EQ(display->NumberOfLeaders(), 0u);
                EXPECT_EQ(display->GetAttachmentType(), varnel60::eAnn3DAttachmentNoLeader);
            }
            ++i;
        }
        // The leading member brings the others along; the composite's key answers with it.
        ASSERT_EQ(c.reader.AnnotationInstanceLists.Count(), 1u);
        varnel_api::Array<varnel60::Ann3DInstance*>** others = c.reader.AnnotationInstanceLists.Find(made[0]);
        ASSERT_NE(others, nullptr);
        // The leading member is the key and is not in its own list, so a composite of one member
        // has an empty list, not a missing one.
        ASSERT_EQ((*others)->Count(), made.size() - 1);
        for (std::size_t j = 1; j < made.size(); ++j)
            EXPECT_EQ((**others)[j - 1], made[j]);
        int cadType = 0;
        c.entity->getCadType(cadType);
        varnel60::GDEInstance** first = c.reader.GDEInstancesByKey->Find(String::Format("7_%d_40", cadType));
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(*first, made[0]);
    }
}

// With the option at FALSE one instance stands for the whole composite and refers to a group of
// member instances. Member 0 fails, so two of three remain and member 1, with characteristic 12,
// leads. The hook runs once, for the display the group shares.
TEST(CompositeFrames, GroupedMembersShareTheLeadingMembersDisplay)
{
    Composite c(3, "FALSE");
    RynkEnvironment::failCall("getFeatureControlFrame 0");
    c.convert();
    const std::vector<varnel60::Ann3DInstance*> made = c.instances();
    ASSERT_EQ(made.size(), 1u);
    auto* members = varnel60::Ann3DGroup::Cast(made[0]->ResolveInstancedURI());
    ASSERT_NE(members, nullptr);
    EXPECT_EQ(members->GetName(), String("CF"));
    EXPECT_EQ(members->GetSubType(), String("compositeFCF"));
    ASSERT_EQ(members->NumberOfGdeInstanceURIs(), 2u);
    auto* second = varnel60::Ann3DInstance::Cast(members->ResolveGdeInstanceURI(0));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(FrameOf(second)->GetCharacteristic(), varnel60::eAnn3DFCFCircularity);
    EXPECT_FALSE(second->HasDisplayURI());
    // Member 1 leads: its display is the group's, neither moved nor cleared.
    varnel60::Ann3DDisplay* display = DisplayOf(made[0]);
    ASSERT_NE(display, nullptr);
    ASSERT_EQ(g_drawn.size(), 1u);
    EXPECT_EQ(g_drawn[0].first, display);
    EXPECT_EQ(g_drawn[0].second, varnel60::eAnn3DFCFCircularity);
    EXPECT_NEAR(display->GetDisplayPlane()->GetOrigin().Y(), 0.0, 1e-12);
    EXPECT_GT(display->NumberOfGeometries(), 0u);
    ASSERT_GT(display->NumberOfLeaders(), 0u);
    EXPECT_TRUE(display->GetLeader(0)->HasCurve());
    EXPECT_EQ(c.reader.AnnotationInstanceLists.Count(), 0u);

    // Any other option text separates.
    RynkEnvironment::reset();
    Composite lower(2, "false");
    lower.convert();
    EXPECT_EQ(lower.instances().size(), 2u);
}

// Without a height the layout works with 1.0: a row is 2.0 high, and two separated members sit at
// 1.0 and -1.0. The display itself still reports no text height.
TEST(CompositeFrames, WithoutATextHeightMembersAreDrawnAndStackedAtTheDefaultHeight)
{
    for (const char* separate : {"FALSE", "TRUE"})
    {
        SCOPED_TRACE(separate);
        Composite c(2, separate, false);
        // Replaces the recording hook set by the constructor, and must come before convert(),
        // which is where members are drawn.
        c.reader.TessellateMember = TessellatePMIAnnotation;
        c.convert();
        const std::vector<varnel60::Ann3DInstance*> made = c.instances();
        ASSERT_EQ(made.size(), separate == std::string("FALSE") ? 1u : 2u);
        for (std::size_t k = 0; k < made.size(); ++k)
        {
            varnel60::Ann3DDisplay* display = DisplayOf(made[k]);
            ASSERT_NE(display, nullptr);
            EXPECT_FALSE(display->HasTextHeight());
            // A row of the frame spans two text heights.
            double low = HUGE_VAL, high = -HUGE_VAL;
            for (varnel60::ConstructionGeometry* geometry : display->GetGeometries())
                if (geometry->GetName() == String("Text_Stroking"))
                    for (varnel60::Curve* curve : geometry->GetCurves())
                    {
                        auto* polyline = varnel60::PolyLine::Cast(curve);
                        const varnel_api::Array<double> points = polyline->GetPoints();
                        const std::size_t d = static_cast<std::size_t>(polyline->GetDimension());
                        // y sits at index 1 and then at every d-th value. low and high start at
                        // opposite extremes, so if no stroke is found their difference is hugely
                        // negative and the check below fails.
                        for (std::size_t i = 1; d >= 2 && i < points.Count(); i += d)
                        {
                            low = std::min(low, points[i]);
                            high = std::max(high, points[i]);
                        }
                    }
            // In the grouped case this is also 2.0 and not 4.0, since the shared display is drawn
            // for the leading member alone.
            EXPECT_NEAR(high - low, 2.0, 0.05) << k;
            if (made.size() > 1)
            {
                EXPECT_NEAR(display->GetDisplayPlane()->GetOrigin().Y(), 1.0 - 2.0 * k, 1e-12);
            }
        }
    }
}

TEST(CompositeFrames, WithoutMembersNothingIsMade)
{
    // -1 stands for a composite without members, 0 for one whose single member cannot be fetched;
    // both must leave the group null.
    for (int skipped : {-1, 0})
    {
        Composite c(skipped < 0 ? 0 : 1);
        if (skipped == 0)
            RynkEnvironment::failCall("getFeatureControlFrame 0");
        c.convert();
        EXPECT_EQ(c.group, nullptr);
        EXPECT_EQ(c.reader.AnnotationInstanceLists.Count(), 0u);
        EXPECT_TRUE(g_drawn.empty());
    }
}
