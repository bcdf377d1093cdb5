/*
 * Gives the dimension tests a ready dimension with its display, and a second way to draw the same
 * layout by hand. A test sets up a DimensionFixture, asks it for a frame and lets the frame lay
 * out its strokes; a Drawing on that frame then calls the low-level stroke functions at pens and
 * baselines the test worked out. Both give stroke lists of the same form, so they can be compared
 * directly.
 */
#pragma once
#include <memory>
#include <vector>

#include "pmi_tess/PMITessDimFrame.h"

namespace rynadapter
{
struct PMITessDimFrameTestAccess
{
    static double MainLeft(const PMITessDimFrame& f) { return f.m_main.left; }
    static double MainRight(const PMITessDimFrame& f) { return f.m_main.right; }
    static double MainTop(const PMITessDimFrame& f) { return f.m_main.top; }
    static double MainBottom(const PMITessDimFrame& f) { return f.m_main.bottom; }
    static int Inspection(const PMITessDimFrame& f) { return f.m_inspection; }
    static int LeaderMode(const PMITessDimFrame& f) { return f.m_leaderMode; }
};
} // namespace rynadapter

namespace rynadapter::test
{

// A dimension and its display in a document, text height 1 and aspect 1. Frames are made after the
// dimension is set up, since the constructor reads its texts and user data.
struct DimensionFixture
{
    DimensionFixture()
    {
        dim = new varnel60::Dimension();
        doc.AddAnnotation3D(dim);
        display = new varnel60::DimensionDisplay();
        doc.AddAnn3DDisplay(display);
        display->SetTextHeight(1.0);
    }
    std::unique_ptr<PMITessDimFrame> Frame() { return std::make_unique<PMITessDimFrame>(dim, display); }
    // Precision and both zero flags for values and tolerances alike.
    void Digits(int precision, bool leadingZero = true, bool trailingZero = true)
    {
        display->SetPrecision(precision);
        display->SetDimensionLeadingZero(leadingZero);
        display->SetDimensionTrailingZero(trailingZero);
        display->SetToleranceLeadingZero(leadingZero);
        display->SetToleranceTrailingZero(trailingZero);
    }
    void Fractions(const char* size)
    {
        display->SetFraction(true);
        display->SetFractionSize(varnel_api::String(size));
    }
    // Reuses the body when the text already has one, so repeated calls on one text add items to
    // it. A null content leaves the item's content unset, so the caller can give it a symbol
    // instead.
    varnel60::Ann3DTextItem* AddText(varnel60::Ann3DDimensionText* text, const char* content)
    {
        varnel60::Ann3DText* body = text->HasText() ? text->GetText() : text->AddText();
        varnel60::Ann3DTextItem* item = body->AddItem();
        if (content)
            item->SetContent(varnel_api::String(content));
        return item;
    }
    varnel60::Ann3DDimensionText* DimensionText(const char* position, bool dual = false)
    {
        varnel60::Ann3DDimensionText* text = dual ? dim->AddDualDimensionText() : dim->AddDimensionText();
        text->SetPosition(varnel_api::String(position));
        return text;
    }
    // For a null title or value the setter is not called, so a test can build an entry that lacks
    // it.
    void UserData(const char* type, const char* title, const char* value)
    {
        auto* data = new varnel60::UserData();
        dim->AddAttribute(data);
        data->SetType(varnel_api::String(type));
        varnel60::UserValue* uv = data->AddUserValue();
        if (title)
            uv->SetTitle(varnel_api::String(title));
        if (value)
            uv->SetValue(varnel_api::String(value));
    }

    varnel60::Document doc;
    varnel60::Dimension* dim;
    varnel60::DimensionDisplay* display;
};

// A drawing made piece by piece with the stroke engine, to compare a layout with.
struct Drawing
{
    explicit Drawing(PMITessDimFrame& frame_) : frame(frame_) {}
    // The engine moves the pen through the pointer, so afterwards at is where this piece ended and
    // the next may start.
    Drawing& Text(const char* utf8, float pen, float yo, float size = 1.0f)
    {
        at = pen;
        frame.StrokeString(1, &at, size, size, varnel_api::String(utf8), breaks, points, yo, 1.0f, 0, 0);
        return *this;
    }
    Drawing& Glyph(int glyph, float pen, float yo, float height = 1.0f)
    {
        at = pen;
        frame.StrokeBuiltinGlyph(glyph, 1, &at, height, 1.0f, breaks, points, yo, 1.0f, 0, 0);
        return *this;
    }
    Drawing& Stacked(const char* upper, const char* lower, float pen, float base)
    {
        at = pen;
        frame.StrokeStackedTolerance(varnel_api::String(upper), varnel_api::String(lower), 1.0f, 1.0f, &at,
                                     base, breaks, points, 0.6666667f, 0, 0);
        return *this;
    }
    // Strokes into scratch arrays from pen 0, so the end pen is the text's width at size 1;
    // neither at nor the collected strokes change.
    float Advance(const char* utf8) const
    {
        varnel_api::Array<int> b{0};
        varnel_api::Array<float> p;
        float pen = 0.0f;
        frame.StrokeString(1, &pen, 1.0f, 1.0f, varnel_api::String(utf8), b, p, 0.0f, 1.0f, 0, 0);
        return pen;
    }

    PMITessDimFrame& frame;
    // Stroke i runs from point breaks[i] up to breaks[i + 1], and a point takes two floats in
    // points. The leading 0 starts the first stroke, so there is one entry more than strokes.
    varnel_api::Array<int> breaks{0};
    varnel_api::Array<float> points;
    float at = 0.0f;
};

} // namespace rynadapter::test
