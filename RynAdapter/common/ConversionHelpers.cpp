/*
 * Translates PMI names through one fixed table and walks document references from a product view
 * to the product revision view it shows. The walk goes through the view's occurrences, takes each
 * one's first instance reference and looks for the revision view that lists that instance, falling
 * back on part references. Its results come back in out parameters that are cleared first, while
 * failed steps add errors to the shared result and the walk goes on where it can. An error in the
 * result therefore does not mean that nothing was found; callers must test the out value.
 */
#include "common/ConversionHelpers.h"

#include "varnel60/Schema.h"

namespace rynadapter
{
using varnel_api::Array;
using varnel_api::Object;
using varnel_api::Result;
using varnel_api::String;

namespace
{
constexpr int kResolveError = 526;

struct PMIClassRow
{
    const char* className;
    int id;
    const char* typeName;
};

// Searched from the top, so order matters where a value repeats. RefPoint and Point share id 130
// and the type name ReferencePoint: both class names map to it, but the way back gives RefPoint,
// the earlier row.
constexpr PMIClassRow kPMIClassNames[] = {
    {"CoordinateSystem", 133, "CoordinateSystem"},
    {"Line", 131, "ReferenceAxis"},
    {"Circle", 139, "ReferenceCircle"},
    {"Plane", 132, "ReferencePlane"},
    {"Cylinder", 140, "ReferenceCylinder"},
    {"RefPoint", 130, "ReferencePoint"},
    {"Point", 130, "ReferencePoint"},
    {"Dimension", 100, "Dimension"},
    {"DatumFeatureSymbol", 104, "DatumFeatureSymbol"},
    {"DatumTarget", 105, "DatumTarget"},
    {"FeatureControlFrame", 103, "FeatureControlFrame"},
    {"Locator", 115, "Locator"},
    {"LineWeld", 107, "LineWeld"},
    {"MeasurementPoint", 114, "MeasurementPoint"},
    {"UserDefinedSymbol", 116, "UserDefinedSymbol"},
    {"Note", 112, "Note"},
    {"SurfaceFinish", 102, "SurfaceFinish"},
    {"SpotWeld", 106, "SpotWeld"},
    {"Section", 135, "Section"},
    {"FitDesignation", 137, "FitDesignation"},
    {"ProductView", 124, "ModelView"},
    {"Folder", 128, "ViewSet"},
    {"ModelViewList", 125, "ModelViewList"},
    {"GDEInstanceGroup", 127, "DesignGroup"},
    {"Ann3DRegion", 134, "Region"},
    {"Ann3DOrganisation", 111, "Organisation"},
    {"Chamfer", 143, "Chamfer"},
    {"Ann3DeMarking", 123, "eMarking"},
    {"CuttingPlaneSymbol", 121, "CuttingPlaneSymbol"},
    {"BundleDressingNote", 120, "BundleDressingNote"},
    {"AttributeNote", 119, "AttributeNote"},
    {"CoordinateNote", 118, "CoordinateNote"},
    {"Balloon", 113, "Balloon"},
    {"PartSpec", 110, "PartSpec"},
    {"ProcessSpec", 109, "ProcessSpec"},
    {"MaterialSpec", 108, "MaterialSpec"},
    {"Fastener", 101, "Fastener"},
    {"CircleCentre", 117, "CircleCentre"},
    {"Centerline", 136, "Centerline"},
};

void ResolveError(Result& result, const char* text)
{
    result.AddError(kResolveError, String(text));
}

// Serves instances and occurrences alike. A null usage, an unresolved reference or a part that
// fails the class check gives null, and no error is recorded here.
varnel60::ProductRevisionView* PartOf(const varnel60::StructureUsage* usage)
{
    Object* part = usage ? usage->ResolvePartURI() : nullptr;
    return part && part->IsSubClass(varnelClassProductRevisionView)
               ? varnel60::ProductRevisionView::Cast(part)
               : nullptr;
}
} // namespace

bool IsInstanceOrProductInstance(const Object* object)
{
    return object && (object->Is(varnelClassInstance) || object->Is(varnelClassProductInstance));
}

int MapPMIClassName(const String& name, String& out, bool byClass)
{
    for (const PMIClassRow& row : kPMIClassNames)
        if (name == String(byClass ? row.className : row.typeName))
        {
            out = String(byClass ? row.typeName : row.className);
            return row.id;
        }
    return 0;
}

void ResolveProductViewOccurrences(Result& result, varnel60::ProductView* view, Object*& out)
{
    out = nullptr;
    Array<Object*> occurrences = view ? view->GetElementsByClass(String("Occurrence")) : Array<Object*>();
    if (occurrences.IsEmpty())
    {
        ResolveError(result, "Failed to find any Occurrences in the ProductView.");
        return;
    }
    for (Object* object : occurrences)
    {
        Object* found = nullptr;
        // A failed occurrence leaves its errors in result and the loop goes on, so the first
        // occurrence that resolves wins. If none does, out stays null.
        ResolveOccurrencePRV(result, varnel60::Occurrence::Cast(object), found);
        if (found && found->IsSubClass(varnelClassProductRevisionView))
        {
            out = found;
            return;
        }
    }
}

void ResolveOccurrencePRV(Result& result, varnel60::Occurrence* occurrence, Object*& out)
{
    out = nullptr;
    if (!occurrence)
        return;
    if (occurrence->NumberOfInstanceURIs() > 0)
    {
        Object* instance = occurrence->ResolveInstanceURI(0);
        if (!instance || !instance->IsSubClass(varnelClassInstance))
            ResolveError(result, "Resolved Occurrence instanceRefs doesn't point to an Instance.");
        else
        {
            Object* root = occurrence->GetRoot();
            // The instance's owner is found by asking the revision views under the root in turn;
            // the first that lists it is the answer, ahead of the instance's own part reference.
            for (Object* view : root->SelectElements(String("//ProductRevisionView")))
            {
                int found = 0;
                PRVHoldsInstance(result, instance, view, found);
                if (found)
                {
                    out = view;
                    return;
                }
            }
            if ((out = PartOf(varnel60::Instance::Cast(instance))))
                return;
            ResolveError(result, "Resolved Occurrence instanceRefs doesn't point to an Instance.");
        }
    }
    // Reached without instance references, but also after an instance led nowhere, so one call can
    // record an instance error and still succeed here.
    if (!(out = PartOf(occurrence)))
        ResolveError(result, "Failed to resolve Occurrence partRef to PRV");
}

void PRVHoldsInstance(Result& result, Object* object, Object* view, int& found)
{
    found = 0;
    auto* prv = varnel60::StructureRevisionView::Cast(view);
    if (!prv)
        return;
    const char* notAnInstance = "Resolved PRV instanceRefs doesn't point to an Instance.";
    for (Object* target : prv->ResolveInstanceRefs())
    {
        // Targets are compared by object identity. A bad target is reported and skipped; those
        // after the match are not looked at and raise no errors.
        if (!target || !target->IsSubClass(varnelClassInstance))
            ResolveError(result, notAnInstance);
        else if (target == object)
        {
            found = 1;
            break;
        }
    }
    // The annotation references are searched only when the plain ones held no match.
    if (found)
        return;
    for (Object* target : prv->ResolveGdeInstanceURIs())
    {
        if (!target || !(target->Is(varnelClassAnn3DInstance) || target->Is(varnelClassAnn3DInstanceGroup)))
            ResolveError(result, notAnInstance);
        else if (target == object)
        {
            found = 1;
            return;
        }
    }
}

} // namespace rynadapter
