// A node's design features into the document: one FeatureDescriptions per top-level feature, the
// dispatch by toolkit type and the parts every feature shares.
#include <algorithm>
#include <cmath>

#include "common/StringConversions.h"
#include "common/VectorHelpers.h"
#include "reader/RYNReader.h"
#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkFeature.h"
#include "ryntk/RynkHierarchy.h"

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
// ConvertNodeFeatures tests this type first to report it with its own message; it has no row in
// the dispatch table of ConvertFeature.
constexpr int kMeasurementLocator = 238;
// The code of location references that cannot be resolved.
constexpr int kFeatureReferenceUnresolved = 519;

// The table starts at code 2, so the index is the code minus 2: code 4 gives names[2], "ArcWeld",
// and 23 gives the last entry, "Group". Codes outside 2 to 23 give null and the caller sets no
// subtype. A new name needs the upper bound raised with it.
const char* SubTypeName(int code)
{
    static const char* const names[] = {
        "ContinuousJoin", "AdhesiveBead", "ArcWeld",     "FilletWeld",     "GrooveWeld",        "PlugSlotWeld",
        "Datum",          "PinDatum",     "SurfaceDatum", "MeasurementLocator", "DiscreteJoin", "AdhesiveDollop",
        "ArcSpotWeld",    "MechanicalClinch", "Rivet",   "WeldNut",        "WeldStud",          "ResistanceWeld",
        "JointMark",      "AdhesiveFill", "SurfaceWeld", "Group"};
    return code >= 2 && code <= 23 ? names[code - 2] : nullptr;
}

// Builds the feature's name for messages, such as design feature 12 "Rib". The quoted part is left
// out when the name is empty, and an id the toolkit does not write shows as -1.
String FeatureLabel(RynkFeature* feature)
{
    int id = -1;
    RynkString name;
    feature->getId(id);
    feature->getName(name);
    String text;
    ToVARNELString(name, text);
    return String::Format("design feature %d", id) + (text.IsEmpty() ? String() : String(" \"") + text + String("\""));
}
} // namespace

// Entry point for one node. Each top-level feature gets its own FeatureDescriptions owned by the
// view, and a feature that cannot be read or converted does not stop the ones after it.
Result RYNReader::ConvertNodeFeatures(Result& out, RynkHierarchy* node, ProductRevisionView* view)
{
    if (!node || !view || !Document)
        return out;
    int count = 0;
    node->numFeatures(count);
    if (count == 0)
        return out;
    // The unit lookup reports into a separate Result that is dropped, so its messages do not reach
    // the caller.
    Result scratch;
    // The factor is a member that the feature converters read for coordinates and scaled fields,
    // so it must be set before the loop. It is reset to 1.0 first so that no value from an earlier
    // node remains if the lookup writes none.
    FeatureUnitFactor = 1.0;
    GetUnitFactor(scratch, CurrentUnits, FeatureUnitFactor);
    for (int i = 0; i < count; ++i)
    {
        RynkFeature* feature = nullptr;
        if (node->getFeature(i, feature) != 1 || !feature)
            continue;
        // Tested before the descriptions are created, so an unsupported locator leaves no empty
        // entry in the document.
        if (feature->isOfType(kMeasurementLocator))
        {
            out.AddError(6, 2, String("RynkFeature of type MeasurementLocator is not supported."));
            continue;
        }
        FeatureDescriptions* descriptions = Document->AddFeatureDescriptions();
        if (!descriptions)
            continue;
        descriptions->SetOwnerURI(varnel_api::ObjectHandle(view));
        // A fresh Result for each feature, because the returned one is merged into out; passing
        // out itself would merge it with itself.
        Result converted;
        out.Merge(ConvertFeature(converted, node, view, descriptions, feature));
    }
    return out;
}

