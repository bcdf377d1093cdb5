// varnel-host: loads an adapter plug-in and runs requests through it.
#include <dlfcn.h>
#include <libgen.h>
#include <limits.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "DovFile.h"
#include "Summary.h"
#include "ryntk/RynkTextForm.h"
#include "varnel/Host.h"
#include "varnel/Xml.h"
#include "varnel/varnel_api.h"

using namespace varnel_api;

namespace
{

// Parses the command line, loads the plug-in, makes one adapter and turns the chosen command into
// numbered requests: 1 Read, 2 Write, 4 Load, 6 Resolve, 7 Release. Each request carries its own
// result and handles; the shared configuration goes with it, and a file name is set on the adapter
// just before the request that uses it. Errors, thrown or returned, end up in the request's
// result, from which the exit status is made. Handles that a Read or Load answered go back through
// a Release before the adapter is deleted.
const char* kUsage =
    "usage: varnel-host [--plugin PATH] [--config FILE] [--set KEY=VALUE]... COMMAND\n"
    "  describe                    plug-ins found: name, type, and each property as KEY=VALUE\n"
    "  request CODE                one raw request with that operation code and the configuration\n"
    "  load FILE.ryn               Load, print a summary of the hierarchy, Release\n"
    "  import FILE.ryn OUT.xml     Read, write the document as XML (kernel bodies into OUT.dov)\n"
    "  export IN.xml OUT.ryn       Write\n"
    "  reexport IN.ryn OUT.ryn     Read, Write the document read, Load OUT and print it in the toolkit's\n"
    "                              text form (the document's toolkit objects go out as they are)\n"
    "  resolve FILE.ryn REF...     Load, Resolve each reference, print what was found, Release\n";

// Returns the exit status for a command line that cannot be run, so that main can return the call
// itself: 2, apart from the 1 of a failed request. A null reason prints the usage text alone.
int Usage(const char* why)
{
    if (why)
        std::fprintf(stderr, "varnel-host: %s\n", why);
    std::fputs(kUsage, stderr);
    return 2;
}

std::string DefaultPlugin()
{
    char self[PATH_MAX];
    // readlink writes no terminator, so one byte of the buffer is kept back for the one added
    // below.
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return "libRynAdapter.so";
    self[n] = '\0';
    // dirname may cut the path inside the buffer and return a pointer into it, so its answer is
    // copied into a string at once.
    return std::string(dirname(self)) + "/libRynAdapter.so";
}

// Prints every error, whatever the outcome, but takes the status from Ok() alone: 0 or 1. Callers
// that already hold a status must not overwrite a 1 with a later 0.
int Report(const Result& result)
{
    for (const Error& e : result.Errors())
        std::fprintf(stderr, "error %d severity %d: %s\n", e.code, e.severity, e.text.ToUTF8().c_str());
    return result.Ok() ? 0 : 1;
}

// One request on an adapter: slots 0, 1 and 10 are always there.
struct Request
{
    PluginProcessData data;
    Result result;
    Array<Handle> handles;

    // The slots hold the addresses of this object's own members and of the caller's configuration.
    // A copied Request would still point at the first one's result and handles, and the
    // configuration must outlive the request.
    Request(int code, Configuration& config) : data(code)
    {
        data.Set(SlotResult, &result);
        data.Set(SlotConfiguration, &config);
        data.Set(SlotHandles, &handles);
    }
};

// Keeps exceptions from leaving the request: each becomes an error of severity 3 in its result.
// Callers can therefore ignore the returned bool and look only at the result, whether the adapter
// threw or reported.
bool Run(Adapter* adapter, Request& request)
{
    try
    {
        adapter->Process(&request.data);
        return true;
    }
    catch (const Exception& e)
    {
        request.result.AddError(e.GetCode(), 3, e.GetMessage());
    }
    catch (...)
    {
        request.result.AddError(1, 3, "the adapter raised an unknown exception");
    }
    return false;
}

// Hands the handles back in a request of their own, leaving the caller's list as it was. The
// outcome is not reported and does not touch the exit status.
void Release(Adapter* adapter, Configuration& config, const Array<Handle>& handles)
{
    Request release(7, config);
    for (const Handle& h : handles)
        release.handles.Append(h);
    Run(adapter, release);
}

// A Read of the file: the document it answered, or null (with the status set).
Object* ReadDocument(Adapter* adapter, Request& read, const std::string& path, int& status)
{
    adapter->SetLocation(String(path));
    Run(adapter, read);
    // The status is overwritten here, and a document may come back even when it is 1, so callers
    // test the pointer and the status separately.
    status = Report(read.result);
    Object* document = nullptr;
    for (const Handle& h : read.handles)
        if (Object* object = HandleObject(h))
            document = object;
    // Only for a Read that reported success yet gave no document; after a failure the errors
    // already printed explain it.
    if (!document && status == 0)
    {
        std::fprintf(stderr, "varnel-host: the adapter answered nothing\n");
        status = 1;
    }
    return document;
}

// The document is the host's once handed over; what it holds of the RYN file goes back.
void ReleaseDocument(Adapter* adapter, Configuration& config, Object* document)
{
    // The handles are found by walking the document, so they are collected before it is deleted.
    const Array<Handle> held = varnel_api::CollectRunTimeHandles(*document);
    delete document;
    if (!held.IsEmpty())
        Release(adapter, config, held);
}

} // namespace

