#pragma once
#include "varnel/Object.h"
#include "varnel/Result.h"

namespace varnel60
{
class Occurrence;
class ProductRevisionView;
class ProductView;
} // namespace varnel60

namespace rynadapter
{

// Which product revision view an occurrence, or a product view through its occurrences, shows. Failures
// are errors 526 in `result`; the walk goes on and `out` stays null when nothing is found.
void ResolveProductViewOccurrences(varnel_api::Result& result, varnel60::ProductView* view,
                                   varnel_api::Object*& out);
void ResolveOccurrencePRV(varnel_api::Result& result, varnel60::Occurrence* occurrence,
                          varnel_api::Object*& out);
// found = 1 when the view's instance references or annotation instance references name the object.
void PRVHoldsInstance(varnel_api::Result& result, varnel_api::Object* object,
                      varnel60::ProductRevisionView* view, int& found);

} // namespace rynadapter
