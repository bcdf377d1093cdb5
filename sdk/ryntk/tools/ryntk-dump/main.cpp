// ryntk-dump FILE.ryn                    prints a RYN file's hierarchy as text
// ryntk-dump --make DESCRIPTION.txt OUT.ryn  makes a RYN file (and its part files) from that text
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

#include "gelmorite/gk.h"
#include "ryntk/RynkFile.h"
#include "ryntk/RynkHierarchy.h"
#include "ryntk/RynkTextForm.h"

namespace
{
// Exit code 2 marks a wrong command line, apart from the 1 of a file that could not be read or
// written.
int usage()
{
    std::cerr << "usage: ryntk-dump FILE.ryn\n       ryntk-dump --make DESCRIPTION.txt OUT.ryn\n";
    return 2;
}

int dump(const char* path)
{
    std::string error;
    RynkHierarchy* root = RynkFile::read(path, error);
    if (!root)
    {
        std::cerr << "ryntk-dump: " << error << '\n';
        return 1;
    }
    RynkTextForm::dump(root, std::cout);
    root->unref();
    // The stream remembers a failed write, so a failure noted by now turns into exit code 1.
    return std::cout ? 0 : 1;
}

int make(const char* descriptionPath, const std::string& out)
{
    std::ifstream in(descriptionPath);
    if (!in)
    {
        std::cerr << "ryntk-dump: cannot open " << descriptionPath << '\n';
        return 1;
    }
    std::string error;
    RynkHierarchy* root = RynkTextForm::make(in, error);
    if (!root)
    {
        std::cerr << "ryntk-dump: " << descriptionPath << ": " << error << '\n';
        return 1;
    }
    // "a/b.ryn" splits into "a" and "b.ryn", "/b.ryn" into "/" and "b.ryn", and a bare "b.ryn"
    // goes to ".".
    std::string::size_type slash = out.rfind('/');
    std::string directory = slash == std::string::npos ? "." : (slash == 0 ? "/" : out.substr(0, slash));
    std::string fileName = slash == std::string::npos ? out : out.substr(slash + 1);
    root->setFileName(RynkString(fileName.c_str()));
    bool ok = RynkFile::write(root, directory, fileName, RynkFile::WriteOptions(), error);
    // Released before the result is looked at, so success and failure both drop the reference; the
    // reason is kept in error.
    root->unref();
    if (!ok)
    {
        std::cerr << "ryntk-dump: " << error << '\n';
        return 1;
    }
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    // Kernel bodies in files live in a kernel session.
    gk_session_start_o_t options{};
    options.version = 1;
    GK_SESSION_start(&options);
    // A lone "--make" is not taken for a file name but falls through to the usage text.
    if (argc == 2 && std::strcmp(argv[1], "--make") != 0)
        return dump(argv[1]);
    if (argc == 4 && std::strcmp(argv[1], "--make") == 0)
        return make(argv[2], argv[3]);
    return usage();
}
