// Visual text drawn again into an annotation's display: stroked texts placed by their box and the text
// origin, glyph-set characters as polygon glyphs, and the text height they leave, in a millimetre part.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "config/ConfigOption.h"
#include "config/OptionSchema.h"
#include "reader/RYNReaderInternal.h"
#include "ryntk/RynkPMIEntity.h"
#include "ryntk/RynkPMIGlyph.h"
#include "varnel60/Schema.h"

using namespace rynadapter;
using varnel_api::Array;
using varnel_api::String;

namespace
{
// A reader with the stroke-font options of a request, or none at all.
struct TextReader
{
    explicit TextReader(bool withOptions = true)
    {
        BuildConfigOptions(options, &config);
        reader = std::make_unique<RYNReaderInternal>(withOptions ? &options : nullptr, nullptr);
        reader->Document = document.get();
        reader->CurrentUnits = RynkUnitsMillimeters;
    }
    varnel_api::Configuration config;
    ConfigOptionList options;
    std::unique_ptr<varnel60::Document> document{new varnel60::Document};
    std::unique_ptr<RYNReaderInternal> reader;
};

struct Note
{
    Note() { e->setName(RynkString("N1")); }
    ~Note() { e->unref(); }
    RynkPMINote* e = new RynkPMINote;
};

void AddText(RynkPMINote* note, const char* text, double height, int font, const double* colour = nullptr)
{
    const double box[6] = {0.0, 0.0, 0.0, 0.0, 0.0, height};
    if (colour)
        note->addVisualTextData(RynkString(text), box, font, 0.0, 0, colour[0], colour[1], colour[2], colour[3]);
    else
        note->addVisualTextData(RynkString(text), box, font, 0.0, 0);
}

// One triangle filling the lower left half of the glyph cell.
RynkPMIPolygonGlyph* Triangle()
{
    auto* glyph = new RynkPMIPolygonGlyph(2);
    const float vertices[6] = {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f};
    glyph->addPrimitive(0, 3, vertices);
    return glyph;
}

varnel60::PolyLine* Curve(varnel60::ConstructionGeometry* geometry, std::size_t k)
{
    return varnel60::PolyLine::Cast(geometry->GetCurve(k));
}
} // namespace

TEST(VisualText, StrokedTextFollowsItsBoxAndTheTextOrigin)
{
    // "A!" two metres high, moved by the text origin (1, 0.5): its first stroke, the left side of the A,
    // runs from the apex (1.909091, 2.5) to (1.181818, 0.590909). Along a text direction of +y it is turned
    // a quarter about the text origin.
    const struct
    {
        bool turned;
        double x0, y0, x1, y1;
    } rows[] = {
        {false, 1.909091, 2.5, 1.181818, 0.590909},
        {true, -1.0, 1.409091, 0.909091, 0.681818},
    };
    for (const auto& row : rows)
    {
        TextReader r;
        Note note;
        AddText(note.e, "A!", 2000.0, 1);
        AddText(note.e, "N1", 1000.0, 1); // the annotation's own name: not drawn, but its height counts
        const double origin[3] = {1000.0, 500.0, 0.0};
        note.e->setTextOrigin(origin);
        if (row.turned)
        {
            note.e->setDisplayPlanePoints(9, std::vector<double>{0, 0, 0, 1, 0, 0, 0, 0, 1}.data());
            const double direction[3] = {0.0, 3.0, 0.0};
            note.e->setTextDirection(direction);
        }
        varnel60::NoteDisplay display;
        EXPECT_TRUE(r.reader->ConvertVisualText(note.e, &display).Ok());
        varnel60::ConstructionGeometry* geometry = display.GetGeometry(0);
        ASSERT_TRUE(geometry);
        ASSERT_EQ(geometry->NumberOfCurves(), 5u) << "three strokes of the A, two of the !";
        const Array<double> points = Curve(geometry, 0)->GetPoints();
        ASSERT_EQ(points.Count(), 4u);
        EXPECT_NEAR(points[0], row.x0, 1e-5);
        EXPECT_NEAR(points[1], row.y0, 1e-5);
        EXPECT_NEAR(points[2], row.x1, 1e-5);
        EXPECT_NEAR(points[3], row.y1, 1e-5);
        EXPECT_EQ(Curve(geometry, 0)->GetDimension(), 2);
        EXPECT_DOUBLE_EQ(display.GetTextHeight(), 1.0) << "the smallest item height";
    }
    // Without a fonts directory nothing is stroked; the visual text height wins over the items'.
    TextReader r(false);
    Note note;
    AddText(note.e, "A!", 2000.0, 1);
    note.e->setVisualTextHeight(3.5);
    varnel60::NoteDisplay display;
    r.reader->ConvertVisualText(note.e, &display);
    ASSERT_TRUE(display.GetGeometry(0));
    EXPECT_EQ(display.GetGeometry(0)->NumberOfCurves(), 0u);
    EXPECT_NEAR(display.GetTextHeight(), 0.0035, 1e-12);
    varnel60::NoteDisplay sized;
    sized.SetTextHeight(7.0);
    r.reader->ConvertVisualText(note.e, &sized);
    EXPECT_EQ(sized.GetTextHeight(), 7.0) << "a display with a text height keeps it";
}

