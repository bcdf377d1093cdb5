// A frustrum over files held in memory, recording what the kernel asked of it.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "gelmorite/gk.h"

namespace memory_files
{

struct Open
{
    // The last number depends on writing: for a read it is the skip argument, for a write the
    // length of part2.
    int guise, format, skipOrPart2Length;
    std::string name, part2;
    bool writing;
};

struct State
{
    std::map<std::string, std::string> files;
    struct Stream
    {
        std::string name;
        std::size_t position = 0;
        bool writing = false;
    };
    std::map<int, Stream> streams;
    int nextId = 100;
    std::vector<Open> opens;
    std::vector<int> closeActions;
    // With 2, two writes succeed and count it down to 0, then further ones answer 12. The default
    // of -1 never counts down, so writes keep working.
    int failWritesAfter = -1; // write calls that succeed before they start failing
};

inline State& S()
{
    // One state serves the whole process, so files, records and a failure countdown last until a
    // caller resets them.
    static State s;
    return s;
}

inline void OpenRead(const int* guise, const int* format, const char* name, const int* length,
                     const int* skip, int* id, int* code)
{
    const std::string n(name, static_cast<std::size_t>(*length));
    // Recorded before the lookup, so an open that fails with 2 is seen too.
    S().opens.push_back({*guise, *format, *skip, n, "", false});
    *id = -1;
    if (!S().files.count(n))
    {
        *code = 2;
        return;
    }
    *id = S().nextId++;
    S().streams[*id] = {n, 0, false};
    *code = 0;
}

inline void OpenWrite(const int* guise, const int* format, const char* name, const int* length,
                      const char* part2, const int* part2Length, int* id, int* code)
{
    const std::string n(name, static_cast<std::size_t>(*length));
    S().opens.push_back({*guise, *format, *part2Length, n, std::string(part2, *part2Length), true});
    // Opening for write empties an existing file or creates the entry, so the file exists even if
    // nothing is written.
    S().files[n].clear();
    *id = S().nextId++;
    S().streams[*id] = {n, 0, true};
    *code = 0;
}

inline void Close(const int*, const int* id, const int* action, int* code)
{
    auto it = S().streams.find(*id);
    if (it == S().streams.end())
    {
        *code = 14;
        return;
    }
    S().closeActions.push_back(*action);
    // Action 2 discards a file being written; on a read stream it only closes.
    if (*action == 2 && it->second.writing)
        S().files.erase(it->second.name);
    S().streams.erase(it);
    *code = 0;
}

inline void Read(const int*, const int* id, const int* max, char* buffer, int* n, int* code)
{
    *n = 0;
    auto it = S().streams.find(*id);
    if (it == S().streams.end())
    {
        *code = 13;
        return;
    }
    const std::string& data = S().files[it->second.name];
    // For 10 bytes and a max of 4, successive reads give 4, 4 and 2 bytes with code 0, then 0
    // bytes with code 4.
    const std::size_t count =
        std::min<std::size_t>(static_cast<std::size_t>(*max), data.size() - it->second.position);
    data.copy(buffer, count, it->second.position);
    it->second.position += count;
    *n = static_cast<int>(count);
    *code = count ? 0 : 4;
}

inline void Write(const int*, const int* id, const int* n, const char* buffer, int* code)
{
    auto it = S().streams.find(*id);
    if (it == S().streams.end() || S().failWritesAfter == 0)
    {
        *code = 12;
        return;
    }
    if (S().failWritesAfter > 0)
        --S().failWritesAfter;
    S().files[it->second.name].append(buffer, static_cast<std::size_t>(*n));
    *code = 0;
}

inline gk_frustrum_t Frustrum()
{
    // Value-initialised, so the members not set below, such as start, stop, alloc and free, stay
    // null.
    gk_frustrum_t f{};
    f.open_read = OpenRead;
    f.open_write = OpenWrite;
    f.close = Close;
    f.read = Read;
    f.write = Write;
    return f;
}

} // namespace memory_files