// Chooses the converter by toolkit type code. ConvertNodeFeatures calls it for top-level features
// and ConvertFeatureGroup for members, so groups can nest to any depth.
Result RYNReader::ConvertFeature(Result& out, RynkHierarchy* node, ProductRevisionView* view,
                                 FeatureDescriptions* descriptions, RynkFeature* feature)
{
    using Converter = Result (RYNReader::*)(Result&, RynkHierarchy*, ProductRevisionView*, FeatureDescriptions*,
                                            RynkFeature*);
    // Pairs each type code with a member function. All converters share one signature for this
    // reason, and a new kind of feature needs a row here to be reached.
    static const struct
    {
        int type;
        Converter convert;
    } kinds[] = {{228, &RYNReader::ConvertThreadedFeature},      {227, &RYNReader::ConvertHoleFeature},
                 {230, &RYNReader::ConvertContinuousJoinFeature}, {231, &RYNReader::ConvertArcWeldFeature},
                 {232, &RYNReader::ConvertDatumFeature},          {233, &RYNReader::ConvertDiscreteJoinFeature},
                 {234, &RYNReader::ConvertResistanceWeldFeature}, {235, &RYNReader::ConvertSurfaceAddFeature},
                 {236, &RYNReader::ConvertAdhesiveFillFeature},   {237, &RYNReader::ConvertSurfaceWeldFeature},
                 {239, &RYNReader::ConvertFeatureGroup}};
    if (!feature)
        return out;
    for (const auto& kind : kinds)
        if (feature->isOfType(kind.type))
        {
            Result converted;
            return out.Merge((this->*kind.convert)(converted, node, view, descriptions, feature));
        }
    // No row matched. The error is recorded and returned, and the callers go on with the next
    // feature.
    return out.AddError(6, 2, String("Unsupported RynkFeature type found"));
}

// Converts the members first, then puts the group's own identifier, name and other content on the
// descriptions object, which stands for the group itself.
Result RYNReader::ConvertFeatureGroup(Result& out, RynkHierarchy* node, ProductRevisionView* view,
                                      FeatureDescriptions* descriptions, RynkFeature* feature)
{
    if (!feature || !descriptions || !feature->isOfType(RynkFeatureGroup::classTypeID))
        return out;
    // The type test above is what makes this unchecked cast valid.
    auto* group = static_cast<RynkFeatureGroup*>(feature);
    int count = 0;
    group->numFeatures(count);
    for (int i = 0; i < count; ++i)
    {
        RynkFeature* member = nullptr;
        if (group->getFeature(i, member) != 1 || !member)
            continue;
        // A nested group describes itself, beside the enclosing one, for the same owner.
        FeatureDescriptions* target = descriptions;
        if (member->isOfType(RynkFeatureGroup::classTypeID) && Document)
        {
            target = Document->AddFeatureDescriptions();
            if (!target)
                continue;
            // The owner is copied from the enclosing descriptions, so that every nesting level
            // describes the same object.
            Object* owner = descriptions->ResolveOwnerURI();
            if (owner)
                target->SetOwnerURI(varnel_api::ObjectHandle(owner));
        }
        // Plain members go into the group's own descriptions; only a nested group gets the new set
        // created above.
        ConvertFeature(out, node, view, target, member);
    }
    AddFeatureIdentifier(descriptions, feature);
    return ConvertFeatureContent(out, node, view, feature, descriptions);
}

// Last step for joins, surface features and datums: identifier, suppression, revision, string id
// and subtype, then the content shared with all features. Hole and threaded features use
// ConvertFeatureCommon instead.
Result RYNReader::ConvertDesignFeatureCommon(Result& out, RynkHierarchy* node, ProductRevisionView* view,
                                             RynkFeature* feature, DesignFeature* element)
{
    if (!feature || !element)
        return out;
    AddFeatureIdentifier(element, feature);
    // Suppression is stored as a property here, with both true and false written whenever the
    // toolkit reports a state. The existing property group is reused so that the measures added
    // earlier stay together with it.
    int suppressed = 0;
    if (feature->getSuppressed(suppressed) == 1)
    {
        PropertyGroup* group = element->HasPropertyGroup() ? element->GetPropertyGroup() : element->AddPropertyGroup();
        auto* property = group ? new Suppression : nullptr;
        if (property)
        {
            property->SetDetermination(ePropertyDeterminationEnumUnknown);
            property->SetValue(suppressed != 0);
            group->AddProperty(property);
        }
    }
    RynkString text;
    String value;
    if (feature->getRevision(text) == 1 && (ToVARNELString(text, value), !value.IsEmpty()))
        element->SetRevision(value);
    if (feature->getStringId(text) == 1 && (ToVARNELString(text, value), !value.IsEmpty()))
        element->SetDesignFeatureId(value);
    // An unwritten code stays -1, for which SubTypeName gives null, so no subtype is set.
    int subType = -1;
    if (feature->getSubType(subType) == 1)
        if (const char* name = SubTypeName(subType))
            element->SetSubType(String(name));
    return ConvertFeatureContent(out, node, view, feature, element);
}

