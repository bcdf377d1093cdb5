// The display of one reference geometry: layer, name, colour, visibility, line or point display, general
// attributes, reference sets and identifier; the toolkit's getters first, the entity's "RYNTK MULTICAD"
// attributes where they fail.
#include <cstdlib>
#include <memory>

#include "common/ReferenceGeometryStyles.h"
#include "common/StringConversions.h"
#include "plugin/LayerFilters.h"
#include "pmi_reader/AttributeValues.h"
#include "reader/RYNReader.h"
#include "ryntk/RynkPMIEntity.h"

namespace rynadapter
{
using varnel_api::Array;
using varnel_api::ObjectHandle;
using varnel_api::Result;
using varnel_api::String;

namespace
{
constexpr int kPixels = 1;
constexpr int kMetres = 0;
// Four colours of four values each and the shininess: 4 * 4 + 1 = 17, with the shininess at index
// 16.
constexpr int kFullColour = 17;

bool AttributeInt(GenericAttributeMap& attributes, const char* key, int& value)
{
    const String* text = AttributeText(attributes, key);
    return text && ReadLeadingInt(*text, value);
}

// The items of an attribute split at ","; none when it is absent or empty.
Array<String> AttributeItems(GenericAttributeMap& attributes, const char* key)
{
    // An empty text is caught before the split, so callers can take an empty array as "not given".
    // Single items can still be empty, as in "A,,B".
    const String* text = attributes.Find(String(key));
    return text && !text->IsEmpty() ? text->Split(String(",")) : Array<String>();
}

// The property group of the geometry, made with its first property.
class GeometryProperties
{
public:
    GeometryProperties(varnel60::Geometry* geometry, Result& out) : m_geometry(geometry), m_out(out) {}
    void Add(varnel60::Property* property)
    {
        // A group the geometry already has is used before a new one is added. The pointer is kept,
        // so later properties land in the same group, and a geometry without properties gets none.
        if (!m_group)
            m_group = m_geometry->GetPropertyGroup() ? m_geometry->GetPropertyGroup() : m_geometry->AddPropertyGroup();
        m_out.Merge(m_group->AddProperty(property));
    }

private:
    varnel60::Geometry* m_geometry;
    Result& m_out;
    varnel60::PropertyGroup* m_group = nullptr;
};

// Colour values in the toolkit's order: ambient, diffuse, specular, emission (red, green, blue, alpha
// each) and the shininess. The count of values that were given: 17 from the toolkit, else the attribute's.
int ReadColour(const RynkPMIReferenceGeometry* from, GenericAttributeMap& attributes, double values[kFullColour])
{
    // The toolkit's colour counts only when all five getters succeed. One failure drops the whole
    // set and turns to the attribute.
    if (from->getMaterialAmbientColour(values) && from->getMaterialDiffuseColour(values + 4) &&
        from->getMaterialSpecularColour(values + 8) && from->getMaterialEmissionColour(values + 12) &&
        from->getMaterialShininess(values[16]))
        return kFullColour;
    // The getters that succeeded before the failing one have already written their values, so
    // everything is cleared before the attribute is read.
    for (int k = 0; k < kFullColour; ++k)
        values[k] = 0.0;
    const Array<String> items = AttributeItems(attributes, "RYNTK MULTICAD COLOR");
    const int count = static_cast<int>(items.Count());
    // Items past the 17th are not stored, and an item that does not start with a number becomes 0.
    // The text "0.2,0.4,0.6,1" fills the ambient group and gives a count of 4.
    for (int k = 0; k < count && k < kFullColour; ++k)
        values[k] = std::atof(items[static_cast<std::size_t>(k)].ToUTF8().c_str());
    return count;
}

Array<double> Rgb(const double* v)
{
    // The fourth value of the group, its alpha, is left out; the caller takes the alpha of the
    // diffuse group alone.
    return Array<double>{v[0], v[1], v[2]};
}
} // namespace

// Each item is looked up on its own, so one geometry can take its layer from the toolkit and its
// colour from an attribute. Properties go through one GeometryProperties object, which also merges
// their errors into the result.
Result RYNReader::ConvertReferenceGeometryDisplay(RynkPMIEntity* entity, GenericAttributeMap& attributes,
                                                  varnel60::Geometry* geometry)
{
    Result out;
    if (!entity || !geometry || !entity->isOfSubType(RynkPMIReferenceGeometry::classTypeID))
        return out;
    auto* from = static_cast<RynkPMIReferenceGeometry*>(entity);
    GeometryProperties properties(geometry, out);

    // The layer is sought in three places: the layer filters, the entity, the attribute. Each is
    // asked only when the ones before it gave nothing, and a negative number in the end makes no
    // layer property.
    int layer = GetLayerFilterId(entity);
    if (layer == -1 && !from->getLayer(layer) && !AttributeInt(attributes, "RYNTK MULTICAD LAYER", layer))
        layer = -1;
    if (layer >= 0)
    {
        auto* made = new varnel60::Layer();
        made->SetValue(layer);
        properties.Add(made);
    }

    RynkString rynkName;
    String name;
    // The attribute replaces a name the getter could not give, not one that is empty. An empty
    // name is not set, so a name the geometry already has is kept.
    if (entity->getName(rynkName))
        ToVARNELString(rynkName, name);
    else if (const String* attribute = attributes.Find(String("RYNTK MULTICAD NAME")))
        name = *attribute;
    if (!name.IsEmpty())
        geometry->SetName(name);

    double colour[kFullColour] = {};
    // The colour is filled as far as whole groups of four were given. Ten values, for example, set
    // ambient, diffuse and alpha from the first eight, leave the last two unused and report the
    // colour as incomplete.
    const int colourCount = ReadColour(from, attributes, colour);
    // Fewer than one group of values makes no colour: an empty one would say nothing.
    if (colourCount >= 4)
    {
        auto* made = new varnel60::Colour();
        made->SetAmbient(Rgb(colour));
        if (colourCount >= 8)
        {
            made->SetDiffuse(Rgb(colour + 4));
            made->SetAlpha(colour[7]);
        }
        if (colourCount >= 12)
            made->SetSpecular(Rgb(colour + 8));
        if (colourCount >= 16)
            made->SetEmissive(Rgb(colour + 12));
        if (colourCount >= kFullColour)
            made->SetShininess(colour[16]);
        properties.Add(made);
    }
    // One to three values make no colour but are still reported; no values at all means no colour
    // was given and is not an error.
    if (colourCount >= 1 && colourCount != kFullColour)
        out.AddError(529, 2, String("Geometry \"") + name + String("\" has incomplete colour information."));

    // Visible unless stated otherwise. Only the hidden state gets a property, so its absence means
    // visible.
    int visible = 1;
    if (!from->getVisibility(visible) && !AttributeInt(attributes, "RYNTK MULTICAD VISIBILITY", visible))
    {
        // The export writes the hidden state as text.
        const String* text = attributes.Find(String("RYNTK MULTICAD VISIBILITY"));
        if (text && *text == String("FALSE"))
            visible = 0;
    }
    if (visible == 0)
    {
        auto* made = new varnel60::Visibility();
        made->SetValue(false);
        properties.Add(made);
    }

    // Held by a unique pointer because the paths below may end without using it; it is then freed
    // on return.
    auto lineDisplay = std::make_unique<varnel60::LineDisplay>();
    double pixels = -1.0, metres = -1.0;
    int widthType = -1;
    double widthValue = 0.0;
    RynkString widthName;
    // The type decides which of the two measures is filled. The other keeps -1, and with a type
    // that is neither pixels nor metres both do.
    const bool hasWidthValue = from->getWidth(widthType, widthValue) != 0;
    if (hasWidthValue && widthType == kPixels)
        pixels = widthValue;
    else if (hasWidthValue && widthType == kMetres)
        metres = widthValue;
    const bool hasWidthName = from->getWidthName(widthName) != 0;
    // A name alone is enough to ask for a line width, in which case both measures are still -1.
    varnel60::LineWidth* width = hasWidthValue || hasWidthName ? GetLineWidth(pixels, metres, widthName) : nullptr;
    if (width)
        lineDisplay->SetWidthURI(ObjectHandle(width));

    bool displayed = false;
    auto addLineDisplay = [&]()
    {
        // Gives the line display away, after which the pointer is empty. It must run at most once
        // per geometry, which the displayed flag ensures for the last use below.
        properties.Add(lineDisplay.release());
        displayed = true;
    };
    auto addPointDisplay = [&](const varnel60::ePointStyleEnum& style)
    {
        auto* made = new varnel60::PointDisplay();
        made->SetStyle(style);
        properties.Add(made);
        displayed = true;
    };
    // These three start without a value and may be read only after ReferenceStyleOf returned true
    // for them.
    varnel60::ePointStyleEnum pointStyle;
    varnel60::eLineStyleEnum lineStyle;
    varnel60::eLineThicknessEnum thickness;
    // The line display with whichever of the style and thickness was found.
    auto addLineStyle = [&](bool styled, bool thick)
    {
        if (styled)
            lineDisplay->SetStyle(lineStyle);
        if (thick)
            lineDisplay->SetThickness(thickness);
        if (styled || thick)
            addLineDisplay();
    };
    int drawType = -1, drawWidth = -1;
    const bool hasType = from->getDrawStyleType(drawType) != 0;
    const bool hasWidth = from->getDrawStyleWidth(drawWidth) != 0;
    const bool lineLike = geometry->Is(varnelClassLine) || geometry->Is(varnelClassPlane) ||
                          geometry->Is(varnelClassCoordinateSystem);
    // One answer from the toolkit is enough to leave the attribute aside, even if the code it gave
    // is in none of the style tables.
    if (hasType || hasWidth)
    {
        // The point styles are tried first, whatever the kind of geometry. A type found there
        // makes a point display and the draw width is not used; any other type is looked up among
        // the line styles.
        if (hasType && ReferenceStyleOf(kReferencePointStyles, drawType, pointStyle))
            addPointDisplay(pointStyle);
        else
            addLineStyle(hasType && ReferenceStyleOf(kReferenceLineStyles, drawType, lineStyle),
                         hasWidth && ReferenceStyleOf(kReferenceLineThicknesses, drawWidth, thickness));
    }
    else
    {
        const Array<String> items = AttributeItems(attributes, "RYNTK MULTICAD DRAW STYLE");
        int style = -1, thicknessCode = -1;
        if (!items.IsEmpty())
        {
            // The attribute holds the style first and the thickness, if given, second.
            ReadLeadingInt(items[0], style);
            if (items.Count() > 1)
                ReadLeadingInt(items[1], thicknessCode);
            if (geometry->Is(varnelClassRefPoint))
            {
                // The attribute numbers point styles 8 lower than the table does: a 2 in the text
                // is looked up as 10.
                if (ReferenceStyleOf(kReferencePointStyles, style + 8, pointStyle))
                    addPointDisplay(pointStyle);
            }
            else if (lineLike)
                addLineStyle(ReferenceStyleOf(kReferenceLineStyles, style, lineStyle),
                             ReferenceStyleOf(kReferenceLineThicknesses, thicknessCode, thickness));
        }
        else if (lineLike)
        {
            // With no draw style from either source, lines, planes and coordinate systems are
            // shown solid in normal thickness. Circles and cylinders do not get this default, only
            // a known width further down.
            lineDisplay->SetStyle(varnel60::eLineStyleEnumSolid);
            lineDisplay->SetThickness(varnel60::eLineThicknessEnumNormal);
            addLineDisplay();
        }
    }
    // A curve or surface whose width is known keeps it even without a draw style.
    if (!displayed && width && !geometry->Is(varnelClassRefPoint))
        addLineDisplay();

    int attributeCount = 0;
    from->numGeneralAttributes(attributeCount);
    for (int i = 0; i < attributeCount; ++i)
        ConvertGeneralAttribute(entity, i, geometry);

    // The attribute can name several sets, separated by commas. Empty items are skipped, so "A,,B"
    // links the geometry to two sets.
    for (const String& set : AttributeItems(attributes, "RYNTK MULTICAD REFSET"))
        if (!set.IsEmpty())
            geometry->AddPropertyURI(ObjectHandle(GetGeometrySet(set)));

    AddPMIIdentifier(geometry, entity);
    return out;
}

} // namespace rynadapter