int main(int argc, char** argv)
{
    std::string plugin = DefaultPlugin();
    Configuration config;
    std::vector<std::string> words;
    for (int i = 1; i < argc; ++i)
    {
        std::string arg = argv[i];
        if (arg == "--plugin" || arg == "--config" || arg == "--set")
        {
            if (i + 1 >= argc)
                return Usage((arg + " needs a value").c_str());
            // Takes the value along with its option, so the loop does not see it as a word of its
            // own.
            std::string value = argv[++i];
            if (arg == "--plugin")
                plugin = value;
            else if (arg == "--config")
            {
                std::string error;
                if (!config.ReadFile(value.c_str(), error))
                    return Usage(error.c_str());
            }
            else
            {
                // Splits at the first '=', so the value may hold more of them: A=B=C sets A to
                // B=C. An empty key is refused, an empty value is not.
                std::size_t eq = value.find('=');
                if (eq == std::string::npos || eq == 0)
                    return Usage("--set takes KEY=VALUE");
                config.Set(String(value.substr(0, eq)), String(value.substr(eq + 1)));
            }
        }
        else if (arg == "-h" || arg == "--help")
            return Usage(nullptr);
        else if (!arg.empty() && arg[0] == '-' && words.empty())
            return Usage(("unknown option " + arg).c_str());
        else
            words.push_back(arg);
    }
    if (words.empty())
        return Usage("no command");

    const std::string& command = words[0];
    // Counts the words after the command itself: import needs 2, so words must hold exactly 3;
    // resolve needs 2 or more, a file and at least one reference.
    auto argsAre = [&](std::size_t n, bool orMore) { return orMore ? words.size() >= n + 1 : words.size() == n + 1; };
    if ((command == "describe" && !argsAre(0, false)) || (command == "request" && !argsAre(1, false)) ||
        (command == "load" && !argsAre(1, false)) || (command == "import" && !argsAre(2, false)) ||
        (command == "export" && !argsAre(2, false)) || (command == "reexport" && !argsAre(2, false)) ||
        (command == "resolve" && !argsAre(2, true)))
        return Usage(("wrong arguments for " + command).c_str());
    // An unknown command passes the argument check above and is caught here, before any plug-in is
    // loaded.
    if (command != "describe" && command != "request" && command != "load" && command != "import" &&
        command != "export" && command != "reexport" && command != "resolve")
        return Usage(("unknown command " + command).c_str());

    PluginRegistry registry;
    std::string error;
    if (!registry.Load(plugin, error))
    {
        std::fprintf(stderr, "varnel-host: %s\n", error.c_str());
        return 1;
    }

    // Asks the descriptors only: no adapter is made, so there is none to delete on this return.
    if (command == "describe")
    {
        for (std::size_t i = 0; i < registry.NumberOfPlugins(); ++i)
        {
            PluginDescriptor* d = registry.GetPlugin(i);
            std::printf("plug-in %s type %d\n", d->GetName().ToUTF8().c_str(), d->GetType());
            Configuration properties;
            d->GetProperties(properties);
            for (std::size_t k = 0; k < properties.NumberOfEntries(); ++k)
                std::printf("  %s=%s\n", properties.KeyAt(k).ToUTF8().c_str(),
                            properties.ValueAt(k).ToUTF8().c_str());
        }
        return 0;
    }

    PluginDescriptor* descriptor = registry.GetPlugin(0);
    Adapter* adapter = descriptor->CreateInstance();
    if (!adapter)
    {
        std::fprintf(stderr, "varnel-host: the plug-in made no adapter\n");
        return 1;
    }

    int status = 0;
    if (command == "request")
    {
        char* end = nullptr;
        long code = std::strtol(words[1].c_str(), &end, 10);
        // strtol stops at the first character it cannot use, so 12x leaves end on the x and is
        // refused. An empty word leaves end on the terminator and needs its own test.
        if (!end || *end || words[1].empty())
        {
            // This return skips the delete at the end of main.
            delete adapter;
            return Usage("CODE must be a whole number");
        }
        Request request(static_cast<int>(code), config);
        Run(adapter, request);
        status = Report(request.result);
    }
    else if (command == "load" || command == "resolve")
    {
        Request load(4, config);
        adapter->SetLocation(String(words[1]));
        Run(adapter, load);
        status = Report(load.result);
        if (load.handles.IsEmpty())
        {
            if (load.result.Ok())
            {
                std::fprintf(stderr, "varnel-host: the adapter answered nothing\n");
                status = 1;
            }
        }
        else if (command == "load")
        {
            for (const Handle& h : load.handles)
            {
                std::printf("handle %s\n", h.GetType().ToUTF8().c_str());
                if (h.GetType() == String("RYN"))
                    PrintRynSummary(h, stdout);
            }
        }
        else
        {
            // words[0] is the command and words[1] the file, so references start at 2. Each gets a
            // fresh request, so one's errors do not carry into the next, and a failure does not
            // stop the rest.
            for (std::size_t r = 2; r < words.size(); ++r)
            {
                Request resolve(6, config);
                for (const Handle& h : load.handles)
                    resolve.handles.Append(h);
                Array<Handle> found;
                // The adapter takes the steps: frame, "RYN" step and close are the host's.
                String reference = LocationSteps(String(words[r]));
                // Results arrive in a list of their own; the request's handles are the loaded ones
                // to search in.
                resolve.data.Set(SlotResolved, &found);
                resolve.data.Set(SlotReference, &reference);
                Run(adapter, resolve);
                if (Report(resolve.result) != 0)
                    status = 1;
                std::printf("%s: %zu found\n", words[r].c_str(), found.Count());
                for (const Handle& h : found)
                {
                    if (h.GetType() == String("DOV"))
                        std::printf("  DOV body %d\n", h.GetTag());
                    else if (h.GetType() == String("RYN"))
                        std::printf("  %s\n", DescribeRynEntity(h.GetPointer()).c_str());
                    else
                        std::printf("  %s\n", h.GetType().ToUTF8().c_str());
                }
                // A reference that finds nothing fails the command even if the adapter reported no
                // error.
                if (found.IsEmpty())
                {
                    std::fprintf(stderr, "varnel-host: %s names nothing in %s\n", words[r].c_str(),
                                 words[1].c_str());
                    status = 1;
                }
            }
        }
        // Comes after all printing and resolving, which still use the loaded handles.
        if (!load.handles.IsEmpty())
            Release(adapter, config, load.handles);
    }
    else if (command == "import")
    {
        Request read(1, config);
        if (Object* document = ReadDocument(adapter, read, words[1], status))
        {
            // Kernel bodies go into a transmit file beside the XML, which names them.
            const std::string& xml = words[2];
            // out.xml gives out.dov, while out.txt gives out.txt.dov. The test is case-sensitive,
            // and a name that is only .xml is kept whole.
            const bool dotXml = xml.size() > 4 && xml.compare(xml.size() - 4, 4, ".xml") == 0;
            DovFile bodies;
            std::string bodiesError;
            // Runs before the XML is written, since the writer asks bodies for the name of each
            // handle. A failure sets the status, but the XML is still written.
            if (!bodies.Transmit(*document, (dotXml ? xml.substr(0, xml.size() - 4) : xml) + ".dov", bodiesError))
            {
                std::fprintf(stderr, "varnel-host: %s\n", bodiesError.c_str());
                status = 1;
            }
            Result written =
                XmlWriter::WriteFile(*document, xml, [&bodies](const Handle& h) { return bodies.Name(h); });
            if (Report(written) != 0)
                status = 1;
            ReleaseDocument(adapter, config, document);
        }
    }
    else if (command == "export")
    {
        // The document's own errors are reported before the adapter sees anything.
        // Kernel bodies named in the XML come from the transmit files beside it.
        Result read;
        DovFile bodies;
        const std::size_t slash = words[1].rfind('/');
        const std::string directory = slash == std::string::npos ? std::string() : words[1].substr(0, slash);
        // Called by the reader for a body the XML names: it fills the handle and returns true, or
        // gives a reason and returns false.
        const auto resolve = [&](const std::string& type, const std::string& name, Handle& handle, std::string& reason)
        {
            int tag = 0;
            if (type != "DOV")
                return (reason = "only DOV bodies can be read back"), false;
            if (!bodies.Find(directory, name, tag, reason))
                return false;
            handle = Handle::FromTag(tag, String("DOV"));
            return true;
        };
        Object* document = XmlReader::ReadFile(words[1], read, resolve);
        if (!document)
            status = Report(read);
        else
        {
            Request write(2, config);
            write.handles.Append(ObjectHandle(document));
            adapter->SetLocation(String(words[2]));
            Run(adapter, write);
            status = Report(write.result);
            // The host made this document from XML, so it is simply deleted after the Write, with
            // no Release request.
            delete document;
        }
    }
    else if (command == "reexport")
    {
        // In one process, so that the document's handles still point into the hierarchy read.
        Request read(1, config);
        if (Object* document = ReadDocument(adapter, read, words[1], status))
        {
            Request write(2, config);
            write.handles.Append(ObjectHandle(document));
            adapter->SetLocation(String(words[2]));
            Run(adapter, write);
            if (Report(write.result) != 0)
                status = 1;
            // Must follow the Write, which needs the document and the hierarchy its handles point
            // into.
            ReleaseDocument(adapter, config, document);
        }
        // Loads the new file back only if both Read and Write succeeded.
        if (status == 0)
        {
            Request load(4, config);
            adapter->SetLocation(String(words[2]));
            Run(adapter, load);
            status = Report(load.result);
            for (const Handle& h : load.handles)
                if (h.GetType() == String("RYN"))
                    RynkTextForm::dump(static_cast<RynkHierarchy*>(h.GetPointer()), std::cout);
            if (!load.handles.IsEmpty())
                Release(adapter, config, load.handles);
        }
    }

    delete adapter;
    return status;
}
