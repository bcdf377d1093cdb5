/*
 * Turns a user-defined symbol into construction geometry of the display, leaving the frame's own
 * stroke arrays empty. BuildStrokes asks the display for the geometry, has StrokeSymbolText add
 * each text as named polylines, and then has MoveSymbolCurves hand over the curves. Everything is
 * in its final place by then, so PlaceStrokes has nothing to do. The build changes the symbol: its
 * curves leave it, and its lines are joined into polylines where they follow each other.
 */
#include "pmi_tess/PMITessUserDefinedSymbolFrame.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace rynadapter
{
namespace
{
using varnel60::ConstructionGeometry;

// An aspect of 0, below 0 or not finite counts as none, as for the display's own.
bool UsableAspect(bool has, double aspect)
{
    // NaN fails the first comparison and infinity the second, so the divisions by an aspect in
    // StrokeSymbolText never see 0 or either of them.
    return has && aspect > 0.0 && std::isfinite(aspect);
}

// The frame's text settings that one symbol text may replace for its own strokes; put back when it goes.
class SavedTextSettings
{
public:
    // The colour comes as a reference to an array of four, so an array of another size does not
    // compile. The values are saved here, so the object has to exist before the first setting is
    // replaced.
    SavedTextSettings(double& spaceFactor, double& lineSpacing, double (&colour)[4])
        : m_spaceFactor(spaceFactor), m_lineSpacing(lineSpacing), m_colour(colour),
          m_saved{spaceFactor, lineSpacing, colour[0], colour[1], colour[2], colour[3]}
    {
    }
    // Runs on every way out of the scope, early returns and exceptions included, so one text's
    // settings cannot leak into the next.
    ~SavedTextSettings()
    {
        m_spaceFactor = m_saved[0];
        m_lineSpacing = m_saved[1];
        for (int i = 0; i < 4; ++i)
            m_colour[i] = m_saved[2 + i];
    }
    // A copy would put the settings back a second time, at the end of its own life.
    SavedTextSettings(const SavedTextSettings&) = delete;
    SavedTextSettings& operator=(const SavedTextSettings&) = delete;

private:
    double& m_spaceFactor;
    double& m_lineSpacing;
    double (&m_colour)[4];
    double m_saved[6];
};

// The polyline gets the geometry through its constructor, so it needs no AddCurve and is not
// deleted here. A closed run still carries its first point again at the end.
void AddPolyline(ConstructionGeometry& geometry, const varnel_api::Array<double>& points, bool closed)
{
    auto* line = new varnel60::PolyLine(&geometry);
    if (!line)
        return;
    line->SetPoints(points);
    if (closed)
        line->SetClosed(true);
}

template <class C>
void MoveCurves(const varnel_api::Array<C*>& curves, ConstructionGeometry& geometry)
{
    // The curves have no owner after DetachCurves, so one that the geometry refuses has to be
    // deleted here or it would leak.
    for (C* curve : curves)
        if (!geometry.AddCurve(curve).Ok())
            delete curve;
}

// Takes the symbol's curves from it, last first, so that each leaves the end of its children (in any
// other order every removal shifts the rest); the caller owns them then.
void DetachCurves(varnel60::UserDefinedSymbol& symbol)
{
    using S = varnel60::UserDefinedSymbol;
    const varnel_api::FieldInfo* const fields[] = {&S::f_Line,    &S::f_Arc,    &S::f_Circle,
                                                   &S::f_Ellipse, &S::f_Spline, &S::f_PolyLine};
    // Tests before it decrements, so the unsigned index goes from the last child down to 0 and a
    // symbol without children is skipped.
    for (std::size_t i = symbol.NumberOfElements(); i-- > 0;)
    {
        varnel_api::Object* child = symbol.GetElement(i);
        for (const varnel_api::FieldInfo* field : fields)
            if (child && child->GetOwnerField() == field)
            {
                // After this the child no longer sits in the field that was matched, so the search
                // stops instead of asking it again.
                child->SetOwner(nullptr);
                break;
            }
    }
}
} // namespace

PMITessUserDefinedSymbolFrame::PMITessUserDefinedSymbolFrame(varnel_api::Object* annotation,
                                                             varnel60::Ann3DDisplay* display)
    : PMITessFrame(annotation, display)
{
}

// Returns 1 in every case, also when nothing is drawn. The array parameters are unnamed because
// the strokes go to the geometry.
int PMITessUserDefinedSymbolFrame::BuildStrokes(varnel_api::Array<int>&, varnel_api::Array<float>&)
{
    const varnel60::UserDefinedSymbol* symbol = varnel60::UserDefinedSymbol::Cast(m_annotation);
    // Without a display nothing could own what the symbol draws: its curves stay where they are.
    ConstructionGeometry* geometry = symbol && m_display ? m_display->AddGeometry() : nullptr;
    if (!geometry)
        return 1;
    const varnel_api::Array<varnel60::Ann3DUserDefinedSymbolText*> texts = symbol->GetUserDefinedSymbolTexts();
    // An empty entry is skipped but keeps its number, so the names of the later texts still match
    // their places in the list.
    for (std::size_t i = 0; i < texts.Count(); ++i)
        if (texts[i])
            StrokeSymbolText(*texts[i], *geometry, static_cast<int>(i));
    MoveSymbolCurves(*geometry);
    return 1;
}

int PMITessUserDefinedSymbolFrame::PlaceStrokes(varnel_api::Array<int>&, varnel_api::Array<float>&,
                                                varnel_api::Array<float>&)
{
    return 1;
}

// Strokes one text into local arrays, moves the points to the text's origin and direction, and
// adds one polyline for each stroke.
void PMITessUserDefinedSymbolFrame::StrokeSymbolText(const varnel60::Ann3DUserDefinedSymbolText& symbolText,
                                                     ConstructionGeometry& geometry, int index)
{
    const varnel60::Ann3DText* text = symbolText.GetText();
    if (!text)
        return;
    float height = static_cast<float>(m_textHeight), width = static_cast<float>(m_textWidth);
    // An aspect is height over width. The text's own wins, then the display's, which counts only
    // when the text has its own height; otherwise the frame's width stays. For a text height of 5,
    // a display aspect of 1.25 gives a width of 4, and an own aspect of 2 gives 2.5.
    const bool ownAspect = UsableAspect(text->HasTextAspect(), text->GetTextAspect());
    if (text->HasTextHeight())
    {
        height = static_cast<float>(text->GetTextHeight());
        if (m_display && UsableAspect(m_display->HasTextAspect(), m_display->GetTextAspect()) && !ownAspect)
            width = static_cast<float>(height / m_display->GetTextAspect());
    }
    if (ownAspect)
        width = static_cast<float>(height / text->GetTextAspect());

    // Must stay a named variable: a temporary would put the settings back at the end of this line,
    // before StrokeTextItems has used them.
    SavedTextSettings saved(m_spaceFactor, m_lineSpacing, m_textColour);
    if (text->HasSpaceFactor())
        m_spaceFactor = text->GetSpaceFactor();
    // The spacing is the factor on top of 1.5: a factor of 0 gives 1.5, a factor of 0.5 gives 2.0.
    if (text->HasLineFactor())
        m_lineSpacing = text->GetLineFactor() + 1.5;
    if (text->HasTextColour())
    {
        const varnel_api::Array<double> colour = text->GetTextColour();
        // Missing components become 0 and extra ones are dropped, so nothing of the frame's own
        // colour remains in a short list.
        for (std::size_t i = 0; i < 4; ++i)
            m_textColour[i] = i < colour.Count() ? colour[i] : 0.0;
    }

    varnel_api::Array<int> breaks;
    varnel_api::Array<float> points;
    varnel_api::Array<double> colours;
    float pen = 0.0f, widest = 0.0f;
    int lines = 0;
    // The offset of -1.0 puts the first line one text height down, so the text hangs below its
    // origin.
    StrokeTextItems(text->GetItems(), &pen, height, width, &lines, &widest, breaks, points, -1.0f, 1.0f,
                    nullptr, &colours);

    const std::size_t pointCount = points.Count() / 2;
    varnel_api::Array<double> placed;
    // Three values for each point: the strokes are flat, so z is 0 until TransformPoints moves
    // them.
    placed.Reserve(pointCount * 3);
    for (std::size_t i = 0; i < pointCount; ++i)
    {
        placed.Append(points[2 * i]);
        placed.Append(points[2 * i + 1]);
        placed.Append(0.0);
    }
    // The flags tell a missing origin or direction from a given one; the default vectors only fill
    // the parameters.
    const int hasOrigin = symbolText.HasOrigin() ? 1 : 0, hasDirection = symbolText.HasDirection() ? 1 : 0;
    TransformPoints(placed, hasOrigin ? symbolText.GetOrigin() : varnel_api::Vector(),
                    hasDirection ? symbolText.GetDirection() : varnel_api::Vector(), hasOrigin, hasDirection);

    const varnel_api::String name = varnel_api::String::Format("UserDefinedSymbolText%d", index);
    std::size_t start = 0;
    // Breaks of 0, 4, 9 give the points 0 to 3 and 4 to 8. A negative or backward break is passed
    // over and the start stays where it was.
    for (std::size_t k = 1; k < breaks.Count(); ++k)
    {
        if (breaks[k] < 0 || static_cast<std::size_t>(breaks[k]) < start)
            continue;
        // A break beyond the last point is cut to the points there are; any stroke after it comes
        // out empty and is skipped.
        const std::size_t end = std::min(static_cast<std::size_t>(breaks[k]), pointCount);
        varnel_api::Array<double> values;
        for (std::size_t p = start; p < end; ++p)
            for (int c = 0; c < 3; ++c)
                values.Append(placed[3 * p + c]);
        start = static_cast<std::size_t>(breaks[k]);
        if (values.IsEmpty())
            continue;
        auto* line = new varnel60::PolyLine();
        if (!line)
            return;
        // Added before it is filled, so a refused polyline is deleted without further work. Once
        // added, it belongs to the geometry.
        if (!geometry.AddCurve(line).Ok())
        {
            delete line;
            continue;
        }
        line->SetPoints(values);
        line->SetName(name);
        line->SetDimension(3);
        varnel_api::Array<double> colour;
        // Four values for each stroke, found by k and not by the polylines made, so skipped
        // strokes do not shift the colours: k = 2 reads values 4 to 7. A stroke without all four
        // keeps the polyline's default.
        for (std::size_t c = 4 * (k - 1); c < 4 * k && c < colours.Count(); ++c)
            colour.Append(colours[c]);
        if (colour.Count() == 4)
            line->SetColour(colour);
    }
}

void PMITessUserDefinedSymbolFrame::MoveSymbolCurves(ConstructionGeometry& geometry)
{
    varnel60::UserDefinedSymbol* symbol = varnel60::UserDefinedSymbol::Cast(m_annotation);
    if (!symbol)
        return;
    // The lists have to be read before DetachCurves takes the curves out of the symbol. From then
    // on these pointers are the only hold on them, so each curve must end up added or deleted.
    const varnel_api::Array<varnel60::Line*> lines = symbol->GetLines();
    const varnel_api::Array<varnel60::Circle*> arcs = symbol->GetArcs(), circles = symbol->GetCircles();
    const varnel_api::Array<varnel60::Ellipse*> ellipses = symbol->GetEllipses();
    const varnel_api::Array<varnel60::BSplineCurve*> splines = symbol->GetSplines();
    const varnel_api::Array<varnel60::PolyLine*> polylines = symbol->GetPolyLines();
    DetachCurves(*symbol);

    varnel_api::Array<double> run;
    bool open = false;
    const varnel60::ReferencePoint* runStart = nullptr;
    const varnel60::ReferencePoint* lastEnd = nullptr;
    // Lines that became part of a polyline go once the walk is done with them (their points are compared
    // until then).
    std::vector<std::unique_ptr<varnel60::Line>> joined;
    // Joins only neighbours in the list, the end of one to the start of the next. A-B, B-C, C-A
    // become one closed polyline; A-B, C-D become two open ones, and a line stored the other way
    // round starts a new run.
    for (varnel60::Line* line : lines)
    {
        const varnel60::ReferencePoint* start = line->GetStartPoint();
        const varnel60::ReferencePoint* end = line->GetEndPoint();
        // A line that cannot be joined moves over as it is; an open run goes on past it.
        if (!start || !end)
        {
            if (!geometry.AddCurve(line).Ok())
                delete line;
            continue;
        }
        // Taken over even if no neighbour fits: a line standing alone is replaced by a polyline of
        // two points.
        joined.emplace_back(line);
        // lastEnd is set only while a run is open, so `open` has to be tested first.
        if (open && !SameReferencePosition(*lastEnd, *start))
        {
            AddPolyline(geometry, run, false);
            run.Clear();
            open = false;
        }
        if (!open)
        {
            runStart = start;
            AppendReferencePosition(*start, run);
            open = true;
        }
        AppendReferencePosition(*end, run);
        lastEnd = end;
        // Tested after each line, so a run closes as soon as it returns to its start, and the next
        // line begins a new one.
        if (SameReferencePosition(*lastEnd, *runStart))
        {
            AddPolyline(geometry, run, true);
            run.Clear();
            open = false;
        }
    }
    // Closing a run clears it, so points left here belong to an open run that the last line did
    // not close.
    if (!run.IsEmpty())
        AddPolyline(geometry, run, false);

    MoveCurves(arcs, geometry);
    MoveCurves(circles, geometry);
    MoveCurves(ellipses, geometry);
    MoveCurves(splines, geometry);
    MoveCurves(polylines, geometry);
}

bool PMITessUserDefinedSymbolFrame::SameReferencePosition(const varnel60::ReferencePoint& a,
                                                          const varnel60::ReferencePoint& b)
{
    return a.GetPosition() == b.GetPosition();
}

// Three numbers for each point, in the order x, y, z that the runs are built from.
void PMITessUserDefinedSymbolFrame::AppendReferencePosition(const varnel60::ReferencePoint& point,
                                                            varnel_api::Array<double>& out)
{
    const varnel_api::Vector p = point.GetPosition();
    out.Append(p.X());
    out.Append(p.Y());
    out.Append(p.Z());
}

} // namespace rynadapter