// Last step for hole and threaded features. Suppressed and editable are attributes here, not
// properties, and are written only when true.
Result RYNReader::ConvertFeatureCommon(Result& out, RynkHierarchy* node, ProductRevisionView* view,
                                       RynkFeature* feature, Feature* element)
{
    if (!feature || !element)
        return out;
    int flag = 0;
    if (feature->getSuppressed(flag) == 1 && flag)
        element->SetSuppressed(true);
    if (feature->getEditable(flag) == 1 && flag)
        element->SetEditable(true);
    AddFeatureIdentifier(element, feature);
    return ConvertFeatureContent(out, node, view, feature, element);
}

// Adds what every feature can carry, in this order: name and description, user data, general
// attributes, references to geometry, and an annotation for polylines and label. The element may
// also be the descriptions object of a group, hence the casts before each use.
Result RYNReader::ConvertFeatureContent(Result& out, RynkHierarchy* node, ProductRevisionView* view,
                                        RynkFeature* feature, Object* element)
{
    if (!node || !view || !feature || !element)
        return out;
    // Null when the element cannot hold a name and description; only those two are then skipped.
    auto* described = DescriptionObject::Cast(element);
    RynkString text;
    String value;
    if (described && feature->getName(text) == 1 && (ToVARNELString(text, value), !value.IsEmpty()))
        described->SetName(value);
    if (described && feature->getDescription(text) == 1 && (ToVARNELString(text, value), !value.IsEmpty()))
        described->SetDescription(value);

    // Properties: the hidden user data goes first.
    int count = 0;
    feature->numProperties(count);
    UserData* shown = nullptr;
    UserData* hidden = nullptr;
    for (int i = 0; i < count; ++i)
    {
        RynkString name, text2;
        int isHidden = 0;
        if (feature->getProperty(i, name, text2, isHidden) != 1)
            continue;
        auto* user = new UserValue;
        if (!user)
            continue;
        String title, content;
        ToVARNELString(name, title);
        ToVARNELString(text2, content);
        user->SetType(eUserValueDataTypeString);
        user->SetTitle(title);
        user->SetValue(content);
        // The conditional picks the pointer variable itself, so AddUserValue can fill in the
        // container the first time it is needed. Values are thereby sorted into at most two
        // containers, one hidden and one shown.
        Result added;
        AddUserValue(added, isHidden ? hidden : shown, isHidden != 0, user);
    }
    auto* owner = AttribOwner::Cast(element);
    // A container the element accepts belongs to it and must not be deleted here. One that was
    // refused, or that has no attribute owner to go to, is freed, since nothing else holds it.
    for (UserData* data : {hidden, shown})
        if (data && !(owner && owner->AddAttribute(data).Ok()))
            delete data;

    feature->numGeneralAttributes(count);
    for (int i = 0; i < count; ++i)
        ConvertGeneralAttribute(feature, i, element);

    feature->numAssociatedGeometry(count);
    Array<ReferenceTargets> targets;
    for (int i = 0; i < count; ++i)
    {
        int type = -1, id = -1;
        RynkString path;
        if (feature->getAssociatedGeometry(i, type, id, path) != 1)
            continue;
        RynkPMIReference reference(type, id, path);
        // The check only reports a reference that leads nowhere; the conversion below runs in
        // either case.
        CheckFeatureReference(out, node, feature, reference);
        ConvertPMIReference(nullptr, targets, element, node, view, reference, 11, 0);
    }

    // Polylines and label: one user-defined symbol annotation.
    Ann3DInstance* instance = nullptr;
    UserDefinedSymbol* symbol = nullptr;
    UserDefinedSymbolDisplay* display = nullptr;
    // Creates the annotation on first use and returns at once afterwards. Polylines and label thus
    // share one instance, symbol and display, and a feature with neither gets none.
    auto makeAnnotation = [&]() {
        if (instance)
            return;
        instance = Document->AddAnn3DInstance();
        symbol = new UserDefinedSymbol;
        display = new UserDefinedSymbolDisplay;
        Document->AddAttribOwner(symbol);
        Document->AddAttribOwner(display);
        instance->SetInstancedURI(varnel_api::ObjectHandle(symbol));
        instance->SetDisplayURI(varnel_api::ObjectHandle(display));
    };
    const double f = FeatureUnitFactor;
    int ends = 0, points = 0;
    int* index = nullptr;
    float* xyz = nullptr;
    if (feature->getPolylineData(ends, index, points, xyz) == 1)
    {
        makeAnnotation();
        ConstructionGeometry* geometry = nullptr;
        int from = 0;
        // Entry k + 1 is the end, exclusive, of polyline k, and the first polyline starts at point
        // 0. With entries 0, 3, 5 the lines cover points 0 to 2 and 3 to 4. Fewer than two entries
        // give no line.
        for (int k = 0; k + 1 < ends; ++k)
        {
            // Entries past the point count stop at it; one below the start gives no polyline.
            const int to = std::min(std::max(index[k + 1], 0), std::max(points, 0));
            if (to > from)
            {
                Array<double> values;
                for (int p = from; p < to; ++p)
                    for (int c = 0; c < 3; ++c)
                        values.Append(static_cast<double>(xyz[3 * p + c]) * f);
                // The geometry is added with the first non-empty polyline, so a display without
                // lines has no empty one.
                if (!geometry)
                    geometry = display->AddGeometry();
                auto* line = new PolyLine;
                line->SetDimension(3);
                line->SetPoints(values);
                geometry->AddCurve(line);
            }
            // The start never moves back. Ends of 4, 2 and 6 give points 0 to 3, then nothing,
            // then points 4 and 5, so no point is used twice.
            from = std::max(from, to);
        }
    }
    // Both buffers come from the toolkit and go back through its own release function. This must
    // stay after the loop, which still reads them, and outside the test, so that it runs whatever
    // the getter returned.
    RynkEntityFactory::deleteMemory(index);
    RynkEntityFactory::deleteMemory(xyz);

    RynkString label;
    double origin[3], xAxis[3], yAxis[3], height = 0.0;
    int parallel = 0;
    if (feature->getLabelParameters(label, origin, xAxis, yAxis, parallel, height) == 1)
    {
        makeAnnotation();
        // The axes are brought to unit length, with the fixed X or Y direction as fallback and a
        // warning in out.
        const Vector x = UnitOrWarn(out, ToVector(xAxis), Vector(1, 0, 0),
                                    "Inapropriate Vector of Feature Label X Axis found.");
        const Vector y = UnitOrWarn(out, ToVector(yAxis), Vector(0, 1, 0),
                                    "Inapropriate Vector of Feature Label Y Axis found.");
        auto* plane = new Plane;
        plane->SetOrigin(Vector(origin[0] * f, origin[1] * f, origin[2] * f));
        plane->SetXAxis(x);
        // The normal is the cross product of the two text axes, so the order matters: swapping
        // them would turn the plane over.
        plane->SetZAxis(x * y);
        display->SetDisplayPlane(plane);
        String content;
        ToVARNELString(label, content);
        Ann3DUserDefinedSymbolText* symbolText = symbol->AddUserDefinedSymbolText();
        Ann3DText* textObject = symbolText->AddText();
        textObject->AddItem()->SetContent(content);
        display->SetParallelToScreen(parallel != 0);
        display->SetTextHeight(height * f);
    }

    if (instance)
    {
        // Feature and DesignFeature belong to different class families, so AddReference is reached
        // through a different cast for each. An element of neither kind gets no reference to the
        // annotation.
        GDEReference* reference = nullptr;
        if (element->IsSubClass(varnelClassFeature))
            reference = Feature::Cast(element)->AddReference();
        else if (element->IsSubClass(varnelClassDesignFeature))
            reference = StructureUsage::Cast(element)->AddReference();
        if (reference)
        {
            reference->SetType(eGDERelationshipTypeImplementation);
            reference->SetTargetURI(varnel_api::ObjectHandle(instance));
        }
    }
    return out;
}

