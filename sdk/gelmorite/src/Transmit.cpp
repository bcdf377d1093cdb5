// Transmit files in the DOV text form (FORMAT.md), through the registered frustrum.
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <set>

#include "Kernel.h"

using namespace gelmorite;

namespace
{
const char kSchemaKey[] = "GK_SCH_1";
const char kPart2[] = "SCH=GK_SCH_1;DOV=TEXT_1;";
const std::size_t kMaxLine = 256;
const int kChunk = 1024;

std::string Number(double value)
{
    char text[32];
    auto r = std::to_chars(text, text + sizeof text, value);
    return std::string(text, r.ptr);
}

void AppendPoint(std::string& out, const char* record, gk_tag_t point)
{
    const Entity* p = FindEntity(point);
    out += record;
    for (double c : p->position)
        out += ' ' + Number(c);
    out += '\n';
}

std::string BodyText(const std::vector<gk_tag_t>& bodies)
{
    std::string out = "DOV-TEXT 1\nSCHEMA ";
    out += kSchemaKey;
    out += "\nPARTS " + std::to_string(bodies.size()) + '\n';
    for (gk_tag_t tag : bodies)
    {
        const Entity* b = FindEntity(tag);
        out += "BODY " + std::to_string(b->bodyType) + ' ' + std::to_string(b->vertices.size()) + ' ' +
               std::to_string(b->geoms.size()) + '\n';
        for (gk_tag_t v : b->vertices)
            AppendPoint(out, "VERTEX", FindEntity(v)->point);
        for (gk_tag_t g : b->geoms)
            AppendPoint(out, "POINT", g);
    }
    out += "END\n";
    return out;
}

// Lines of a file open through the frustrum, each at most kMaxLine long.
class LineReader
{
public:
    LineReader(const gk_frustrum_t& f, int guise, int stream) : m_f(f), m_guise(guise), m_stream(stream) {}

    enum Outcome
    {
        Line,
        End,
        Broken
    };

    Outcome Next(std::string& line)
    {
        line.clear();
        for (;;)
        {
            if (m_pos == m_len && !Refill())
                return m_broken ? Broken : (line.empty() ? End : Line);
            const char c = m_buffer[m_pos++];
            if (c == '\n')
                return Line;
            if (line.size() == kMaxLine)
                return Broken;
            line += c;
        }
    }

private:
    bool Refill()
    {
        if (m_end || m_broken)
            return false;
        int n = 0;
        int code = GK_FRU_pending;
        m_f.read(&m_guise, &m_stream, &kChunk, m_buffer, &n, &code);
        if (code == GK_FRU_end_of_file)
            m_end = true;
        else if (code != GK_FRU_ok || n <= 0 || n > kChunk)
            m_broken = true;
        else
        {
            m_pos = 0;
            m_len = n;
            return true;
        }
        return false;
    }

