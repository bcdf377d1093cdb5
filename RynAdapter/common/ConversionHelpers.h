#pragma once
#include "varnel/Object.h"
#include "varnel/Result.h"
#include "varnel/String.h"

namespace varnel60
{
class Occurrence;
class ProductView;
} // namespace varnel60

namespace rynadapter
{

// True for an object of class exactly Instance or exactly ProductInstance.
bool IsInstanceOrProductInstance(const varnel_api::Object* object);

// Between the PMI class names of documents and the toolkit's PMI type names. With `byClass` the name is
// a class name and `out` gets the type name, otherwise the other way round. Returns the PMI type id,
// or 0 (and `out` untouched) when the name is not in the table.
int MapPMIClassName(const varnel_api::String& name, varnel_api::String& out, bool byClass);

// The product revision view a product view shows, through its occurrences; failures are errors 526.
void ResolveProductViewOccurrences(varnel_api::Result& result, varnel60::ProductView* view,
                                   varnel_api::Object*& out);
// The product revision view of an occurrence: of its instance, else its own part reference.
void ResolveOccurrencePRV(varnel_api::Result& result, varnel60::Occurrence* occurrence,
                          varnel_api::Object*& out);
// Whether the view refers to the object among its instances or annotation instances.
void PRVHoldsInstance(varnel_api::Result& result, varnel_api::Object* object, varnel_api::Object* view,
                      int& found);

} // namespace rynadapter
