/*
 * Reads a file into a hierarchy through RynkFile::read and keeps the load options as a list of
 * calls. The options are not passed to the reader, so their order against importFile makes no
 * difference to what is read.
 */
#include "ryntk/RynkCADImporter.h"

#include "ryntk/RynkFile.h"
#include "ryntk/RynkHierarchy.h"
#include "ryntk/RynkInfo.h"

RynkCADImporter::~RynkCADImporter() = default;

namespace
{
// Options with one value leave second at 0.
void record(RynkOptionCalls& calls, RynkOptionCall::Operation operation, int first, int second = 0)
{
    RynkOptionCall call(operation);
    call.first = first;
    call.second = second;
    calls.push_back(call);
}
} // namespace

// Geometry and PMI are not stored in files yet: these options are kept and have nothing to choose from.
void RynkCADImporter::setShapeLoadOption(int value, int second)
{
    record(m_calls, RynkOptionCall::ShapeLoadOption, value, second);
}
void RynkCADImporter::setBrepLoadOption(int value)
{
    record(m_calls, RynkOptionCall::BrepLoadOption, value);
}
void RynkCADImporter::setAssemblyOption(int value)
{
    record(m_calls, RynkOptionCall::AssemblyOption, value);
}
void RynkCADImporter::setPMIOption(int value)
{
    record(m_calls, RynkOptionCall::PMIOption, value);
}
void RynkCADImporter::setULPLoadOption(int value)
{
    record(m_calls, RynkOptionCall::ULPLoadOption, value);
}

RynkHierarchy* RynkCADImporter::importFile(const RynkString& path)
{
    // Cleared first, so after a good import no earlier reason is left. On failure the result is
    // null and the reason is both kept and posted.
    m_error = RynkString();
    std::string reason;
    RynkHierarchy* root = RynkFile::read(path.toUtf8(), reason);
    if (!root)
    {
        m_error = RynkString(reason.c_str());
        RynkInfo::post(RynkInfo::Error, reason.c_str());
    }
    return root;
}