    const gk_frustrum_t& m_f;
    int m_guise;
    int m_stream;
    char m_buffer[kChunk];
    int m_pos = 0;
    int m_len = 0;
    bool m_end = false;
    bool m_broken = false;
};

std::vector<std::string> Words(const std::string& line)
{
    std::vector<std::string> words;
    std::size_t at = 0;
    while (at <= line.size())
    {
        std::size_t space = line.find(' ', at);
        if (space == std::string::npos)
            space = line.size();
        words.push_back(line.substr(at, space - at));
        at = space + 1;
    }
    return words;
}

bool ToInt(const std::string& word, long long low, long long high, long long& out)
{
    const char* end = word.data() + word.size();
    auto r = std::from_chars(word.data(), end, out);
    return r.ec == std::errc() && r.ptr == end && !word.empty() && out >= low && out <= high;
}

bool ToDouble(const std::string& word, double& out)
{
    const char* end = word.data() + word.size();
    auto r = std::from_chars(word.data(), end, out, std::chars_format::general);
    return r.ec == std::errc() && r.ptr == end && !word.empty() && std::isfinite(out);
}

// "<record> x y z"
bool ParsePoint(const std::string& line, const char* record, double out[3])
{
    std::vector<std::string> w = Words(line);
    if (w.size() != 4 || w[0] != record)
        return false;
    for (int i = 0; i < 3; ++i)
        if (!ToDouble(w[i + 1], out[i]))
            return false;
    return true;
}

struct ParsedBody
{
    double vertex[3];
    std::vector<std::array<double, 3>> points;
};

bool ValidKey(const std::string& key)
{
    if (key.empty() || key.size() > 32)
        return false;
    for (char c : key)
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    return true;
}

// The record kinds a schema file lists. Without a schema file the kernel's own schema holds.
gk_code_t ReadSchema(const gk_frustrum_t& f, const std::string& key, std::set<std::string>& kinds)
{
    kinds = {"BODY", "VERTEX", "POINT"};
    const int guise = GK_GUISE_schema, format = GK_FORMAT_text, length = static_cast<int>(key.size()),
              skip = 1;
    int stream = -1, code = GK_FRU_pending;
    f.open_read(&guise, &format, key.c_str(), &length, &skip, &stream, &code);
    if (code != GK_FRU_ok)
        return GK_OK;
    LineReader reader(f, guise, stream);
    std::string line;
    gk_code_t result = GK_OK;
    if (reader.Next(line) != LineReader::Line || line != "SCHEMA " + key)
        result = GK_ERR_schema;
    else
    {
        kinds.clear();
        LineReader::Outcome o;
        while (result == GK_OK && (o = reader.Next(line)) != LineReader::End)
        {
            std::vector<std::string> w = Words(line);
            if (o == LineReader::Broken || w.size() != 2 || w[0] != "RECORD")
                result = GK_ERR_schema;
            else
                kinds.insert(w[1]);
        }
    }
    const int action = GK_CLOSE_keep;
    f.close(&guise, &stream, &action, &code);
    return result;
}

gk_code_t ParseBodies(const gk_frustrum_t& f, LineReader& reader, std::vector<ParsedBody>& bodies)
{
    std::string line;
    if (reader.Next(line) != LineReader::Line || line != "DOV-TEXT 1")
        return GK_ERR_bad_file;
    std::vector<std::string> w;
    if (reader.Next(line) != LineReader::Line || (w = Words(line)).size() != 2 || w[0] != "SCHEMA" ||
        !ValidKey(w[1]))
        return GK_ERR_bad_file;
    std::set<std::string> kinds;
    if (gk_code_t code = ReadSchema(f, w[1], kinds))
        return code;
    long long parts = 0;
    if (reader.Next(line) != LineReader::Line || (w = Words(line)).size() != 2 || w[0] != "PARTS" ||
        !ToInt(w[1], 1, INT32_MAX, parts))
        return GK_ERR_bad_file;
    // Counts only bound the loops: storage grows with the records actually read.
    for (long long i = 0; i < parts; ++i)
    {
        long long type = 0, vertices = 0, geoms = 0;
        if (!kinds.count("BODY") || !kinds.count("VERTEX"))
            return GK_ERR_schema;
        if (reader.Next(line) != LineReader::Line || (w = Words(line)).size() != 4 || w[0] != "BODY" ||
            !ToInt(w[1], GK_BODY_TYPE_point, GK_BODY_TYPE_point, type) || !ToInt(w[2], 1, 1, vertices) ||
            !ToInt(w[3], 0, INT32_MAX, geoms))
            return GK_ERR_bad_file;
        ParsedBody body;
        if (reader.Next(line) != LineReader::Line || !ParsePoint(line, "VERTEX", body.vertex))
            return GK_ERR_bad_file;
        if (geoms > 0 && !kinds.count("POINT"))
            return GK_ERR_schema;
        for (long long g = 0; g < geoms; ++g)
        {
            std::array<double, 3> p;
            if (reader.Next(line) != LineReader::Line || !ParsePoint(line, "POINT", p.data()))
                return GK_ERR_bad_file;
            body.points.push_back(p);
        }
        bodies.push_back(std::move(body));
    }
    if (reader.Next(line) != LineReader::Line || line != "END" || reader.Next(line) != LineReader::End)
        return GK_ERR_bad_file;
    return GK_OK;
}

bool FileRoles(const gk_frustrum_t& f, bool writing)
{
    return f.close && (writing ? (f.open_write && f.write) : (f.open_read && f.read));
}

gk_code_t CheckOptions(const char* function, const char* key, const gk_transmit_o_t* options)
{
    if (gk_code_t code = NeedSession(function))
        return code;
    if (!key || !*key)
        return Fail(function, GK_ERR_bad_argument, "no key");
    if (options && options->format != GK_FORMAT_text)
        return Fail(function, GK_ERR_unsupported, "only the text format is offered");
    if (!FileRoles(State().frustrum, std::strcmp(function, "GK_PART_transmit") == 0))
        return Fail(function, GK_ERR_frustrum, "no file roles registered");
    return GK_OK;
}
} // namespace