void RYNReader::CheckFeatureReference(Result& out, RynkHierarchy* node, RynkFeature* feature,
                                      RynkPMIReference& reference)
{
    RynkString path;
    reference.getPath(path);
    int links = 0;
    // An empty path is accepted without a lookup. Otherwise the path must resolve and yield at
    // least one link; the comma operator fetches the link count only after resolve has succeeded,
    // as part of the same condition.
    if (path.isEmpty() ||
        (reference.resolve(node, References()) == 1 &&
         (reference.numLinks(links), links > 0)))
        return;
    out.AddError(kFeatureReferenceUnresolved, 2,
                 FeatureLabel(feature) + String(": a reference names no node of the file"));
}

// Gives each face a reference on owner and a locator on element that points to it. For a hole
// component these are two objects, the component and its hole; for a threaded feature they are the
// same one.
Result RYNReader::ConvertHoleElementFaces(Result& out, RynkHierarchy* node, ProductRevisionView* view,
                                          RynkFeature* feature, RynkHoleElement* holeElement, Object* element,
                                          Object* owner)
{
    // Without a hole element the faces are the threaded feature's own.
    auto* threaded = holeElement ? nullptr : dynamic_cast<RynkThreadedFeature*>(feature);
    // Stays 0 when there is neither a hole element nor a threaded feature, so the loop below never
    // uses a null pointer to fetch a face.
    int count = 0;
    if (holeElement)
        holeElement->numFaces(count);
    else if (threaded)
        threaded->numFaces(count);
    Array<ReferenceTargets> targets;
    for (int i = 0; i < count; ++i)
    {
        int id = -1;
        RynkString path;
        if ((holeElement ? holeElement->getFace(i, id, path) : threaded->getFace(i, id, path)) != 1)
            continue;
        RynkPMIReference reference(49, id, path);
        CheckFeatureReference(out, node, feature, reference);
        GDEReference* gde = ConvertPMIReference(nullptr, targets, owner, node, view, reference, 11, 0);
        // Without a converted reference there is nothing for a locator to point at, so none is
        // added.
        if (!gde)
            continue;
        // The locator is added through the class that matches the hole element's type code: 224
        // for a component, 222 for a counterbore and 223 for a countersink. If code and schema
        // class disagree it stays null, and the reference remains on the owner without a locator.
        LocatorRef* locator = nullptr;
        if (!holeElement)
            locator = Feature::Cast(element) ? Feature::Cast(element)->AddEntityRef() : nullptr;
        else if (holeElement->isOfType(224) && element->Is(varnelClassHoleComponent))
            locator = HoleComponent::Cast(element)->AddEntityRef();
        else if (holeElement->isOfType(222) && element->Is(varnelClassCounterBore))
            locator = CounterBore::Cast(element)->AddEntityRef();
        else if (holeElement->isOfType(223) && element->Is(varnelClassCounterSink))
            locator = CounterSink::Cast(element)->AddEntityRef();
        // The locator names the reference object, not the face itself, so it depends on the
        // reference created just before.
        if (locator)
            locator->SetLocationURI(varnel_api::ObjectHandle(gde));
    }
    return out;
}
} // namespace rynadapter
