/*
 * Turns an annotation into text strokes, or into a circle on its display. BuildStrokes picks the
 * texts by the annotation's class and gathers them as one list of items, either borrowed from the
 * annotation or made here from plain strings. StrokeItems strokes that list into breaks and points
 * and hands back the widest line and the line count, from which BuildStrokes sets the frame size.
 * A circle centre leaves this path: BuildCircle sets the size itself and adds a curve to the
 * display, leaving both stroke arrays untouched.
 */
#include "pmi_tess/PMITessGenericFrame.h"

#include <memory>
#include <vector>

namespace rynadapter
{
namespace
{
// A circle centre smaller than this has no circle.
constexpr double kSmallestDiameter = 1e-8;

using MadeItems = std::vector<std::unique_ptr<varnel60::Ann3DTextItem>>;

// Empty content still makes an item; a caller that wants none must test the string first, as the
// part name branch does.
void AddMadeItem(MadeItems& made, const varnel_api::String& content)
{
    std::unique_ptr<varnel60::Ann3DTextItem> item(new varnel60::Ann3DTextItem());
    if (!item)
        return;
    item->SetContent(content);
    made.push_back(std::move(item));
}

// The texts of an attribute or bundle dressing note: its names, then what its references hold.
template <class N>
void AddAttributeItems(const N& note, MadeItems& made)
{
    // A missing name or an unresolved reference still adds an item with empty text, so the list
    // holds one item per name and per reference, in order.
    for (std::size_t i = 0; i < note.NumberOfAttributeNames(); ++i)
    {
        varnel_api::String text;
        if (const varnel60::StringField* name = note.GetAttributeName(i))
            name->GetContent(text);
        AddMadeItem(made, text);
    }
    for (std::size_t i = 0; i < note.NumberOfAttributeReferences(); ++i)
    {
        varnel_api::String text;
        if (const varnel_api::Object* target = note.ResolveAttributeReference(i))
            target->GetContent(text);
        AddMadeItem(made, text);
    }
}

PMITessFrame::TextItems NomenclatureItems(const varnel60::Ann3DText* nomenclature)
{
    return nomenclature ? nomenclature->GetItems() : PMITessFrame::TextItems();
}
} // namespace

PMITessGenericFrame::PMITessGenericFrame(varnel_api::Object* annotation, varnel60::Ann3DDisplay* display)
    : PMITessFrame(annotation, display)
{
    m_ownAnchor = varnel60::eAnn3DOriginAnchorEnumTopLeft;
}

int PMITessGenericFrame::BuildStrokes(varnel_api::Array<int>& breaks, varnel_api::Array<float>& points)
{
    varnel_api::Object* a = m_annotation;
    if (!a)
        return 1;
    // The items of the annotation's own text are borrowed; those made here are freed when done.
    TextItems borrowed;
    // Owns the made items. It has to outlive the stroking below, because madeItems holds raw
    // pointers to them.
    MadeItems made;
    if (a->Is(varnelClassMaterialSpec))
        borrowed = NomenclatureItems(varnel60::MaterialSpec::Cast(a)->GetNomenclature());
    else if (a->Is(varnelClassPartSpec))
    {
        varnel_api::String name = varnel60::PartSpec::Cast(a)->GetItemName();
        if (!name.IsEmpty())
            AddMadeItem(made, name);
    }
    else if (a->Is(varnelClassProcessSpec))
        borrowed = NomenclatureItems(varnel60::ProcessSpec::Cast(a)->GetNomenclature());
    else if (a->Is(varnelClassAttributeNote))
        AddAttributeItems(*varnel60::AttributeNote::Cast(a), made);
    else if (a->Is(varnelClassBundleDressingNote))
        AddAttributeItems(*varnel60::BundleDressingNote::Cast(a), made);
    else if (a->Is(varnelClassCircleCentre))
        return BuildCircle(*varnel60::CircleCentre::Cast(a));
    else
        return 1;

    TextItems madeItems;
    for (const auto& item : made)
        madeItems.Append(item.get());
    // No branch above fills both lists, so this picks the one in use; when both are empty the
    // frame size is left as it was and no strokes are added.
    const TextItems& items = !borrowed.IsEmpty() ? borrowed : madeItems;
    if (items.IsEmpty())
        return 1;
    double widest = 0.0;
    int lines = 0;
    StrokeItems(items, breaks, points, &widest, &lines);
    // In layout units, as placement reads the frame's size.
    m_frameWidth = widest * m_textWidth;
    // With 3 lines, a spacing of 1.5 and a text height of 2 the frame is 9 high.
    m_frameHeight = lines * m_lineSpacing * m_textHeight;
    return 1;
}

int PMITessGenericFrame::StrokeItems(const TextItems& items, varnel_api::Array<int>& breaks,
                                     varnel_api::Array<float>& points, double* widestLine, int* lineCount)
{
    float pen = 0.2f, widest = 0.0f;
    int lines = 0;
    StrokeTextItems(items, &pen, static_cast<float>(m_textHeight), static_cast<float>(m_textWidth), &lines,
                    &widest, breaks, points, -1.0f, 1.0f, nullptr, nullptr);
    *widestLine = widest;
    *lineCount = lines;
    return 1;
}

int PMITessGenericFrame::BuildCircle(const varnel60::CircleCentre& centre)
{
    const double diameter = centre.GetDiameter();
    // The negated comparison turns away NaN as well, which a plain less-than test would let
    // through.
    if (!(diameter >= kSmallestDiameter))
        return 0;
    m_frameWidth = m_frameHeight = diameter;
    if (!m_display)
        return 1;
    // A display without construction geometry gets one for its circle.
    varnel60::ConstructionGeometry* geometry =
        m_display->NumberOfGeometries() > 0 ? m_display->GetGeometry(0) : m_display->AddGeometry();
    auto* circle = geometry ? new varnel60::Circle() : nullptr;
    if (!circle)
        return 1;
    circle->SetOrigin(centre.GetPosition());
    circle->SetZAxis(centre.GetNormalDirection());
    circle->SetXAxis(centre.GetAxisDirection());
    circle->SetRadius(diameter * 0.5);
    // A curve the geometry did not accept is still owned here and has to be freed.
    if (!geometry->AddCurve(circle).Ok())
        delete circle;
    return 1;
}

} // namespace rynadapter
