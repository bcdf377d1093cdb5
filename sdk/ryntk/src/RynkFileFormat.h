#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "ryntk/RynkString.h"

// Constants and byte-level helpers of the RYN file format (FORMAT.md). All numbers are little-endian.
namespace rynk_format
{
constexpr unsigned char magic[8] = {0x89, 'R', 'Y', 'N', '\r', '\n', 0x1A, '\n'};
constexpr std::uint16_t version = 1;
constexpr std::size_t headerSize = 20;

// Record types.
enum Record : std::uint16_t
{
    RecordHeader = 1,
    RecordNode = 2,
    RecordProperty = 3,
    RecordTransform = 4,
    RecordChildren = 5,
    RecordCrosshatchPattern = 6,
    RecordMaterial = 7,
    RecordTexImage = 8,
    RecordLayer = 50,
    RecordLayerFilter = 51,
    RecordMassProperties = 52
};
// A node stored in several files: its key, the same in each file.
constexpr Record RecordSharedNode = static_cast<Record>(85);
constexpr std::size_t recordHeaderSize = 6;

// Node storage.
enum Storage : std::uint8_t
{
    StoredHere = 0,
    StoredInPartFile = 1
};

// Limits that keep a hostile file from costing more than its size.
constexpr std::uint32_t maxPayload = 256u << 20;
// A zlib stream cannot expand beyond about 1032 to 1.
constexpr std::uint64_t maxExpansion = 1032;
// Nesting of nodes (children and placed nodes), across part files.
constexpr int maxDepth = 1000;
// Smallest possible node record body, to bound the node count by the data.
constexpr std::size_t minNodeRecord = 4 + 2 + 1 + 4 + 4;

// Where a writer's finished records go. A writer without one keeps every byte.
class ByteSink
{
public:
    virtual ~ByteSink() = default;
    // False once the bytes cannot be taken; the writer then stops handing any over.
    virtual bool put(const char* data, std::size_t size) = 0;
};

class Writer
{
public:
    Writer() = default;
    // Finished records go to the sink in chunks, so the writer holds about one record at a time.
    explicit Writer(ByteSink* sink) : m_sink(sink) {}
    void u8(std::uint8_t v) { m_bytes.push_back(static_cast<char>(v)); }
    void u16(std::uint16_t v)
    {
        u8(static_cast<std::uint8_t>(v));
        u8(static_cast<std::uint8_t>(v >> 8));
    }
    void u32(std::uint32_t v)
    {
        u16(static_cast<std::uint16_t>(v));
        u16(static_cast<std::uint16_t>(v >> 16));
    }
    void i32(std::int32_t v) { u32(static_cast<std::uint32_t>(v)); }
    void u64(std::uint64_t v)
    {
        u32(static_cast<std::uint32_t>(v));
        u32(static_cast<std::uint32_t>(v >> 32));
    }
    void f32(float v)
    {
        std::uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        u32(bits);
    }
    void f64(double v)
    {
        std::uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        u64(bits);
    }
    void str(const RynkString& s)
    {
        u32(static_cast<std::uint32_t>(s.units().size()));
        for (char16_t c : s.units())
            u16(static_cast<std::uint16_t>(c));
    }
    // Starts a record; end() fills in its length.
    void begin(Record type)
    {
        u16(type);
        m_recordStart = m_bytes.size();
        u32(0);
    }
    void end() { endWith(0); }
    // The record's last field, a u32 count and that many bytes, then its end. With a sink the bytes go
    // to it as they are, not through the writer's buffer.
    void endWithBytes(const std::string& bytes)
    {
        endWithProduced(static_cast<std::uint32_t>(bytes.size()),
                        [&bytes](const auto& put) { return put(bytes.data(), bytes.size()); });
    }
    // The record's last field, a u32 count and `size` bytes that `produce` hands over in pieces; then its
    // end. False when `produce` fails or hands over another count.
    template <typename Produce> bool endWithProduced(std::uint32_t size, Produce produce)
    {
        u32(size);
        return endWithRaw(size, produce);
    }
    // The record's last `size` bytes, handed by `produce` to the function it is given, in pieces; then
    // its end. With a sink the pieces go straight to it, not through the writer's buffer.
    template <typename Produce> bool endWithRaw(std::uint64_t size, Produce produce)
    {
        std::uint64_t produced = 0;
        if (!m_sink)
        {
            const bool ok = produce([&](const char* data, std::size_t n) {
                produced += n;
                m_bytes.append(data, n);
                return true;
            });
            end();
            return ok && produced == size;
        }
        endWith(size);
        flush();
        const bool ok = produce([&](const char* data, std::size_t n) {
            produced += n;
            if (produced > size)
                return false;
            pass(data, n);
            return m_ok;
        });
        return ok && produced == size;
    }
    // Hands what is left to the sink; false when the sink failed at any point.
    bool finish()
    {
        flush();
        return m_ok;
    }
    // Forgets what a writer without a sink holds.
    void clear() { m_bytes.clear(); }
    // Every byte written, handed over or not.
    std::uint64_t size() const { return m_passed + m_bytes.size(); }
    const std::string& bytes() const { return m_bytes; }

private:
    static constexpr std::size_t chunk = 1u << 16;

