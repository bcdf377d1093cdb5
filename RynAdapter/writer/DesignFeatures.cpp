// The design features of a view onto its node: the index of feature descriptions, groups, the order of
// the kinds and the parts every feature shares.
#include <cmath>

#include "common/StringConversions.h"
#include "common/VectorHelpers.h"
#include "config/ConfigOption.h"
#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkFeature.h"
#include "ryntk/RynkHierarchy.h"
#include "writer/RYNWriter.h"

namespace rynadapter
{
using namespace varnel60;
using varnel_api::Array;
using varnel_api::Object;
using varnel_api::Result;
using varnel_api::String;
using varnel_api::Vector;

namespace
{
// The code of location references that cannot be resolved.
constexpr int kUnresolvedReference = 519;

// Holds the made feature's one reference.
struct FeatureHold
{
    // The converters fill this through a reference parameter; it stays null when they make
    // nothing, and the destructor then does nothing. Whatever keeps the feature beyond the scope
    // needs a reference of its own by then. Pass the holder by reference: a copy would release the
    // same feature a second time.
    RynkFeature* feature = nullptr;
    ~FeatureHold()
    {
        if (feature)
            feature->unref();
    }
};
} // namespace

// Builds the text that error messages use to point at an element. A HoleFeature named M6 gives:
// design feature HoleFeature "M6"; without a name the quoted part is dropped. element must not be
// null.
String RYNWriter::FeatureLabel(Object* element)
{
    auto* described = DescriptionObject::Cast(element);
    const String name = described && described->HasName() ? described->GetName() : String();
    return String("design feature ") + element->GetClassName() +
           (name.IsEmpty() ? String() : String(" \"") + name + String("\""));
}

// Entry point for one view. The array belongs to the index, so it is not freed here, and it stays
// null for a view that owns no descriptions.
Result RYNWriter::ConvertFeatures(ProductRevisionView* view, RynkHierarchy* node)
{
    Result result;
    if (!view || !node)
        return result;
    ObjectArray* descriptions = nullptr;
    FindFeatureDescriptions(result, view, descriptions);
    if (descriptions)
        for (Object* object : *descriptions)
            ConvertFeatureDescriptions(result, FeatureDescriptions::Cast(object), node);
    return result;
}

// Looks the view up in a map from owner view to its descriptions. The first call scans the whole
// document and later calls just read the map, so descriptions added to the document after that
// call are not found. A view without an entry leaves the output as it was, which is why the caller
// starts it at null.
Result RYNWriter::FindFeatureDescriptions(Result& out, ProductRevisionView* view, ObjectArray*& descriptions)
{
    // Made once per export, also when the document holds none: views are many.
    if (!m_featureOwnerIndex)
    {
        m_featureOwnerIndex = new varnel_api::Map<Object*, ObjectArray*>;
        if (m_documentRoot && m_documentRoot->Is(varnelClassDocument))
            for (Object* object : m_documentRoot->GetElementsByClass(String("FeatureDescriptions")))
            {
                if (!object->Is(varnelClassFeatureDescriptions))
                    continue;
                Object* owner = FeatureDescriptions::Cast(object)->ResolveOwnerURI();
                if (!owner || !owner->Is(varnelClassProductRevisionView))
                    continue;
                // Several descriptions can name the same view as owner; they share one array, in
                // the order the document returns them.
                ObjectArray** entry = m_featureOwnerIndex->Find(owner);
                if (!entry)
                    entry = &m_featureOwnerIndex->Add(owner, new ObjectArray)->second;
                (*entry)->Append(object);
            }
    }
    if (ObjectArray** entry = m_featureOwnerIndex->Find(view))
        descriptions = *entry;
    return out;
}

// Descriptions with an application reference that yields an id become a feature group; otherwise
// their features go straight onto the node. The id read here merely decides between the two, and
// ConvertFeatureGroup reads it again to store it.
Result RYNWriter::ConvertFeatureDescriptions(Result& out, FeatureDescriptions* descriptions, RynkHierarchy* node)
{
    if (!descriptions || !node)
        return out;
    int id = -1;
    if (descriptions->NumberOfApplicationRefs() > 0 && GetIdFromApplicationRef(descriptions, id))
    {
        FeatureHold group;
        group.feature = RynkEntityFactory::createFeature(RynkFeatureGroup::classTypeID);
        if (group.feature)
            ConvertFeatureGroup(out, descriptions, static_cast<RynkFeatureGroup*>(group.feature), node);
        return out;
    }
    RynkEntityList* list = RynkEntityFactory::createEntityList(0);
    ConvertFeatureList(out, descriptions, list, node);
    for (int i = 0; i < list->count(); ++i)
        node->addFeature(static_cast<RynkFeature*>((*list)[i]));
    list->unref();
    return out;
}

// The group joins the node only if at least one feature was made, so an empty group leaves no
// trace there. In that case the holder in ConvertFeatureDescriptions releases the unused group.
Result RYNWriter::ConvertFeatureGroup(Result& out, FeatureDescriptions* descriptions, RynkFeatureGroup* group,
                                      RynkHierarchy* node)
{
    int id = -1;
    if (GetIdFromApplicationRef(descriptions, id))
        group->setId(id);
    // The descriptions element brings no references of its own to write, so the shared step gets
    // an empty list.
    PendingReferences none;
    ConvertFeatureCommon(out, descriptions, group, node, none);
    RynkEntityList* list = RynkEntityFactory::createEntityList(0);
    ConvertFeatureList(out, descriptions, list, node);
    if (list->count() > 0)
    {
        node->addFeature(group);
        for (int i = 0; i < list->count(); ++i)
            group->addFeature(static_cast<RynkFeature*>((*list)[i]));
    }
    list->unref();
    return out;
}

// Features are gathered by kind: threaded and hole features first, in their own order, then
// continuous joins, discrete joins, datums and surface additions. Document order across kinds is
// therefore not kept. The first loop calls FinishFeature itself, whereas the other converters end
// in FinishDesignFeature on their own.
Result RYNWriter::ConvertFeatureList(Result& out, FeatureDescriptions* descriptions, RynkEntityList* list,
                                     RynkHierarchy* node)
{
    auto keep = [list](FeatureHold& made) {
        if (made.feature)
            list->add(made.feature);
    };
    for (Feature* element : descriptions->GetFeatures())
    {
        if (!element)
            continue;
        // Holder and pending list are new for each element, so references left over from one
        // feature cannot end up on the next.
        FeatureHold made;
        PendingReferences pending;
        if (element->Is(varnelClassThreadedFeature))
            ConvertThreadedFeature(out, ThreadedFeature::Cast(element), made.feature, node, pending);
        else if (element->Is(varnelClassHoleFeature))
            ConvertHoleFeature(out, HoleFeature::Cast(element), made.feature, node, pending);
        else
            continue;
        if (made.feature)
            FinishFeature(out, element, made.feature, node, pending);
        keep(made);
    }
    for (ContinuousJoinDesignFeature* element : descriptions->GetContinuousJoinDesignFeatures())
    {
        FeatureHold made;
        ConvertContinuousJoin(out, element, made.feature, node);
        keep(made);
    }
    for (DiscreteJoinDesignFeature* element : descriptions->GetDiscreteJoinDesignFeatures())
    {
        FeatureHold made;
        ConvertDiscreteJoin(out, element, made.feature, node);
        keep(made);
    }
    for (DatumDesignFeature* element : descriptions->GetDatumDesignFeatures())
    {
        FeatureHold made;
        ConvertDatumFeature(out, element, made.feature, node);
        keep(made);
    }
    for (SurfaceAddDesignFeature* element : descriptions->GetSurfaceAddDesignFeatures())
    {
        FeatureHold made;
        ConvertSurfaceAdd(out, element, made.feature, node);
        keep(made);
    }
    return out;
}

// Must come after the faces have been taken out of pending, because whatever is left there is
// written as associated geometry or symbols. Flags the element does not have leave the toolkit
// feature as created.
Result RYNWriter::FinishFeature(Result& out, Feature* element, RynkFeature* feature, RynkHierarchy* node,
                                PendingReferences& pending)
{
    if (!element || !feature)
        return out;
    if (element->HasEditable())
        feature->setEditable(element->GetEditable() ? 1 : 0);
    if (element->HasSuppressed())
        feature->setSuppressed(element->GetSuppressed() ? 1 : 0);
    int id = -1;
    if (GetIdFromApplicationRef(element, id))
        feature->setId(id);
    return ConvertFeatureCommon(out, element, feature, node, pending);
}

Result RYNWriter::FinishDesignFeature(Result& out, DesignFeature* element, RynkFeature* feature,
                                      RynkHierarchy* node, PendingReferences& pending)
{
    if (!element || !feature)
        return out;
    int id = -1;
    if (GetIdFromApplicationRef(element, id))
        feature->setId(id);
    // Design features carry suppression as a property and not as a flag of the element. The first
    // such property decides; later ones are not looked at.
    if (PropertyGroup* group = element->GetPropertyGroup())
        for (Property* property : group->GetProperties())
            if (property && property->Is(varnelClassSuppression))
            {
                feature->setSuppressed(Suppression::Cast(property)->GetValue() ? 1 : 0);
                break;
            }
    String text;
    // The text is fetched inside the condition, so a present but empty revision is treated like a
    // missing one and not written. The design feature id below works the same way.
    if (element->HasRevision() && !(text = element->GetRevision()).IsEmpty())
        feature->setRevision(RynkString(ToRynkStringData(text)));
    if (element->HasDesignFeatureId() && !(text = element->GetDesignFeatureId()).IsEmpty())
        feature->setStringId(RynkString(ToRynkStringData(text)));
    return ConvertFeatureCommon(out, element, feature, node, pending);
}

Result RYNWriter::GetFeatureSubType(Result& out, Managed* element, int& code)
{
    // The position in this table is the code handed to createFeature: Rivet is 16, ResistanceWeld
    // 19. The code lists passed to MakeFeature and the literals 21 and 22 in ConvertSurfaceAdd
    // count on this order, so an entry inserted in the middle would shift them. A text that is not
    // listed leaves code unchanged, so callers set it to -1 first.
    static const char* const names[] = {
        "Threaded",     "Hole",           "ContinuousJoin", "AdhesiveBead", "ArcWeld",          "FilletWeld",
        "GrooveWeld",   "PlugSlotWeld",   "Datum",          "PinDatum",     "SurfaceDatum",     "MeasurementLocator",
        "DiscreteJoin", "AdhesiveDollop", "ArcSpotWeld",    "MechanicalClinch", "Rivet",        "WeldNut",
        "WeldStud",     "ResistanceWeld", "JointMark",      "AdhesiveFill", "SurfaceWeld",      "Group"};
    if (!element || !element->HasSubType())
        return out;
    const String text = element->GetSubType();
    for (int i = 0; i < static_cast<int>(sizeof names / sizeof names[0]); ++i)
        if (text == String(names[i]))
            code = i;
    return out;
}

// The last step for features and groups alike: name and description, then user data and general
// attributes as properties, then the references still pending.
Result RYNWriter::ConvertFeatureCommon(Result& out, Object* element, RynkFeature* feature, RynkHierarchy* node,
                                       PendingReferences& pending)
{
    if (!element || !feature)
        return out;
    double f = 1.0;
    GetUnitsPerMetre(m_currentUnits, f);
    if (auto* described = DescriptionObject::Cast(element))
    {
        String text;
        if (described->HasName())
            feature->setName(RynkString(ToRynkStringData(text = described->GetName())));
        if (described->HasDescription())
            feature->setDescription(RynkString(ToRynkStringData(text = described->GetDescription())));
    }
    ConfigOption* option = m_optionList ? m_optionList->Find(String("adapters/RYN/general/HiddenPropertyString")) : nullptr;
    String hiddenType = option ? option->GetStringValue() : String();
    if (hiddenType.IsEmpty())
        hiddenType = String("Hidden_Metadata");
    // Counts general attributes alone: with user data, general, general in the list, the two
    // general ones get 0 and 1.
    int attributeIndex = 0;
    if (auto* owner = AttribOwner::Cast(element))
        for (Attribute* attribute : owner->GetAttributes())
        {
            if (attribute && attribute->Is(varnelClassUserData))
            {
                auto* data = UserData::Cast(attribute);
                const String type = data->GetType();
                if (type == String("SubType"))
                    continue;
                for (UserValue* value : data->GetUserValues())
                {
                    if (!value)
                        continue;
                    String title = value->GetTitle(), text = value->GetValue();
                    // The last argument marks the property as hidden when the user data type
                    // equals the configured text, or Hidden_Metadata if the option is missing or
                    // empty.
                    feature->addProperty(RynkString(ToRynkStringData(title)), RynkString(ToRynkStringData(text)),
                                         type == hiddenType ? 1 : 0);
                }
            }
            else if (attribute && attribute->Is(varnelClassGeneralAttribute))
                out.Merge(ConvertGeneralAttribute(attributeIndex++, GeneralAttribute::Cast(attribute), feature));
        }
    for (GDEReference* reference : pending)
    {
        if (!reference)
            continue;
        // Implementation references stand for a drawn symbol; the other types name geometry the
        // feature belongs to.
        if (reference->GetType() == eGDERelationshipTypeImplementation)
            ConvertFeatureSymbol(out, reference, feature, f);
        else
        {
            RynkPMIReference converted;
            if (!ConvertFeatureReference(reference, node, converted))
                out.AddError(kUnresolvedReference, 2,
                             FeatureLabel(element) + String(": a reference does not resolve to a face or part"));
            // A reference that fails to convert is reported but still added. Type and id start at
            // -1, and a negative value is stored as 0, so the toolkit does not receive -1.
            int type = -1, id = -1;
            converted.getEntityType(type);
            converted.getEntityId(id);
            converted.setEntityType(type < 0 ? 0 : type);
            converted.setEntityId(id < 0 ? 0 : id);
            feature->addAssociatedGeometry(converted);
        }
    }
    return out;
}

// Fills out from the reference's locator and reports whether the target could be confirmed. A
// false return can leave out partly filled; ConvertFeatureCommon still uses it then, and
// TakeFaceReference goes by the entity type alone.
bool RYNWriter::ConvertFeatureReference(GDEReference* reference, RynkHierarchy* node, RynkPMIReference& out)
{
    LocatorRef* locator = nullptr;
    GetGDEReferenceLocator(reference, locator, true);
    if (!locator)
        return false;
    auto* target = dynamic_cast<RynkUnitHierarchy*>(node);
    if (!AddGDEReferencePath(reference, locator, out, target))
        return false;
    int groups = 0, entities = 0;
    if (!ConvertLocatorRef(locator, out, target, 1, groups, entities, m_lastInstanceNumber))
        return false;
    if (locator->ResolveLocationURI())
        return true;
    // A location text: each part it names must be a node of this export.
    String located;
    locator->GetLocationURI(located);
    const std::string text = located.ToUTF8();
    // A text that does not start with # or does not contain RYN-doc cannot be checked against this
    // export and counts as unresolved.
    if (text.empty() || text[0] != '#' || text.find("RYN-doc") == std::string::npos)
        return false;
    const std::string step = "part[@name='";
    for (std::size_t at = text.find(step); at != std::string::npos; at = text.find(step, at + 1))
    {
        // For part[@name='A'] followed by part[@name='B'], the loop looks up A and then B, and one
        // missing name fails the reference. A name without its closing quote and bracket fails as
        // well, and a text with no such step passes.
        const std::size_t from = at + step.size(), to = text.find("']", from);
        if (to == std::string::npos || !m_nodesByName ||
            !m_nodesByName->Find(String(text.substr(from, to - from).c_str())))
            return false;
    }
    return true;
}

// Follows the reference to an annotation instance, then needs both its display, which holds plane
// and curves, and its symbol, which holds the text. If one of them is missing or of another class,
// nothing is written. Text and curves are independent, so either can go over without the other.
void RYNWriter::ConvertFeatureSymbol(Result& out, GDEReference* reference, RynkFeature* feature, double f)
{
    Object* target = reference->ResolveTargetURI();
    if (!target || !target->Is(varnelClassAnn3DInstance))
        return;
    auto* instance = Ann3DInstance::Cast(target);
    Object* shown = instance->ResolveDisplayURI();
    Object* instanced = instance->ResolveInstancedURI();
    if (!shown || !shown->Is(varnelClassUserDefinedSymbolDisplay) || !instanced ||
        !instanced->Is(varnelClassUserDefinedSymbol))
        return;
    auto* display = UserDefinedSymbolDisplay::Cast(shown);
    auto* symbol = UserDefinedSymbol::Cast(instanced);

    String text;
    if (symbol->NumberOfUserDefinedSymbolTexts() > 1)
        out.AddError(1, 2, String("Should not have more than 1 UDSText elements"));
    if (Ann3DUserDefinedSymbolText* symbolText = symbol->GetUserDefinedSymbolText(0))
        if (Ann3DText* textObject = symbolText->GetText())
        {
            if (textObject->NumberOfItems() > 1)
                out.AddError(1, 2, String("Should not have more than 1 TextItems"));
            if (Ann3DTextItem* item = textObject->GetItem(0))
                text = item->GetContentText();
        }
    if (!text.IsEmpty())
    {
        // These axes serve when the display has no plane, and they are also the substitutes passed
        // to UnitOrWarn for an axis it cannot use.
        Vector origin(0, 0, 0), x(1, 0, 0), z(0, 0, 1);
        if (SurfacePosition* plane = display->GetDisplayPlane())
        {
            origin = plane->GetOrigin();
            x = UnitOrWarn(out, plane->GetXAxis(), Vector(1, 0, 0),
                           "Inapropriate Vector of Display Plane X Axis found.");
            z = UnitOrWarn(out, plane->GetZAxis(), Vector(0, 0, 1),
                           "Inapropriate Vector of Display Plane Z Axis found.");
        }
        // The order of the cross product matters: z (0, 0, 1) by x (1, 0, 0) gives y (0, 1, 0),
        // and swapping them would turn the label over.
        const Vector y = z * x;
        const double o[3] = {origin.X() * f, origin.Y() * f, origin.Z() * f};
        const double xs[3] = {x.X(), x.Y(), x.Z()};
        const double ys[3] = {y.X(), y.Y(), y.Z()};
        feature->setLabelParameters(RynkString(ToRynkStringData(text)), o, xs, ys,
                                    display->GetParallelToScreen() ? 1 : 0, display->GetTextHeight() * f);
    }

    // One set of arrays collects the curves of the display's geometries; the samplers append to
    // points and ends and carry count on from curve to curve. ends begins with 0 as the start of
    // the first polyline. A curve of an unsupported class is reported and the others still go
    // over.
    Array<double> points;
    Array<int> ends;
    ends.Append(0);
    int count = 0;
    for (ConstructionGeometry* geometry : display->GetGeometries())
        for (Curve* curve : geometry->GetCurves())
        {
            if (!curve)
                continue;
            if (curve->Is(varnelClassLine))
                out.Merge(SampleLine(f, Line::Cast(curve), points, ends, count));
            else if (curve->Is(varnelClassPolyLine))
                out.Merge(SamplePolyLine(f, PolyLine::Cast(curve), points, ends, count));
            else if (curve->Is(varnelClassCircle))
                out.Merge(SampleCircle(f, Circle::Cast(curve), points, ends, count));
            else if (curve->Is(varnelClassEllipse))
                out.Merge(SampleEllipse(f, Ellipse::Cast(curve), points, ends, count));
            else if (curve->Is(varnelClassBSplineCurve))
                out.Merge(SampleBSplineCurve(f, BSplineCurve::Cast(curve), points, ends, count));
            else
                out.AddError(6, 2, String("Unsupported Curve type found for Feature processing."));
        }
    // ends already holds its leading 0, so it is the points test that catches a display without
    // sampled curves.
    if (points.IsEmpty() || ends.IsEmpty())
        return;
    std::vector<float> values(points.begin(), points.end());
    feature->setPolylineData(static_cast<int>(ends.Count()), ends.Data(), static_cast<int>(values.size()),
                             values.data());
}

// Turns an entity into a face id and path if its location resolves to a reference still in pending
// and that reference converts to entity type 49. The reference is then removed, so it is used
// once: a second entity naming it gets false. In the other cases pending, id and path are
// unchanged.
bool RYNWriter::TakeFaceReference(Object* entity, RynkHierarchy* node, PendingReferences& pending, int& id,
                                  RynkString& path)
{
    if (!entity || !entity->IsSubClass(varnelClassLocatorRef))
        return false;
    Object* located = LocatorRef::Cast(entity)->ResolveLocationURI();
    auto* reference = located && located->Is(varnelClassGDEReference) ? GDEReference::Cast(located) : nullptr;
    // pending may contain nulls, so a null reference could be found there; the test for null that
    // follows keeps it from being taken.
    auto at = std::find(pending.begin(), pending.end(), reference);
    if (!reference || at == pending.end())
        return false;
    RynkPMIReference converted;
    ConvertFeatureReference(reference, node, converted);
    int type = -1;
    converted.getEntityType(type);
    if (type != 49)
        return false;
    converted.getEntityId(id);
    converted.getPath(path);
    pending.erase(at);
    return true;
}

Result RYNWriter::AddHoleElementFace(Result& out, Object* entity, RynkHierarchy* node, RynkHoleElement*& element,
                                     PendingReferences& pending)
{
    int id = -1;
    RynkString path;
    if (element && TakeFaceReference(entity, node, pending, id, path))
        element->addFace(id, path);
    return out;
}
} // namespace rynadapter
