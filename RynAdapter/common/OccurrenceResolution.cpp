/*
 * Finds the product revision view that an occurrence shows. A product view's occurrences are tried
 * in order until one resolves; each goes first through its instance reference, looking for a view
 * in the document that holds that instance, then through the instance's own part, and last through
 * the occurrence's part reference. Errors collect in the shared result along the way, so a found
 * view and errors can come back together.
 */
#include "common/OccurrenceResolution.h"

#include "varnel60/Schema.h"

namespace rynadapter
{
using varnel_api::Array;
using varnel_api::Object;
using varnel_api::Result;
using varnel_api::String;

namespace
{
constexpr int kOccurrenceError = 526;
const char* const kNotAnInstance = "Resolved Occurrence instanceRefs doesn't point to an Instance.";
const char* const kPRVNotAnInstance = "Resolved PRV instanceRefs doesn't point to an Instance.";

void AddError(Result& result, const char* text)
{
    result.AddError(kOccurrenceError, String(text));
}

Object* AsPRV(Object* target)
{
    return target && target->Is(varnelClassProductRevisionView) ? target : nullptr;
}
} // namespace

void ResolveProductViewOccurrences(Result& result, varnel60::ProductView* view, Object*& out)
{
    out = nullptr;
    Array<Object*> occurrences;
    if (view)
        for (Object* element : view->GetElements())
            if (element->GetClassName() == String("Occurrence"))
                occurrences.Append(element);
    if (occurrences.IsEmpty())
    {
        AddError(result, "Failed to find any Occurrences in the ProductView.");
        return;
    }
    for (Object* element : occurrences)
    {
        Object* found = nullptr;
        ResolveOccurrencePRV(result, varnel60::Occurrence::Cast(element), found);
        if (found)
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
    // Just the first instance URI counts; with none, the part reference below decides.
    if (occurrence->NumberOfInstanceURIs() > 0)
    {
        Object* instance = occurrence->ResolveInstanceURI(0);
        if (!instance || !instance->IsSubClass(varnelClassInstance))
            AddError(result, kNotAnInstance);
        else
        {
            // The first view that holds the instance wins. Checking a candidate can add errors for
            // that view's own bad references, even when a later one matches.
            for (Object* candidate : occurrence->GetRoot()->SelectElements(String("//ProductRevisionView")))
            {
                int found = 0;
                PRVHoldsInstance(result, instance, varnel60::ProductRevisionView::Cast(candidate), found);
                if (found)
                {
                    out = candidate;
                    return;
                }
            }
            if (Object* part = AsPRV(varnel60::Instance::Cast(instance)->ResolvePartURI()))
            {
                out = part;
                return;
            }
            AddError(result, kNotAnInstance);
        }
    }
    // Reached with no instance URI and also after an instance that led nowhere: its error stays,
    // yet out can still be set here.
    if (Object* part = AsPRV(occurrence->ResolvePartURI()))
        out = part;
    else
        AddError(result, "Failed to resolve Occurrence partRef to PRV");
}

void PRVHoldsInstance(Result& result, Object* object, varnel60::ProductRevisionView* view, int& found)
{
    found = 0;
    if (!view)
        return;
    for (Object* target : view->ResolveInstanceRefs())
    {
        if (!target || !target->IsSubClass(varnelClassInstance))
            AddError(result, kPRVNotAnInstance);
        else if (target == object)
        {
            // The break ends just this loop. The annotation references below are still checked, so
            // a wrong one adds an error though the object is already found.
            found = 1;
            break;
        }
    }
    for (Object* target : view->ResolveGdeInstanceURIs())
    {
        if (!target || !(target->Is(varnelClassAnn3DInstance) || target->Is(varnelClassAnn3DInstanceGroup)))
            AddError(result, kPRVNotAnInstance);
        else if (target == object)
        {
            found = 1;
            return;
        }
    }
}

} // namespace rynadapter
