// Display styling that every annotation converter shares: colour texts, the document's shared line
// widths, outlines with their per-side styles, and the plane an annotation's 2D content lies in.
#include <cmath>

#include "common/StringConversions.h"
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
// Takes both letter cases, so 'b' and 'B' both give 11. The -1 for other characters lets
// ParseColourText tell a bad digit from a real 0.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Zero, negative and NaN widths all give an empty text, which GetLineWidth takes as "not set". The
// 16 significant digits keep widths that differ only slightly apart in its key.
String WidthText(double value)
{
    return value > 0.0 ? String::Format("%.16g", value) : String();
}

// The widths of a toolkit object (metres, pixels, name) as a shared line width, by the line-width rule.
template <typename T> varnel60::LineWidth* WidthOf(RYNReader& reader, const T* styled)
{
    // Both start at -1 so that a getter which writes nothing leaves the width unset. The first
    // argument of getWidth picks the unit: 1 for pixels, 0 for metres.
    double pixels = -1.0, metres = -1.0;
    RynkString name;
    styled->getWidth(1, pixels);
    styled->getWidth(0, metres);
    styled->getWidth(name);
    // Written as !(x > 0.0) so that NaN counts as unset too. A name alone is enough to ask for a
    // line width.
    if (!(pixels > 0.0) && !(metres > 0.0) && name.isEmpty())
        return nullptr;
    return reader.GetLineWidth(pixels, metres, name);
}

// Colour, style, thickness and width, which outlines and their side styles share; true when any was set.
bool ConvertStyle(RYNReader& reader, const RynkPMIAnnotationOutlineStyle* from,
                  varnel60::Ann3DOutlineStyle* to)
{
    // Records whether the toolkit object carried any styling, so that the callers can drop an
    // object that would say nothing.
    bool used = false;
    RynkString text;
    double colour[4];
    if (from->getColour(text) && !text.isEmpty() && RYNReader::ParseColourText(text, colour))
    {
        to->SetColour(Array<double>{colour[0], colour[1], colour[2], colour[3]});
        used = true;
    }
    // Style 0 counts as unset here: it neither reaches the host object nor marks it as used.
    int style = 0;
    if (from->getStyle(style) && style != 0)
    {
        to->SetStyle(RYNReader::MapLineStyle(style));
        used = true;
    }
    int thickness = -1;
    if (from->getThickness(thickness) && thickness != -1)
    {
        // The host keeps the thickness as a number: the code of the mapped value (-1 unset).
        to->SetThickness(RYNReader::MapTextLineThickness(thickness).GetValue());
        used = true;
    }
    if (varnel60::LineWidth* width = WidthOf(reader, from))
    {
        to->SetWidthURI(width);
        used = true;
    }
    return used;
}

// A vector no longer than 1e-10 has no usable direction and would blow up in the division, so the
// fallback is returned. A NaN length fails the comparison and ends there as well.
Vector Unit(const Vector& v, const Vector& fallback)
{
    const double length = v.Length();
    return length > 1e-10 ? v * (1.0 / length) : fallback;
}
} // namespace

// Reads "0x00" followed by blue, green and red: "0x000080FF" gives the fields 0, 128 and 255, so
// the colour becomes red 1.0, green about 0.502, blue 0.0 and alpha 1.0. On false the colour array
// is left untouched.
bool RYNReader::ParseColourText(const RynkString& text, double colour[4])
{
    char* narrow = nullptr;
    int length = 0;
    text.getString(narrow, length);
    if (!narrow)
        return false;
    // Exactly "0x00" and three pairs (blue, green, red); anything else, non-ASCII included, is no colour.
    int fields[3] = {-1, -1, -1};
    // The length test comes first, so the indexed reads here and in the loop stay inside the ten
    // characters.
    bool ok = length == 10 && narrow[0] == '0' && (narrow[1] == 'x' || narrow[1] == 'X') &&
              narrow[2] == '0' && narrow[3] == '0';
    for (int k = 0; ok && k < 3; ++k)
    {
        const int high = HexDigit(narrow[4 + 2 * k]), low = HexDigit(narrow[5 + 2 * k]);
        ok = high >= 0 && low >= 0;
        fields[k] = high * 16 + low;
    }
    // The toolkit allocated this buffer, so it goes back through the toolkit's own release. That
    // happens before the check of ok, so rejected texts are released as well.
    RynkEntityFactory::deleteMemory(narrow);
    if (!ok)
        return false;
    colour[0] = fields[2] / 255.0;
    colour[1] = fields[1] / 255.0;
    colour[2] = fields[0] / 255.0;
    colour[3] = 1.0;
    return true;
}

