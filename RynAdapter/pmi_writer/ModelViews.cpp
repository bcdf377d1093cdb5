// Product views of usage ModelView as toolkit model views: camera, background, style, validation counts,
// exploded flag, and the associations that record what each occurrence of the view shows.
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "common/LocaleNumbers.h"
#include "common/PMIClassNames.h"
#include "common/StringConversions.h"
#include "common/ValidationTables.h"
#include "pmi_writer/RYNPMIWriterNew.h"
#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkHierarchy.h"
#include "ryntk/RynkPMIEntity.h"
#include "writer/RYNWriter.h"

namespace rynadapter
{
using varnel_api::Array;
using varnel_api::Object;
using varnel_api::Result;
using varnel_api::String;
using varnel_api::Vector;
using namespace varnel60;

namespace
{
// The entity type asked of the factory for a model view.
constexpr int kModelViewType = 124;
constexpr int kUserDefinedSymbol = 116;
// Marks a user-defined symbol as a part transform, through setPMIType.
constexpr int kPartTransformType = 276;
// The entity type put in a reference that stands for a part instead of an annotation or geometry.
// ConvertOccurrences also tests for it to tell part locations from others.
constexpr int kPartEntity = 55;
constexpr int kPartLinkId = 5;
// Association codes for what a view shows and what it hides. A transform is tied to the view with
// the shown code even when its occurrence is hidden.
constexpr int kShown = 10;
constexpr int kHidden = 100;
// Associates a transform with the part or path it belongs to.
constexpr int kTransformOf = 11;
constexpr int kRootLocation = 14;
constexpr int kBadViewSeverity = 2;

// What an occurrence stands for in a view. ConvertOccurrences picks the kind once, mainly from the
// last instance of the occurrence, and the kind then decides how the path is built and which
// association is written.
enum class Kind
{
    Geometry,
    Location,
    Group,
    Annotation,
    Instance,
    RootPart,
    Skipped
};

RynkString Text(const String& text)
{
    return RynkString(text.ToUTF8().c_str());
}

// Reads an optional vector: absent, failed or not finite leaves the start value.
template <typename Read> void Optional(bool has, Read read, Vector& out)
{
    // Reads into a local first, so a read that fails halfway can't disturb the start value.
    Vector v;
    if (has && read(v).Ok() && std::isfinite(v.X()) && std::isfinite(v.Y()) && std::isfinite(v.Z()))
        out = v;
}

// Formats an optional colour and returns false when it is absent or its read fails. Missing
// components stay 1 and those after the fourth are ignored, so {0.2, 0.4} is formatted as 0.2,
// 0.4, 1, 1.
template <typename Read> bool ReadColour(bool has, Read read, char (&text)[RYNPMIWriterNew::kColourTextSize])
{
    Array<double> values;
    if (!has || !read(values).Ok())
        return false;
    double colour[4] = {1, 1, 1, 1};
    for (std::size_t k = 0; k < 4 && k < values.Count(); ++k)
        colour[k] = values[k];
    RYNPMIWriterNew::FormatColour(colour, text);
    return true;
}

int EntityId(const RynkPMIEntity* entity)
{
    // This start value is what the caller gets if the entity supplies no id.
    int id = -1;
    entity->getId(id);
    return id;
}

int CadType(const RynkPMIEntity* entity)
{
    int type = 0;
    entity->getCadType(type);
    return type;
}

// Points a reference at an entity by id and type. It copies the id the entity has now, so the id
// must be set before this call.
void Name(RynkPMIReference& reference, const RynkPMIEntity* entity)
{
    reference.setEntityId(EntityId(entity));
    reference.setEntityType(CadType(entity));
}

// The text between the end of the first `open` and the last `close`; empty when they do not bound one.
std::string Between(const std::string& text, const char* open, const char* close)
{
    // Takes "12" out of "Face[@ID='12']" when open is "ID='" and close is "']".
    const std::size_t start = text.find(open);
    const std::size_t end = text.rfind(close);
    if (start == std::string::npos || end == std::string::npos)
        return std::string();
    const std::size_t from = start + std::char_traits<char>::length(open);
    // The last close may lie before the end of the open text. Without this test the subtraction
    // would wrap round to a huge length.
    return end > from ? text.substr(from, end - from) : std::string();
}

} // namespace

// Returns 1 unless a visibility property says otherwise. A null usage or one without properties
// counts as visible, and a single false property is enough to hide it.
int RYNPMIWriterNew::IsOccurrenceVisible(StructureUsage* usage)
{
    PropertyGroup* group = usage ? usage->GetPropertyGroup() : nullptr;
    if (!group)
        return 1;
    for (std::size_t i = 0; i < group->NumberOfProperties(); ++i)
        if (Property* p = group->GetProperty(i))
            if (p->Is(varnelClassVisibility) && !Visibility::Cast(p)->GetValue())
                return 0;
    return 1;
}

// Stores an occurrence's transform on the node as a user-defined symbol whose matrix is kept as
// text, and fills out with a reference to it. It returns false for a null argument or when the
// factory yields no such symbol. A content that isn't 16 numbers does not fail; the
// default-constructed transform is written instead.
bool RYNPMIWriterNew::CreatePartTransform(Transform* transform, RynkUnitHierarchy* node, double unitsFactor,
                                          RynkPMIReference* out)
{
    if (!transform || !node || !out)
        return false;
    Array<double> content;
    transform->GetContent(content);
    double m[16];
    varnel_api::Transf host;
    if (content.Count() == 16)
    {
        for (std::size_t i = 0; i < 16; ++i)
            m[i] = content[i];
        host = varnel_api::Transf::FromMatrix4x4(m);
    }
    // Fills m in both cases, which matters when the content was not usable and m is still
    // uninitialised.
    host.ToMatrix4x4(m);
    // The matrix is held row by row here, so the translation sits in elements 3, 7 and 11. Only
    // those are lengths: with a factor of 1000, a 0.5 in m[3] becomes 500 and the rotation part is
    // unchanged.
    for (int row = 0; row < 3; ++row)
        m[row * 4 + 3] *= unitsFactor;
    // The index swaps rows and columns: i = 1 takes m[4] and i = 12 takes m[3]. The translation
    // therefore ends up at positions 12 to 14 of the text.
    String matrix;
    {
        // The numbers are separated by commas, so a locale with a decimal comma would make the
        // list unreadable. The guard must cover the whole loop.
        const CLocaleGuard cLocale;
        // Column by column, as the import reads it.
        for (int i = 0; i < 16; ++i)
            matrix = matrix + String::Format(i ? ",%f" : "%f", m[(i % 4) * 4 + i / 4]);
    }
    RynkPMIEntity* made = RynkEntityFactory::createPMI(kUserDefinedSymbol, node);
    auto* entity = dynamic_cast<RynkPMIUserDefinedSymbol*>(made);
    if (!entity)
    {
        // An entity of an unexpected type still carries the reference given by the factory, which
        // has to be released before leaving.
        if (made)
            made->unref();
        return false;
    }
    // The node holds it.
    entity->unref();
    entity->setPMIType(kPartTransformType, RynkString("Part Transform"));
    const double zero[3] = {0, 0, 0};
    entity->setVisualFrame(zero, zero, zero);
    entity->setName(RynkString("Part Transform"));
    entity->addAttrProperty(RynkString("TRANSFORMATION_MATRIX"), Text(matrix), 0);
    entity->addAttrProperty(RynkString("RelativeTransform"), RynkString("1"), 0);
    // Its own entity number, so that two transforms of one node stay two.
    entity->setId(m_entityCounter++);
    // Has to follow setId, because the reference copies the id.
    Name(*out, entity);
    return true;
}

// Ties the parts behind a usage's representations to the view. With a transform, the transform is
// linked to both the part and the view, and the part's own membership is added only on request;
// without one, the part is linked directly. The return value is that of the last association made,
// or 1 when there was nothing to write.
int RYNPMIWriterNew::AddPartReferences(int code, StructureUsage* usage, RynkPMIReference* modelViewRef,
                                       RynkPMIReference* partTransform, int writeMembership)
{
    if (!m_exportReferences || !usage || !modelViewRef)
        return 1;
    int last = 1;
    for (std::size_t i = 0; i < usage->NumberOfRepresentationURIs(); ++i)
    {
        Object* representation = usage->ResolveRepresentationURI(i);
        int id = -1;
        // A representation that doesn't resolve or has no application id is passed over; the
        // others are still written.
        if (!representation || !RYNWriter::GetIdFromApplicationRef(representation, id) || id < 0)
            continue;
        RynkPMIReference part;
        part.setEntityId(id);
        part.setEntityType(kPartEntity);
        RynkReferenceLink link;
        const auto* named = dynamic_cast<const DescriptionObject*>(representation);
        const String name = named ? named->GetName() : String();
        // The link text joins the name, a fixed part and the id: "Bracket" with id 42 gives
        // "Bracket.part;0;42". A representation without a name gives ".part;0;42".
        link.setReferenceId(kPartLinkId, Text(name + String::Format(".part;0;%d", id)));
        part.addLink(link);
        if (partTransform)
        {
            last = m_node->addPMIAssociation(kTransformOf, *partTransform, part);
            last = m_node->addPMIAssociation(kShown, *partTransform, *modelViewRef);
            if (writeMembership)
                last = m_node->addPMIAssociation(code, part, *modelViewRef);
        }
        else
            last = m_node->addPMIAssociation(code, part, *modelViewRef);
    }
    return last;
}

// Records one part occurrence in the view, together with its transform and visibility. There are
// two routes: through the ids of its representations when part authoring is on and it has some,
// otherwise through the path the caller has built.
void RYNPMIWriterNew::AddOccurrenceReferences(Occurrence* occurrence, RynkUnitHierarchy* node, RynkPMIReference& path,
                                              RynkPMIReference& modelViewRef, int viewVisible, double unitsFactor,
                                              Result& result)
{
    if (!occurrence || !node)
        return;
    // Stays null when the occurrence has no transform or when creating it failed. In the second
    // case an error is recorded and the occurrence is still associated, just without a transform.
    std::unique_ptr<RynkPMIReference> transform;
    if (Transform* t = occurrence->GetTransform())
    {
        transform = std::make_unique<RynkPMIReference>();
        if (!CreatePartTransform(t, node, unitsFactor, transform.get()))
        {
            transform.reset();
            result.AddError(1, kBadViewSeverity,
                            String("The part transform of ") + ObjectLabel(occurrence) + String(" is not converted"));
        }
    }
    const int visible = IsOccurrenceVisible(occurrence);
    const int code = visible ? kShown : kHidden;
    // With a transform, membership is written only if the occurrence's visibility differs from the
    // view's. In a visible view (1) a hidden occurrence (0) gets a hidden association, while a
    // visible one has the transform's two links alone. Without a transform, membership is always
    // written.
    if (m_owner->GetPartAuthoringMode() != 0 && occurrence->HasRepresentationURIs())
        AddPartReferences(code, occurrence, &modelViewRef, transform.get(), transform ? viewVisible != visible : 1);
    else if (transform)
    {
        AddNodeAssociation(node, kTransformOf, *transform, path);
        AddNodeAssociation(node, kShown, *transform, modelViewRef);
        // The same rule for the path route: the path is linked to the view itself only when its
        // visibility departs from the view's.
        if (viewVisible != visible)
            AddNodeAssociation(node, code, path, modelViewRef);
    }
    else
        AddNodeAssociation(node, code, path, modelViewRef);
}

// Creates the toolkit view and fills it from the product view. out stays null when the view can't
// be made, which the caller must test because the result need not show a failure. The new view is
// given to the caller and registered before the camera is read, so out is set even on the early
// return for a missing view control.
Result RYNPMIWriterNew::ConvertModelView(ProductView* view, RynkPMIModelView*& out)
{
    Result result;
    out = nullptr;
    if (!view || !m_node)
        return result;
    RynkPMIEntity* made = RynkEntityFactory::createPMI(kModelViewType, m_node);
    auto* mv = dynamic_cast<RynkPMIModelView*>(made);
    if (!mv)
    {
        if (made)
            made->unref();
        return result;
    }
    // The node holds the view from here on, so the factory's reference is given back while mv
    // stays in use.
    mv->unref();
    out = mv;
    // One number serves as both the view id and the entity id, and it also makes up the fallback
    // name.
    const int id = static_cast<int>(m_modelViewCounter++);
    mv->setViewId(id);
    mv->setId(id);
    const String name = view->GetName();
    if (!name.IsEmpty())
    {
        RynkString text;
        // A name that can't be converted is replaced by one such as "ModelView7" for id 7. A view
        // with an empty name is left unnamed.
        mv->setName(ToRynkPMIString(name, text, m_owner) ? text : Text(String::Format("ModelView%d", id)));
    }
    // Removed before adding, so that a view converted again maps to its newest toolkit view.
    ModelViewMap.Remove(view);
    ModelViewMap.Add(view, mv);
    const double f = UnitsFactor();

    // Having no view control reference is accepted without a message. A reference that doesn't
    // lead to a view control is reported, and the display style, validation counts and exploded
    // flag are then not written.
    if (view->HasViewControlRef())
    {
        Object* resolved = view->ResolveViewControlRef();
        ViewControl* control = resolved && resolved->Is(varnelClassViewControl) ? ViewControl::Cast(resolved) : nullptr;
        if (!control)
        {
            result.AddError(1, kBadViewSeverity, String("ModelView does not have viewControlRef"));
            return result;
        }
        ConvertCamera(control, mv, f, result);
    }
    if (view->HasDisplayControlRef())
        if (Object* resolved = view->ResolveDisplayControlRef())
            if (resolved->Is(varnelClassDisplayControl))
            {
                const DisplayControl* display = DisplayControl::Cast(resolved);
                // A drawing style without a row here leaves the toolkit's style untouched.
                const struct
                {
                    const eDrawingStyleType& style;
                    int code;
                } styles[] = {{eDrawingStyleTypeShaded, 0},
                              {eDrawingStyleTypeShadedWithEdges, 1},
                              {eDrawingStyleTypeHidden, 2},
                              {eDrawingStyleTypeHiddenMarked, 3},
                              {eDrawingStyleTypeWireframe, 4}};
                for (const auto& row : styles)
                    if (display->GetDrawingStyle() == row.style)
                        mv->setStyle(row.code);
                // Smooth shading is the only shading style passed on.
                if (display->GetShading() == eShadingStyleTypeSmooth)
                    mv->setShadingStyle(1);
            }
    if (const RYNWriter::PropertyArray* properties = m_owner->GetValidationProperties(view))
        for (Property* property : *properties)
        {
            // Other kinds of validation property, and counts that don't match the version for this
            // node, are passed over.
            if (!property || !property->Is(varnelClassValidationCount) ||
                !m_owner->MatchValidationVersion(m_node, property))
                continue;
            const ValidationCount* count = ValidationCount::Cast(property);
            std::int64_t code = 0;
            // A count that the table doesn't know is skipped, since the toolkit identifies counts
            // by number.
            if (PMIWriterValidationTables.ValidationCountTable.FindCode(count->GetCount(), code))
                mv->addValidationCount(static_cast<int>(code), count->GetValue());
        }
    // Unlike the leader flags, a false value is written too, as 0, when the attribute is present.
    if (view->HasExploded())
        mv->setExploded(view->GetExploded() ? 1 : 0);
    return result;
}

// Collects eye, target, up and view direction from the sources the view control may hold, then
// writes them to the view. Later sources override earlier ones: orthographic, perspective, then
// the view matrix. All of this is done in the host's units, and the factor f is applied only as
// the eye and target points are written.
void RYNPMIWriterNew::ConvertCamera(ViewControl* control, RynkPMIModelView* mv, double f, Result& result)
{
    // A zero length means "not given" for these vectors, and the tests below depend on it. Don't
    // start them with any other value.
    Vector eye, target, up, direction;
    double distance = 0;
    if (const ViewPort* port = control->GetViewPort())
    {
        Array<double> high, low;
        if (port->HasViewPortHigh() && port->GetViewPortHigh(high).Ok() && port->GetViewPortLow(low).Ok() &&
            high.Count() >= 2 && low.Count() >= 2 && std::isfinite(low[1] - high[1]))
            distance = std::fabs(low[1] - high[1]) * 0.5 / std::tan(0.2443461f);
        char corners[4][kColourTextSize];
        // The background needs all four corners. The chain stops at the first one that can't be
        // read, and then no background is written.
        if (ReadColour(port->HasBottomLeftBackgroundColour(), [&](Array<double>& v) { return port->GetBottomLeftBackgroundColour(v); }, corners[0]) &&
            ReadColour(port->HasBottomRightBackgroundColour(), [&](Array<double>& v) { return port->GetBottomRightBackgroundColour(v); }, corners[1]) &&
            ReadColour(port->HasTopLeftBackgroundColour(), [&](Array<double>& v) { return port->GetTopLeftBackgroundColour(v); }, corners[2]) &&
            ReadColour(port->HasTopRightBackgroundColour(), [&](Array<double>& v) { return port->GetTopRightBackgroundColour(v); }, corners[3]))
            mv->setBackgroundColour(RynkString(corners[0]), RynkString(corners[1]), RynkString(corners[2]),
                                    RynkString(corners[3]));
    }
    // An orthographic view gives a direction but no eye position. Unless a later source supplies
    // one, the eye is placed near the end of this method.
    if (const Orthographic* ortho = control->GetOrthographic())
    {
        Optional(ortho->HasViewTo(), [&](Vector& v) { return ortho->GetViewTo(v); }, target);
        Optional(ortho->HasViewVertical(), [&](Vector& v) { return ortho->GetViewVertical(v); }, up);
        Optional(ortho->HasViewDirection(), [&](Vector& v) { return ortho->GetViewDirection(v); }, direction);
        mv->addAttrProperty(RynkString("ModelViewCameraType"), RynkString("Orthographic"), 0);
    }
    if (const Perspective* perspective = control->GetPerspective())
    {
        Optional(perspective->HasViewFrom(), [&](Vector& v) { return perspective->GetViewFrom(v); }, eye);
        Optional(perspective->HasViewTo(), [&](Vector& v) { return perspective->GetViewTo(v); }, target);
        Optional(perspective->HasViewVertical(), [&](Vector& v) { return perspective->GetViewVertical(v); }, up);
        // Eye and target that are both zero or closer than 1e-5 define no line of sight. The
        // target then moves to the origin and the eye to (0, 0, 1), and the Y axis is used as up
        // only if the view gave none.
        if ((eye.Length() == 0 && target.Length() == 0) || Vector::Equal(eye, target, 1e-5))
        {
            target = Vector();
            eye = Vector(0, 0, 1);
            if (up.Length() == 0)
                up = Vector(0, 1, 0);
        }
        else
            direction = target - eye;
        mv->addAttrProperty(RynkString("ModelViewCameraType"), RynkString("Perspective"), 0);
    }
    Array<double> matrix;
    // A complete view matrix takes precedence: it replaces up, direction and eye. The target keeps
    // the value read earlier.
    if (control->HasViewMatrix() && control->GetViewMatrix(matrix).Ok() && matrix.Count() == 16)
    {
        double m[16];
        for (std::size_t i = 0; i < 16; ++i)
            m[i] = matrix[i];
        // The second row of the matrix holds the up axis, and the third row is the axis opposite
        // to the viewing direction, hence the minus sign.
        up = Vector(m[4], m[5], m[6]);
        direction = -Vector(m[8], m[9], m[10]);
        double a[16];
        for (int i = 0; i < 16; ++i)
            a[i] = m[i];
        a[3] = a[7] = a[11] = 0;
        const varnel_api::Transf b = varnel_api::Transf::FromMatrix4x4(m) * varnel_api::Transf::FromMatrix4x4(a).Inverse();
        eye = -Vector(b(0, 3), b(1, 3), b(2, 3));
    }
    // The unit vector from the target towards the eye, used below to place an eye that wasn't
    // given.
    Vector w;
    if (direction.Length() == 0)
    {
        w = eye - target;
        // With neither a direction nor two distinct points nothing can be derived. This is
        // recorded and the method carries on, so the view still gets its other values.
        if (w.Length() == 0)
            result.AddError(1, kBadViewSeverity, String("NULL View Direction"));
        else
            w.Normalise();
        direction = w;
    }
    else
    {
        w = -direction;
        w.Normalise();
    }
    up.Normalise();
    direction.Normalise();
    // Computed from unit vectors, which is why up and direction are normalised first. It starts at
    // 0 so that a defined value is written in any case.
    double angle = 0;
    EyeRotationAngle(direction, up, angle);
    mv->setEyeDirection(direction.X(), direction.Y(), direction.Z(), angle);
    const Vector scaledTarget = target.Length() == 0 ? Vector() : target * f;
    mv->setTargetPoint(scaledTarget.X(), scaledTarget.Y(), scaledTarget.Z());
    if (eye.Length() == 0)
    {
        // The eye on the view direction at the view port's distance (0.25 without one).
        if (distance == 0)
            distance = 0.25;
        // With target (0, 0, 0), direction (0, 0, -1) and no view port, w is (0, 0, 1) and the eye
        // is (0, 0, 0.25). A factor of 1000 then writes it as (0, 0, 250), so the default distance
        // is in the host's units.
        eye = distance * w + target;
    }
    const Vector scaledEye = eye * f;
    mv->setEyePosition(scaledEye.X(), scaledEye.Y(), scaledEye.Z());
}

// Turns the text of an occurrence's first instance URI into a path to an entity in an external
// reference. The part starting with "id=" leads to the external reference and its NGID, and the
// last part gives the entity's type and number. The path is changed only after every check has
// passed, so on false the caller's path is as it was.
bool RYNPMIWriterNew::LocationReference(Occurrence* occurrence, RynkPMIReference& path)
{
    String uri;
    occurrence->GetInstanceURI(0, uri);
    const std::string text = uri.ToUTF8();
    // Searching backwards from position 0 makes this a prefix test.
    if (text.rfind("#VARNEL", 0) != 0 || text.find("NGID-doc") == std::string::npos)
        return false;
    const Array<String> parts = uri.Split(String("(/)"));
    if (parts.Count() == 0)
        return false;
    std::string idText;
    for (const String& part : parts)
    {
        const std::string p = part.ToUTF8();
        if (p.rfind("id=", 0) == 0)
        {
            idText = p.substr(3);
            break;
        }
    }
    const std::string last = parts[parts.Count() - 1].ToUTF8();
    Object* root = occurrence->GetRoot();
    if (idText.empty() || last.empty() || !root)
        return false;
    // The id is looked up from the occurrence's own root object and must lead to an external
    // reference; anything else means the URI can't be used.
    Object* resolved = root->ResolveId(String(idText.c_str()));
    if (!resolved || !resolved->Is(varnelClassExternalReference))
        return false;
    const String ngid = ExternalReference::Cast(resolved)->GetNGID();
    // The type name is the text before the bracket: "Face[@ID='12']" gives "Face" and the number
    // 12. Without a bracket the whole part is taken, but the missing number then makes the method
    // return false.
    const std::string typeName = last.substr(0, last.find('['));
    int entityId = 0;
    RynkString ngidText;
    if (ngid.IsEmpty() || typeName.empty() || !WholeInt(Between(last, "ID='", "']"), entityId) ||
        !ToRynkPMIString(ngid, ngidText, m_owner))
        return false;
    path.setPath(ngidText);
    path.setEntityId(entityId);
    path.setEntityType(GetViewReferenceEntityType(String(typeName.c_str())));
    return true;
}

// Converts the product views whose usage is a model view. For each one it makes the view, then
// handles the root location, the section and the occurrences in turn. The occurrences need the
// finished view, because their associations refer to its id and type.
Result RYNPMIWriterNew::ConvertProductViews()
{
    Result result;
    if (!m_owner || !m_view || !m_node)
        return result;
    RYNWriter::ObjectArray* views = nullptr;
    m_owner->GetModelViews(m_view, views);
    if (!views)
        return result;
    for (Object* object : *views)
    {
        if (!object || !object->Is(varnelClassProductView))
            continue;
        ProductView* view = ProductView::Cast(object);
        if (!IsModelViewUsage(view->GetUsage()))
            continue;
        RynkPMIModelView* mv = nullptr;
        const Result made = ConvertModelView(view, mv);
        // Merged before the test, so the messages of a view that did convert are kept as well.
        result.Merge(made);
        // A view that failed ends the views (the warnings of a view without camera or direction do not).
        if (!made.Ok())
            return result;
        // A null view without a failed result is reported here, and the loop goes on to the next
        // view.
        if (!mv)
        {
            result.AddError(1, kBadViewSeverity,
                            String("The model view ") + ObjectLabel(view) + String(" is not converted"));
            continue;
        }
        ConvertRootLocation(view);
        // The section becomes a member of the view, named by its id and type.
        if (view->HasSectionURI())
            if (RynkPMIEntity* section = ConvertSection(view, result))
                mv->addMember(EntityId(section), CadType(section), RynkString(), -1);
        ConvertOccurrences(view, mv, result);
    }
    return result;
}

// Works on the view's first occurrence. The first instance group among its instances supplies a
// folder, and the location text of each representation is parsed into that folder. Without
// representations or a folder nothing is written.
void RYNPMIWriterNew::ConvertRootLocation(ProductView* view)
{
    Occurrence* root = view->NumberOfOccurrences() > 0 ? view->GetOccurrence(0) : nullptr;
    if (!root || root->NumberOfRepresentationURIs() == 0)
        return;
    GDEInstanceGroup* group = nullptr;
    // The condition on group ends the search at the first instance group found.
    for (std::size_t i = 0; !group && i < root->NumberOfInstanceURIs(); ++i)
        if (Object* object = root->ResolveInstanceURI(i))
            if (object->Is(varnelClassGDEInstanceGroup))
                group = GDEInstanceGroup::Cast(object);
    RynkPMIFolder* container = nullptr;
    ConvertGDEInstanceGroup(group, container, false, true);
    if (!container)
        return;
    for (std::size_t r = 0; r < root->NumberOfRepresentationURIs(); ++r)
    {
        Object* object = root->ResolveRepresentationURI(r);
        Representation* representation =
            object && object->Is(varnelClassRepresentation) ? Representation::Cast(object) : nullptr;
        // Just the first compound representation is consulted for the location.
        CompoundRep* compound = representation && representation->NumberOfCompoundReps() > 0
                                    ? representation->GetCompoundRep(0)
                                    : nullptr;
        // The handles of a compound representation live only while the document does: the text that
        // locates it is its external reference.
        String location;
        if (compound && compound->HasExternalRefURI())
            compound->GetExternalRefURI(location);
        ParseLocationReference(location, container, kRootLocation, m_node);
    }
}

// Writes what each occurrence of the view shows. An occurrence is first classified, then the
// instances leading to it are turned into a path of links, and finally the path is given its
// entity and associated with the view. An occurrence that fits no kind is passed over.
void RYNPMIWriterNew::ConvertOccurrences(ProductView* view, RynkPMIModelView* mv, Result& result)
{
    const Array<Occurrence*> occurrences = view->GetOccurrences();
    const double f = UnitsFactor();
    // The first occurrence speaks for the view as a whole. The part occurrences after it are
    // compared with this value, so that just the differences in visibility need an association.
    int viewVisible = 1;
    for (std::size_t i = 0; i < occurrences.Count(); ++i)
    {
        Occurrence* occurrence = occurrences[i];
        if (!occurrence)
            continue;
        if (i == 0)
            viewVisible = IsOccurrenceVisible(occurrence);
        const std::size_t n = occurrence->NumberOfInstanceURIs();
        Object* last = n ? occurrence->ResolveInstanceURI(n - 1) : nullptr;
        Kind kind = Kind::Skipped;
        // The order of these tests matters. Geometry wins over any instance, and an instance that
        // is named but doesn't resolve counts as a location, which lets the tests after it use
        // last without a null check.
        if (occurrence->NumberOfGeometryURIs() > 0)
            kind = Kind::Geometry;
        else if (n > 0 && !last)
            kind = Kind::Location;
        else if (n > 0 && last->Is(varnelClassGDEInstanceGroup))
            kind = Kind::Group;
        else if (n > 0 && last->IsSubClass(varnelClassAnn3DInstance))
            kind = Kind::Annotation;
        else if (n > 0 && IsInstanceOrProductInstance(last))
            kind = Kind::Instance;
        else if (n == 0 && i == 0)
            kind = Kind::RootPart;
        if (kind == Kind::Skipped)
            continue;

        // Created afresh for each occurrence, since links pile up on the path.
        RynkPMIReference mvRef, path;
        Name(mvRef, mv);
        // For these kinds the last instance is the thing shown, not a step towards it. With three
        // instances ending in an annotation, the path gets links for the first two. All three
        // kinds imply n > 0, so n - 1 can't wrap.
        const bool leaveLast = kind == Kind::Group || kind == Kind::Annotation || kind == Kind::Location;
        const std::size_t walked = leaveLast ? n - 1 : n;
        RynkHierarchy* lastNode = nullptr;
        bool first = true;
        for (std::size_t k = 0; k < walked; ++k)
        {
            Object* instance = occurrence->ResolveInstanceURI(k);
            if (!instance)
                continue;
            RynkHierarchy* node = m_owner->FindInstanceNode(instance);
            // When the first resolved instance isn't directly below the view's node, the stretch
            // from that node to the instance's parent goes in first. Instances are exempt, as
            // their number of links is compared with n further down.
            if (first && kind != Kind::Instance && node && node->getParent() && node->getParent() != m_node)
                RYNWriter::BuildReferencePath(m_node, node->getParent(), path);
            first = false;
            RynkReferenceLink link;
            link.setNode(node);
            path.addLink(link);
            lastNode = node;
        }
        // Completes the path built above with an entity and associates it with the view as shown.
        // It changes path, so it is meant to be called once per occurrence.
        auto shown = [&](const RynkPMIEntity* entity) {
            Name(path, entity);
            AddNodeAssociation(m_node, kShown, path, mvRef);
        };
        switch (kind)
        {
        case Kind::Geometry:
        {
            Object* object = occurrence->ResolveGeometryURI(0);
            auto* geometry = object && object->IsSubClass(varnelClassGeometry) ? Geometry::Cast(object) : nullptr;
            if (!geometry)
                break;
            // Geometry that has already been converted can be associated at once.
            if (RynkPMIEntity** entity = m_owner->GeometryEntityMap.Find(geometry))
            {
                shown(*entity);
                break;
            }
            // Otherwise the view is queued under its geometry, in an array made for the first view
            // that waits. The view's node is noted as well, replacing any earlier entry.
            Array<RynkPMIEntity*>** waiting = PendingGeometryViewMap.Find(geometry);
            if (!waiting)
                waiting = &PendingGeometryViewMap.Add(geometry, new Array<RynkPMIEntity*>())->second;
            (*waiting)->Append(mv);
            m_owner->EntityNodeMap.Remove(mv);
            m_owner->EntityNodeMap.Add(mv, m_node);
            break;
        }
        case Kind::Annotation:
        {
            // The instance is only a usage; what it shows is the object it refers to. Annotations
            // and other objects are looked up in separate maps, and one that has no entity there
            // is left out.
            Object* shownObject = StructureUsage::Cast(last)->ResolveInstancedURI();
            RynkPMIEntity* const* entity = nullptr;
            if (shownObject && shownObject->IsSubClass(varnelClassAnnotation3D))
                entity = m_owner->AnnotationEntityMap.Find(Annotation3D::Cast(shownObject));
            else if (shownObject)
                entity = m_owner->GroupEntityMap.Find(shownObject);
            if (entity && *entity)
                shown(*entity);
            break;
        }
        case Kind::Group:
        {
            RynkPMIFolder* folder = nullptr;
            ConvertGDEInstanceGroup(GDEInstanceGroup::Cast(last), folder, false, true);
            if (folder)
                shown(folder);
            break;
        }
        case Kind::Instance:
        {
            int links = 0;
            path.numLinks(links);
            // A count below n means some instance didn't resolve, and a missing last node leaves
            // nothing to point at. Either way the path would name the wrong part, so nothing is
            // written.
            if (static_cast<std::size_t>(links) != n || !lastNode)
                break;
            int id = -1;
            if (!lastNode->getId(id))
                id = -1;
            path.setEntityId(id);
            path.setEntityType(kPartEntity);
            AddOccurrenceReferences(occurrence, m_node, path, mvRef, viewVisible, f, result);
            break;
        }
        case Kind::Location:
            if (!LocationReference(occurrence, path))
                break;
            {
                // A location that turns out to be a part is handled like an instance, with
                // transform and visibility. Any other entity type is associated as shown.
                int type = 0;
                path.getEntityType(type);
                if (type == kPartEntity)
                    AddOccurrenceReferences(occurrence, m_node, path, mvRef, viewVisible, f, result);
                else
                    AddNodeAssociation(m_node, kShown, path, mvRef);
            }
            break;
        case Kind::RootPart:
        {
            if (!occurrence->HasPartURI())
                break;
            // Stays true only if each of the other occurrences present refers to geometry. A view
            // whose first occurrence is its sole one also keeps it true.
            bool othersShowGeometry = true;
            for (std::size_t k = 1; k < occurrences.Count(); ++k)
                if (occurrences[k] && occurrences[k]->NumberOfGeometryURIs() == 0)
                    othersShowGeometry = false;
            // The root part is recorded in two cases: its representations can be referenced under
            // part authoring, or it is hidden while the other occurrences all show geometry.
            // Otherwise no association is written for it.
            if (!((m_owner->GetPartAuthoringMode() != 0 && occurrence->HasRepresentationURIs()) ||
                  (IsOccurrenceVisible(occurrence) == 0 && othersShowGeometry)))
                break;
            int id = 0;
            if (!m_node->getId(id))
                id = 0;
            // The path has no links here, because a root part has no instances; the node's own id
            // identifies it.
            path.setEntityId(id);
            path.setEntityType(kPartEntity);
            AddOccurrenceReferences(occurrence, m_node, path, mvRef, viewVisible, f, result);
            break;
        }
        case Kind::Skipped:
            break;
        }
    }
}

} // namespace rynadapter
