// Annotation displays on export, in a millimetre node: the shared attributes, leaders, the drawn form
// as visual polylines (groups, widths, styles, colours, the old targets' point limit), triangle surfaces,
// parallel to screen, and text drawn as glyphs of glyph sets.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "WriterSupport.h"
#include "common/StringConversions.h"
#include "pmi_writer/RYNPMIWriterNew.h"
#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkEnvironment.h"
#include "ryntk/RynkPMIEntity.h"
#include "ryntk/RynkPMIGlyph.h"
#include "varnel60/Schema.h"

using namespace varnel60;
using rynadapter::ConvertedPMITargets;
using rynadapter::RYNPMIWriterNew;
using varnel_api::Array;
using varnel_api::Result;
using varnel_api::String;
using varnel_api::Vector;

namespace
{
// The text passes through the host's String by way of the adapter's own conversion, so
// expectations can be written as plain literals. A change in ToVARNELString would therefore show
// in the string comparisons of these tests.
std::string Utf8(const RynkString& text)
{
    String host;
    rynadapter::ToVARNELString(text, host);
    return host.ToUTF8();
}

// A writer in a millimetre node (S = 1000), a host document and a note entity to write into.
struct DisplayFixture
{
    // Settings are handed to the writer fixture while the members are being built, so they are in
    // place before the body below touches the writer or the toolkit.
    explicit DisplayFixture(std::initializer_list<std::pair<const char*, const char*>> settings = {})
        : f(settings)
    {
        // The entity factory is started before createPMI is asked for a note. Emptying the glyph
        // set table keeps characters made by an earlier test from answering a lookup in this one.
        RynkEntityFactory::init(0, 0, nullptr);
        RynkPMIGlyphSetTable::clear();
        // Units are fixed before a test converts anything, since the expected lengths are metres
        // times 1000: an input of 0.0035 is expected back as 3.5.
        f.writer->SetUnits(2, 2);
        note = static_cast<RynkPMINote*>(RynkEntityFactory::createPMI(112, nullptr));
        display = new NoteDisplay(&doc);
    }
    // The note is released while the factory that made it is still running, and fini follows. This
    // body runs before the members are destroyed, so the writer and the document still exist
    // during the toolkit's shutdown.
    ~DisplayFixture()
    {
        note->unref();
        RynkPMIGlyphSetTable::clear();
        RynkEntityFactory::fini();
        RynkEnvironment::reset();
    }
    RYNPMIWriterNew& W() { return *f.writer->GetPMIWriter(); }
    // Runs the whole display conversion, with leaders, polylines, surfaces and glyphs. Tests that
    // look at annotation attributes alone call ConvertDisplayAttributes directly and so get no
    // drawn form.
    Result Convert() { return W().ConvertDisplay(display, note); }
    // Takes a flat list of x, y pairs in metres within the display plane, so four numbers make two
    // points. The line is left open; Closed2D builds on it for closed outlines.
    static PolyLine* Line2D(std::initializer_list<double> points)
    {
        auto* line = new PolyLine();
        line->SetDimension(2);
        line->SetPoints(Array<double>(points));
        return line;
    }
    // Leaders are appended, so the order of calls gives the index that ToolkitLeader and
    // getLeaderReference use later. The returned leader lets a test add settings after the curve
    // is in place.
    Ann3DLeader* Leader(std::initializer_list<double> points)
    {
        Ann3DLeader* leader = display->AddLeader();
        leader->SetCurve(Line2D(points));
        return leader;
    }
    // The display's plane: its origin, X axis and normal.
    void Plane(const Vector& origin, const Vector& xAxis, const Vector& zAxis)
    {
        SurfacePosition* plane = display->AddDisplayPlane();
        plane->SetOrigin(origin);
        plane->SetXAxis(xAxis);
        plane->SetZAxis(zAxis);
    }
    // An unset purpose is left untouched instead of being assigned, so a default call exercises
    // geometry whose purpose was not set at all. Glyph tests pass the text purpose.
    ConstructionGeometry* Geometry(const eGeometryPurposeEnum& purpose = eGeometryPurposeEnum())
    {
        ConstructionGeometry* geometry = display->AddGeometry();
        if (!purpose.IsUnset())
            geometry->SetPurpose(purpose);
        return geometry;
    }
    // Ends are running point totals with a leading 0: {0, 2, 4, 25} stands for polylines of 2, 2
    // and 21 points.
    std::vector<int> Ends() const { return Ints(&RynkPMIVisualEntity::getVisualPolylineEnds); }
    // Groups come back as pairs of a running number and a flag, so {2, 0, 4, 8} is two groups with
    // the flags 0 and 8.
    std::vector<int> Groups() const { return Ints(&RynkPMIVisualEntity::getVisualPolylineRuns); }
    std::vector<int> Widths() const { return Ints(&RynkPMIVisualEntity::getVisualPolylineWidths); }
    std::vector<int> Styles() const { return Ints(&RynkPMIVisualEntity::getVisualPolylineStyles); }
    std::vector<double> Points() const { return Reals(&RynkPMIVisualEntity::getVisualPolylinePoints); }
    std::vector<double> Colours() const { return Reals(&RynkPMIVisualEntity::getVisualPolylineColours); }
    // One reader serves the integer getters through a member pointer. The values are copied into a
    // vector, so a result can be compared after further calls on the note.
    std::vector<int> Ints(int (RynkPMIVisualEntity::*get)(int&, const int*&) const) const
    {
        int count = 0;
        const int* values = nullptr;
        // A refused getter gives {-1}, which differs from an array that was written but is empty.
        // The empty display relies on this: its groups are {} while its widths are {-1}.
        return (note->*get)(count, values) ? std::vector<int>(values, values + count) : std::vector<int>{-1};
    }
    std::vector<double> Reals(int (RynkPMIVisualEntity::*get)(int&, const double*&) const) const
    {
        int count = 0;
        const double* values = nullptr;
        // The same marker is used for reals, so a missing colour array has size 1. Tests that ask
        // for a size above 1 are really asking whether the array was written.
        return (note->*get)(count, values) ? std::vector<double>(values, values + count) : std::vector<double>{-1};
    }
    // Joins the properties in index order as name=value/type; so that one string comparison checks
    // names, values, types and order, and also catches a property that should not be there.
    std::string Properties() const
    {
        std::string out;
        int count = 0;
        note->numProperties(count);
        for (int k = 0; k < count; ++k)
        {
            RynkString name, value;
            int type = 0;
            note->getAttrProperty(k, name, value, type);
            out += Utf8(name) + "=" + Utf8(value) + "/" + std::to_string(type) + ";";
        }
        return out;
    }
    RynkPMILeader* ToolkitLeader(int i) const
    {
        RynkPMILeader* leader = nullptr;
        note->getLeader(i, leader);
        return leader;
    }

