#pragma once
#include <functional>
#include <ostream>
#include <string>

#include "varnel/Object.h"

namespace varnel_api
{

// Documents as XML: one element per object (its class name), its id and set fields as attributes,
// references as "#id", content as text, children nested in order. The same tree gives the same bytes.
//
// Run-time handles have no XML form of their own. A host that keeps what they stand for elsewhere (kernel
// bodies in a transmit file) names them: each handle of an object with a name is written, as
// "TYPE:NAME", into the attribute of its field, names separated by a blank.
class XmlWriter
{
public:
    using HandleNames = std::function<std::string(const Handle&)>; // empty: the handle is not written
    static void Write(const Object& root, std::ostream& out, const HandleNames& names = {});
    static std::string WriteString(const Object& root, const HandleNames& names = {});
    static Result WriteFile(const Object& root, const std::string& path, const HandleNames& names = {});
};

// Reads what the writer writes. Named handles are skipped (what they name is the host's), unless a
// resolver is given: it is asked for each "TYPE:NAME" and answers the handle, or false with a reason,
// which refuses the document. Anything else (not well-formed, unknown element or attribute, a value
// that does not parse, a reference to an id that is not in the document, a repeated id) is refused with
// an error that names the line. The caller owns the returned root; null on failure.
class XmlReader
{
public:
    using HandleResolver = std::function<bool(const std::string& type, const std::string& name, Handle& handle,
                                              std::string& reason)>;
    static Object* ReadFile(const std::string& path, Result& result, const HandleResolver& resolve = {});
    static Object* ReadString(const std::string& text, Result& result, const HandleResolver& resolve = {});
};

} // namespace varnel_api