// Returns one shared object per combination of name, metres and pixels, so equal styles point at
// the same line width. Null means that nothing was set, or that a new one is needed and there is
// no document to hold it.
varnel60::LineWidth* RYNReader::GetLineWidth(double pixels, double metres, const RynkString& name)
{
    String nameText;
    ToVARNELString(name, nameText);
    const String metreText = WidthText(metres), pixelText = WidthText(pixels);
    if (nameText.IsEmpty() && metreText.IsEmpty() && pixelText.IsEmpty())
        return nullptr;
    // A width named "Thin" with 0.5 metres and 2 pixels has the key "Thin_0.5_2". The number texts
    // hold no underscore, so the last two always separate the parts, even when the name has
    // underscores of its own.
    const String key = nameText + String("_") + metreText + String("_") + pixelText;
    if (varnel60::LineWidth* const* found = LineWidthsByKey.Find(key))
        return *found;
    if (!Document)
        return nullptr;
    // Made with their owners, which take them.
    if (!LineWidthList)
        LineWidthList = new varnel60::LineWidthList(Document);
    // The list must exist by now, because it is passed to the constructor as the owner of the new
    // width.
    auto* width = new varnel60::LineWidth(LineWidthList);
    if (!nameText.IsEmpty())
        width->SetName(nameText);
    if (!pixelText.IsEmpty())
        width->SetPixels(pixels);
    if (!metreText.IsEmpty())
        width->SetMeters(metres);
    LineWidthsByKey.Add(key, width);
    return width;
}

// Gives an object only when the toolkit outline supplied at least one setting. An `out` that is
// already filled is left alone, so callers must pass a null pointer to get a result.
Result RYNReader::ConvertAnnotationOutline(RynkPMIAnnotationOutline* outline,
                                           varnel60::AnnotationOutline*& out)
{
    if (!outline || out || !Document)
        return Result();
    auto* made = new varnel60::AnnotationOutline();
    bool used = false;
    int type = 0;
    if (outline->getType(type))
    {
        made->SetType(MapOutlineType(type));
        used = true;
    }
    // The call stands on the left of || on purpose: with `used` first, an outline whose type was
    // read would skip its colour, style, thickness and width.
    used = ConvertStyle(*this, outline, made) || used;
    double offset = 0.0;
    if (outline->getDoubleOffset(offset))
    {
        made->SetDoubleOffset(offset);
        used = true;
    }
    // Visible is preset to 1 and filled to 0, and just the departures from these values are
    // written.
    int flag = 1;
    if (outline->getVisible(flag) && flag == 0)
    {
        made->SetVisible(false);
        used = true;
    }
    flag = 0;
    if (outline->getFilled(flag) && flag != 0)
    {
        made->SetFilled(true);
        used = true;
    }
    RynkString text;
    double colour[4];
    if (outline->getFillColour(text) && !text.isEmpty() && ParseColourText(text, colour))
    {
        made->SetFillColour(Array<double>{colour[0], colour[1], colour[2], colour[3]});
        used = true;
    }
    using Side = int (RynkPMIAnnotationOutline::*)(RynkPMIAnnotationOutlineStyle*&) const;
    using Setter = Result (varnel60::AnnotationOutline::*)(varnel60::Ann3DOutlineStyle*);
    // Pairs each side's getter with the matching setter, so one loop serves all four sides.
    const struct
    {
        Side get;
        Setter set;
    } sides[] = {{&RynkPMIAnnotationOutline::getTop, &varnel60::AnnotationOutline::SetTop},
                 {&RynkPMIAnnotationOutline::getBottom, &varnel60::AnnotationOutline::SetBottom},
                 {&RynkPMIAnnotationOutline::getLeft, &varnel60::AnnotationOutline::SetLeft},
                 {&RynkPMIAnnotationOutline::getRight, &varnel60::AnnotationOutline::SetRight}};
    for (const auto& side : sides)
    {
        RynkPMIAnnotationOutlineStyle* style = nullptr;
        varnel60::Ann3DOutlineStyle* converted = nullptr;
        if ((outline->*side.get)(style) && style)
            ConvertOutlineStyle(style, converted);
        if (converted)
        {
            (made->*side.set)(converted);
            used = true;
        }
    }
    // No side style can be attached here, since attaching one sets `used`; the delete therefore
    // concerns the bare outline alone.
    if (!used)
    {
        delete made;
        return Result();
    }
    Document->AddAttribOwner(made);
    out = made;
    return Result();
}

