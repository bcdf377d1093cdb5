/*
 * Checks how an occurrence is resolved to a part view, how a product view picks among its
 * occurrences, and whether a part view holds a given instance. Each test builds its own small
 * document and links only the objects its case needs. Resolution tries the view listing the
 * instance, then the part the instance places, then the occurrence's own part reference. Failed
 * steps add errors to the result while the search continues, so the tests compare both the object
 * found and the exact error list.
 */
#include <gtest/gtest.h>

#include "common/OccurrenceResolution.h"
#include "varnel60/Schema.h"

using namespace rynadapter;
using varnel_api::Object;
using varnel_api::Result;
using varnel_api::String;

namespace
{
// A document with two part views: `held` lists the instance, `placed` is what the instance places.
struct SmallDocument
{
    varnel60::Document document;
    varnel60::InstanceGraph* graph;
    varnel60::ProductRevisionView* placed;
    varnel60::ProductRevisionView* held;
    varnel60::Instance* instance;
    varnel60::ProductView* view;

    SmallDocument()
    {
        graph = document.AddProductDef()->AddInstanceGraph();
        placed = graph->AddPart();
        held = graph->AddPart();
        instance = graph->AddInstance();
        instance->SetPartURI(placed);
        view = document.GetProductDef(0)->AddProductView();
    }

    // A null argument leaves that reference unset, which is how the tests make incomplete
    // occurrences. Each call also adds to the shared view, in the order that
    // ResolveProductViewOccurrences depends on.
    varnel60::Occurrence* Occurrence(Object* instanceRef, Object* partRef)
    {
        varnel60::Occurrence* occurrence = view->AddOccurrence();
        if (instanceRef)
            occurrence->AddInstanceURI(instanceRef);
        if (partRef)
            occurrence->SetPartURI(partRef);
        return occurrence;
    }
};

// Compares texts in order and requires code 526 for each. The count is compared first, so the
// indexes passed to GetError stay in range.
bool OnlyErrors(const Result& result, std::initializer_list<const char*> texts)
{
    if (result.NumberOfErrors() != texts.size())
        return false;
    std::size_t i = 0;
    for (const char* text : texts)
    {
        const auto& e = result.GetError(i++);
        if (e.code != 526 || e.text != String(text))
            return false;
    }
    return true;
}
} // namespace

TEST(OccurrenceResolution, TheViewThatListsTheInstanceComesFirst)
{
    SmallDocument d;
    // The instance still places `placed`, so the two candidate answers differ and getting `held`
    // proves the precedence.
    d.held->AddInstanceRef(d.instance);
    Result result;
    Object* out = nullptr;
    ResolveOccurrencePRV(result, d.Occurrence(d.instance, nullptr), out);
    EXPECT_EQ(out, d.held);
    EXPECT_TRUE(result.Ok());
    EXPECT_EQ(result.NumberOfErrors(), 0u);
}

TEST(OccurrenceResolution, ThenWhatTheInstancePlaces)
{
    SmallDocument d;
    Result result;
    Object* out = nullptr;
    ResolveOccurrencePRV(result, d.Occurrence(d.instance, nullptr), out);
    EXPECT_EQ(out, d.placed);
    EXPECT_EQ(result.NumberOfErrors(), 0u);
}

TEST(OccurrenceResolution, FailuresAreReportedAndTheWalkGoesOn)
{
    SmallDocument d;
    Result result;
    Object* out = nullptr;
    // The first instance reference is no instance: the occurrence's own part reference answers.
    ResolveOccurrencePRV(result, d.Occurrence(d.held, d.placed), out);
    EXPECT_EQ(out, d.placed);
    EXPECT_TRUE(OnlyErrors(result, {"Resolved Occurrence instanceRefs doesn't point to an Instance."}));

    // An instance that places nothing, and no part reference of the occurrence's own.
    Result nothing;
    varnel60::Instance* orphan = d.graph->AddInstance();
    // `out` still points to `placed` from the call above, so the null expected next shows that a
    // failed resolution clears it.
    ResolveOccurrencePRV(nothing, d.Occurrence(orphan, nullptr), out);
    EXPECT_EQ(out, nullptr);
    EXPECT_TRUE(OnlyErrors(nothing, {"Resolved Occurrence instanceRefs doesn't point to an Instance.",
                                     "Failed to resolve Occurrence partRef to PRV"}));
}

TEST(OccurrenceResolution, ProductViewTakesTheFirstOccurrenceThatResolves)
{
    SmallDocument d;
    Result result;
    // A non-null marker that is only overwritten, never dereferenced: an empty view must set the
    // output to null.
    Object* out = reinterpret_cast<Object*>(1);
    ResolveProductViewOccurrences(result, d.view, out);
    EXPECT_EQ(out, nullptr);
    EXPECT_TRUE(OnlyErrors(result, {"Failed to find any Occurrences in the ProductView."}));

    Result resolved;
    // With neither reference set, this occurrence fails and accounts for the single error. The
    // next one resolves to `held`, and the third must not replace that answer.
    d.Occurrence(nullptr, nullptr);
    d.Occurrence(nullptr, d.held);
    d.Occurrence(nullptr, d.placed);
    ResolveProductViewOccurrences(resolved, d.view, out);
    EXPECT_EQ(out, d.held);
    EXPECT_TRUE(OnlyErrors(resolved, {"Failed to resolve Occurrence partRef to PRV"}));
}

TEST(OccurrenceResolution, ViewHoldsInstancesAndAnnotationInstances)
{
    SmallDocument d;
    varnel60::Ann3DInstance* annotation = d.document.AddAnn3DInstance();
    d.held->AddInstanceRef(d.placed); // not an instance: reported, the walk goes on
    d.held->AddInstanceRef(d.instance);
    d.held->AddGdeInstanceURI(d.placed);
    d.held->AddGdeInstanceURI(annotation);

    Result result;
    int found = 0;
    PRVHoldsInstance(result, d.instance, d.held, found);
    EXPECT_EQ(found, 1);
    // The annotation instance is found through the second list. The misplaced part view in each
    // list adds one error, both with the same text.
    Result annotated;
    PRVHoldsInstance(annotated, annotation, d.held, found);
    EXPECT_EQ(found, 1);
    const char* text = "Resolved PRV instanceRefs doesn't point to an Instance.";
    EXPECT_TRUE(OnlyErrors(annotated, {text, text}));
    Result missing;
    // The graph is in neither list, so `found` must go from 1 back to 0.
    PRVHoldsInstance(missing, d.graph, d.held, found);
    EXPECT_EQ(found, 0);
}
