// The display of an imported annotation: text attributes, placement, unit, visibility, outline, layer,
// the drawn form the toolkit keeps (visual polylines and outline polygons) and the leaders.
#include <cctype>
#include <cmath>
#include <cstdint>
#include <string>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "common/LocaleNumbers.h"
#include "common/PMIClassNames.h"
#include "common/StringConversions.h"
#include "common/VectorHelpers.h"
#include "plugin/LayerFilters.h"
#include "pmi_reader/AttributeValues.h"
#include "pmi_reader/PMITextSupport.h"
#include "reader/RYNReader.h"
#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkPMIEntity.h"

namespace rynadapter
{
using varnel_api::Array;
using varnel_api::Result;
using varnel_api::String;
using varnel_api::Vector;

namespace
{
// Fills a host display from a toolkit annotation, preferring typed toolkit values and falling back
// on the generic attribute map where one exists. ConvertAnnotationDisplay drives the work: text
// attributes first, then the annotation frame, which places the display plane and is passed on to
// the drawn polylines and polygons. Those two may add leaders, and ConvertLeaders then tops up the
// list and sets the properties by index, so it has to come after them. The attachment fallback
// counts the leaders and therefore comes later still. Lengths and points are multiplied by the
// factor for CurrentUnits, while directions and angles are passed on unscaled.
Array<double> Colour(const double c[4])
{
    return Array<double>{c[0], c[1], c[2], c[3]};
}

// The "0x00BBGGRR" text colour the exporting system leaves when the style has none.
void SetForegroundColour(const String* text, varnel60::Ann3DDisplay* display)
{
    unsigned b = 0, g = 0, r = 0;
    // All three byte pairs must be read, or the display keeps its colour. The pairs stand in the
    // order blue, green, red and are swapped for the host: "0x00FF8000" gives b=255, g=128, r=0
    // and so the colour 0.0, 0.502, 1.0 with alpha 1.
    if (text && std::sscanf(text->ToUTF8().c_str(), "0x00%02x%02x%02x", &b, &g, &r) == 3)
    {
        const double colour[4] = {r / 255.0, g / 255.0, b / 255.0, 1.0};
        display->SetTextColour(Colour(colour));
    }
}

bool ColourOf(const RynkString& text, double colour[4])
{
    return !text.isEmpty() && RYNReader::ParseColourText(text, colour);
}

// Uses the toolkit code as an index, so the order of the table is the meaning of the codes. With
// three entries code 2 gives the last one, while 3 or -1 returns false and leaves the output
// untouched.
template <typename E> bool FromTable(int value, std::initializer_list<E> table, E& out)
{
    if (value < 0 || static_cast<std::size_t>(value) >= table.size())
        return false;
    out = table.begin()[value];
    return true;
}

// Toolkit arrays of the visual polylines, released when the last use is over.
struct PolylineArrays
{
    // Runs on the early returns of ConvertVisualPolylines too. The struct owns the three arrays,
    // so a copy of it would release them twice.
    ~PolylineArrays()
    {
        RynkEntityFactory::deleteMemory(ends);
        RynkEntityFactory::deleteMemory(runs);
        RynkEntityFactory::deleteMemory(points);
    }
    int* ends = nullptr;
    int* runs = nullptr;
    double* points = nullptr;
};

// A line style of the toolkit (colour, line type, thickness, width) onto a leader's setters.
template <typename SetColour, typename SetType, typename SetThickness, typename SetWidth>
void ConvertLineStyle(RYNReader& reader, const RynkPMIAnnotationOutlineStyle* style, SetColour setColour,
                      SetType setType, SetThickness setThickness, SetWidth setWidth)
{
    if (!style)
        return;
    RynkString text;
    double colour[4];
    if (style->getColour(text) && ColourOf(text, colour))
        setColour(Colour(colour));
    int code = 0;
    if (style->getStyle(code))
    {
        // A code without a host counterpart maps to an unset value, and the leader then keeps what
        // it had; the thickness below follows the same rule.
        const varnel60::eAnn3DLineType type = RYNReader::MapLineStyle(code);
        if (!type.IsUnset())
            setType(type);
    }
    if (style->getThickness(code))
    {
        const varnel60::eTextLineThicknessType thickness = RYNReader::MapTextLineThickness(code);
        if (!thickness.IsUnset())
            setThickness(static_cast<double>(thickness.GetValue()));
    }
    // The width may be given in pixels, in metres or by name, and -1 marks a measure the style
    // didn't supply. One positive number or a name is enough: pixels 2 with metres -1 and no name
    // still asks for a width.
    double pixels = -1.0, metres = -1.0;
    RynkString name;
    style->getWidth(1, pixels);
    style->getWidth(0, metres);
    style->getWidth(name);
    if (pixels > 0.0 || metres > 0.0 || !name.isEmpty())
        if (varnel60::LineWidth* width = reader.GetLineWidth(pixels, metres, name))
            setWidth(width);
}
} // namespace

// Sets the text properties from the style, with the attribute map as second source for font and
// colour. f scales the height alone; aspect, italic angle and the spacing factors go through
// unscaled. Failures of the merged setters collect in out and don't stop the rest.
void RYNReader::ConvertDisplayTextAttributes(RynkPMIAnnotation* annotation, varnel60::Ann3DDisplay* display,
                                             GenericAttributeMap& attributes, double f, Result& out)
{
    RynkPMITextStyle* style = nullptr;
    annotation->getTextStyle(style);
    RynkString text;
    String value;
    if (style && style->getLanguage(text) && !text.isEmpty())
    {
        ToVARNELString(text, value);
        out.Merge(display->SetLanguage(value));
    }
    // The attribute branch belongs to the whole condition, so it serves both an annotation without
    // a style and a style that has no font.
    if (style && style->getFont(text))
    {
        ToVARNELString(text, value);
        display->SetFont(value);
    }
    else if (const String* font = AttributeText(attributes, "Font"))
        display->SetFont(*font);
    double number = 0.0;
    float visualHeight = 0.0f;
    // A style height of 0 counts as not given, and the height of the drawn text is used instead.
    // Type 142 is kept out of that fallback, so its height can come from the style alone.
    if (style && style->getTextHeight(number) && number != 0.0)
        out.Merge(display->SetTextHeight(number * f));
    else if (!annotation->isOfType(142) && annotation->getVisualTextHeight(number))
    {
        visualHeight = static_cast<float>(number);
        out.Merge(display->SetTextHeight(static_cast<double>(visualHeight) * f));
    }
    // The calls below read the style, so without one the exported foreground colour is the last
    // thing that can be set.
    if (!style)
    {
        SetForegroundColour(AttributeText(attributes, "PMITextForegroundColor"), display);
        return;
    }
    ConvertTextLine(*this, style, display);
    int code = 0;
    number = 0.0;
    if (style->getTextAspect(number))
        out.Merge(display->SetTextAspect(number));
    double colour[4];
    // Turns true as soon as the style names a colour, even one that fails to parse. The attribute
    // colour is thus a substitute for a missing style colour and not for an unreadable one.
    bool coloured = false;
    if (style->getTextColour(text) && !text.isEmpty())
    {
        coloured = true;
        if (ParseColourText(text, colour))
            display->SetTextColour(Colour(colour));
    }
    if (!coloured)
        SetForegroundColour(AttributeText(attributes, "PMITextForegroundColor"), display);
    code = 0;
    if (style->getBold(code))
        out.Merge(display->SetBold(code != 0));
    code = 0;
    // The angle is asked for whenever the style states its italic setting, including an explicit
    // "off".
    if (style->getItalic(code))
    {
        out.Merge(display->SetItalic(code != 0));
        number = 0.0;
        if (style->getItalicAngle(number))
            out.Merge(display->SetItalicAngle(number));
    }
    out.Merge(ConvertTextMarks(style, display));
    number = 0.0;
    if (style->getSpaceFactor(number))
        out.Merge(display->SetSpaceFactor(number));
    number = 0.0;
    if (style->getLineFactor(number))
        out.Merge(display->SetLineFactor(number));
    // The display gets a justification only if the style has one and MapJustification knows the
    // code; otherwise its default stays.
    code = -1;
    if (style->getJustification(code))
    {
        const varnel60::eTextJustificationType justification = MapJustification(code);
        if (!justification.IsUnset())
            display->SetJustification(justification);
    }
}

// Works on the display alone and returns an empty Result for a null display or an entity that
// isn't an annotation. The order of the steps counts: the frame comes before the drawn forms that
// use it, and the leaders come before the attachment type that counts them.
Result RYNReader::ConvertAnnotationDisplay(RynkPMIEntity* entity, varnel60::Ann3DDisplay* display,
                                           GenericAttributeMap& attributes, varnel60::Ann3DInstance* instance)
{
    Result out;
    if (!display || !entity || !entity->isOfSubType(RynkPMIAnnotation::classTypeID))
        return out;
    auto* annotation = static_cast<RynkPMIAnnotation*>(entity);
    const bool parameterDimension = annotation->isOfType(142);
    double f = 1.0;
    // A failure to find the unit factor isn't reported from here; the factor starts at 1.0, which
    // leaves lengths as read.
    Result ignored;
    GetUnitFactor(ignored, CurrentUnits, f);

    ConvertDisplayTextAttributes(annotation, display, attributes, f, out);
    int code = 0;
    if (annotation->getFlag(code) && code != 0)
        display->SetFlag(1);
    // The table runs row by row from the top left: code 0 is top left, 4 the middle centre and 8
    // bottom right. Codes outside 0 to 8 set no anchor.
    code = 7;
    varnel60::eAnn3DOriginAnchorEnum anchor;
    if (annotation->getOriginAnchor(code) &&
        FromTable(code,
                  {varnel60::eAnn3DOriginAnchorEnumTopLeft, varnel60::eAnn3DOriginAnchorEnumTopCentre,
                   varnel60::eAnn3DOriginAnchorEnumTopRight, varnel60::eAnn3DOriginAnchorEnumMiddleLeft,
                   varnel60::eAnn3DOriginAnchorEnumMiddleCentre, varnel60::eAnn3DOriginAnchorEnumMiddleRight,
                   varnel60::eAnn3DOriginAnchorEnumBottomLeft, varnel60::eAnn3DOriginAnchorEnumBottomCentre,
                   varnel60::eAnn3DOriginAnchorEnumBottomRight},
                  anchor))
        display->SetOriginAnchor(anchor);
    // Prime is switched off only by an explicit 0 from the toolkit; a missing value leaves the
    // host default in place.
    code = 0;
    if (annotation->getPrime(code) && code == 0)
        display->SetPrime(false);

    // Display plane and the frame the 3-D drawn form is expressed in.
    Vector origin(0.0, 0.0, 0.0), x(1.0, 0.0, 0.0), y(0.0, 1.0, 0.0), z(0.0, 0.0, 1.0);
    bool planeFound = false;
    // Must come before the display plane and the drawn forms. The same origin and axes go to all
    // of them, so that plane and 3-D drawing stay in one frame.
    ComputeAnnotationFrame(annotation, origin, x, y, z, f, planeFound);
    const bool virtualInstance = instance && instance->Is(varnelClassAnn3DVirtualInstance);
    // Parameter dimensions and virtual instances get no display plane, and with it no text origin
    // from the plane.
    if (!parameterDimension && !virtualInstance)
        if (varnel60::SurfacePosition* plane = display->AddDisplayPlane())
        {
            plane->SetOrigin(origin);
            plane->SetXAxis(x);
            plane->SetZAxis(z);
            // A first value for the text origin: an origin from the toolkit or from the attribute
            // replaces it further down. Crosshatch and user defined symbol displays don't get this
            // default.
            if (!display->Is(varnelClassCrosshatchDisplay) && !display->Is(varnelClassUserDefinedSymbolDisplay))
                display->SetTextOrigin(origin);
        }

    // The toolkit direction comes first, then the attribute, then an explicit zero vector.
    // Parameter dimensions are left without that zero vector. Being a direction, the vector isn't
    // multiplied by f, whereas the text origin below is.
    double v[3] = {0.0, 0.0, 0.0};
    if (annotation->getTextDirection(v))
        display->SetTextDirection(Vector(v[0], v[1], v[2]));
    else if (const String* text = AttributeText(attributes, "TextDirection"))
    {
        Vector direction;
        ReadCommaTriple(*text, direction);
        display->SetTextDirection(direction);
    }
    else if (!parameterDimension)
        display->SetTextDirection(Vector(0.0, 0.0, 0.0));

    if (annotation->getTextOrigin(v))
        out.Merge(display->SetTextOrigin(Vector(v[0], v[1], v[2]) * f));
    else if (const String* text = AttributeText(attributes, "TextOrigin"))
    {
        Vector point;
        ReadCommaTriple(*text, point);
        out.Merge(display->SetTextOrigin(point * f));
    }

    RynkString text;
    double colour[4];
    if (annotation->getSymbolColour(text) && ColourOf(text, colour))
        display->SetSymbolColour(Colour(colour));

    // Display unit, shared by name.
    String unitName;
    // A unit name outranks a unit code. Code 0 becomes "meters", 1 "millimeters" and 2 "inches";
    // another code gives an empty name, which is still handed to GetDisplayUnit.
    bool hasUnit = false;
    if (annotation->getUnit(text) && !text.isEmpty())
    {
        ToVARNELString(text, unitName);
        hasUnit = true;
    }
    else if (annotation->getUnits(code))
    {
        unitName = code == 0 ? String("meters") : code == 1 ? String("millimeters") : code == 2 ? String("inches")
                                                                                              : String();
        hasUnit = true;
    }
    if (hasUnit)
        if (varnel60::Unit* unit = GetDisplayUnit(unitName))
            display->SetUnitURI(unit);

    code = 1;
    // Either source can hide the annotation: a toolkit flag other than 0 or the exact text
    // "FALSE". Neither can make it visible again, since nothing is set in the other case.
    const String* visibility = AttributeText(attributes, "RYNTK MULTICAD VISIBILITY");
    if ((annotation->getBlanked(code) && code != 0) || (visibility && *visibility == String("FALSE")))
        display->SetBlanked(true);

    ConvertDisplayOutline(annotation, display, attributes);

    // A layer filter id of 0 or more wins, and the attribute is looked up only when the id is
    // negative. With id -1 and the attribute "12" the display goes to layer 12.
    int layer = GetLayerFilterId(annotation);
    // The layer attribute sets the layer only when it is one integer with nothing after it.
    const String* layerText = layer >= 0 ? nullptr : AttributeText(attributes, "layer");
    if (layer >= 0 || (layerText && WholeInt(layerText->ToUTF8(), layer)))
        display->SetLayer(layer);

    code = 0;
    if (annotation->getShowFlatToScreenOnly(code) && code != 0)
        display->SetParallelToScreen(true);
    // The return value is ignored and the code starts at 0, so a missing value counts as off, in
    // contrast to the prime flag, where it leaves the default.
    code = 0;
    annotation->getPanZoom(code);
    if (code == 0)
        display->SetPanZoom(false);

    RynkPMITextFormat* format = nullptr;
    if (annotation->getTextFormat(format) && format)
        if (varnel60::Ann3DTextFormat* made = display->AddTextFormat())
            ConvertPMITextFormat(format, made);

    // The drawn forms run before ConvertLeaders because they may add leaders themselves. Run
    // afterwards, they would append further leaders behind those that already carry the toolkit
    // properties.
    ConvertVisualPolylines(annotation, display, f, origin, x, y, z);
    out.Merge(ConvertVisualPolygons(annotation, display, f, origin, x, y, z));
    ConvertLeaders(annotation, display, attributes);

    // Attachment type.
    static const varnel60::eAnn3DAttachment kAttachments[] = {
        varnel60::eAnn3DAttachmentAngularDimension, varnel60::eAnn3DAttachmentOnGeometry,
        varnel60::eAnn3DAttachmentLinearDimension,  varnel60::eAnn3DAttachmentLeader,
        varnel60::eAnn3DAttachmentStacked,          varnel60::eAnn3DAttachmentOrdinateDimension,
        varnel60::eAnn3DAttachmentRadialDimension,  varnel60::eAnn3DAttachmentDiametralDimension,
        varnel60::eAnn3DAttachmentNoLeader,         varnel60::eAnn3DAttachmentStackedLeft,
        varnel60::eAnn3DAttachmentStackedRight};
    // A toolkit code outside 0 to 10 sets the attachment to unset on purpose, and the attribute
    // isn't consulted then. The table above must keep the order of the codes.
    if (annotation->getAttachmentType(code))
        display->SetAttachmentType(code >= 0 && code <= 10 ? kAttachments[code] : varnel60::eAnn3DAttachmentUnset);
    else if (const String* attachment = AttributeText(attributes, "AttachmentType"))
    {
        // The attribute has a spelling of its own for the stacked form, which is renamed before
        // the host parses it. Text the host can't parse leaves the attachment as it is.
        const String name = *attachment == String("stackedBelow") ? String("stacked") : *attachment;
        varnel60::eAnn3DAttachment parsed;
        if (parsed.Set(name))
            for (std::size_t k = 0; k < 9; ++k)
                if (parsed == kAttachments[k])
                    display->SetAttachmentType(parsed);
    }
    else
        display->SetAttachmentType(display->NumberOfLeaders() > 0 ? varnel60::eAnn3DAttachmentLeader
                                                                  : varnel60::eAnn3DAttachmentNoLeader);

    code = 0;
    if (annotation->getCommaAsDecimal(code))
        display->SetCommaAsDecimal(code != 0);
    v[0] = v[1] = v[2] = 0.0;
    if (annotation->getTextRotationPoint(v))
        display->SetTextRotationPoint(Vector(v[0], v[1], v[2]) * f);
    return out;
}

// An outline object of the toolkit settles the matter even if its conversion yields nothing; the
// attributes are read only when there is no such object. Of these "TextFrame" outranks "TextBox",
// and "TextBox" can give nothing but a box.
void RYNReader::ConvertDisplayOutline(RynkPMIAnnotation* annotation, varnel60::Ann3DDisplay* display,
                                      GenericAttributeMap& attributes)
{
    RynkPMIAnnotationOutline* outline = nullptr;
    if (annotation->getOutline(outline) && outline)
    {
        varnel60::AnnotationOutline* converted = nullptr;
        ConvertAnnotationOutline(outline, converted);
        if (converted)
            display->SetOutlineURI(converted);
        return;
    }
    varnel60::eAnn3DOutlineEnum type;
    if (const String* frame = AttributeText(attributes, "TextFrame"))
        type.Set(String(ToRynkSymbolShape(*frame).c_str()));
    else if (const String* box = AttributeText(attributes, "TextBox"))
    {
        std::string lower = box->ToUTF8();
        // The cast to unsigned char is needed because tolower is undefined for negative values,
        // which the bytes of non-ASCII UTF-8 text have where char is signed.
        for (char& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (lower == "true")
            type = varnel60::eAnn3DOutlineEnumBox;
    }
    if (type.IsUnset() || !Document)
        return;
    // The outline is created in the document and the display just refers to it, which is why
    // nothing is made without a document.
    if (varnel60::AnnotationOutline* made = Document->AddAnnotationOutline())
    {
        made->SetType(type);
        display->SetOutlineURI(made);
    }
}

// Cuts the flat coordinate array into one polyline per entry of the ends array and gives each its
// colour, style and width. The kind of the run decides whether a polyline becomes the curve of a
// new leader or part of the construction geometry. d is the number of coordinates per point, n the
// number of ends and r the length of the runs array.
void RYNReader::ConvertVisualPolylines(RynkPMIAnnotation* annotation, varnel60::Ann3DDisplay* display, double f,
                                       const Vector& origin, const Vector& x, const Vector& y, const Vector& z)
{
    int d = 0, n = 0, r = 0;
    PolylineArrays arrays;
    if (!annotation->getVisualPolylineData(d, n, r, arrays.ends, arrays.runs, arrays.points))
        return;
    // These calls aren't checked one by one: a pointer left null or a count left at 0 drops that
    // property for the polylines concerned. The coordinates are read from arrays.points, and
    // pointCount bounds that loop.
    int pointCount = 0, widthCount = 0, styleCount = 0, colourCount = 0, c = 0;
    const double* stored = nullptr;
    const int *widths = nullptr, *styles = nullptr;
    const double* colours = nullptr;
    annotation->getVisualPolylinePoints(pointCount, stored);
    annotation->getVisualPolylineWidths(widthCount, widths);
    annotation->getVisualPolylineStyles(styleCount, styles);
    annotation->getVisualPolylineColours(colourCount, colours);
    annotation->getVisualPolylineColourComponents(c);
    // Two ends are the least that enclose a polyline, since the loop below starts at the second
    // one.
    if (d < 1 || n < 2 || !arrays.ends)
        return;
    // Runs compacted on our own copy: a pair repeating the end before it says nothing new.
    std::vector<std::pair<int, int>> runs;
    // The array holds pairs of an end and a kind, and a leftover single value is ignored. The
    // pairs (3,8), (3,1), (6,2) become (3,8), (6,2): the first pair for an end stays.
    for (int k = 0; k + 1 < r; k += 2)
        if (runs.empty() || runs.back().first != arrays.runs[k])
            runs.emplace_back(arrays.runs[k], arrays.runs[k + 1]);
    std::size_t current = 0;
    // Without runs the kind is 8, which lies outside the leader kinds, so the polylines go to the
    // construction geometry.
    int kind = runs.empty() ? 8 : runs[0].second;
    const bool centreline = annotation->isOfType(136);
    varnel60::ConstructionGeometry* geometry = display->GetGeometry(0);
    int prev = 0;
    for (int k = 1; k < n; ++k)
    {
        const int end = arrays.ends[k];
        // An end that lies before the previous one can't delimit a polyline. It is skipped without
        // moving prev, so the next valid end still starts from the last good position.
        if (end < prev)
            continue;
        // Polyline k takes the next kind as soon as k reaches the end of the current run, and the
        // last run applies to the remainder. With the runs (3,8), (6,2) polylines 1 and 2 have
        // kind 8, and from 3 on the kind is 2.
        if (current < runs.size() && runs[current].first == k && current + 1 < runs.size())
            kind = runs[++current].second;
        Array<double> values;
        bool finite = true;
        // The ends count points, so they are multiplied by d to index coordinates, in 64 bits
        // because the product could overflow an int. With d=3 and the ends 0, 4, 9 the first
        // polyline takes the values 0 to 11 and the second 12 to 26.
        const long long first = static_cast<long long>(prev) * d, last = static_cast<long long>(end) * d;
        for (long long i = first; i < last && i < pointCount; ++i)
        {
            const double value = arrays.points[i] * f;
            finite = finite && !std::isnan(value);
            values.Append(value);
        }
        // Moved on before the NaN test, so that a dropped polyline doesn't lend its points to the
        // next one.
        prev = end;
        if (!finite)
            continue;
        // Only 3-D points are moved into the annotation frame; 2-D points are just scaled.
        if (d == 3)
            TransformPointsToFrame(values, origin, x, y, z);
        auto* polyline = new varnel60::PolyLine();
        polyline->SetPoints(values);
        polyline->SetDimension(d);
        // The ends array has a leading entry but the property arrays don't, so polyline k finds
        // its properties at k - 1.
        const long long j = k - 1;
        // The whole colour must lie inside the array: with c=3 and j=1 the values 3 to 5 are read,
        // so at least 6 are needed. Three components get an alpha of 1.
        if (colours && (c == 3 || c == 4) && c * (j + 1) <= colourCount)
            polyline->SetColour(Array<double>{colours[c * j], colours[c * j + 1], colours[c * j + 2],
                                              c == 4 ? colours[c * j + 3] : 1.0});
        varnel60::LineDisplay* line = nullptr;
        // Makes the line display at the first request and returns the same one afterwards, so
        // style and width share it and a polyline with neither gets no property from here.
        auto lineDisplay = [&]() {
            if (!line)
            {
                varnel60::PropertyGroup* group = polyline->GetPropertyGroup();
                group = group ? group : polyline->AddPropertyGroup();
                line = new varnel60::LineDisplay();
                group->AddProperty(line);
            }
            return line;
        };
        if (styles && j < styleCount)
        {
            static const varnel60::eLineStyleEnum kStyles[] = {
                varnel60::eLineStyleEnumSolid,   varnel60::eLineStyleEnumDashed,     varnel60::eLineStyleEnumDotted,
                varnel60::eLineStyleEnumDotDash, varnel60::eLineStyleEnumPhantom,    varnel60::eLineStyleEnumLongDashed,
                varnel60::eLineStyleEnumCentreline, varnel60::eLineStyleEnumCentreline};
            varnel60::LineDisplay* made = lineDisplay();
            if (styles[j] >= 0 && styles[j] <= 7)
                made->SetStyle(kStyles[styles[j]]);
        }
        // The toolkit widths are passed as pixels; the 0.0 and the empty name tell GetLineWidth
        // that there is no other measure.
        if (widths && j < widthCount)
            if (varnel60::LineWidth* width = GetLineWidth(static_cast<double>(widths[j]), 0.0, RynkString()))
                lineDisplay()->SetWidthURI(width);
        // The unsigned cast turns a negative kind into a large number, so one comparison accepts
        // exactly 0 to 7. Centrelines (type 136) go to the construction geometry whatever their
        // kind.
        if (static_cast<unsigned>(kind) <= 7u && !centreline)
        {
            varnel60::Ann3DLeader* leader = display->AddLeader();
            leader->SetCurve(polyline);
        }
        else
        {
            // The geometry is created at the first curve that needs one and reused after that, so
            // a display whose curves are all leaders doesn't get an empty geometry.
            geometry = geometry ? geometry : display->AddGeometry();
            geometry->AddCurve(polyline);
        }
    }
}

// Converts the filled shapes in one of two forms, chosen by PMIIncludeTessellation: as glyph
// geometry with runs, offsets and indices, or as outline polygons that become one polyline each. A
// bad outline polygon is reported and skipped, and the others still go through.
Result RYNReader::ConvertVisualPolygons(RynkPMIAnnotation* annotation, varnel60::Ann3DDisplay* display, double f,
                                        const Vector& origin, const Vector& x, const Vector& y, const Vector& z)
{
    Result out;
    int d = 0, count = 0;
    const double* values = nullptr;
    // Copies the values from first up to but not including last, scaled, and moves 3-D points into
    // the frame. It checks no bounds, so the caller has to make sure that the range fits the
    // array.
    auto placed = [&](long long first, long long last) {
        Array<double> points;
        for (long long i = first; i < last; ++i)
            points.Append(values[i] * f);
        if (d == 3)
            TransformPointsToFrame(points, origin, x, y, z);
        return points;
    };
    if (PMIIncludeTessellation)
    {
        if (!annotation->getPolygonDimension(d))
            return out;
        PolygonData data;
        data.Dimension = d;
        annotation->getPolygonRuns(data.RunCount, data.Runs);
        annotation->getPolygonOffsets(data.OffsetCount, data.Offsets);
        annotation->getPolygonIndices(data.IndexCount, data.Indices);
        annotation->getPolygonVertices(count, values);
        int colourCount = 0;
        const double* stored = nullptr;
        annotation->getPolygonColours(colourCount, stored);
        // The colours are copied because they are wanted as float. The glyph data points into this
        // vector, so it has to outlive the ConvertGlyphGeometry call below.
        const std::vector<float> colours(stored, stored + (stored ? colourCount : 0));
        data.Colours = colours.empty() ? nullptr : colours.data();
        data.ColourCount = static_cast<int>(colours.size());
        // A polygon lies between two offsets, so fewer than two mean there is nothing to convert
        // and no geometry should be created.
        if (data.OffsetCount < 2)
            return out;
        varnel60::ConstructionGeometry* geometry = display->GetGeometry(0);
        geometry = geometry ? geometry : display->AddGeometry();
        out.Merge(ConvertGlyphGeometry(geometry, 0, data, placed(0, values ? count : 0), 0, nullptr));
        return out;
    }
    if (!annotation->getVisualOutlineDimension(d))
        return out;
    int startCount = 0;
    const int* starts = nullptr;
    annotation->getVisualOutlineStarts(startCount, starts);
    annotation->getVisualOutlineCoordinates(count, values);
    auto failed = [&out](const char* check) { out.AddError(2, 1, String::Format("Failed check: %s", check)); };
    // A dimension other than 2 or 3 is an error only if there is a polygon to convert; with fewer
    // than two starts the method ends quietly.
    if (startCount >= 2 && d != 2 && d != 3)
    {
        failed("false");
        return out;
    }
    for (int k = 0; k + 1 < startCount; ++k)
    {
        // The starts count points, as the polyline ends do: with d=3 the starts 0 and 4 cover the
        // values 0 to 11. The test below rejects negative, falling and overlong ranges before
        // placed reads them.
        const long long first = static_cast<long long>(starts[k]) * d, last = static_cast<long long>(starts[k + 1]) * d;
        if (first < 0 || last < first || last > count || !values)
        {
            out.AddError(2, 1, String::Format("Outline polygon %d reads outside its arrays and is skipped", k));
            continue;
        }
        if ((last - first) % d != 0)
        {
            failed("( iLast - iFirst ) % polyDim == 0");
            continue;
        }
        auto* polyline = new varnel60::PolyLine();
        // The polyline hasn't been given to a geometry or leader yet, so on failure it has to be
        // deleted here.
        if (!polyline->SetDimension(d).Ok() || !polyline->SetPoints(placed(first, last)).Ok())
        {
            failed("false");
            delete polyline;
            continue;
        }
        // A curve the host did not take is ours to delete.
        const char* check = nullptr;
        // A failed call may still have stored the curve. Therefore the code looks whether the
        // geometry or leader now holds it, since deleting a held curve would leave a dangling
        // pointer behind.
        bool taken = false;
        if (d == 2)
        {
            varnel60::ConstructionGeometry* geometry = display->GetGeometry(0);
            geometry = geometry ? geometry : display->AddGeometry();
            if (!geometry)
                check = "pGeometry != NULL";
            else if (!geometry->AddCurve(polyline).Ok())
            {
                check = "false";
                taken = geometry->NumberOfCurves() > 0 &&
                        geometry->GetCurve(geometry->NumberOfCurves() - 1) == polyline;
            }
        }
        else if (varnel60::Ann3DLeader* leader = display->AddLeader())
        {
            if (!leader->SetCurve(polyline).Ok())
            {
                check = "false";
                taken = leader->GetCurve() == polyline;
            }
        }
        else
            check = "pLeader != NULL";
        if (check)
        {
            failed(check);
            if (!taken)
                delete polyline;
        }
    }
    return out;
}

// Writes the properties of toolkit leader i onto display leader i. Leaders that the drawn forms
// added take the first places, so they receive properties as well and keep their curves; new ones
// are added only up to the toolkit's count.
void RYNReader::ConvertLeaders(RynkPMIAnnotation* annotation, varnel60::Ann3DDisplay* display,
                               GenericAttributeMap& attributes)
{
    int tn = 0;
    annotation->numLeader(tn);
    while (static_cast<int>(display->NumberOfLeaders()) < tn)
        display->AddLeader();
    double f = 1.0;
    Result ignored;
    GetUnitFactor(ignored, CurrentUnits, f);
    for (int i = 0; i < tn; ++i)
    {
        varnel60::Ann3DLeader* L = display->GetLeader(static_cast<std::size_t>(i));
        RynkPMILeader* from = nullptr;
        if (!L)
            break;
        // A leader the toolkit can't deliver is passed over, but its place stays taken, so the
        // indices of the following ones remain in step.
        if (!annotation->getLeader(i, from) || !from)
            continue;
        double v[3] = {0.0, 0.0, 0.0}, number = 0.0;
        int code = 0;
        RynkString text;
        if (from->getTerminator(v))
            L->SetTerminator(Vector(v[0], v[1], v[2]) * f);
        RynkPMIReference first, second;
        int targets = 0;
        if (annotation->getLeaderReference(i, targets, first, second))
        {
            // The trackers are kept per toolkit annotation, and the list is created at the first
            // leader that has a reference. A tracker pairs the host leader with its toolkit index;
            // the reference values read here aren't stored in it.
            varnel_api::Array<LeaderTracker>** known = AnnotationLeaders.Find(annotation);
            varnel_api::Array<LeaderTracker>* trackers =
                known ? *known : AnnotationLeaders.Add(annotation, new varnel_api::Array<LeaderTracker>())->second;
            trackers->Append(LeaderTracker(L, i));
        }
        if (from->getTParm(number))
            L->SetTParm(number);
        int count = 0;
        const double* uv = nullptr;
        // Fewer than two values are ignored, and from a longer array the first two are taken.
        if (from->getUvParms(count, uv) && count >= 2)
            L->SetUvParms(Array<double>{uv[0], uv[1]});
        if (from->getStubDirection(code))
        {
            const varnel60::eAnn3DDimensionStubDirection stub = MapStubDirection(code);
            if (!stub.IsUnset())
                L->SetStubDirection(stub);
        }
        if (from->getStubLength(number))
            L->SetStubLength(number * f);
        RynkPMIAnnotationOutlineStyle* style = nullptr;
        // Leader line, arrow and extension line share one conversion and differ only in the
        // setters passed to it.
        if (from->getLine(style))
            ConvertLineStyle(
                *this, style, [&](const Array<double>& c) { L->SetColour(c); },
                [&](const varnel60::eAnn3DLineType& t) { L->SetLineType(t); },
                [&](double t) { L->SetThickness(t); }, [&](varnel60::LineWidth* w) { L->SetWidthURI(w); });
        static const varnel60::eAnn3DArrow kArrows[] = {
            varnel60::eAnn3DArrowClosed,       varnel60::eAnn3DArrowOpen,
            varnel60::eAnn3DArrowFilled,       varnel60::eAnn3DArrowNone,
            varnel60::eAnn3DArrowOrigin,       varnel60::eAnn3DArrowCross,
            varnel60::eAnn3DArrowDot,          varnel60::eAnn3DArrowFilledDot,
            varnel60::eAnn3DArrowWedge,        varnel60::eAnn3DArrowPlus,
            varnel60::eAnn3DArrowX,            varnel60::eAnn3DArrowClosedSolid,
            varnel60::eAnn3DArrowClosedDouble, varnel60::eAnn3DArrowClosedDoubleSolid,
            varnel60::eAnn3DArrowOpenDouble,   varnel60::eAnn3DArrowFilledDouble,
            varnel60::eAnn3DArrowIntegral,     varnel60::eAnn3DArrowBox,
            varnel60::eAnn3DArrowFilledBox,    varnel60::eAnn3DArrowDatum,
            varnel60::eAnn3DArrowFilledDatum,  varnel60::eAnn3DArrowSolidOrigin,
            varnel60::eAnn3DArrowFilledOrigin, varnel60::eAnn3DArrowXOrigin,
            varnel60::eAnn3DArrowSolidBox};
        // The table has 25 entries in the order of the toolkit codes, which is what the limit 24
        // rests on; a new arrow type needs both changed.
        if (from->getArrowType(code) && code >= 0 && code <= 24)
            L->SetArrowType(kArrows[code]);
        // Cleared so that a call that succeeds without giving a style can't apply the previous
        // line's style to the arrow; ConvertLineStyle returns at once on null.
        style = nullptr;
        if (from->getArrowLine(style))
            ConvertLineStyle(
                *this, style, [&](const Array<double>& c) { L->SetArrowColour(c); },
                [&](const varnel60::eAnn3DLineType& t) { L->SetArrowLineType(t); },
                [&](double t) { L->SetArrowThickness(t); }, [&](varnel60::LineWidth* w) { L->SetArrowWidthURI(w); });
        if (from->getArrowAngle(number))
            L->SetArrowAngle(number);
        if (from->getArrowLength(number))
            L->SetArrowLength(number * f);
        if (from->getDotDiameter(number))
            L->SetDotDiameter(number * f);
        if (from->getArrowPlacement(code))
            L->SetArrowPlacement(code == 0 ? varnel60::eAnn3DDimensionArrowPlacementOut
                                           : varnel60::eAnn3DDimensionArrowPlacementIn);
        style = nullptr;
        if (from->getExtensionLine(style))
            ConvertLineStyle(
                *this, style, [&](const Array<double>& c) { L->SetExtensionColour(c); },
                [&](const varnel60::eAnn3DLineType& t) { L->SetExtensionLineType(t); },
                [&](double t) { L->SetExtensionThickness(t); },
                [&](varnel60::LineWidth* w) { L->SetExtensionWidthURI(w); });
        code = 0;
        if (from->getSuppressed(code) && code != 0)
            L->SetSuppressed(true);
        varnel60::eAnn3DLeaderAttachmentEnum attachment;
        if (from->getLeaderAttachment(code) &&
            FromTable(code,
                      {varnel60::eAnn3DLeaderAttachmentEnumTop, varnel60::eAnn3DLeaderAttachmentEnumMiddle,
                       varnel60::eAnn3DLeaderAttachmentEnumBottom},
                      attachment))
            L->SetLeaderAttachment(attachment);
        // Code 0 turns jogging on and 2 leaves it to the application. Other codes, 1 among them,
        // set nothing.
        if (from->getExtensionJogging(code) && (code == 0 || code == 2))
            L->SetExtensionJogging(code == 0 ? varnel60::eAnn3DExtensionJoggingEnumOn
                                             : varnel60::eAnn3DExtensionJoggingEnumApplication);
        if (from->getExtensionJogDefinition(code) && (code == 1 || code == 2))
            L->SetExtensionJogDefinition(code == 1 ? varnel60::eAnn3DExtensionJogDefinitionEnumStartAngle
                                                   : varnel60::eAnn3DExtensionJogDefinitionEnumEndAngle);
        if (from->getExtensionJogAngle(number))
            L->SetExtensionJogAngle(number);
        const double* jogs = nullptr;
        count = 0;
        // Jogs stay as stored: the export writes them unscaled too.
        if (from->getJogs(count, jogs))
            for (int j = 0; j + 2 < count; j += 3)
                if (varnel60::VectorField* jog = L->AddJog())
                    jog->SetContent(Vector(jogs[j], jogs[j + 1], jogs[j + 2]));
        varnel60::eAnn3DHalfArrowEnum half;
        if (from->getHalfArrow(code) &&
            FromTable(code,
                      {varnel60::eAnn3DHalfArrowEnumLeft, varnel60::eAnn3DHalfArrowEnumRight,
                       varnel60::eAnn3DHalfArrowEnumFull},
                      half))
            L->SetHalfArrow(half);
        v[0] = 0.0, v[1] = 0.0, v[2] = 0.9;
        if (from->getDirection(v))
            L->SetDirection(Vector(v[0], v[1], v[2]));
        // Lengths in the file's units, the rest as stored.
        const struct
        {
            // Getters and setters are paired as member pointers, and the length flag decides about
            // scaling. A new real property needs just a row here, with the flag set if it is
            // measured in file units.
            int (RynkPMILeader::*get)(double&) const;
            Result (varnel60::Ann3DLeader::*set)(const double&);
            bool length;
        } reals[] = {{&RynkPMILeader::getArrowOutsideLength, &varnel60::Ann3DLeader::SetArrowOutsideLength, true},
                     {&RynkPMILeader::getLineTextGap, &varnel60::Ann3DLeader::SetLineTextGap, true},
                     {&RynkPMILeader::getExtensionLineGap, &varnel60::Ann3DLeader::SetExtensionLineGap, true},
                     {&RynkPMILeader::getAllAroundSymbolSize, &varnel60::Ann3DLeader::SetAllAroundSymbolSize, true},
                     {&RynkPMILeader::getExtensionLineExtension,
                      &varnel60::Ann3DLeader::SetExtensionLineExtension, false},
                     {&RynkPMILeader::getExtensionJogStart, &varnel60::Ann3DLeader::SetExtensionJogStart, false},
                     {&RynkPMILeader::getExtensionJogEnd, &varnel60::Ann3DLeader::SetExtensionJogEnd, false},
                     {&RynkPMILeader::getTextOverStubFactor, &varnel60::Ann3DLeader::SetTextOverStubFactor, false},
                     {&RynkPMILeader::getTextOverLeaderFactor, &varnel60::Ann3DLeader::SetTextOverLeaderFactor,
                      false}};
        for (const auto& r : reals)
            if ((from->*r.get)(number))
                (L->*r.set)(r.length ? number * f : number);
        const struct
        {
            int (RynkPMILeader::*get)(int&) const;
            Result (varnel60::Ann3DLeader::*set)(const bool&);
        } flags[] = {{&RynkPMILeader::getPerpendicularToStub, &varnel60::Ann3DLeader::SetPerpendicularToStub},
                     {&RynkPMILeader::getPerpendicularToTerminator,
                      &varnel60::Ann3DLeader::SetPerpendicularToTerminator},
                     {&RynkPMILeader::getOffsetCentre, &varnel60::Ann3DLeader::SetOffsetCentre}};
        // These flags are only ever switched on; an explicit 0 leaves the host default.
        for (const auto& flag : flags)
            if ((from->*flag.get)(code) && code != 0)
                (L->*flag.set)(true);
        code = 0;
        if (from->getExtensionJogOut(code) && code != 0)
            L->SetExtensionJogOut(1.0);
        // Radius to centre is taken as read, off included.
        if (from->getRadiusToCentre(code))
            L->SetRadiusToCentre(code != 0);
        code = -1;
        // Code 0 is the side and 1 the underline; another code leaves the attachment unset.
        if (from->getStubAttachment(code) && (code == 0 || code == 1))
            L->SetStubAttachment(code == 0 ? varnel60::eAnn3DStubAttachmentEnumSide
                                           : varnel60::eAnn3DStubAttachmentEnumUnderline);
    }
    // Terminator from the attributes when the toolkit has no leaders.
    const String* terminator = tn == 0 ? AttributeText(attributes, "Terminator") : nullptr;
    Vector point;
    // There may still be a leader here, made from a drawn polyline or polygon. The point goes to
    // the first one if it has no terminator yet, and no leader is created just to hold it.
    if (terminator && ReadCommaTriple(*terminator, point))
        if (varnel60::Ann3DLeader* first = display->GetLeader(0))
            if (!first->HasTerminator())
                first->SetTerminator(point * f);
}

} // namespace rynadapter
