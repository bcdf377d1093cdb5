#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "ryn930/RynScene.h"

// A RYN file in a directory.
class RynFSStorageLocation final : public RynBase
{
    RYN_CLASS_TYPE(RynFSStorageLocation)
public:
    RynFSStorageLocation(const RynString& directory, const RynString& fileName);
    const std::string& directory() const { return m_directory; }
    const std::string& fileName() const { return m_fileName; }

private:
    std::string m_directory, m_fileName;
};

// One file of a RYN export: the root file or a part file, as a scene node whose child is the file's root
// node. The records the library does not work on are kept as they are and saved again.
class RynPartition final : public RynNode
{
    RYN_CLASS_TYPE(RynPartition)
public:
    // Reads the location's file (not its part files). False, with the error state raised and no
    // partition, when it cannot be read.
    static bool openPartition(RynFSStorageLocation* location, RynPartition* parent, RynPartition*& partition);
    // Reads the part files the partition refers to (with `recursive`, theirs too), each once, under the
    // nodes stored in them. Raises RynStdException for a part file that cannot be read, names a file
    // outside the location's directory or refers back to a file being read.
    static bool openAllPartitions(RynPartition* root, bool recursive);
    // Writes every partition beside its file, then puts them all in place; raises RynStdException and
    // leaves the files as they were when one cannot be written.
    static bool saveAllPartitions(RynPartition* root);
    // Lets go of the scene without writing.
    static void close(RynPartition* root);

    const std::string& path() const { return m_path; }

private:
    struct Record
    {
        std::uint16_t type;
        std::string body;
        // A scene set's node index and shape (held by the scene).
        std::uint32_t node = 0;
        RynTriStripSet* set = nullptr;
    };
    ~RynPartition() override;
    bool load(const std::string& path, std::string& error);
    bool build(std::string& error);
    static bool openBelow(RynPartition* partition, bool recursive, std::vector<std::string>& reading,
                          std::map<std::string, RynPartition*>& opened);

    std::string m_directory, m_path;
    std::vector<Record> m_records;
    // Nodes stored in part files and the names of those files.
    std::vector<std::pair<RynNode*, std::string>> m_partFiles;
    // Partitions read below this one (each held once).
    std::vector<RynPartition*> m_below;
    // The partition that opened all (the root) keeps every one it read.
    std::map<std::string, RynPartition*> m_opened;
};
