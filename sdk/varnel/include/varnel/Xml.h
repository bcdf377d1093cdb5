#pragma once
#include <ostream>
#include <string>

#include "varnel/Object.h"

namespace varnel_api
{

// Documents as XML: one element per object (its class name), its id and set fields as attributes,
// references as "#id", content as text, children nested in order. The same tree gives the same bytes.
class XmlWriter
{
public:
    static void Write(const Object& root, std::ostream& out);
    static std::string WriteString(const Object& root);
    static Result WriteFile(const Object& root, const std::string& path);
};

// Reads what the writer writes. Anything else (not well-formed, unknown element or attribute, a value
// that does not parse, a reference to an id that is not in the document, a repeated id) is refused with
// an error that names the line. The caller owns the returned root; null on failure.
class XmlReader
{
public:
    static Object* ReadFile(const std::string& path, Result& result);
    static Object* ReadString(const std::string& text, Result& result);
};

} // namespace varnel_api