extern "C"
{

    gk_code_t GK_PART_transmit(int n_parts, const gk_tag_t* parts, const char* key,
                               const gk_transmit_o_t* options)
    {
        const char* fn = "GK_PART_transmit";
        if (gk_code_t code = CheckOptions(fn, key, options))
            return code;
        if (n_parts < 1 || !parts)
            return Fail(fn, GK_ERR_bad_argument, "no parts");
        std::vector<gk_tag_t> bodies;
        for (int i = 0; i < n_parts; ++i)
        {
            const Entity* e = FindEntity(parts[i]);
            if (!e)
                return Fail(fn, GK_ERR_bad_tag, "not a live entity", parts[i]);
            if (e->cls != GK_CLASS_body)
                return Fail(fn, GK_ERR_wrong_class, "only bodies are transmitted", parts[i]);
            bodies.push_back(parts[i]);
        }
        const std::string text = BodyText(bodies);

        const gk_frustrum_t f = State().frustrum;
        const int guise = GK_GUISE_transmit, format = GK_FORMAT_text;
        const int keyLength = static_cast<int>(std::strlen(key));
        const int part2Length = static_cast<int>(sizeof kPart2 - 1);
        int stream = -1, code = GK_FRU_pending;
        f.open_write(&guise, &format, key, &keyLength, kPart2, &part2Length, &stream, &code);
        if (code != GK_FRU_ok)
            return Fail(fn, GK_ERR_file_open, "the transmit file cannot be opened");
        for (std::size_t at = 0; at < text.size(); at += kChunk)
        {
            const int n = static_cast<int>(std::min<std::size_t>(kChunk, text.size() - at));
            code = GK_FRU_pending;
            f.write(&guise, &stream, &n, text.data() + at, &code);
            if (code != GK_FRU_ok)
            {
                const int discard = GK_CLOSE_discard;
                f.close(&guise, &stream, &discard, &code);
                return Fail(fn, GK_ERR_file_write, "the transmit file cannot be written");
            }
        }
        const int keep = GK_CLOSE_keep;
        code = GK_FRU_pending;
        f.close(&guise, &stream, &keep, &code);
        if (code != GK_FRU_ok)
            return Fail(fn, GK_ERR_file_close, "the transmit file cannot be closed");
        return GK_OK;
    }

    gk_code_t GK_PART_receive(const char* key, const gk_receive_o_t* options, int* n_parts, gk_tag_t** parts)
    {
        const char* fn = "GK_PART_receive";
        if (gk_code_t code = CheckOptions(fn, key, options))
            return code;
        if (!n_parts || !parts)
            return Fail(fn, GK_ERR_bad_argument, "no place for the answer");
        *n_parts = 0;
        *parts = nullptr;

        const gk_frustrum_t f = State().frustrum;
        const int guise = GK_GUISE_transmit, format = GK_FORMAT_text, skip = 1;
        const int keyLength = static_cast<int>(std::strlen(key));
        int stream = -1, code = GK_FRU_pending;
        f.open_read(&guise, &format, key, &keyLength, &skip, &stream, &code);
        if (code != GK_FRU_ok)
            return Fail(fn, GK_ERR_file_open, "the transmit file cannot be opened");
        std::vector<ParsedBody> parsed;
        LineReader reader(f, guise, stream);
        const gk_code_t parseCode = ParseBodies(f, reader, parsed);
        const int keep = GK_CLOSE_keep;
        f.close(&guise, &stream, &keep, &code);
        if (parseCode != GK_OK)
            return Fail(fn, parseCode,
                        parseCode == GK_ERR_schema ? "the schema does not describe the data"
                                                   : "the transmit data is truncated or malformed");

        std::vector<gk_tag_t> bodies;
        for (const ParsedBody& p : parsed)
        {
            const gk_tag_t body = MakePointBody(AddPoint(p.vertex, 0));
            for (const auto& g : p.points)
                FindEntity(body)->geoms.push_back(AddPoint(g.data(), body));
            bodies.push_back(body);
        }
        if (gk_code_t handOut = HandOut(bodies, n_parts, parts))
        {
            for (gk_tag_t b : bodies)
                GK_ENTITY_delete(b);
            return handOut;
        }
        return GK_OK;
    }

} // extern "C"
