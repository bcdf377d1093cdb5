#pragma once
#include <string>

#include "varnel/Object.h"
#include "varnel/String.h"

namespace rynadapter
{

// Looks a name up in the table that links the document's PMI class names with the toolkit's PMI type ids
// and type names: by class name when `byClassName` is set (out receives the type name), else by type name
// (out receives the class name). The first matching row wins; no match gives 0 and leaves out alone.
int MapPMIClassName(const varnel_api::String& name, varnel_api::String& out, bool byClassName);

// The toolkit's shape name for an upper-case outline shape name ("RECTANGLE" is "box"), else null.
const char* RynkShapeOf(const varnel_api::String& shape);
// The same, but any other name comes back as it is.
std::string ToRynkSymbolShape(const varnel_api::String& shape);

// "millimeters", "meters", "inches" or "unknown units" for a toolkit length unit code.
void GetUnitsName(int units, varnel_api::String& out);

// A product view usage that makes the view a model view: documents spell it "ModelView", the import
// writes "modelView".
bool IsModelViewUsage(const varnel_api::String& usage);

// The object is exactly an Instance or exactly a ProductInstance.
bool IsInstanceOrProductInstance(const varnel_api::Object* object);

} // namespace rynadapter
