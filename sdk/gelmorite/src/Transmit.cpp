// Transmit files in the DOV text form (FORMAT.md), through the registered frustrum.
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <set>

#include "DovText.h"
#include "Kernel.h"

using namespace gelmorite;

namespace
{
// Writes bodies to a text transmit file and reads them back, with file access going through the
// frustrum's callbacks. Sending checks the tags, opens the file and lets BodyText push its text
// out through a writer that cuts it into chunks. Receiving runs the other way: LineReader turns
// chunks into lines, ParseBodies checks the two header lines and loads the permitted record kinds,
// and ReadBodies fills the list of bodies that HandOut passes to the caller.
const char kSchemaKey[] = "GK_SCH_1";
const char kPart2[] = "SCH=GK_SCH_1;DOV=TEXT_1;";
const std::size_t kMaxLine = 256;
const int kChunk = 1024;

// Lines of a file open through the frustrum, each at most kMaxLine long.
class LineReader
{
public:
    LineReader(const gk_frustrum_t& f, int guise, int stream) : m_f(f), m_guise(guise), m_stream(stream) {}

    // Broken stands for a failed read as well as for a line that is too long.
    enum Outcome
    {
        Line,
        End,
        Broken
    };

    // The newline is dropped, but a carriage return stays in the line. A blank line answers Line
    // with empty text, which keeps it apart from End.
    Outcome Next(std::string& line)
    {
        line.clear();
        for (;;)
        {
            // A last line without a newline still answers Line, and the next call answers End.
            // After a failed read the answer is Broken even if part of a line was collected.
            if (m_pos == m_len && !Refill())
                return m_broken ? Broken : (line.empty() ? End : Line);
            const char c = m_buffer[m_pos++];
            if (c == '\n')
                return Line;
            // Tested before the append, so 256 characters pass and the 257th breaks the line.
            // m_broken is not set here, so callers must stop at this answer.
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
        // A count that comes with the end code is ignored. A successful read must bring 1 to 1024
        // characters; holding to that keeps m_len inside the buffer.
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

    // Held by reference, so the frustrum must outlive the reader.
    const gk_frustrum_t& m_f;
    int m_guise;
    int m_stream;
    char m_buffer[kChunk];
    int m_pos = 0;
    int m_len = 0;
    bool m_end = false;
    bool m_broken = false;
};

// The key is read from the transmit file and then used to open a schema file, so it is held to 1
// to 32 characters of a small set. A key such as ../A fails at its first dot.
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
    kinds = BuiltInRecords();
    const int guise = GK_GUISE_schema, format = GK_FORMAT_text, length = static_cast<int>(key.size()),
              skip = 1;
    int stream = -1, code = GK_FRU_pending;
    f.open_read(&guise, &format, key.c_str(), &length, &skip, &stream, &code);
    // A schema that cannot be opened is no error: the built-in kinds stay. One that opens replaces
    // them instead of adding to them.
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
        // Only End leaves the loop with success; Broken becomes a schema error inside it, and the
        // test of result then stops the reading.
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

gk_code_t ParseBodies(const gk_frustrum_t& f, LineReader& reader, std::vector<gk_tag_t>& bodies)
{
    std::string line;
    if (reader.Next(line) != LineReader::Line || line != "DOV-TEXT 1")
        return GK_ERR_bad_file;
    std::vector<std::string> w;
    // The order of the tests matters: w is filled and its size checked before w[0] and w[1] are
    // read.
    if (reader.Next(line) != LineReader::Line || (w = Words(line)).size() != 2 || w[0] != "SCHEMA" ||
        !ValidKey(w[1]))
        return GK_ERR_bad_file;
    std::set<std::string> kinds;
    // The schema file is opened while the transmit file is still open, so the frustrum must cope
    // with two streams at once.
    if (gk_code_t code = ReadSchema(f, w[1], kinds))
        return code;
    // End and Broken both answer false; the flag tells the reader of the bodies which it was.
    const NextLine next = [&reader](std::string& text, bool& broken)
    {
        const LineReader::Outcome o = reader.Next(text);
        broken = o == LineReader::Broken;
        return o == LineReader::Line;
    };
    return ReadBodies(next, kinds, bodies);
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
    // Null options are accepted and leave the text format in force.
    if (options && options->format != GK_FORMAT_text)
        return Fail(function, GK_ERR_unsupported, "only the text format is offered");
    // The function name also picks the direction: exactly "GK_PART_transmit" asks for the writing
    // roles, any other name for the reading ones.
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
        // All tags are checked before open_write is called, so a bad tag never starts a file.
        for (int i = 0; i < n_parts; ++i)
        {
            const Entity* e = FindEntity(parts[i]);
            if (!e)
                return Fail(fn, GK_ERR_bad_tag, "not a live entity", parts[i]);
            if (e->cls != GK_CLASS_body)
                return Fail(fn, GK_ERR_wrong_class, "only bodies are transmitted", parts[i]);
            bodies.push_back(parts[i]);
        }
        const gk_frustrum_t f = State().frustrum;
        const int guise = GK_GUISE_transmit, format = GK_FORMAT_text;
        const int keyLength = static_cast<int>(std::strlen(key));
        const int part2Length = static_cast<int>(sizeof kPart2 - 1);
        int stream = -1, code = GK_FRU_pending;
        f.open_write(&guise, &format, key, &keyLength, kPart2, &part2Length, &stream, &code);
        if (code != GK_FRU_ok)
            return Fail(fn, GK_ERR_file_open, "the transmit file cannot be opened");
        // The text goes out as it is made, so a large body is never held whole.
        const auto write = [&](std::string& text)
        {
            // A text of 2500 characters goes out as 1024, 1024 and 452. It is cleared only after
            // the last chunk, ready to be filled again.
            for (std::size_t at = 0; at < text.size(); at += kChunk)
            {
                const int n = static_cast<int>(std::min<std::size_t>(kChunk, text.size() - at));
                // Set anew for each chunk, so the success of the chunk before cannot be taken for
                // this one's.
                code = GK_FRU_pending;
                f.write(&guise, &stream, &n, text.data() + at, &code);
                if (code != GK_FRU_ok)
                    return false;
            }
            text.clear();
            return true;
        };
        std::string text = std::string("DOV-TEXT 1\nSCHEMA ") + kSchemaKey + "\n";
        if (!BodyText(bodies, text, 16 * kChunk, write))
        {
            // Asks the frustrum to drop the partial file. The code from this close is not looked
            // at, since the write failure is what gets reported.
            const int discard = GK_CLOSE_discard;
            f.close(&guise, &stream, &discard, &code);
            return Fail(fn, GK_ERR_file_write, "the transmit file cannot be written");
        }
        const int keep = GK_CLOSE_keep;
        code = GK_FRU_pending;
        f.close(&guise, &stream, &keep, &code);
        // A failed close fails the whole call, even though every write succeeded.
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
        std::vector<gk_tag_t> bodies;
        LineReader reader(f, guise, stream);
        const gk_code_t parseCode = ParseBodies(f, reader, bodies);
        const int keep = GK_CLOSE_keep;
        // Closed before parseCode is looked at, so a malformed file does not leave its stream
        // open.
        f.close(&guise, &stream, &keep, &code);
        if (parseCode != GK_OK)
            return Fail(fn, parseCode,
                        parseCode == GK_ERR_schema ? "the schema does not describe the data"
                                                   : "the transmit data is truncated or malformed");

        // When the tags cannot be handed over, the bodies just read are deleted, as the caller
        // would have no tags to delete them by.
        if (gk_code_t handOut = HandOut(bodies, n_parts, parts))
        {
            for (gk_tag_t b : bodies)
                GK_ENTITY_delete(b);
            return handOut;
        }
        return GK_OK;
    }

} // extern "C"