// The style is not registered with the document, unlike a whole outline; it is handed to the
// caller, which attaches it to a side.
Result RYNReader::ConvertOutlineStyle(RynkPMIAnnotationOutlineStyle* style, varnel60::Ann3DOutlineStyle*& out)
{
    if (!style || out)
        return Result();
    auto* made = new varnel60::Ann3DOutlineStyle();
    if (ConvertStyle(*this, style, made))
        out = made;
    else
        delete made;
    return Result();
}

// The origin and axes are read as well as written: where the toolkit gives no frame, the caller's
// values are the starting point. `planeFound` becomes true for a display plane only, not for a
// visual frame.
void RYNReader::ComputeAnnotationFrame(RynkPMIAnnotation* annotation, Vector& origin, Vector& x, Vector& y,
                                       Vector& z, double unitFactor, bool& planeFound)
{
    planeFound = false;
    if (annotation && !annotation->isOfType(142))
    {
        double o[3] = {0.0, 0.0, 0.0}, direction[3] = {1.0, 0.0, 0.0}, normal[3] = {0.0, 0.0, 1.0};
        double p1[3] = {1.0, 0.0, 0.0}, p2[3] = {0.0, 1.0, 0.0};
        if (annotation->getDisplayPlane(o, direction, normal))
        {
            // The display plane's origin stays in the file's units: the export writes none of its own.
            planeFound = true;
            origin = Vector(o[0], o[1], o[2]);
            x = Unit(Vector(direction[0], direction[1], direction[2]), Vector(1.0, 0.0, 0.0));
            z = Unit(Vector(normal[0], normal[1], normal[2]), Vector(0.0, 0.0, 1.0));
            // The product z * x completes a right-handed frame; swapping the factors would turn y
            // round.
            y = z * x;
        }
        else
        {
            // The visual frame consists of points, not directions, so the origin is subtracted.
            // With the origin at (10,0,0) and p1 at (10,5,0), x is (0,5,0) and then (0,1,0) once
            // normalised.
            if (annotation->getVisualFrame(o, p1, p2))
            {
                origin = Vector(o[0], o[1], o[2]);
                x = Vector(p1[0], p1[1], p1[2]) - origin;
                y = Vector(p2[0], p2[1], p2[2]) - origin;
            }
            x = Unit(x, Vector(1.0, 0.0, 0.0));
            y = Unit(y, Vector(0.0, 1.0, 0.0));
            z = x * y;
            // The unit factor applies to the origin alone, because the axes are already unit
            // directions.
            origin = origin * unitFactor;
        }
    }
    // Parallel axes, such as x and y both (1,0,0), give a zero z. All three axes are then reset
    // together, since replacing z alone would not make a frame. A NaN length is caught too.
    if (!(z.Length() > 1e-10))
    {
        x = Vector(1.0, 0.0, 0.0);
        y = Vector(0.0, 1.0, 0.0);
        z = Vector(0.0, 0.0, 1.0);
    }
    // Each NaN coordinate is zeroed on its own, so the valid ones keep their values.
    for (std::size_t k = 0; k < 3; ++k)
        if (std::isnan(origin[k]))
            origin[k] = 0.0;
}

} // namespace rynadapter