    // Declaration order matters: the writer fixture and the document are built before the
    // constructor body creates a display in that document, and they are destroyed after the
    // destructor body has run.
    writer_test::WriterFixture f;
    Document doc;
    RynkPMINote* note;
    NoteDisplay* display;
};

// Compares as many numbers as are expected, so the caller must know that the array is at least
// that long; this is why sizes are asserted before pointers into a vector are passed. The
// tolerance is absolute, 1e-9 in output units.
void ExpectVector(const double* got, std::initializer_list<double> expected, const char* what)
{
    // The index advances inside the comparison, so the message prints k - 1 to name the entry that
    // was just compared.
    std::size_t k = 0;
    for (double e : expected)
        EXPECT_NEAR(got[k++], e, 1e-9) << what << " " << k - 1;
}
} // namespace

TEST(PMIDisplayAttributes, PlacementUnitsColoursStyleAndFormatGoToTheAnnotation)
{
    DisplayFixture d;
    Ann3DDisplay* display = d.display;
    display->SetBlanked(true);
    // Two unit sources disagree on purpose: the preferred unit says inches, while the referenced
    // unit below is a metre with the milli prefix.
    display->SetUnits(ePreferredPartUnitsTypeInches);
    Unit* unit = d.doc.AddUnit();
    unit->AddMetre(eUnitPrefixTypeMilli, 1);
    display->SetUnitURI(unit);
    display->SetSymbolColour(Array<double>{1.0, 0.0, 0.0, 1.0});
    display->SetLayer(7);
    d.Plane(Vector(0.01, 0.02, 0.03), Vector(1, 0, 0), Vector(0, 0, 1));
    display->SetFont(String("Mono"));
    // The height passes through float on its way out. 0.0035 m becomes 3.5 mm, which float holds
    // exactly, so the checks below can use == against 3.5f widened to double.
    display->SetTextHeight(0.0035);
    display->SetTextColour(Array<double>{0.0, 0.0, 1.0});
    display->SetJustification(eTextJustificationTypeBottomCentre);
    display->SetFlag(3);
    display->SetOriginAnchor(eAnn3DOriginAnchorEnumMiddleCentre);
    display->SetPanZoom(false);
    display->SetCommaAsDecimal(true);
    display->SetPrime(false);
    display->SetTextRotationPoint(Vector(0.001, 0, 0));
    display->AddTextFormat()->SetFont(String("Serif"));
    EXPECT_TRUE(d.W().ConvertDisplayAttributes(display, d.note).Ok());

    RynkString s;
    double v[3] = {}, number = 0;
    int code = -1;
    // Hiding, layer and text colour travel as named properties in this order, in addition to the
    // direct blanked attribute. The layer has type 0, the other two type 1.
    EXPECT_EQ(d.Properties(), "RYNTK MULTICAD VISIBILITY=FALSE/1;Layer=7/0;PMITextForegroundColor=0x00ff0000/1;");
    EXPECT_TRUE(d.note->getBlanked(code) && code == 1);
    EXPECT_TRUE(d.note->getUnit(s) && Utf8(s) == "millimeters") << "the unit reference wins";
    // Colour strings put red in the lowest byte: red {1, 0, 0, 1} gives 0x000000ff, and the blue
    // text colour gives 0x00ff0000. The top byte is 00 whether or not an alpha was given.
    EXPECT_TRUE(d.note->getSymbolColour(s) && Utf8(s) == "0x000000ff");
    ASSERT_TRUE(d.note->getTextOrigin(v));
    ExpectVector(v, {10, 20, 30}, "the plane's origin, scaled");
    ASSERT_TRUE(d.note->getTextDirection(v));
    ExpectVector(v, {1, 0, 0}, "direction");
    EXPECT_TRUE(d.note->getAttachmentType(code) && code == 8) << "no leaders";
    RynkPMITextStyle* style = nullptr;
    ASSERT_TRUE(d.note->getTextStyle(style));
    EXPECT_TRUE(style->getFont(s) && Utf8(s) == "Mono");
    EXPECT_TRUE(style->getTextHeight(number) && number == static_cast<double>(3.5f));
    EXPECT_TRUE(d.note->getVisualTextHeight(number) && number == static_cast<double>(3.5f));
    EXPECT_TRUE(style->getTextColour(s) && Utf8(s) == "0x00ff0000");
    EXPECT_TRUE(style->getJustification(code) && code == 8);
    EXPECT_TRUE(d.note->getFlag(code) && code == 3);
    EXPECT_TRUE(d.note->getOriginAnchor(code) && code == 4);
    // A false flag is still written here, as 0. The leader flag
    // SetPerpendicularToTerminator(false) differs: its getter reports nothing written.
    EXPECT_TRUE(d.note->getPanZoom(code) && code == 0);
    EXPECT_TRUE(d.note->getCommaAsDecimal(code) && code == 1);
    EXPECT_TRUE(d.note->getPrime(code) && code == 0);
    ASSERT_TRUE(d.note->getTextRotationPoint(v));
    ExpectVector(v, {1, 0, 0}, "rotation point");
    RynkPMITextFormat* format = nullptr;
    EXPECT_TRUE(d.note->getTextFormat(format) && format->getFont(s) && Utf8(s) == "Serif");
}

