#pragma once
// RYN files built record by record, for tests that need files the toolkit's writer would refuse.
#include <cstdint>
#include <string>
#include <vector>
#include <zlib.h>

#include "../../sdk/ryntk/src/RynkFileFormat.h"

namespace raw_ryn
{
using namespace rynk_format;

// A file image around a payload, with the header's sizes as given (0 = the true ones).
inline std::string image(const std::string& payload, std::uint32_t payloadSize = 0,
                  std::uint16_t fileVersion = version)
{
    uLongf size = compressBound(static_cast<uLong>(payload.size()));
    std::string compressed(size, '\0');
    compress(reinterpret_cast<Bytef*>(&compressed[0]), &size, reinterpret_cast<const Bytef*>(payload.data()),
             static_cast<uLong>(payload.size()));
    compressed.resize(size);
    Writer w;
    for (unsigned char b : magic)
        w.u8(b);
    w.u16(fileVersion);
    w.u16(0);
    w.u32(payloadSize ? payloadSize : static_cast<std::uint32_t>(payload.size()));
    w.u32(static_cast<std::uint32_t>(compressed.size()));
    return w.bytes() + compressed;
}

struct Node
{
    int kind = 35;
    std::int32_t parent = -1;
    std::int32_t placed = -1;
    std::string partFile; // stored in a part file of that name
    std::vector<std::uint32_t> children;
};

inline void nodeRecord(Writer& w, std::uint32_t index, const Node& n)
{
    w.begin(RecordNode);
    w.u32(index);
    w.u16(static_cast<std::uint16_t>(n.kind));
    w.u8(n.partFile.empty() ? StoredHere : StoredInPartFile);
    w.i32(n.parent);
    w.str(RynkString(n.partFile.c_str()));
    if (n.partFile.empty())
    {
        w.i32(static_cast<std::int32_t>(index)); // id
        w.i32(0);                                // version
        w.str(RynkString(("n" + std::to_string(index)).c_str()));
        w.str(RynkString());
        w.str(RynkString());
        for (int i = 0; i < 5; ++i) // sort order, units, mass units, sub-node
            w.i32(0);
        w.i32(n.placed);
        w.u8(0);
    }
    w.end();
}

// A record of that type around a body as it is.
inline std::string record(Record type, const std::string& body)
{
    Writer w;
    w.begin(type);
    std::string out = w.bytes() + body;
    const std::uint32_t length = static_cast<std::uint32_t>(body.size());
    for (int i = 0; i < 4; ++i)
        out[2 + i] = static_cast<char>(length >> (8 * i));
    return out;
}

// Header, nodes, then child lists; `extra` is appended as it is.
inline std::string payloadOf(const std::vector<Node>& nodes, const std::string& extra = {}, std::uint32_t count = 0)
{
    Writer w;
    w.begin(RecordHeader);
    w.u32(count ? count : static_cast<std::uint32_t>(nodes.size()));
    w.end();
    for (std::uint32_t i = 0; i < nodes.size(); ++i)
        nodeRecord(w, i, nodes[i]);
    for (std::uint32_t i = 0; i < nodes.size(); ++i)
        if (!nodes[i].children.empty())
        {
            w.begin(RecordChildren);
            w.u32(i);
            w.u32(static_cast<std::uint32_t>(nodes[i].children.size()));
            for (std::uint32_t c : nodes[i].children)
                w.u32(c);
            w.end();
        }
    return w.bytes() + extra;
}

inline Node child(int kind, std::int32_t parent)
{
    return Node{kind, parent, -1, {}, {}};
}

// A chain of `count` files "f0.ryn" ... in `write`: each file's root assembly holds the next file's root
// as a part file; the last is a single assembly.
template <typename WriteBytes> void writePartFileChain(int count, WriteBytes write)
{
    for (int k = 0; k < count; ++k)
    {
        Node root;
        std::vector<Node> nodes{root};
        if (k + 1 < count)
        {
            nodes[0].children = {1};
            Node next = child(35, 0);
            next.partFile = "f" + std::to_string(k + 1) + ".ryn";
            nodes.push_back(next);
        }
        write("f" + std::to_string(k) + ".ryn", image(payloadOf(nodes)));
    }
}
} // namespace raw_ryn
