// pmi-strokes: the stroke polylines of a text or of a document's annotations, as SVG and as a list.
//
//   pmi-strokes [OPTIONS] text TEXT          strokes TEXT (UTF-8) as the PMI import re-strokes visual text
//   pmi-strokes [OPTIONS] document IN.xml    tessellates every annotation instance of the document: its
//                                            strokes, then its display's leaders
// Options: --svg FILE, --list FILE (default: standard output), --xml FILE (the tessellated document),
//          --font N, --height H, --aspect A, --origin X Y, --fonts-path DIR, --use-origin-anchor,
//          --line-weld-version N (1 to 3), --line-weld-flip mirrorY|shiftX|inOrder (after the version, which
//          brings inOrder from 2 on).
// The list has one line per polyline: its points as x,y (or x,y,z) separated by blanks, six decimals. The
// SVG also draws the circles and arcs of the displays' construction geometry (a circle centre's, a
// user-defined symbol's), seen from +z.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <limits>
#include <string>
#include <vector>

#include "pmi_tess/PMITessFrame.h"
#include "pmi_tess/PMITessLineWeldFrame.h"
#include "ryntk/RynkString.h"
#include "varnel/Xml.h"

namespace
{
using rynadapter::PMITessFrame;

// The coordinates lie in one flat run, with dimension values to a point: dimension 2 with 0, 0, 1,
// 0 is the line from (0,0) to (1,0). Readers must step by dimension, which is 2 or 3 wherever a
// Polyline is made here.
struct Polyline
{
    int dimension;
    std::vector<double> values;
};

// A full circle as seen along z, so the centre's z is dropped. The document's own class has the
// same name and is therefore written with its namespace.
struct Circle
{
    double x, y, radius;
};

// What one run collects for output. The list is made from lines alone, while the SVG shows all
// three members.
struct Drawing
{
    std::vector<Polyline> lines;
    std::vector<Circle> circles;
    // Drawn in the SVG only.
    std::vector<Polyline> arcs;
};

// The initial values double as "not given" where that matters: an aspect of 0 leaves the display's
// own aspect alone, and a flip of -1 is not passed on. The command and its argument come from the
// two words that are not options.
struct Options
{
    std::string command, argument, svg, list, xml, fontsPath;
    int font = 1;
    float height = 1.0f, originX = 0.0f, originY = 0.0f;
    double aspect = 0.0;
    bool useOriginAnchor = false;
    int lineWeldVersion = 1;
    int lineWeldFlip = -1; // as the version leaves it
};

// The returned 2 becomes the exit status, distinct from the 1 used when reading or writing fails.
int Usage()
{
    std::cerr << "usage: pmi-strokes [--svg FILE] [--list FILE] [--xml FILE] [--font N] [--height H] [--aspect A]\n"
                 "                   [--origin X Y] [--fonts-path DIR] [--use-origin-anchor]\n"
                 "                   [--line-weld-version N] [--line-weld-flip mirrorY|shiftX|inOrder]\n"
                 "                   (text TEXT | document IN.xml)\n";
    return 2;
}

// The whole text must be a number: "1.5x" and an empty text are refused, as are infinities, NaN
// and values that overflow, such as 1e999. The output is written even on refusal, so callers must
// look at the result first.
bool ReadNumber(const char* text, double& out)
{
    char* end = nullptr;
    out = std::strtod(text, &end);
    return end != text && *end == '\0' && std::isfinite(out);
}

// Options and the two plain words may come in any order: "text Hi --font 2" and "--font 2 text Hi"
// mean the same. A missing value, a bad number or an unknown word starting with two dashes ends
// the parse with false, possibly after some fields have been set.
bool ParseOptions(int argc, char** argv, Options& o)
{
    std::vector<std::string> rest;
    for (int i = 1; i < argc; ++i)
    {
        std::string a = argv[i];
        double v = 0;
        // Both helpers capture the loop index by reference and advance it, so that the loop does
        // not take an option's value for a word of its own.
        auto next = [&](std::string& out)
        {
            if (i + 1 >= argc)
                return false;
            out = argv[++i];
            return true;
        };
        auto number = [&](double& out) { return i + 1 < argc && ReadNumber(argv[++i], out); };
        if (a == "--svg" || a == "--list" || a == "--xml" || a == "--fonts-path")
        {
            if (!next(a == "--svg" ? o.svg : a == "--list" ? o.list : a == "--xml" ? o.xml : o.fontsPath))
                return false;
        }
        else if (a == "--font" || a == "--height" || a == "--aspect")
        {
            if (!number(v))
                return false;
            if (a == "--font")
                o.font = static_cast<int>(v);
            else if (a == "--height")
                o.height = static_cast<float>(v);
            else
                o.aspect = v;
        }
        else if (a == "--origin")
        {
            double x = 0, y = 0;
            if (!number(x) || !number(y))
                return false;
            o.originX = static_cast<float>(x);
            o.originY = static_cast<float>(y);
        }
        else if (a == "--use-origin-anchor")
            o.useOriginAnchor = true;
        else if (a == "--line-weld-version")
        {
            // Limits the version to the whole numbers 1, 2 and 3; 2.5 passes the range test but
            // fails the comparison with its floor.
            if (!number(v) || v < 1 || v > 3 || v != std::floor(v))
                return false;
            o.lineWeldVersion = static_cast<int>(v);
        }
        else if (a == "--line-weld-flip")
        {
            std::string flip;
            if (!next(flip))
                return false;
            // The position in this array is the value handed to SetFlipBehaviour: mirrorY is 0,
            // shiftX 1 and inOrder 2. Reordering the names would change their meaning.
            const char* names[] = {"mirrorY", "shiftX", "inOrder"};
            for (int k = 0; k < 3; ++k)
                if (flip == names[k])
                    o.lineWeldFlip = k;
            if (o.lineWeldFlip < 0)
                return false;
        }
        else if (a.size() > 1 && a[0] == '-' && a[1] == '-')
            return false;
        else
            rest.push_back(a);
    }
    // Exactly two plain words are needed, so a text containing blanks must reach the program as
    // one argument.
    if (rest.size() != 2 || (rest[0] != "text" && rest[0] != "document"))
        return false;
    o.command = rest[0];
    o.argument = rest[1];
    return true;
}

// Strokes the text with no document behind it: a temporary display carries the height and aspect
// that the frame reads its metrics from, and the frame then fills flat arrays that are cut into
// polylines here.
std::vector<Polyline> StrokeText(const Options& o)
{
    rynadapter::PMITessTextFrame frame(RynkString(o.argument.c_str()), o.height, o.originX, o.originY);
    varnel60::Ann3DDisplay display;
    display.SetTextHeight(o.height);
    if (o.aspect != 0.0)
        display.SetTextAspect(o.aspect);
    // Must follow the display's setters, since the metrics are read from it at this point.
    frame.ReadTextMetrics(&display);
    // Starts with 0 so that each neighbouring pair of breaks encloses one polyline. With breaks 0,
    // 3, 5 the first has points 0 to 2 and the second points 3 and 4.
    varnel_api::Array<int> breaks{0};
    varnel_api::Array<float> points;
    float pen = 0.0f;
    frame.StrokeString(o.font, &pen, o.height, o.height, frame.GetText(), breaks, points, 0.0f, 1.0f,
                       o.originX, o.originY);
    std::vector<Polyline> out;
    for (std::size_t i = 1; i < breaks.Count(); ++i)
    {
        Polyline p{2, {}};
        for (int k = breaks[i - 1]; k < breaks[i]; ++k)
        {
            // Breaks count points, but the array holds two floats per point, hence the doubling.
            p.values.push_back(points[2 * k]);
            p.values.push_back(points[2 * k + 1]);
        }
        out.push_back(p);
    }
    return out;
}

// Copies the points, so the result stays valid after the document is deleted. A dimension other
// than 2 is treated as 3.
Polyline ToPolyline(const varnel60::PolyLine& line)
{
    varnel_api::Array<double> values = line.GetPoints();
    return {line.GetDimension() == 2 ? 2 : 3, {values.begin(), values.end()}};
}

// 33 points of the arc, seen from +z.
Polyline SampleArc(const varnel60::Circle& arc)
{
    // A circle without axes of its own is taken to lie in the xy plane with its start direction
    // along x.
    varnel_api::Vector x = arc.HasXAxis() ? arc.GetXAxis() : varnel_api::Vector(1, 0, 0);
    varnel_api::Vector z = arc.HasZAxis() ? arc.GetZAxis() : varnel_api::Vector(0, 0, 1);
    const varnel_api::Vector y = z * x, centre = arc.GetOrigin();
    const double r = arc.GetRadius(), t0 = arc.GetStartT(), t1 = arc.GetEndT();
    Polyline p{3, {}};
    // Both ends are included, giving 32 equal steps. For a half circle from 0 to pi, step 16 falls
    // on pi / 2.
    for (int i = 0; i <= 32; ++i)
    {
        const double t = t0 + (t1 - t0) * i / 32.0;
        const varnel_api::Vector q = centre + x * (r * std::cos(t)) + y * (r * std::sin(t));
        p.values.insert(p.values.end(), {q.X(), q.Y(), q.Z()});
    }
    return p;
}

// Tessellates in place: the frames add geometry to the displays of the loaded document, the
// results are copied into the drawing, and the changed document is written if asked for. A false
// return makes the program stop before any SVG or list is written.
bool TessellateDocument(const Options& o, Drawing& out)
{
    varnel_api::Result result;
    varnel_api::Object* root = varnel_api::XmlReader::ReadFile(o.argument, result);
    if (!root)
    {
        for (const auto& e : result.Errors())
            std::cerr << "pmi-strokes: " << e.text.ToUTF8() << "\n";
        return false;
    }
    for (varnel_api::Object* object : root->GetElementsByClass(varnel_api::String("Ann3DInstance")))
    {
        auto* instance = varnel60::Ann3DInstance::Cast(object);
        // Instances whose display does not resolve to an annotation display are passed over
        // without a message.
        auto* display = instance ? varnel60::Ann3DDisplay::Cast(instance->ResolveDisplayURI()) : nullptr;
        if (!display)
            continue;
        // New geometries are appended, so this count separates them from what the document already
        // had. With 2 before and 3 after, only the one at index 2 is listed.
        const std::size_t before = display->NumberOfGeometries();
        rynadapter::TessellatePMIAnnotation(
            rynadapter::PMITessFrameContext(instance->ResolveInstancedURI(), display));
        // The polylines of every geometry the frame made: "Text_Stroking", and a user-defined symbol's own.
        for (std::size_t g = before; g < display->NumberOfGeometries(); ++g)
        {
            varnel60::ConstructionGeometry* geometry = display->GetGeometry(g);
            for (std::size_t c = 0; c < geometry->NumberOfCurves(); ++c)
                if (auto* line = varnel60::PolyLine::Cast(geometry->GetCurve(c)))
                    out.lines.push_back(ToPolyline(*line));
        }
        // The leaders as fitted, with their terminators.
        for (std::size_t l = 0; l < display->NumberOfLeaders(); ++l)
        {
            // Read after the tessellation, because that is what fits the leaders. A missing leader
            // or one without a curve is skipped.
            const varnel60::Ann3DLeader* leader = display->GetLeader(l);
            if (const varnel60::PolyLine* line = leader ? leader->GetCurve() : nullptr)
                out.lines.push_back(ToPolyline(*line));
        }
        // Circles of the display's construction geometry (a circle centre's), and arcs (a circle with a
        // parameter range, such as a user-defined symbol's).
        for (std::size_t g = 0; g < display->NumberOfGeometries(); ++g)
        {
            // This loop starts at 0, not at the earlier count, so circles the document already
            // contained are drawn too.
            varnel60::ConstructionGeometry* geometry = display->GetGeometry(g);
            for (std::size_t c = 0; c < geometry->NumberOfCurves(); ++c)
                if (auto* circle = varnel60::Circle::Cast(geometry->GetCurve(c)))
                {
                    varnel_api::Vector centre = circle->GetOrigin();
                    // Both ends of the parameter range are needed for an arc; with either missing
                    // the curve is drawn as a full circle.
                    if (circle->HasStartT() && circle->HasEndT())
                        out.arcs.push_back(SampleArc(*circle));
                    else
                        out.circles.push_back({centre.X(), centre.Y(), circle->GetRadius()});
                }
        }
    }
    bool ok = true;
    if (!o.xml.empty())
    {
        // Written after the loop so that the file holds the results for all annotations.
        varnel_api::Result written = varnel_api::XmlWriter::WriteFile(*root, o.xml);
        for (const auto& e : written.Errors())
            std::cerr << "pmi-strokes: " << e.text.ToUTF8() << "\n";
        ok = written.Ok();
    }
    // This function owns the document. The drawing holds only copied numbers, so nothing in it
    // refers to what is freed here.
    delete root;
    return ok;
}

void WriteList(const Drawing& drawing, std::ostream& out)
{
    char number[64];
    for (const Polyline& p : drawing.lines)
    {
        std::string text;
        for (std::size_t i = 0; i < p.values.size(); ++i)
        {
            std::snprintf(number, sizeof number, "%.6f", p.values[i]);
            text += number;
            // A comma follows a value inside a point, and a blank follows a point's last value. In
            // three dimensions that gives "1,2,3 4,5,6" (decimals left out), with nothing after
            // the final value.
            if (i + 1 < p.values.size())
                text += (i + 1) % p.dimension ? "," : " ";
        }
        out << text << "\n";
    }
}

// Makes two passes, because the viewBox in the opening tag needs the extent of everything drawn.
// Document y runs up, so each y is negated on output.
void WriteSvg(const Drawing& drawing, std::ostream& out)
{
    // The box starts inside out, so the first point or circle sets all four sides.
    double x0 = std::numeric_limits<double>::max(), y0 = x0, x1 = -x0, y1 = -x0;
    for (const Circle& c : drawing.circles)
    {
        x0 = std::min(x0, c.x - c.radius);
        x1 = std::max(x1, c.x + c.radius);
        y0 = std::min(y0, c.y - c.radius);
        y1 = std::max(y1, c.y + c.radius);
    }
    std::vector<const Polyline*> all;
    for (const Polyline& p : drawing.lines)
        all.push_back(&p);
    for (const Polyline& p : drawing.arcs)
        all.push_back(&p);
    // Steps by each line's own dimension and uses the first two values, so z plays no part in the
    // box.
    for (const Polyline* line : all)
        for (std::size_t i = 0, step = line->dimension; i + 1 < line->values.size(); i += step)
        {
            const Polyline& p = *line;
            x0 = std::min(x0, p.values[i]);
            x1 = std::max(x1, p.values[i]);
            y0 = std::min(y0, p.values[i + 1]);
            y1 = std::max(y1, p.values[i + 1]);
        }
    // Still inside out means nothing was collected; a unit square then keeps the viewBox finite.
    if (x0 > x1)
        x0 = y0 = 0, x1 = y1 = 1;
    // The constant keeps the view and the stroke width above zero when the drawing is a single
    // point. For a 10 by 4 drawing the margin is 0.501 and the stroke a tenth of that. If y runs
    // from 0 to 4, the view's top edge is then -4.501 and its height 5.002.
    const double margin = 0.05 * std::max(x1 - x0, y1 - y0) + 1e-3;
    char buffer[256];
    std::snprintf(buffer, sizeof buffer,
                  "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"%.6f %.6f %.6f %.6f\">\n"
                  "<g fill=\"none\" stroke=\"black\" stroke-width=\"%.6f\" stroke-linecap=\"round\" "
                  "stroke-linejoin=\"round\">\n",
                  x0 - margin, -y1 - margin, x1 - x0 + 2 * margin, y1 - y0 + 2 * margin, margin * 0.1);
    out << buffer;
    for (const Circle& c : drawing.circles)
    {
        std::snprintf(buffer, sizeof buffer, "<circle cx=\"%.6f\" cy=\"%.6f\" r=\"%.6f\"/>\n", c.x, -c.y, c.radius);
        out << buffer;
    }
    for (const Polyline* line : all)
    {
        const Polyline& p = *line;
        out << "<polyline points=\"";
        for (std::size_t i = 0; i + 1 < p.values.size(); i += p.dimension)
        {
            // SVG's y runs down.
            std::snprintf(buffer, sizeof buffer, "%s%.6f,%.6f", i ? " " : "", p.values[i], -p.values[i + 1]);
            out << buffer;
        }
        out << "\"/>\n";
    }
    out << "</g>\n</svg>\n";
}

// Takes the writer as a function pointer so that SVG and list share the opening and the error
// message. An existing file is overwritten, and the result reflects the stream's state after
// writing.
bool WriteTo(const std::string& path, void (*write)(const Drawing&, std::ostream&), const Drawing& lines)
{
    std::ofstream file(path);
    if (!file)
    {
        std::cerr << "pmi-strokes: cannot write " << path << "\n";
        return false;
    }
    write(lines, file);
    return static_cast<bool>(file);
}
} // namespace

