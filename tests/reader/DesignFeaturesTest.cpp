/*
 * Builds toolkit features on a millimetre part, converts them into a document and checks the
 * elements, values and errors that come out. Converted holds the part, the view and the reader for
 * one conversion: a test adds features and sets their values, calls convert, then searches the
 * document through descriptions, elements or first. Features have to be added before convert, and
 * the order of adding matters because results are compared by position. Errors turns a result into
 * short strings, so that whole error lists can be compared at once.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <string>
#include <vector>

#include "reader/RYNReaderInternal.h"
#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkFeature.h"
#include "ryntk/RynkHierarchy.h"
#include "varnel60/Schema.h"

using namespace rynadapter;
using namespace varnel60;
using varnel_api::Result;
using varnel_api::String;

namespace
{
// A millimetre part, its view and a reader converting into a document.
struct Converted
{
    // The unit is set on the part and on the reader, because the tests call ConvertNodeFeatures
    // directly. The reader gets a borrowed pointer to the document member.
    Converted()
    {
        part = RynkEntityFactory::createPart("P");
        static_cast<RynkUnitHierarchy*>(part)->setUnits(RynkUnitsMillimeters);
        reader.Document = &document;
        reader.CurrentUnits = RynkUnitsMillimeters;
        view = new ProductRevisionView(&document);
    }
    // The body runs before the members are destroyed, so the reader's own destructor sees a null
    // document instead of the address of a member held by value. The unref gives back the
    // reference that createPart returned.
    ~Converted()
    {
        reader.Document = nullptr;
        part->unref();
    }
    // The part keeps the feature after the local reference is released, so the returned pointer
    // stays good as long as the part holds it. The cast is unchecked: T must be the class that the
    // factory makes for this code.
    template <class T = RynkFeature> T* add(int code)
    {
        RynkFeature* feature = RynkEntityFactory::createFeature(code);
        part->addFeature(feature);
        feature->unref();
        return static_cast<T*>(feature);
    }
    Result convert()
    {
        Result out;
        return reader.ConvertNodeFeatures(out, part, view);
    }
    // Keeps the document's order, which the tests rely on when they match made[i] with the i-th
    // feature added.
    std::vector<FeatureDescriptions*> descriptions()
    {
        std::vector<FeatureDescriptions*> out;
        for (FeatureDescriptions* d : document.GetFeatureDescriptionses())
            out.push_back(d);
        return out;
    }
    // The feature elements of a description: class and sub-type.
    static std::vector<std::string> elements(FeatureDescriptions* d)
    {
        std::vector<std::string> out;
        for (varnel_api::Object* e : d->GetElements())
            if (e->IsSubClass(varnelClassFeature) || e->IsSubClass(varnelClassDesignFeature))
            {
                // An element that is not Managed, or has no sub-type, yields its class name alone,
                // as in "HoleFeature". Otherwise the sub-type follows after a blank, as in
                // "DiscreteJoinDesignFeature Rivet".
                auto* managed = Managed::Cast(e);
                out.push_back(e->GetClassName().ToUTF8() +
                              (managed && managed->HasSubType() ? " " + managed->GetSubType().ToUTF8() : ""));
            }
        return out;
    }
    // Walks the descriptions in order and returns the first element that casts to T, or null if
    // there is none.
    template <class T> T* first()
    {
        for (FeatureDescriptions* d : descriptions())
            for (varnel_api::Object* e : d->GetElements())
                if (T* t = T::Cast(e))
                    return t;
        return nullptr;
    }

    // Declared before the reader and therefore destroyed after it, since the reader points to this
    // member.
    varnel60::Document document;
    RYNReaderInternal reader{nullptr, nullptr};
    RynkHierarchy* part = nullptr;
    ProductRevisionView* view = nullptr;
};

// Formats an error as code, slash, severity, blank and text, for example "6/2 Unsupported
// RynkFeature type found".
std::vector<std::string> Errors(const Result& result)
{
    std::vector<std::string> out;
    for (const varnel_api::Error& e : result.Errors())
        out.push_back(std::to_string(e.code) + "/" + std::to_string(e.severity) + " " + e.text.ToUTF8());
    return out;
}
} // namespace

// Adds one feature per supported code, then three awkward ones. The awkward ones must be reported
// without disturbing the descriptions made for the others.
TEST(DesignFeatureImport, EachKindBecomesItsElementWithItsSubType)
{
    struct Case
    {
        int code;
        const char* element;
    } cases[] = {{0, "ThreadedFeature"},
                 {1, "HoleFeature"},
                 {3, "ContinuousJoinDesignFeature AdhesiveBead"},
                 {5, "ArcWeldDesignFeature FilletWeld"},
                 {9, "DatumDesignFeature PinDatum"},
                 {16, "DiscreteJoinDesignFeature Rivet"},
                 {19, "ResistanceWeldDesignFeature ResistanceWeld"},
                 {RynkSurfaceAddFeature::classTypeID, "SurfaceAddDesignFeature"},
                 {21, "AdhesiveFillDesignFeature AdhesiveFill"},
                 {22, "SurfaceWeldDesignFeature SurfaceWeld"}};
    Converted c;
    for (const Case& k : cases)
        c.add(k.code);
    c.add(11);                    // a measurement locator
    c.add(RynkTypeId::Feature);   // of no kind
    // A reference into a part the file does not hold.
    c.add(RynkSurfaceAddFeature::classTypeID)->addAssociatedGeometry(RynkPMIReference(49, 3, "Gone.part;0;9:"));
    // The three errors come in the order in which the features were added. The -1 in the last one
    // stands where an id would be; that feature was given none.
    Result out = c.convert();
    EXPECT_EQ(Errors(out), (std::vector<std::string>{"6/2 RynkFeature of type MeasurementLocator is not supported.",
                                                     "6/2 Unsupported RynkFeature type found",
                                                     "519/2 design feature -1: a reference names no node of the file"}));
    const auto made = c.descriptions();
    // Thirteen features give twelve descriptions: ten from the table and two from the three
    // awkward ones. The first of those two has no feature elements, as checked after the loop.
    ASSERT_EQ(made.size(), std::size(cases) + 2);
    for (std::size_t i = 0; i < std::size(cases); ++i)
    {
        EXPECT_EQ(Converted::elements(made[i]), std::vector<std::string>{cases[i].element}) << cases[i].code;
        EXPECT_EQ(made[i]->ResolveOwnerURI(), c.view);
    }
    EXPECT_TRUE(Converted::elements(made[std::size(cases)]).empty());
}

// Sets lengths, angles and codes on several kinds of feature at once. Lengths become metres,
// angles stay as they are, and codes outside their table leave the field unset while the
// conversion still succeeds.
TEST(DesignFeatureImport, LengthsAreScaledAndCodesTranslated)
{
    Converted c;
    auto* hole = c.add<RynkHoleFeature>(1);
    hole->setOrientation(2);
    RynkHoleComponent* component = hole->addHoleComponent();
    component->setDiameter(10);
    component->setTaperAngle(0.25);
    // Extent 9 has no translation and must leave the component without an extent, whereas the
    // thread's code 2 below becomes "ToExtent".
    component->setExtent(9);
    RynkThread* thread = component->addThread();
    // Zero starts count as no value, so the converted thread has none.
    thread->setStarts(0);
    thread->setPitch(1.5);
    thread->setExtent(2);
    // A null element must be tolerated. Together with the one component, the hole ends up with a
    // single sequence reference.
    hole->addHoleElement(nullptr);

    struct Symbol
    {
        int shape;
        double radius, height;
        // Shape 2 gives a cone whose half angle is the arc tangent of radius over height: 3 over 4
        // is atan(0.75), and height 0 gives a right angle instead of a division error. Shape 3
        // gives a prism with the stated number of sides.
        int sides;
    } symbols[] = {{2, 3, 4, 0}, {2, 3, 0, 0}, {3, 2, 5, 6}};
    for (const Symbol& s : symbols)
        c.add<RynkDiscreteJoinFeature>(12)->setWeldSymbol(s.shape, s.radius, s.height, s.sides);
    auto* datum = c.add<RynkDatumFeature>(8);
    // The flags come out inverted: 1, 0, 1 is expected as 0, 1, 0.
    const int directions[3] = {1, 0, 1};
    datum->setControlDirections(directions);
    // The translation sits in the last row here, at index 12. The converted content holds it in
    // the last column, at index 3, scaled from 10 to 0.01.
    double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 0, 0, 1};
    datum->setTransform(m);
    auto* weld = c.add<RynkArcWeldFeature>(4);
    weld->setContour(4);
    weld->setJointType(3);
    weld->setLength(25);
    ASSERT_TRUE(c.convert().Ok());

    auto* h = c.first<HoleFeature>();
    ASSERT_TRUE(h);
    EXPECT_EQ(h->GetOrientation(), String("NormalToEntrySurface"));
    ASSERT_EQ(h->NumberOfHoleComponents(), 1u);
    HoleComponent* hc = h->GetHoleComponent(0);
    EXPECT_DOUBLE_EQ(hc->GetDiameter(), 0.01);
    EXPECT_EQ(hc->GetTaperAngle(), 0.25);
    EXPECT_FALSE(hc->HasExtent());
    EXPECT_DOUBLE_EQ(hc->GetThread(0)->GetPitch(), 0.0015);
    EXPECT_FALSE(hc->GetThread(0)->HasStarts());
    EXPECT_EQ(hc->GetThread(0)->GetExtent(), String("ToExtent"));
    EXPECT_EQ(h->NumberOfSequenceRefs(), 1u);

    std::vector<std::string> shapes;
    for (Object* e : c.document.GetElements())
        if (auto* cone = Cone::Cast(e))
            shapes.push_back("cone " + std::to_string(cone->GetRadius()) + " " + std::to_string(cone->GetHalfAngle()));
        else if (auto* prism = Prism::Cast(e))
            shapes.push_back("prism " + std::to_string(prism->GetRadius()) + " " + std::to_string(prism->GetEndV()) +
                             " " + std::to_string(prism->GetSideCount()));
    // Both sides go through std::to_string, so the comparison is made at six decimals.
    EXPECT_EQ(shapes, (std::vector<std::string>{"cone 0.003000 " + std::to_string(std::atan(0.75)),
                                                "cone 0.003000 " + std::to_string(M_PI / 2),
                                                "prism 0.002000 0.005000 6"}));

    auto* d = c.first<DatumDesignFeature>();
    const varnel_api::Array<int> controlled = d->GetControlDirections();
    EXPECT_EQ(std::vector<int>(controlled.begin(), controlled.end()), (std::vector<int>{0, 1, 0}));
    varnel_api::Array<double> content;
    d->GetTransform()->GetContent(content);
    EXPECT_DOUBLE_EQ(content[3], 0.01);

    auto* w = c.first<ArcWeldDesignFeature>();
    EXPECT_FALSE(w->HasContour());
    EXPECT_EQ(w->GetJointType(), eArcWeldJointEnumLap);
    auto* length = LengthProperty::Cast(w->GetPropertyGroup()->GetProperty(0));
    ASSERT_TRUE(length);
    // The weld's length travels as a value with its own unit, so it stays 25 where a plain length
    // such as the hole's diameter is scaled.
    EXPECT_EQ(length->GetValueWithUnit()->GetValue(), 25);
}

// Feeds line boundaries that run past the points, go backwards or are negative, together with a
// label whose x axis is zero. The conversion must clip or skip the bad boundaries and still build
// a usable label plane.
TEST(DesignFeatureImport, PolylinesStayWithinThePointsAndLabelsGetUsableAxes)
{
    struct Case
    {
        // Point indices where one line ends and the next begins, over five points. 0, 3, 5 gives
        // lines of 3 and 2 points. A 9 is cut back to 5, and a 2 after a 3 or a -4 is skipped.
        std::vector<int> ends;
        // Lengths are counted in coordinates, three per point, so 3 points appear as 9. A lone
        // boundary makes no line.
        std::vector<std::size_t> lines;
    } cases[] = {{{0, 3, 5}, {9, 6}}, {{0, 3, 9}, {9, 6}}, {{0, 3, 2, 5}, {9, 6}}, {{0, -4, 5}, {15}}, {{0}, {}}};
    for (const Case& k : cases)
    {
        Converted c;
        auto* feature = c.add(1);
        const float points[15] = {0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0, 4, 0, 0};
        feature->setPolylineData(static_cast<int>(k.ends.size()), k.ends.data(), 15, points);
        // The y axis has length 2 and the x axis none. The plane must still come out with unit
        // axes: x along x and z along z.
        const double origin[3] = {10, 0, 0}, zero[3] = {0, 0, 0}, y[3] = {0, 2, 0};
        feature->setLabelParameters("A", origin, zero, y, 1, 5);
        Result out = c.convert();
        // The bad axis is the one error in each case, so clipped or skipped boundaries are
        // corrected silently.
        EXPECT_EQ(Errors(out), std::vector<std::string>{"1/2 Inapropriate Vector of Feature Label X Axis found."});
        auto* hole = c.first<HoleFeature>();
        ASSERT_EQ(hole->NumberOfReferences(), 1u);
        // The label hangs off the hole through a reference to an annotation instance, which leads
        // to the display with lines and plane and to the symbol with the text.
        auto* instance = Ann3DInstance::Cast(hole->GetReference(0)->ResolveTargetURI());
        ASSERT_TRUE(instance);
        auto* display = UserDefinedSymbolDisplay::Cast(instance->ResolveDisplayURI());
        ASSERT_TRUE(display);
        std::vector<std::size_t> lines;
        for (ConstructionGeometry* g : display->GetGeometries())
            for (Curve* curve : g->GetCurves())
                lines.push_back(PolyLine::Cast(curve)->GetPoints().Count());
        EXPECT_EQ(lines, k.lines);
        SurfacePosition* plane = display->GetDisplayPlane();
        EXPECT_EQ(plane->GetXAxis().X(), 1);
        EXPECT_EQ(plane->GetZAxis().Z(), 1);
        EXPECT_DOUBLE_EQ(plane->GetOrigin().X(), 0.01);
        EXPECT_DOUBLE_EQ(display->GetTextHeight(), 0.005);
        auto* symbol = UserDefinedSymbol::Cast(instance->ResolveInstancedURI());
        EXPECT_EQ(symbol->GetUserDefinedSymbolText(0)->GetText()->GetItem(0)->GetContentText(), String("A"));
    }
}

// A group's members become elements of the group's own description, while a nested group gets a
// description of its own, placed after the outer one.
TEST(DesignFeatureImport, GroupsDescribeThemselvesAndHiddenPropertiesComeFirst)
{
    Converted c;
    auto* outer = c.add<RynkFeatureGroup>(RynkFeatureGroup::classTypeID);
    outer->setId(5);
    outer->setName("outer");
    outer->addProperty("A", "shown", 0);
    // The last argument marks a property as hidden. It is added second, yet must come out first
    // and under "Hidden_Metadata", apart from the shown ones under "RynkProperties".
    outer->addProperty("B", "hidden", 1);
    // Code 11 is refused inside a group too, but here with the general message instead of the one
    // naming the measurement locator.
    for (int code : {12, 19, 11})
    {
        RynkFeature* member = RynkEntityFactory::createFeature(code);
        outer->addFeature(member);
        member->unref();
    }
    RynkFeature* inner = RynkEntityFactory::createFeature(23);
    inner->setName("inner");
    outer->addFeature(inner);
    inner->unref();
    Result out = c.convert();
    EXPECT_EQ(Errors(out), std::vector<std::string>{"6/2 Unsupported RynkFeature type found"});
    const auto made = c.descriptions();
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(Converted::elements(made[0]), (std::vector<std::string>{"DiscreteJoinDesignFeature DiscreteJoin",
                                                                      "ResistanceWeldDesignFeature ResistanceWeld"}));
    EXPECT_EQ(made[0]->GetName(), String("outer"));
    EXPECT_EQ(made[1]->GetName(), String("inner"));
    // The nested group's description belongs to the view, not to the outer group's description.
    EXPECT_EQ(made[1]->ResolveOwnerURI(), c.view);
    ASSERT_EQ(made[0]->NumberOfApplicationRefs(), 1u);
    EXPECT_EQ(made[0]->GetApplicationRef(0)->GetLabel(), String("id=5"));
    std::vector<std::string> data;
    for (Attribute* a : made[0]->GetAttributes())
        if (auto* user = UserData::Cast(a))
            data.push_back(user->GetType().ToUTF8() + " " + user->GetUserValue(0)->GetTitle().ToUTF8());
    EXPECT_EQ(data, (std::vector<std::string>{"Hidden_Metadata B", "RynkProperties A"}));
}
