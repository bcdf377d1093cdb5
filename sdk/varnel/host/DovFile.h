// The kernel bodies a document holds (handles typed "DOV"), transmitted into one file beside its XML.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "varnel/varnel_api.h"

class DovFile
{
public:
    // Transmits the document's bodies to `path`; nothing is written when it holds none. False with the reason.
    bool Transmit(const varnel_api::Object& document, const std::string& path, std::string& error);
    // "FILE#INDEX" of a transmitted body (FILE is the file's name without its directory); empty otherwise.
    std::string Name(const varnel_api::Handle& handle) const;

    // The body a handle name of the XML beside `directory` gives ("FILE#INDEX"): FILE, a plain file name
    // in that directory, is received once. False with the reason.
    bool Find(const std::string& directory, const std::string& name, int& tag, std::string& reason);

private:
    std::string m_file;
    std::map<int, int> m_index; // body tag -> position in the file
    std::map<std::string, std::vector<int>> m_received; // file name -> its bodies
};