int main(int argc, char** argv)
{
    Options o;
    if (!ParseOptions(argc, argv, o))
        return Usage();
    // These settings are static on the frame classes, so they must be in place before the first
    // frame is made below.
    if (!o.fontsPath.empty())
        PMITessFrame::SetFontsPath(varnel_api::String(o.fontsPath));
    PMITessFrame::SetUseOriginAnchor(o.useOriginAnchor ? 1 : 0);
    rynadapter::PMITessLineWeldFrame::SetDrawVersion(o.lineWeldVersion);
    // Comes after the version because setting the version also sets the flip; in the other order
    // an explicit choice would be lost.
    if (o.lineWeldFlip >= 0)
        rynadapter::PMITessLineWeldFrame::SetFlipBehaviour(o.lineWeldFlip);
    Drawing lines;
    if (o.command == "text")
        lines.lines = StrokeText(o);
    else if (!TessellateDocument(o, lines))
        return 1;
    bool ok = true;
    // The write stands before "&& ok", so a failure with one file does not keep the next from
    // being tried.
    if (!o.svg.empty())
        ok = WriteTo(o.svg, WriteSvg, lines) && ok;
    // Without a list file the list goes to standard output, even when an SVG was requested.
    if (!o.list.empty())
        ok = WriteTo(o.list, WriteList, lines) && ok;
    else
        WriteList(lines, std::cout);
    return ok ? 0 : 1;
}