    void endWith(std::size_t more)
    {
        std::uint32_t length = static_cast<std::uint32_t>(m_bytes.size() - m_recordStart - 4 + more);
        for (int i = 0; i < 4; ++i)
            m_bytes[m_recordStart + i] = static_cast<char>(length >> (8 * i));
        if (m_sink && m_bytes.size() >= chunk)
            flush();
    }
    void flush()
    {
        if (!m_sink)
            return;
        pass(m_bytes.data(), m_bytes.size());
        // A large record leaves no large buffer behind.
        if (m_bytes.capacity() > 4 * chunk)
            std::string().swap(m_bytes);
        else
            m_bytes.clear();
    }
    void pass(const char* data, std::size_t size)
    {
        m_passed += size;
        m_ok = m_ok && m_sink->put(data, size);
    }

    ByteSink* m_sink = nullptr;
    std::string m_bytes;
    std::size_t m_recordStart = 0;
    std::uint64_t m_passed = 0;
    bool m_ok = true;
};

// Reads from a bounded range; every read checks what is left, and a failed read sets a sticky flag.
class Reader
{
public:
    Reader(const unsigned char* data, std::size_t size) : m_at(data), m_end(data + size) {}
    bool ok() const { return m_ok; }
    std::size_t left() const { return static_cast<std::size_t>(m_end - m_at); }
    bool take(std::size_t n, const unsigned char*& p)
    {
        if (!m_ok || left() < n)
        {
            m_ok = false;
            return false;
        }
        p = m_at;
        m_at += n;
        return true;
    }
    std::uint8_t u8()
    {
        const unsigned char* p;
        return take(1, p) ? p[0] : 0;
    }
    std::uint16_t u16()
    {
        const unsigned char* p;
        return take(2, p) ? static_cast<std::uint16_t>(p[0] | (p[1] << 8)) : 0;
    }
    std::uint32_t u32()
    {
        const unsigned char* p;
        if (!take(4, p))
            return 0;
        return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
               (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
    }
    std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
    std::uint64_t u64()
    {
        std::uint64_t low = u32();
        return low | (static_cast<std::uint64_t>(u32()) << 32);
    }
    float f32()
    {
        std::uint32_t bits = u32();
        float v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }
    double f64()
    {
        std::uint64_t bits = u64();
        double v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }
    RynkString str()
    {
        std::uint32_t count = u32();
        const unsigned char* p;
        if (count > left() / 2 || !take(static_cast<std::size_t>(count) * 2, p))
        {
            m_ok = false;
            return RynkString();
        }
        std::u16string units(count, u'\0');
        for (std::uint32_t i = 0; i < count; ++i)
            units[i] = static_cast<char16_t>(p[2 * i] | (p[2 * i + 1] << 8));
        return RynkString(units);
    }

private:
    const unsigned char* m_at;
    const unsigned char* m_end;
    bool m_ok = true;
};

// A part file name may name a file in the referring file's directory or below it: relative, without
// empty, "." or ".." steps, without backslashes or zero characters.
inline bool isSafePartFileName(const std::string& name)
{
    if (name.empty() || name.size() > 4096 || name.front() == '/' || name.find('\\') != std::string::npos ||
        name.find('\0') != std::string::npos)
        return false;
    std::size_t start = 0;
    while (start <= name.size())
    {
        std::size_t slash = name.find('/', start);
        if (slash == std::string::npos)
            slash = name.size();
        std::string step = name.substr(start, slash - start);
        if (step.empty() || step == "." || step == "..")
            return false;
        start = slash + 1;
    }
    return true;
}
} // namespace rynk_format