TEST(PMIDisplayAttributes, DefaultsAndWhatIsLeftUnwritten)
{
    // The attachment code is written even when unset and then depends on the leaders: 3 with two
    // of them, 8 with none. A TopLeft anchor is set in the first row yet expected to be missing,
    // just like an unset one.
    const struct
    {
        const char* name;
        int leaders;
        // The reference members may bind to temporaries such as eAnn3DAttachment(). Brace
        // initialisation of the aggregate extends their life to that of the cases array, so the
        // loop can still read them.
        const eAnn3DAttachment& attachment;
        const eAnn3DOriginAnchorEnum& anchor;
        int attachmentCode;
        bool anchorWritten;
    } cases[] = {
        {"unset, two leaders", 2, eAnn3DAttachment(), eAnn3DOriginAnchorEnumTopLeft, 3, false},
        {"unset, no leader", 0, eAnn3DAttachment(), eAnn3DOriginAnchorEnum(), 8, false},
        {"stacked right", 1, eAnn3DAttachmentStackedRight, eAnn3DOriginAnchorEnumBottomRight, 10, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        DisplayFixture d;
        for (int i = 0; i < c.leaders; ++i)
            d.Leader({0, 0, 0.01, 0});
        // Unset values skip the setter, so the row tests an attribute that was not touched, not
        // one assigned an unset value.
        if (!c.attachment.IsUnset())
            d.display->SetAttachmentType(c.attachment);
        if (!c.anchor.IsUnset())
            d.display->SetOriginAnchor(c.anchor);
        d.W().ConvertDisplayAttributes(d.display, d.note);
        int code = -1;
        EXPECT_TRUE(d.note->getAttachmentType(code));
        EXPECT_EQ(code, c.attachmentCode);
        // Only the return value counts here; the anchor's code itself is not compared, and the
        // variable is reused by the blanked check below.
        EXPECT_EQ(d.note->getOriginAnchor(code) != 0, c.anchorWritten);
        double v[3] = {};
        // The assertion shows that an origin is written even without a plane. Checking the values
        // alone would prove nothing, because v already starts as zeros.
        ASSERT_TRUE(d.note->getTextOrigin(v));
        ExpectVector(v, {0, 0, 0}, "no origin and no plane");
        EXPECT_FALSE(d.note->getBlanked(code));
    }
    // A unit of an unset prefix is plain metres.
    DisplayFixture d;
    Unit* unit = d.doc.AddUnit();
    unit->AddMetre(eUnitPrefixType(), 1);
    d.display->SetUnitURI(unit);
    d.W().ConvertDisplayAttributes(d.display, d.note);
    RynkString s;
    EXPECT_TRUE(d.note->getUnit(s) && Utf8(s) == "meters");
}

TEST(PMIDisplayAttributes, ARefusedUnderlineAndAHeightNoFloatHolds)
{
    DisplayFixture d;
    // The refusal is arranged before the conversion, so the toolkit's setUnderline fails when the
    // writer reaches it.
    RynkEnvironment::failCall("setUnderline");
    d.display->SetUnderline(eTextUnderlineTypeUnder);
    // Scaled to millimetres this is 1e303, far above the largest float of about 3.4e38, so the
    // height has no value that could be written.
    d.display->SetTextHeight(1e300);
    d.display->SetBold(true);
    const Result result = d.W().ConvertDisplayAttributes(d.display, d.note);
    // The order of the messages follows the order of writing: the height's warning comes first,
    // the underline's error second.
    ASSERT_EQ(result.NumberOfErrors(), 2u);
    EXPECT_EQ(result.GetError(0).severity, 1) << "the height is left out with a warning";
    EXPECT_EQ(result.GetError(1).code, 518);
    EXPECT_EQ(result.GetError(1).text.ToUTF8(), "Failed to convert item underline attribute");
    RynkPMITextStyle* style = nullptr;
    ASSERT_TRUE(d.note->getTextStyle(style));
    double number = 0;
    int code = 0;
    // The height is withheld in both places that carry it, the text style and the visual text
    // height, so the two can't disagree.
    EXPECT_FALSE(style->getTextHeight(number));
    EXPECT_FALSE(d.note->getVisualTextHeight(number));
    // A refused underline and a dropped height do not stop the rest of the style: bold is still
    // written.
    EXPECT_TRUE(style->getBold(code) && code == 1);
}

TEST(PMILeaderExport, EverySettingWithItsScaleAndCode)
{
    DisplayFixture d;
    auto* width = new LineWidth(&d.doc);
    width->SetPixels(4);
    auto* reference = new GDEReference(&d.doc);
    // The target is put into the writer's map by hand, standing in for an earlier conversion of
    // the reference. The first two arguments are type and id, as the checks for type 49 and id 12
    // below confirm.
    d.W().IntersectionTargetMap.Add(reference, new ConvertedPMITargets(RynkPMIReference(49, 12, RynkString("p")),
                                                                         RynkPMIReference(), 3));
    Ann3DLeader* leader = d.Leader({0, 0, 0.01, 0.01});
    leader->SetReferenceRef(reference);
    leader->SetTParm(0.25);
    leader->SetUvParms(Array<double>{0.5, 0.75});
    // Terminator, stub length, arrow length, dot diameter, outside length, both gaps and the
    // all-around size are expected in millimetres. Angles, the curve parameters and the text
    // factors pass through unchanged.
    leader->SetTerminator(Vector(0.001, 0.002, 0.003));
    leader->SetStubDirection(eAnn3DDimensionStubDirectionRight);
    leader->SetStubLength(0.004);
    leader->SetColour(Array<double>{0.0, 1.0, 0.0, 1.0});
    leader->SetLineType(eAnn3DLineTypeDotted);
    leader->SetThickness(1);
    leader->SetWidthURI(width);
    leader->SetArrowType(eAnn3DArrowFilledOrigin);
    leader->SetArrowColour(Array<double>{1.0, 0.0, 0.0});
    leader->SetArrowAngle(0.5);
    leader->SetArrowLength(0.003);
    leader->SetDotDiameter(0.001);
    leader->SetArrowPlacement(eAnn3DDimensionArrowPlacementIn);
    leader->SetArrowOutsideLength(0.002);
    leader->SetLineTextGap(0.0005);
    leader->SetExtensionLineGap(0.0001);
    leader->SetExtensionLineType(eAnn3DLineTypeCentreline);
    leader->SetExtensionLineExtension(0.0002);
    leader->SetRadiusToCentre(true);
    leader->SetSuppressed(true);
    leader->SetPerpendicularToStub(true);
    leader->SetPerpendicularToTerminator(false);
    leader->SetLeaderAttachment(eAnn3DLeaderAttachmentEnumBottom);
    leader->SetExtensionJogging(eAnn3DExtensionJoggingEnumApplication);
    leader->SetExtensionJogDefinition(eAnn3DExtensionJogDefinitionEnumEndAngle);
    leader->SetExtensionJogOut(1);
    leader->SetExtensionJogStart(0.1);
    leader->SetExtensionJogEnd(0.2);
    leader->SetExtensionJogAngle(0.3);
    leader->SetOffsetCentre(true);
    leader->AddJog()->SetContent(Vector(0.005, 0.006, 0));
    leader->SetAllAroundSymbolSize(0.004);
    leader->SetHalfArrow(eAnn3DHalfArrowEnumRight);
    leader->SetDirection(Vector(0, 1, 0));
    leader->SetTextOverStubFactor(0.7);
    leader->SetTextOverLeaderFactor(0.8);
    leader->SetStubAttachment(eAnn3DStubAttachmentEnumUnderline);
    // Leaders 1 and 2: Middle, Full and the all-around default are not written; only leader 0 colours
    // the geometry property; the second leader's pair of targets takes the two-target form.
    auto* pair = new GDEReference(&d.doc);
    d.W().IntersectionTargetMap.Add(pair, new ConvertedPMITargets(RynkPMIReference(49, 1, RynkString()),
                                                                    RynkPMIReference(48, 2, RynkString()), 4));
    Ann3DLeader* second = d.Leader({0, 0, 0.01, 0});
    second->SetReferenceRef(pair);
    second->SetColour(Array<double>{1, 1, 1, 1});
    second->SetLeaderAttachment(eAnn3DLeaderAttachmentEnumMiddle);
    second->SetHalfArrow(eAnn3DHalfArrowEnumFull);
    second->SetAllAroundSymbolSize(0.0035);
    second->SetArrowType(eAnn3DArrowClosed);
    // The third leader has no reference, and getLeaderReference is expected to refuse it. Its box
    // arrow also shows that arrow types are mapped leader by leader.
    d.Leader({0, 0, 0.01, 0})->SetArrowType(eAnn3DArrowSolidBox);
    EXPECT_TRUE(d.Convert().Ok());

    int count = 0, code = -1;
    double v[3] = {}, number = 0;
    ASSERT_TRUE(d.note->numLeader(count));
    ASSERT_EQ(count, 3);
    RynkPMILeader* L = d.ToolkitLeader(0);
    RynkPMIReference first, other;
    int targets = 0, id = 0, type = 0;
    ASSERT_TRUE(d.note->getLeaderReference(0, targets, first, other));
    first.getEntityId(id);
    first.getEntityType(type);
    EXPECT_EQ(targets, 1);
    EXPECT_EQ(id, 12);
    EXPECT_EQ(type, 49);
    ASSERT_TRUE(d.note->getLeaderReference(1, targets, first, other));
    other.getEntityId(id);
    EXPECT_EQ(targets, 2);
    EXPECT_EQ(id, 2);
    EXPECT_FALSE(d.note->getLeaderReference(2, targets, first, other));
    EXPECT_TRUE(L->getTParm(number) && number == 0.25);
    int n = 0;
    const double* uv = nullptr;
    // The count is of numbers, not of pairs: one u and one v give 2.
    ASSERT_TRUE(L->getUvParms(n, uv) && n == 2);
    EXPECT_EQ(uv[1], 0.75);
    ASSERT_TRUE(L->getTerminator(v));
    ExpectVector(v, {1, 2, 3}, "terminator, scaled");
    EXPECT_TRUE(L->getStubDirection(code) && code == 1);
    EXPECT_TRUE(L->getStubLength(number) && number == 4);
    RynkPMIAnnotationOutlineStyle* line = nullptr;
    RynkString s;
    // Leader line, arrow and extension line have separate outline styles. The same pointer is
    // reused for them in turn, so the checks after each lookup belong to the style fetched last.
    ASSERT_TRUE(L->getLine(line));
    EXPECT_TRUE(line->getColour(s) && Utf8(s) == "0x0000ff00");
    EXPECT_TRUE(line->getStyle(code) && code == 2);
    EXPECT_TRUE(line->getThickness(code) && code == 1);
    EXPECT_TRUE(line->getWidth(1, number) && number == 4);
    EXPECT_TRUE(L->getArrowType(code) && code == 22);
    ASSERT_TRUE(L->getArrowLine(line));
    EXPECT_TRUE(line->getColour(s) && Utf8(s) == "0x000000ff") << "alpha read as 1";
    EXPECT_TRUE(L->getArrowAngle(number) && number == 0.5);
    EXPECT_TRUE(L->getArrowLength(number) && number == 3);
    EXPECT_TRUE(L->getDotDiameter(number) && number == 1);
    EXPECT_TRUE(L->getArrowPlacement(code) && code == 1);
    EXPECT_TRUE(L->getArrowOutsideLength(number) && number == 2);
    EXPECT_TRUE(L->getLineTextGap(number) && number == 0.5);
    // The scaled value 0.0001 * 1000 need not be the double closest to 0.1, so this check allows a
    // tiny difference where others compare exactly.
    EXPECT_TRUE(L->getExtensionLineGap(number) && std::fabs(number - 0.1) < 1e-12);
    ASSERT_TRUE(L->getExtensionLine(line));
    EXPECT_TRUE(line->getStyle(code) && code == 7);
    EXPECT_TRUE(L->getExtensionLineExtension(number) && number == 0.0002) << "as read";
    EXPECT_TRUE(L->getRadiusToCentre(code) && code == 1);
    EXPECT_TRUE(L->getSuppressed(code) && code == 1);
    EXPECT_TRUE(L->getPerpendicularToStub(code) && code == 1);
    // A false setting leaves no entry behind, so the getter's return value is tested and not the
    // code.
    EXPECT_FALSE(L->getPerpendicularToTerminator(code));
    EXPECT_TRUE(L->getLeaderAttachment(code) && code == 2);
    EXPECT_TRUE(L->getExtensionJogging(code) && code == 2);
    EXPECT_TRUE(L->getExtensionJogDefinition(code) && code == 2);
    EXPECT_TRUE(L->getExtensionJogOut(code) && code == 1);
    EXPECT_TRUE(L->getExtensionJogStart(number) && number == 0.1);
    EXPECT_TRUE(L->getExtensionJogEnd(number) && number == 0.2);
    EXPECT_TRUE(L->getExtensionJogAngle(number) && number == 0.3);
    EXPECT_TRUE(L->getOffsetCentre(code) && code == 1);
    const double* jogs = nullptr;
    // Jogs are a flat array of coordinates: one jog gives three numbers.
    ASSERT_TRUE(L->getJogs(n, jogs) && n == 3);
    ExpectVector(jogs, {0.005, 0.006, 0}, "jogs as read");
    EXPECT_TRUE(L->getAllAroundSymbolSize(number) && std::fabs(number - 4) < 1e-12);
    EXPECT_TRUE(L->getHalfArrow(code) && code == 1);
    ASSERT_TRUE(L->getDirection(v));
    ExpectVector(v, {0, 1, 0}, "direction");
    EXPECT_TRUE(L->getTextOverStubFactor(number) && number == 0.7);
    EXPECT_TRUE(L->getTextOverLeaderFactor(number) && number == 0.8);
    EXPECT_TRUE(L->getStubAttachment(code) && code == 1);

    RynkPMILeader* L1 = d.ToolkitLeader(1);
    EXPECT_FALSE(L1->getLeaderAttachment(code));
    EXPECT_FALSE(L1->getHalfArrow(code));
    EXPECT_FALSE(L1->getAllAroundSymbolSize(number));
    EXPECT_TRUE(L1->getArrowType(code) && code == 0);
    EXPECT_TRUE(d.ToolkitLeader(2)->getArrowType(code) && code == 24);
    EXPECT_EQ(d.Properties(), "PMIGeometryColor=0x0000ff00/1;");
}

namespace
{
// The outline is closed by its flag, not by repeating the first point, so a triangle is given as
// three points. Glyph tests depend on both the closed and the filled flag being set.
PolyLine* Closed2D(std::initializer_list<double> points, bool filled = true)
{
    PolyLine* line = DisplayFixture::Line2D(points);
    line->SetClosed(true);
    line->SetFilled(filled);
    return line;
}

// A line along x from 0 to `length` metres.
Line* LineAlongX(double length)
{
    auto* line = new Line();
    line->SetOrigin(Vector(0, 0, 0));
    line->SetDirection(Vector(1, 0, 0));
    // The direction has unit length, so the parameter is a distance along the line and the end
    // parameter equals the wanted length.
    line->SetStartT(0);
    line->SetEndT(length);
    return line;
}
} // namespace

TEST(PMIDisplayPolylines, AnEmptyDisplayWritesOneEndAndNoFrame)
{
    DisplayFixture d;
    EXPECT_TRUE(d.Convert().Ok());
    double a[3], b[3], c[3];
    EXPECT_FALSE(d.note->getVisualFrame(a, b, c));
    // The leading 0 of the ends is written even with no polyline, and groups and points are
    // present but empty. Widths, styles and colours are not written at all, which the readers show
    // as -1.
    EXPECT_EQ(d.Ends(), std::vector<int>{0});
    EXPECT_EQ(d.Groups(), std::vector<int>{});
    EXPECT_EQ(d.Points(), std::vector<double>{});
    EXPECT_EQ(d.Widths(), std::vector<int>{-1});
    EXPECT_EQ(d.Styles(), std::vector<int>{-1});
    EXPECT_EQ(d.Colours(), std::vector<double>{-1});
}

TEST(PMIDisplayPolylines, LeadersThenGeometryPlacedInTheFrameWithWidthsStylesAndColours)
{
    DisplayFixture d;
    // With x along +Y and the normal along +Z, the plane's y axis is z cross x = (-1, 0, 0). A
    // plane point (u, v) in millimetres therefore lands at (10 - v, u, 0).
    d.Plane(Vector(0.01, 0, 0), Vector(0, 2, 0), Vector(0, 0, 1)); // the X axis is normalised
    d.display->SetTextColour(Array<double>{0, 0, 1, 1});
    d.Leader({0, 0, 0.01, 0})->SetColour(Array<double>{0, 1, 0, 1});
    ConstructionGeometry* geometry = d.Geometry();
    Line* line = LineAlongX(0.001);
    line->SetColour(Array<double>{1, 0, 0, 1});
    auto* width = new LineWidth(&d.doc);
    // The fraction is cut off, not rounded: 3.9 pixels are expected as width 3. The leader and the
    // circle have no width of their own and get 2.
    width->SetPixels(3.9);
    auto* lineDisplay = new LineDisplay();
    lineDisplay->SetStyle(eLineStyleEnumDashed);
    lineDisplay->SetWidthURI(width);
    line->AddPropertyGroup()->AddProperty(lineDisplay);
    geometry->AddCurve(line);
    // The circle carries no colour, width or style, so it shows the fallbacks: the display's text
    // colour, width 2 and style 0.
    auto* circle = new Circle();
    circle->SetOrigin(Vector(0, 0, 0));
    circle->SetRadius(0.001);
    geometry->AddCurve(circle);
    EXPECT_TRUE(d.Convert().Ok());

    double a[3], b[3], c[3];
    ASSERT_TRUE(d.note->getVisualFrame(a, b, c));
    ExpectVector(a, {10, 0, 0}, "origin");
    ExpectVector(b, {10, 1, 0}, "x end");
    ExpectVector(c, {9, 0, 0}, "y end: z cross x");
    // The leader and the line have two points each, and the circle takes 21, from 4 to 25. That
    // makes 25 points of three coordinates, the 75 numbers asserted below.
    EXPECT_EQ(d.Ends(), (std::vector<int>{0, 2, 4, 25}));
    // In each pair the first number is one more than the polylines so far: 1 leader gives 2, and 3
    // polylines in total give 4.
    EXPECT_EQ(d.Groups(), (std::vector<int>{2, 0, 4, 8})) << "leaders flag 0, the annotation's own 8";
    const std::vector<double> points = d.Points();
    ASSERT_EQ(points.size(), 75u);
    // Offsets count in threes: 3 is the leader's second point, 9 the end of the line and 12 the
    // first point of the circle.
    ExpectVector(&points[3], {10, 10, 0}, "leader end (10, 0) placed");
    ExpectVector(&points[9], {10, 1, 0}, "line end (1, 0) placed");
    ExpectVector(&points[12], {9, 0, 0}, "circle starts at +y");
    EXPECT_EQ(d.Widths(), (std::vector<int>{2, 3, 2}));
    EXPECT_EQ(d.Styles(), (std::vector<int>{0, 1, 0}));
    EXPECT_EQ(d.Colours(), (std::vector<double>{0, 1, 0, 1, 1, 0, 0, 1, 0, 0, 1, 1}))
        << "leader, own, text colour";
}

TEST(PMIDisplayPolylines, ArraysThatDoNotMatchThePolylinesOneToOneAreLeftOut)
{
    // The display has no text colour here, so uncoloured polylines add no colour. Row by row there
    // are 2 colours for 3 polylines, 1 for 2, 3 for 3, and 3 for 4, where the fourth polyline is
    // the marker. Only the equal count is written.
    const struct
    {
        const char* name;
        bool twoColouredLeaders, ownColour, point;
        bool colours, styles;
    } cases[] = {
        {"leader colours alone", true, false, false, false, true},
        {"an own colour short of the uncoloured leader", false, true, false, false, true},
        {"an own colour beside a coloured leader", true, true, false, true, true},
        {"a point marker has no entries", true, true, true, false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        DisplayFixture d;
        d.display->SetTextHeight(0.001);
        Ann3DLeader* leader = d.Leader({0, 0, 0.01, 0});
        if (c.twoColouredLeaders)
        {
            leader->SetColour(Array<double>{1, 0, 0, 1});
            d.Leader({0, 0, 0, 0.01})->SetColour(Array<double>{0, 1, 0, 1});
        }
        ConstructionGeometry* geometry = d.Geometry();
        Line* line = LineAlongX(0.001);
        if (c.ownColour)
            line->SetColour(Array<double>{0, 0, 1, 1});
        // The line is given a style in each row, so styles are normally complete. They disappear
        // only in the last row, where the marker adds a polyline with no style entry.
        auto* lineDisplay = new LineDisplay();
        lineDisplay->SetStyle(eLineStyleEnumPhantom);
        line->AddPropertyGroup()->AddProperty(lineDisplay);
        geometry->AddCurve(line);
        if (c.point)
            geometry->AddPoint()->SetPosition(Vector(0.002, 0.002, 0));
        EXPECT_TRUE(d.Convert().Ok());
        // A missing array reads as a single -1, while a written colour array has four numbers per
        // polyline, so a size above 1 tells them apart.
        EXPECT_EQ(d.Colours().size() > 1, c.colours);
        EXPECT_EQ(d.Styles().size() > 1, c.styles);
        if (c.point)
        {
            // Five points around the position, a tenth of the text height out.
            const std::vector<double> points = d.Points();
            // With two leaders this is 3 * (4 + 2 + 5) = 33 numbers. The marker comes last, so its
            // five points are the final 15 numbers. A text height of 1 mm moves its first corner
            // by 0.1 from (2, 2) to (1.9, 2.1).
            ASSERT_EQ(points.size(), 3u * (2 * (c.twoColouredLeaders ? 2 : 1) + 2 + 5));
            ExpectVector(&points[points.size() - 15], {1.9, 2.1, 0}, "marker");
        }
    }
}

TEST(PMIDisplayPolylines, OlderTargetsStopBeforeThePolylineThatPassesTheirPointLimit)
{
    // A null version means that no version setting is passed at all, which the writer treats as an
    // older target. The same geometry is then exported with the setting for comparison.
    for (const char* version : {static_cast<const char*>(nullptr), "100"})
    {
        SCOPED_TRACE(version ? version : "older target");
        // Both branches build the fixture directly in d, which C++17 guarantees. A copied fixture
        // would run the destructor twice and release the note twice.
        DisplayFixture d = version ? DisplayFixture{{"adapters/RYN/RynTk/exporter/RYNVersion", version}}
                                   : DisplayFixture{};
        // The note is named so that the warning can be checked for telling the user which
        // annotation was cut short.
        d.note->setName(RynkString("Big note"));
        ConstructionGeometry* geometry = d.Geometry();
        // The running totals are 10000, 30000 and 40000. The second polyline still fits an older
        // target and the third does not.
        for (int count : {10000, 20000, 10000})
        {
            Array<double> values;
            // The comma joins both appends into one loop statement, so an x and a y are added per
            // pass. The points lie a micrometre apart and are all different.
            for (int k = 0; k < count; ++k)
                values.Append(k * 1e-6), values.Append(0);
            PolyLine* line = DisplayFixture::Line2D({});
            line->SetPoints(values);
            geometry->AddCurve(line);
        }
        const Result result = d.Convert();
        if (version)
        {
            EXPECT_EQ(d.Ends(), (std::vector<int>{0, 10000, 30000, 40000}));
            EXPECT_EQ(result.NumberOfErrors(), 0u);
            continue;
        }
        // The polyline that would pass the limit is dropped whole, not shortened: the ends stop at
        // 30000, and 30000 points give 90000 numbers.
        EXPECT_EQ(d.Ends(), (std::vector<int>{0, 10000, 30000}));
        EXPECT_EQ(d.Points().size(), 90000u);
        ASSERT_EQ(result.NumberOfErrors(), 1u);
        EXPECT_EQ(result.GetError(0).severity, 1);
        const std::string text = result.GetError(0).text.ToUTF8();
        EXPECT_NE(text.find("Big note"), std::string::npos) << text;
        // The space before the 1 keeps a larger count ending in 1, such as 11, from matching.
        EXPECT_NE(text.find(" 1 polyline"), std::string::npos) << text;
    }
}

TEST(PMIDisplayPolylines, FlatTrianglesJoinTheLeadersAndBecomeOnePolygonGlyph)
{
    DisplayFixture d;
    // The plane is raised by 1 mm, so a z of 1 in the glyph vertices proves that they were placed
    // in the plane and not just scaled.
    d.Plane(Vector(0, 0, 0.001), Vector(1, 0, 0), Vector(0, 0, 1));
    d.Leader({0, 0, 0.01, 0});
    ConstructionGeometry* geometry = d.Geometry();
    geometry->AddCurve(LineAlongX(0.001));
    auto* triangles = new PolyTriangle();
    triangles->SetDimension(2);
    // A fan of three points is a single triangle, so its vertices are expected in the same order
    // as they were given.
    triangles->SetType(ePolyTriangleEnumFan);
    triangles->SetPoints(Array<double>{0, 0, 0.001, 0, 0.001, 0.001});
    geometry->AddSurface(triangles);
    auto* bad = new PolyTriangle();
    bad->SetDimension(2);
    // One coordinate is too large for float, so this surface is rejected on its own. The good
    // triangle before it is still exported.
    bad->SetPoints(Array<double>{0, 0, 1e300, 0, 0, 1});
    geometry->AddSurface(bad);
    const Result result = d.Convert();
    // With a triangle surface present, the own line no longer gets a group with flag 8. Leader and
    // line share one pair with the leaders' flag 0.
    EXPECT_EQ(d.Groups(), (std::vector<int>{3, 0})) << "one group covers everything";
    ASSERT_EQ(result.NumberOfErrors(), 1u) << "the surface no float holds is left out";
    EXPECT_EQ(result.GetError(0).severity, 1);
    int dimension = 0;
    EXPECT_TRUE(d.note->getPolygonDimension(dimension) && dimension == 3);
    EXPECT_EQ(d.Ints(&RynkPMIVisualEntity::getPolygonRuns), (std::vector<int>{1, 2}));
    // The offsets 0 and 3 enclose the triangle's three vertices, each stored with three
    // coordinates.
    EXPECT_EQ(d.Ints(&RynkPMIVisualEntity::getPolygonOffsets), (std::vector<int>{0, 3}));
    EXPECT_EQ(d.Reals(&RynkPMIVisualEntity::getPolygonVertices),
              (std::vector<double>{0, 0, 1, 1, 0, 1, 1, 1, 1}));
}

// A glyph vertex is scaled and rounded to float before it is placed in the plane: with a turned plane,
// placing the unrounded point would land on the neighbouring float.
TEST(PMIDisplayPolylines, GlyphVerticesAreRoundedBeforeThePlaneTurnsThem)
{
    DisplayFixture d;
    // The axis (0.6, 0.8) has unit length, so a point x on the plane's x axis lands at (0.6x,
    // 0.8x) without a further factor.
    d.Plane(Vector(0, 0, 0), Vector(0.6, 0.8, 0), Vector(0, 0, 1));
    auto* triangles = new PolyTriangle();
    triangles->SetDimension(2);
    // The other two corners are at the origin, so the triangle has no area. The first vertex alone
    // carries the rounding that is tested.
    triangles->SetPoints(Array<double>{0.000269, 0, 0, 0, 0, 0});
    d.Geometry()->AddSurface(triangles);
    EXPECT_TRUE(d.Convert().Ok());
    const std::vector<double> vertices = d.Reals(&RynkPMIVisualEntity::getPolygonVertices);
    ASSERT_EQ(vertices.size(), 9u);
    // The product is rounded to float and then widened again, so the expected values below turn
    // the rounded number in double precision and round a second time.
    const double x = static_cast<float>(0.000269 * 1000);
    EXPECT_EQ(vertices[0], static_cast<float>(0.6 * x));
    EXPECT_EQ(vertices[1], static_cast<float>(0.8 * x));
    EXPECT_NE(vertices[1], static_cast<float>(0.8 * (0.000269 * 1000))) << "the case shows the order";
}

// The leader and the annotation's own line would otherwise form two groups with flags 0 and 8.
// With this setting a single pair with flag 0 is expected.
TEST(PMIDisplayPolylines, PreventedReorientationMakesOneLeaderGroup)
{
    DisplayFixture d({{"adapters/RYN/export/PMI/PreventTextReorientation", "TRUE"}});
    d.Leader({0, 0, 0.01, 0});
    d.Geometry()->AddCurve(LineAlongX(0.001));
    d.Convert();
    EXPECT_EQ(d.Groups(), (std::vector<int>{4, 0}));
}

TEST(PMIDisplayPolylines, StrokesOfTheFrameAreTheAnnotationsOwnPolylines)
{
    DisplayFixture d;
    ConstructionGeometry* strokes = d.Geometry();
    // Geometry with this name and no purpose is drawn as ordinary polylines. With no leader
    // present there is no flag 0 group, just one pair with flag 8.
    strokes->SetName(String("Text_Stroking"));
    strokes->AddCurve(DisplayFixture::Line2D({0, 0, 0.001, 0.002}));
    strokes->AddCurve(DisplayFixture::Line2D({0.001, 0, 0.002, 0, 0.002, 0.001}));
    d.Convert();
    EXPECT_EQ(d.Ends(), (std::vector<int>{0, 2, 5}));
    EXPECT_EQ(d.Groups(), (std::vector<int>{3, 8}));
    // No plane is set, so the points are just scaled to millimetres and given z = 0, in the order
    // in which the curves were added.
    EXPECT_EQ(d.Points(), (std::vector<double>{0, 0, 0, 1, 2, 0, 1, 0, 0, 2, 0, 0, 2, 1, 0}));
}

TEST(PMIDisplayPolylines, ParallelToScreenAndTheTextSizeOfItsExtent)
{
    // The text height is 1 mm, so the line's length in millimetres equals its length in text
    // heights. Extents of 100 and 150 give the sizes 10 and 6, while 50 gives no size property.
    const struct
    {
        const char* name;
        double length; // of the annotation's own line, in text heights
        bool leaderOnly;
        bool asProperty;
        const char* properties;
    } cases[] = {
        {"100 text heights", 100, false, false, "PMITextSize=10/1;"},
        {"50 text heights", 50, false, false, ""},
        {"150 text heights", 150, false, true, "PMITextSize=6/1;PMITextInPlane=0/1;"},
        {"leaders only", 100, true, false, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        DisplayFixture d = c.asProperty ? DisplayFixture{{"adapters/RYN/export/PMIParallelToScreenMapping", "PROPERTY"}}
                                        : DisplayFixture{};
        d.display->SetTextHeight(0.001);
        d.display->SetParallelToScreen(true);
        // At 300 text heights this leader is longer than any of the lines, yet the sizes follow
        // the line. With the leader alone no size is written, so leaders are not part of the
        // measured extent.
        d.Leader({0, 0, 0.3, 0});
        if (!c.leaderOnly)
            d.Geometry()->AddCurve(LineAlongX(0.001 * c.length));
        d.Convert();
        EXPECT_EQ(d.Properties(), c.properties);
        int flat = 0;
        // The two forms exclude each other: with the PROPERTY mapping the in-plane property
        // replaces the flat-to-screen attribute, otherwise the attribute is set and the property
        // is missing.
        EXPECT_EQ(d.note->getShowFlatToScreenOnly(flat) != 0, !c.asProperty);
    }
}

TEST(PMIGlyphSets, CharactersBecomeGlyphsOncePerSetAndEachPlacesAVisualText)
{
    DisplayFixture d;
    // One composition stands for one drawn text, and its name is the character it represents. This
    // is why a name of two characters can't become a glyph.
    const auto addText = [](ConstructionGeometry* geometry, const char16_t* name) {
        GeometryComposition* k = geometry->AddGeometryComposition();
        k->SetName(String(name));
        return k;
    };
    const auto drawnText = [&](DisplayFixture& f) {
        ConstructionGeometry* geometry = f.Geometry(eGeometryPurposeEnumText);
        geometry->SetFont(String("Sans"));
        return geometry;
    };
    ConstructionGeometry* geometry = drawnText(d);
    GeometryComposition* a = addText(geometry, u"A");
    // A height of 2 mm and a lower left corner at (1, 1) mm give the box top of 1 + 2 = 3.
    a->SetTextHeight(0.002);
    PolyLine* outline = Closed2D({0.001, 0.001, 0.002, 0.001, 0.0015, 0.002});
    outline->SetColour(Array<double>{1, 0, 0, 1});
    a->AddCurve(outline);
    addText(geometry, u"AB")->AddCurve(Closed2D({0, 0, 1, 0, 1, 1}));
    GeometryComposition* polygon = addText(geometry, u"D");
    auto* triangles = new PolyTriangle();
    triangles->SetDimension(2);
    triangles->SetPoints(Array<double>{0.003, 0, 0.004, 0, 0.004, 0.001});
    polygon->AddSurface(triangles);
    addText(geometry, u"E")->AddCurve(Closed2D({0.005, 0, 0.006, 0, 0.006, 0.001}));
    // The first outline would do for a glyph, but one open curve is enough to rule out the whole
    // composition.
    GeometryComposition* open = addText(geometry, u"F");
    open->AddCurve(Closed2D({0, 0, 1, 0, 1, 1}));
    open->AddCurve(DisplayFixture::Line2D({0, 0, 1, 1}));
    EXPECT_TRUE(d.Convert().Ok());

    int texts = 0;
    d.note->numVisualTextData(texts);
    ASSERT_EQ(texts, 3) << "A, D and E; AB has two characters, F an open curve";
    double box[6] = {}, colour[4] = {};
    int set = 0, flag = -1, hasColour = -1;
    double scale = -1;
    RynkString text;
    double position[3];
    ASSERT_TRUE(d.note->getVisualTextData(0, text, position));
    EXPECT_EQ(Utf8(text), "A");
    ASSERT_TRUE(d.note->getVisualTextGlyphData(0, box, set, scale, flag, hasColour, colour));
    // The set that the export creates for this font has a negative number.
    EXPECT_LT(set, 0);
    ExpectVector(box, {1, 1, 0, 0, 0, 3}, "box: S min x, S min y, 0, 0, 0, S min y + h");
    EXPECT_EQ(hasColour, 1);
    ExpectVector(colour, {1, 0, 0, 1}, "the colour as it is, alpha included: the import reads it so");
    ASSERT_TRUE(d.note->getVisualTextGlyphData(2, box, set, scale, flag, hasColour, colour));
    ExpectVector(box, {5, 0, 0, 0, 0, 1}, "after a polygon character the height is 1");

    // A successful lookup is paired with an unref further down. The first A is held until the end,
    // so its address can't be reused and the later pointer comparison really shows the same glyph.
    RynkPMIGlyph* glyph = nullptr;
    ASSERT_TRUE(RynkPMIGlyphSetTable::getGlyphSetCharacter(set, 'A', glyph));
    // The type is asserted before the static_cast, which does no check of its own.
    ASSERT_TRUE(glyph->isOfType(RynkPMIOutlineGlyph::classTypeID));
    int filled = 0;
    std::vector<double> loop;
    ASSERT_TRUE(static_cast<RynkPMIOutlineGlyph*>(glyph)->getOutlineLoop(0, filled, loop));
    EXPECT_EQ(filled, 1);
    // The corner (1, 1) is subtracted and the rest divided by the height of 2: (2, 1) becomes
    // (0.5, 0) and (1.5, 2) becomes (0.25, 0.5).
    EXPECT_EQ(loop, (std::vector<double>{0, 0, 0.5, 0, 0.25, 0.5})) << "in text heights from the corner";
    RynkPMIGlyph* polygonGlyph = nullptr;
    ASSERT_TRUE(RynkPMIGlyphSetTable::getGlyphSetCharacter(set, 'D', polygonGlyph));
    EXPECT_TRUE(polygonGlyph->isOfType(RynkPMIPolygonGlyph::classTypeID));
    polygonGlyph->unref();

    // A second annotation's A in the same font only places a text: the glyph is the one made first.
    RynkPMINote* other = static_cast<RynkPMINote*>(RynkEntityFactory::createPMI(112, nullptr));
    // The second note has its own display but goes through the same document and writer. Its A has
    // another shape and height, so a newly made glyph would not go unnoticed.
    auto* display = new NoteDisplay(&d.doc);
    display->SetTextHeight(0.001);
    ConstructionGeometry* again = display->AddGeometry();
    again->SetPurpose(eGeometryPurposeEnumText);
    again->SetFont(String("Sans"));
    addText(again, u"A")->AddCurve(Closed2D({0, 0, 0.5, 0, 0.5, 0.5}));
    d.W().ConvertDisplay(display, other);
    RynkPMIGlyph* same = nullptr;
    ASSERT_TRUE(RynkPMIGlyphSetTable::getGlyphSetCharacter(set, 'A', same));
    EXPECT_EQ(same, glyph);
    texts = 0;
    other->numVisualTextData(texts);
    EXPECT_EQ(texts, 1);
    same->unref();
    glyph->unref();
    other->unref();
}

TEST(PMIDisplayPolylines, NumbersNoOutputCanHoldAreLeftOutAndZeroDirectionsStayFinite)
{
    DisplayFixture d;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Axes of zero length can't be normalised by plain division without producing NaN, which would
    // then spread to each placed point.
    d.Plane(Vector(0, 0, 0), Vector(0, 0, 0), Vector(0, 0, 0));
    d.display->SetTextDirection(Vector(0, 0, 0));
    d.display->SetTextHeight(0.001);
    ConstructionGeometry* geometry = d.Geometry();
    geometry->AddCurve(DisplayFixture::Line2D({0, 0, nan, 1}));
    // Scaled, this is 1e303: too large for float but finite as a double, which is what polyline
    // points are stored in. It therefore stays, unlike a glyph surface of that size.
    geometry->AddCurve(DisplayFixture::Line2D({0, 0, 1e300, 0}));
    geometry->AddPoint()->SetPosition(Vector(nan, 0, 0));
    // The valid point comes after the refused one, so its marker shows that the conversion carries
    // on after a bad number.
    geometry->AddPoint()->SetPosition(Vector(0.001, 0, 0));
    const Result result = d.Convert();
    for (double v : d.Points())
        EXPECT_TRUE(std::isfinite(v));
    // The array starts as ones, so a zero read afterwards must have come from the note.
    double direction[3] = {1, 1, 1};
    ASSERT_TRUE(d.note->getTextDirection(direction));
    EXPECT_EQ(direction[0], 0);
    // The NaN polyline is refused by its sampler and the NaN point draws no marker, each with a message.
    EXPECT_EQ(d.Ends().size(), 3u);
    EXPECT_GE(result.NumberOfErrors(), 2u);
}
