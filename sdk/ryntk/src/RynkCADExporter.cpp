/*
 * Gathers export options and writes a hierarchy through RynkFile::write. Each setter appends its
 * call to m_calls, in order and with the values as given, even those it then ignores; some also
 * set the members that the private step write passes on. Both exportHierarchy forms settle
 * directory and file name and then go through write, which keeps the reason of a failure in
 * m_error and posts it.
 */
#include "ryntk/RynkCADExporter.h"

#include "RynkFileFormat.h"

#include "ryntk/RynkAttrib.h"
#include "ryntk/RynkDOVEntityFactory.h"
#include "ryntk/RynkFile.h"
#include "ryntk/RynkHierarchy.h"
#include "ryntk/RynkInfo.h"

namespace
{
// Option codes in three ranges that do not overlap, so setOption can tell from the number alone
// which choice is meant.
constexpr int assemblyOnly = 1, assemblyAndParts = 3;
constexpr int perPart = 4, monolithic = 7, custom = 8;
constexpr int singlePrecision = 31, doublePrecision = 32;

// The sharing groups were made for this export: they go with it, written or not.
struct SharingGroupsTaken
{
    ~SharingGroupsTaken()
    {
        // The manager is null while the toolkit is not started, and there is nothing to clear
        // then.
        if (RynkDOVSharingManager* manager = RynkDOVEntityFactory::getDOVSharingManager())
            manager->clear();
    }
};

// The reference points into the vector and is good only until the next call is recorded, so
// callers fill their field in the same statement.
RynkOptionCall& record(RynkOptionCalls& calls, RynkOptionCall::Operation operation)
{
    calls.push_back(RynkOptionCall(operation));
    return calls.back();
}
} // namespace

RynkCADExporter::~RynkCADExporter()
{
    // Slots that were made by setNumLevelsOfDetail but never filled are null.
    for (RynkTessParams* params : m_levels)
        if (params)
            params->unref();
}

void RynkCADExporter::setOption(int option)
{
    record(m_calls, RynkOptionCall::Option).first = option;
    // The last file format and precision given decide.
    if (option >= perPart && option <= custom)
        m_monolithic = option == monolithic;
    else if (option >= assemblyOnly && option <= assemblyAndParts)
        m_partsReferredOnly = option == assemblyOnly;
    else if (option == singlePrecision || option == doublePrecision)
        m_singlePrecision = option == singlePrecision;
}

void RynkCADExporter::setNumLevelsOfDetail(int count)
{
    record(m_calls, RynkOptionCall::NumLevelsOfDetail).first = count;
    // The list only grows: after 3 levels, a count of 2 is recorded but the three slots and their
    // parameters stay. New slots start as null.
    if (count >= 0 && count <= maxLevelsOfDetail && static_cast<std::size_t>(count) > m_levels.size())
        m_levels.resize(static_cast<std::size_t>(count), nullptr);
}

// The level must already exist, so setNumLevelsOfDetail has to come first; otherwise the call is
// recorded and the parameters are not kept.
void RynkCADExporter::setTessParams(int level, RynkTessParams* params)
{
    record(m_calls, RynkOptionCall::TessParams).first = level;
    if (level < 0 || static_cast<std::size_t>(level) >= m_levels.size() || !params)
        return;
    // The new reference is taken before the old one goes: with the same object given again, the
    // other order could free it in between.
    params->ref();
    if (m_levels[static_cast<std::size_t>(level)])
        m_levels[static_cast<std::size_t>(level)]->unref();
    m_levels[static_cast<std::size_t>(level)] = params;
}

// Null for a level out of range and for one without parameters. The pointer is lent.
RynkTessParams* RynkCADExporter::tessParams(int level) const
{
    return level >= 0 && static_cast<std::size_t>(level) < m_levels.size() ? m_levels[static_cast<std::size_t>(level)]
                                                                          : nullptr;
}

// This value goes into the list of calls only; write does not hand it to RynkFile.
void RynkCADExporter::setSeamSewingTolerance(float value)
{
    record(m_calls, RynkOptionCall::SeamSewingTolerance).real = value;
}

void RynkCADExporter::setAdvancedCompressionLevel(float value)
{
    record(m_calls, RynkOptionCall::AdvancedCompressionLevel).real = value;
}

void RynkCADExporter::setPrecision(float value)
{
    record(m_calls, RynkOptionCall::Precision).real = value;
}

void RynkCADExporter::setOutputDirectory(const RynkString& directory)
{
    record(m_calls, RynkOptionCall::OutputDirectory).text = directory;
    // The base for a root's own file name and for a path without a slash.
    m_outputDirectory = directory;
}

void RynkCADExporter::setCommonPartsDirectory(const RynkString& directory)
{
    record(m_calls, RynkOptionCall::CommonPartsDirectory).text = directory;
}

void RynkCADExporter::setStatusCallback(StatusCallback callback, void* userData)
{
    record(m_calls, RynkOptionCall::StatusCallback);
    m_callback = callback;
    m_userData = userData;
}

bool RynkCADExporter::write(RynkHierarchy* root, const std::string& directory, const std::string& fileName)
{
    RynkFile::WriteOptions options;
    options.monolithic = m_monolithic;
    options.partsReferredOnly = m_partsReferredOnly;
    options.singlePrecision = m_singlePrecision;
    options.callback = m_callback;
    options.userData = m_userData;
    std::string reason;
    bool ok = RynkFile::write(root, directory, fileName, options, reason);
    // Set after each write, so the text of an earlier failure does not outlive the next attempt.
    m_error = RynkString(reason.c_str());
    if (!ok)
        RynkInfo::post(RynkInfo::Error, reason.c_str());
    return ok;
}

// The name comes from the root itself, so a null root or one without a file name fails here,
// before anything is written.
bool RynkCADExporter::exportHierarchy(RynkHierarchy* root)
{
    // Declared first so that its destructor runs on every return below, the early ones included.
    SharingGroupsTaken taken;
    RynkString fileName;
    if (!root || !root->getFileName(fileName))
    {
        m_error = RynkString("the root has no file name");
        RynkInfo::post(RynkInfo::Error, "the root has no file name");
        return false;
    }
    std::string directory = m_outputDirectory.toUtf8();
    std::string name = fileName.toUtf8();
    // A root file name with directories: they go below the output directory, never above or beside it.
    if (!rynk_format::isSafePartFileName(name))
    {
        m_error = RynkString(("the root's file name \"" + name + "\" leaves the output directory").c_str());
        RynkInfo::post(RynkInfo::Error, m_error.toUtf8().c_str());
        return false;
    }
    std::string::size_type slash = name.rfind('/');
    if (slash != std::string::npos)
    {
        directory += "/" + name.substr(0, slash);
        name = name.substr(slash + 1);
    }
    return write(root, directory, name);
}

// Here the caller names the place: a path with a slash replaces the output directory, so
// "out/a.ryn" gives directory "out" and name "a.ryn".
bool RynkCADExporter::exportHierarchy(RynkHierarchy* root, const RynkString& path)
{
    SharingGroupsTaken taken;
    std::string full = path.toUtf8();
    std::string::size_type slash = full.rfind('/');
    if (slash == std::string::npos)
        return write(root, m_outputDirectory.toUtf8(), full);
    // For "/a.ryn" the part before the slash is empty, so the root directory is named outright.
    return write(root, slash == 0 ? "/" : full.substr(0, slash), full.substr(slash + 1));
}