TEST(VisualText, GlyphSetCharactersBecomePolygonGlyphsInTheSetsGeometry)
{
    int set = 0;
    RynkPMIGlyphSetTable::addGlyphSet(RynkString("Arrows"), 0, nullptr, nullptr, set, 0);
    for (const int code : {'A', 'C'})
    {
        RynkPMIPolygonGlyph* glyph = Triangle();
        RynkPMIGlyphSetTable::addGlyphSetCharacter(set, code, glyph, 0);
        glyph->unref();
    }
    const double red[4] = {1.0, 0.0, 0.0, 1.0};
    for (const bool tessellation : {true, false})
    {
        TextReader r;
        r.reader->PMIIncludeTessellation = tessellation;
        Note note;
        AddText(note.e, "ABC", 2000.0, set, red);
        AddText(note.e, "A!", 2000.0, 1);
        AddText(note.e, "CA", 2000.0, set);
        varnel60::NoteDisplay display;
        r.reader->ConvertVisualText(note.e, &display);
        if (!tessellation)
        {
            // Stroked instead, from the glyphs' strokes (these have none): no polygon glyphs, no set geometry.
            ASSERT_EQ(display.NumberOfGeometries(), 1u);
            EXPECT_EQ(display.GetGeometry(0)->NumberOfGeometryCompositions(), 0u);
            EXPECT_EQ(display.GetGeometry(0)->NumberOfCurves(), 5u);
            continue;
        }
        ASSERT_EQ(display.NumberOfGeometries(), 2u) << "the display's own and one for the set, used twice";
        EXPECT_EQ(display.GetGeometry(0)->NumberOfCurves(), 0u);
        varnel60::ConstructionGeometry* own = display.GetGeometry(1);
        EXPECT_EQ(own->GetFont().ToUTF8(), "Arrows");
        EXPECT_EQ(own->GetPurpose(), varnel60::eGeometryPurposeEnumText);
        EXPECT_EQ(own->NumberOfCurves(), 5u) << "the stroked text after a glyph-set one goes to the set's geometry";
        ASSERT_EQ(own->NumberOfGeometryCompositions(), 4u);
        varnel60::GeometryComposition* c = own->GetGeometryComposition(1);
        EXPECT_EQ(c->GetName().ToUTF8(), "C");
        auto* triangle = varnel60::PolyTriangle::Cast(c->GetSurface(0));
        ASSERT_EQ(triangle->GetPoints().Count(), 6u);
        // The pen moved on past the B that has no glyph: C is the third cell, two metres a cell.
        EXPECT_NEAR(triangle->GetPoints()[0], 2 * 1.109091 * 2.0, 1e-9);
        EXPECT_NEAR(triangle->GetPoints()[5], 2.0, 1e-9);
        EXPECT_EQ(triangle->GetColour()[0], 1.0);
        EXPECT_FALSE(varnel60::PolyTriangle::Cast(own->GetGeometryComposition(2)->GetSurface(0))->HasColour());
    }
    RynkPMIGlyphSetTable::clear();
}
