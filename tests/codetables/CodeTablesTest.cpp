/*
 * Pins the Unicode-to-legacy-code tables to known results, so that a changed entry shows up as a
 * wrong row, a wrong count or a wrong sharing pattern. A list of table descriptions drives a full
 * sweep of the 16-bit code units, which also compares each direct table call with the dispatcher.
 * Hand-picked rows and counts per range and per lead byte then narrow down where a difference
 * lies. The tests share constant data only and can run in any order. Throughout, a hit returns
 * true with a code of 0 or more, and a miss returns false with -1.
 */
#include "codetables/CodeTables.h"
#include "codetables/PackedCode.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace rynadapter
{
namespace
{

using Table = bool (*)(char16_t, int&);

// One table with its code page number and the totals that a full sweep must reproduce. ASCII is
// left out of the totals, since it maps to itself in each of these tables.
struct TableInfo
{
    const char* name;
    Table table;
    int codePage;
    // Exceeds codes when several code units fold to one code: Shift_JIS has 6949 entries for 6939
    // codes, so ten entries repeat a code that another unit already gives.
    int entries; // code units from U+0080 up that give a code
    int codes;   // distinct codes among them
    // Codes compare by trail byte first, because the trail is the part multiplied by 128. Big5's
    // lowest, 8354, is bytes A2 40, just below 8356, which is A4 40. Shift_JIS starts at 161
    // because its halfwidth katakana are single-byte codes.
    int lowest;
    int highest;
};

// The order matters: Find turns a code page into an index, so entries must stay in code page order
// from 101 with no gaps. When a table's data changes on purpose, its four totals here have to
// change with it.
const TableInfo Tables[] = {
    {"ShiftJis", UnicodeToShiftJis, 101, 6949, 6939, 161, 32489},
    {"EucJp", UnicodeToEucJp, 102, 6939, 6939, 20750, 32755},
    {"Big5", UnicodeToBig5, 103, 13868, 13460, 8354, 32760},
    {"EucKr", UnicodeToEucKr, 104, 4944, 4710, 20771, 32738},
    {"Gb2312", UnicodeToGb2312, 105, 8369, 8107, 20771, 32759},
};

// Takes 101 to 105 only, as the index is not range-checked; 103 gives Tables[2], the Big5 entry.
const TableInfo& Find(int codePage)
{
    return Tables[codePage - 101];
}

// Every one of the 65,536 code units, through the table and through the dispatcher.
TEST(CodeTables, EveryCodeUnitKeepsTheContract)
{
    for (const TableInfo& info : Tables)
    {
        SCOPED_TRACE(info.name);
        // Maps each code to the number of code units that give it. The map is sorted, so its size
        // is the distinct count and its two ends are the lowest and highest code.
        std::map<int, int> uses;
        int entries = 0;
        // The counter is wider than 16 bits on purpose: a char16_t would wrap from 0xFFFF to 0 and
        // the loop would never end.
        for (unsigned u = 0; u <= 0xFFFF; ++u)
        {
            const char16_t unit = static_cast<char16_t>(u);
            // A start value that is neither -1 nor the 777 used for the dispatcher below. A miss
            // that leaves it unwritten fails the next check, because 12345 is above -1 while found
            // is false.
            int code = 12345;
            const bool found = info.table(unit, code);
            ASSERT_EQ(found, code > -1) << std::hex << u;
            if (!found)
            {
                ASSERT_EQ(code, -1) << std::hex << u;
            }
            // ASCII must come back unchanged from the table itself, not just from the dispatcher.
            // It skips the counting, which is why the totals start at U+0080.
            if (u < 0x80)
            {
                ASSERT_TRUE(found);
                ASSERT_EQ(code, static_cast<int>(u));
            }
            else if (found)
            {
                ++entries;
                ++uses[code];
                // Surrogates are halves of a pair and not characters, and U+FFFE and U+FFFF are
                // noncharacters, so a hit on one of them means a damaged table.
                ASSERT_TRUE(u < 0xD800 || u > 0xDFFF) << std::hex << u;
                ASSERT_LT(u, 0xFFFEu);
            }
            // Differs from 12345 so that two calls which both leave their output unwritten cannot
            // compare equal. The dispatcher must agree with the table on misses too, including the
            // -1.
            int mapped = 777;
            ASSERT_EQ(MapUnicodeToCodePage(info.codePage, unit, mapped), found);
            ASSERT_EQ(mapped, code);
        }
        // These are EXPECT checks, so a wrong total still lets the other totals and tables be
        // reported. The ASSERT checks in the loop end the whole test at the first bad unit, which
        // avoids thousands of repeated failures.
        EXPECT_EQ(entries, info.entries);
        EXPECT_EQ(static_cast<int>(uses.size()), info.codes);
        EXPECT_EQ(uses.begin()->first, info.lowest);
        EXPECT_EQ(uses.rbegin()->first, info.highest);
    }
}

// One expected lookup. Codes are in packed form: 30088 for U+4E00 in Shift_JIS is 234 * 128 + 136,
// that is lead 0x88 and trail 0xEA. Rows with equal codes record a folding, such as U+00A2 and
// U+FFE0, which both give 18689. The code page must be one that Find accepts.
struct Row
{
    int codePage;
    char16_t unit;
    int code; // -1: no entry
};

// The rows each table is known by: standard rows, the variant forms, additions, foldings and gaps.
const Row Rows[] = {
    // Shift_JIS
    {101, 0x4E00, 30088}, {101, 0x3042, 20610}, {101, 0x3001, 8449}, {101, 0x3000, -1},
    {101, 0xFF5E, 12417}, {101, 0x301C, -1}, {101, 0x00A2, 18689}, {101, 0xFFE0, 18689},
    {101, 0x3094, 19075}, {101, 0x30F4, 19075}, {101, 0xFF61, 161}, {101, 0xFF9F, 223},
    {101, 0xFF60, -1}, {101, 0xFFA0, -1}, {101, 0x7464, 20970}, {101, 0x51DC, -1}, {101, 0x7199, -1},
    {101, 0x00A5, -1}, {101, 0x203E, -1}, {101, 0xFF3C, 12289}, {101, 0x2015, 11905}, {101, 0x2014, -1},
    {101, 0x2460, -1}, {101, 0x00AF, 10369}, {101, 0x00B5, 25987}, {101, 0x00B7, 8961}, {101, 0x00B8, 8705},
    {101, 0x00AB, 28929}, {101, 0x00BB, 29057}, {101, 0x00AC, 25985}, {101, 0x2225, 12545},
    {101, 0xFF0D, 16001}, {101, 0xFFE5, 18433}, {101, 0x0080, -1}, {101, 0x00A1, -1}, {101, 0xE000, -1},
    // EUC-JP
    {102, 0x4E00, 30384}, {102, 0x3042, 20900}, {102, 0x3001, 20897}, {102, 0x3000, -1},
    {102, 0x301C, 24865}, {102, 0xFF5E, -1}, {102, 0x00A2, 31009}, {102, 0xFFE0, -1},
    {102, 0xFF61, 20750}, {102, 0xFF9F, 28686}, {102, 0xFF60, -1}, {102, 0xFFA0, -1}, {102, 0x7464, 21236},
    {102, 0x51DC, -1}, {102, 0x7199, -1}, {102, 0x00A5, -1}, {102, 0x203E, -1}, {102, 0x00AB, -1},
    {102, 0x00B5, -1}, {102, 0x3094, -1}, {102, 0x00A6, -1}, {102, 0xFFE3, 22817}, {102, 0x00AF, -1},
    {102, 0x2016, 24993}, {102, 0x2212, 28449}, {102, 0x00AC, 26274}, {102, 0x2015, 24353},
    // Big5
    {103, 0x0080, -1}, {103, 0x00C0, -1}, {103, 0x00A7, 22817}, {103, 0x4E00, 8356}, {103, 0x00A2, 9122},
    {103, 0xFFE0, 9122}, {103, 0x3000, -1}, {103, 0x20AC, -1}, {103, 0x02C9, -1}, {103, 0x3042, -1},
    {103, 0x0410, -1}, {103, 0x32A3, 24737}, {103, 0x32A2, 13372}, {103, 0x2550, -1}, {103, 0x256D, 16290},
    {103, 0x5341, 10532}, {103, 0x7881, 27641}, {103, 0x5AFA, 28409}, {103, 0x9FA4, 20857}, {103, 0x9FA5, -1},
    {103, 0xE000, -1}, {103, 0xF848, -1}, {103, 0xF849, -1}, {103, 0xF8F8, -1}, {103, 0xFFFD, -1},
    {103, 0xFFE3, 25121}, {103, 0x203E, 25121}, {103, 0xF907, 15040}, {103, 0xF908, 15040},
    {103, 0x9F9C, 15040}, {103, 0xFA0C, 9673}, {103, 0xFA16, 28605}, {103, 0xF92C, -1}, {103, 0xF9E7, -1},
    {103, 0xF9D6, 12338}, {103, 0xFF3C, 8354}, {103, 0x7E9A, 32760}, {103, 0x3192, 8356}, {103, 0x3220, 8356},
    {103, 0x3280, 8356}, {103, 0x3238, 27059}, {103, 0x00B5, 13347}, {103, 0x301C, 29217}, {103, 0xFF64, 10145},
    {103, 0x00A5, 8866}, {103, 0x00A8, 9889}, {103, 0x2015, 15394}, {103, 0x3298, 27059}, {103, 0xF92F, 27059},
    {103, 0x52DE, 27059}, {103, 0xF900, 11696}, {103, 0x8C48, 11696}, {103, 0xF914, 27580}, {103, 0xF95C, 27580},
    {103, 0xF9BF, 27580}, {103, 0x6A02, 27580}, {103, 0xFF02, 21665}, {103, 0x201D, 21665}, {103, 0xFF3B, 13089},
    {103, 0xFF3E, 14881}, {103, 0xFE3F, 14881}, {103, 0x5345, 26020}, {103, 0xFA0D, 32477}, {103, 0x2593, -1},
    // EUC-KR
    {104, 0x0080, -1}, {104, 0x00A0, -1}, {104, 0x00AA, 21032}, {104, 0x2260, 24865}, {104, 0x3000, -1},
    {104, 0x00B7, -1}, {104, 0x20AC, -1}, {104, 0x3164, 27300}, {104, 0x3136, -1}, {104, 0x314F, -1},
    {104, 0xFF01, 20771}, {104, 0xFFE6, 28323}, {104, 0xFF5C, -1}, {104, 0xFFE3, -1}, {104, 0xAC00, 20784},
    {104, 0xAC01, 20912}, {104, 0xAC02, -1}, {104, 0xC7AC, -1}, {104, 0xACA8, -1}, {104, 0xD79D, 32712},
    {104, 0xD7A3, -1}, {104, 0x4F3D, 20810}, {104, 0x50F9, -1}, {104, 0x5D27, 32738}, {104, 0x662F, 24803},
    {104, 0x8431, 24829}, {104, 0x8A70, -1}, {104, 0xE032, 27209}, {104, 0xE07D, 24830}, {104, 0xE000, -1},
    {104, 0xE031, -1}, {104, 0xE033, -1}, {104, 0xE05E, -1}, {104, 0xE0BB, -1}, {104, 0xF8FF, -1},
    {104, 0x3150, -1}, {104, 0x3161, -1}, {104, 0x3163, -1}, {104, 0xF901, 27595}, {104, 0xF900, -1},
    // Korean foldings
    {104, 0x1100, 20772}, {104, 0x11A8, 20772}, {104, 0x3131, 20772}, {104, 0xFFA1, 20772},
    {104, 0x3145, 23332}, {104, 0x1109, 23332}, {104, 0x113C, 23332}, {104, 0x113E, 23332},
    {104, 0x11BA, 23332}, {104, 0xFFB5, 23332}, {104, 0x1161, -1}, {104, 0xFFC2, -1}, {104, 0x11AD, -1},
    {104, 0x115D, -1}, {104, 0xFFA6, -1}, {104, 0x11E2, -1}, {104, 0x111D, 28964}, {104, 0x3171, 28964},
    {104, 0x114C, 23588}, {104, 0x11F0, 23588}, {104, 0x3181, 31012}, {104, 0x111A, 28452},
    {104, 0x11D9, 28452}, {104, 0x316D, 28452}, {104, 0x11B6, 22692}, {104, 0x3140, 22692},
    {104, 0xFFB0, 22692}, {104, 0x115F, 27300}, {104, 0xFFA0, 27300}, {104, 0x1160, -1}, {104, 0x1191, 32164},
    {104, 0x318A, 32164}, {104, 0x1113, -1}, {104, 0xA960, -1}, {104, 0xD7B0, -1}, {104, 0x0110, 20905},
    {104, 0x0111, 20905}, {104, 0x00D0, 20904}, {104, 0x00A9, 26664}, {104, 0x24B8, 26664},
    {104, 0x24D2, 26664}, {104, 0x24BA, -1}, {104, 0x24D4, -1}, {104, 0x24BC, -1}, {104, 0x24D6, -1},
    {104, 0x00B5, 30373}, {104, 0x03BC, 30373}, {104, 0x3194, 23007}, {104, 0x3222, 23007},
    {104, 0x3282, 23007}, {104, 0x4E09, 23007}, {104, 0x3192, -1}, {104, 0x3220, -1}, {104, 0x3280, -1},
    {104, 0x4E00, -1}, {104, 0x3238, 26326}, {104, 0x3298, 26326}, {104, 0x52DE, 26326}, {104, 0x52B4, -1},
    {104, 0x3244, -1}, {104, 0x554F, 32601}, {104, 0xFA26, 23252}, {104, 0x90FD, 23252}, {104, 0xFA2E, -1},
    {104, 0x90DE, 26453},
    // GB2312
    {105, 0x0080, -1}, {105, 0x3000, -1}, {105, 0x00B7, 21153}, {105, 0x30FB, -1}, {105, 0x2014, 21921},
    {105, 0x2015, -1}, {105, 0x00A4, 29857}, {105, 0x9F44, 32759}, {105, 0xFFE5, 21155}, {105, 0x0411, 20903},
    {105, 0x044F, 31015}, {105, 0x0410, 20775}, {105, 0x4F4C, 27393}, {105, 0x729D, 27424}, {105, 0x4E02, -1},
    {105, 0x2171, 20898}, {105, 0x2170, -1}, {105, 0xFE31, 31142}, {105, 0xFE32, -1}, {105, 0xFE10, -1},
    {105, 0x0251, 24104}, {105, 0xE000, 20778}, {105, 0xE00C, -1}, {105, 0xE233, 32687}, {105, 0xE234, -1},
    {105, 0xE267, 27384}, {105, 0xE49B, 27390}, {105, 0xE766, 22050}, {105, 0xE76C, 29218},
    {105, 0x20AC, -1}, {105, 0xE78D, 27942}, {105, 0xE810, 32215}, {105, 0xE813, -1}, {105, 0xE4C6, -1},
    {105, 0xE765, -1},
    // Chinese foldings
    {105, 0x00C0, 21160}, {105, 0x00E0, 21160}, {105, 0x00C2, -1}, {105, 0x00CA, 23976}, {105, 0x2C6D, -1},
    {105, 0x91D1, 30909}, {105, 0x322E, 30909}, {105, 0x328E, 30909}, {105, 0xF90A, 30909},
    {105, 0x8D22, 25522}, {105, 0x3236, 25522}, {105, 0x3296, 25522}, {105, 0x8CA1, -1}, {105, 0x3291, 30166},
    {105, 0x3231, -1}, {105, 0x3192, 24146}, {105, 0x3280, 24146}, {105, 0x4E00, 24146}, {105, 0x3190, -1},
    {105, 0xF961, 26050}, {105, 0xF9DB, 26050}, {105, 0x7387, 26050}, {105, 0xF92C, -1}, {105, 0x90CE, 25920},
    {105, 0xFA4C, -1}, {105, 0x793E, 29769}, {105, 0x3233, 29769}, {105, 0x3293, 29769}, {105, 0x00AF, 21281},
    {105, 0x02C9, 21281}, {105, 0x203E, 32675}, {105, 0xFFE3, 32675}, {105, 0x00B5, 26278},
    {105, 0x03BC, 26278}, {105, 0x00A2, 29985}, {105, 0xFFE0, 29985}, {105, 0x223C, 22049},
    {105, 0xFF5E, 22049}, {105, 0x301C, -1}, {105, 0x2F00, -1},
};

TEST(CodeTables, ListedRows)
{
    for (const Row& row : Rows)
    {
        // Zero counts as a valid code, so a gap row whose lookup leaves this unwritten fails the
        // comparison with -1.
        int code = 0;
        EXPECT_EQ(Find(row.codePage).table(row.unit, code), row.code > -1)
            << row.codePage << " U+" << std::hex << unsigned(row.unit);
        EXPECT_EQ(code, row.code) << row.codePage << " U+" << std::hex << unsigned(row.unit);
    }
}

// Counts the hits from first to last, both included. Units that share a code count separately, so
// this measures entries and not codes. Keep last at or below 0xFFFF, since the cast would wrap
// larger values round to the start of the table.
int CountEntries(Table table, unsigned first, unsigned last)
{
    int n = 0;
    for (unsigned u = first; u <= last; ++u)
    {
        int code;
        // The bool result adds 1 for a hit and 0 for a miss; the code itself is not used.
        n += table(static_cast<char16_t>(u), code);
    }
    return n;
}

// Entries per range: Big5's blocks, and the ranges that hold only foldings of the other two.
TEST(CodeTables, EntriesPerRange)
{
    struct Range
    {
        int codePage;
        unsigned first, last;
        int entries;
    };
    // A count of 0 pins a range as empty, as with Big5 and the private use area. Some counts can
    // be checked against the listed rows: the 2 Korean entries in U+E000 to U+F8FF are U+E032 and
    // U+E07D.
    const Range ranges[] = {
        {103, 0x0080, 0x00FF, 14},   {103, 0x02B0, 0x02FF, 5},   {103, 0x0300, 0x036F, 1},
        {103, 0x0370, 0x03FF, 48},   {103, 0x2000, 0x206F, 18},  {103, 0x2100, 0x214F, 3},
        {103, 0x2150, 0x218F, 10},   {103, 0x2190, 0x21FF, 8},   {103, 0x2200, 0x22FF, 25},
        {103, 0x2300, 0x23FF, 1},    {103, 0x2500, 0x257F, 19},  {103, 0x2580, 0x259F, 17},
        {103, 0x25A0, 0x25FF, 15},   {103, 0x2600, 0x26FF, 6},   {103, 0x3000, 0x303F, 29},
        {103, 0x3100, 0x312F, 37},   {103, 0x3190, 0x319F, 14},  {103, 0x3200, 0x32FF, 85},
        {103, 0x3300, 0x33FF, 11},   {103, 0x4E00, 0x9FFF, 13068}, {103, 0xF900, 0xFAFF, 283},
        {103, 0xFE30, 0xFE4F, 27},   {103, 0xFE50, 0xFE6F, 25},  {103, 0xFF00, 0xFFEF, 99},
        {103, 0xE000, 0xF8FF, 0},    {103, 0x2F00, 0x2FD5, 0},
        // Korean: the jamo foldings (rules 1 and 2 and six single entries), halfwidth Hangul, circled
        // capitals, enclosed ideographs, compatibility ideographs past the KS X 1001 ones
        {104, 0x1100, 0x11FF, 126},  {104, 0xFFA0, 0xFFDC, 47},  {104, 0x24B6, 0x24CF, 24},
        {104, 0x3190, 0x319F, 4},    {104, 0x3220, 0x3243, 12},  {104, 0x3280, 0x32B0, 14},
        {104, 0xFA0C, 0xFAFF, 4},    {104, 0xE000, 0xF8FF, 2},   {104, 0xAC00, 0xD7A3, 2343},
        // Chinese: capital pinyin letters, annotation marks, enclosed and compatibility ideographs
        {105, 0x3192, 0x319F, 14},   {105, 0x322A, 0x3243, 25},  {105, 0x3280, 0x32B0, 42},
        {105, 0xF900, 0xFAFF, 145},  {105, 0xE000, 0xF8FF, 605},
    };
    for (const Range& r : ranges)
        EXPECT_EQ(CountEntries(Find(r.codePage).table, r.first, r.last), r.entries)
            << r.codePage << " U+" << std::hex << r.first << "-U+" << r.last;
}

// How many codes each row (lead byte) gives: every row of the Korean table, and the GBK and user-defined
// rows of the Chinese one. Foldings add code units, never codes.
TEST(CodeTables, CodesPerRow)
{
    // Keyed by lead byte, holding the distinct codes of that row. Sets make foldings harmless:
    // U+3131 and U+FFA1 both give 20772, bytes A4 A1, which counts once in row 0xA4.
    std::map<int, std::set<int>> korean, chinese;
    for (unsigned u = 0x80; u <= 0xFFFF; ++u)
    {
        int code;
        if (UnicodeToEucKr(static_cast<char16_t>(u), code))
            korean[UnpackCode(code).lead].insert(code);
        if (UnicodeToGb2312(static_cast<char16_t>(u), code))
            chinese[UnpackCode(code).lead].insert(code);
    }
    // Together with the hanja rows, the single-code rows and the 2343 syllables filled in or
    // checked below, these add up to 768 + 1572 + 27 + 2343 = 4710, the Korean code total in
    // Tables. A change to one row therefore has to be matched there.
    std::map<int, int> koreanRows = {{0xA1, 1},  {0xA3, 91}, {0xA4, 85}, {0xA5, 65}, {0xA6, 63}, {0xA7, 74},
                                     {0xA8, 82}, {0xA9, 85}, {0xAA, 78}, {0xAB, 81}, {0xAC, 61}, {0xC9, 1},
                                     {0xFE, 1}};
    // One count for each lead byte from 0xCA to 0xE2, 25 in all, so the index is the lead minus
    // 0xCA.
    const int hanja[] = {65, 62, 60, 72, 65, 68, 75, 59, 75, 62, 61, 59, 58,
                         63, 62, 63, 61, 58, 52, 53, 57, 66, 72, 68, 56};
    for (int lead = 0xCA; lead <= 0xE2; ++lead)
        koreanRows[lead] = hanja[lead - 0xCA];
    for (int lead = 0xE3; lead <= 0xFD; ++lead)
        koreanRows[lead] = 1;
    // The Hangul syllable rows are checked as one sum, which equals the entry count for U+AC00 to
    // U+D7A3 in EntriesPerRange. They are erased as they are added because koreanRows does not
    // list them and the map comparison below would otherwise fail.
    int syllables = 0;
    for (int lead = 0xB0; lead <= 0xC8; ++lead)
    {
        syllables += static_cast<int>(korean[lead].size());
        korean.erase(lead);
    }
    EXPECT_EQ(syllables, 2343);
    std::map<int, int> counted;
    for (const auto& row : korean)
        counted[row.first] = static_cast<int>(row.second.size());
    // Comparing whole maps also catches a lead byte that should have no codes at all, which a
    // lookup row by row would miss.
    EXPECT_EQ(counted, koreanRows);

    // Each of these rows holds exactly one code, with trail 0xD5. For lead 0x81 that is 213 * 128
    // + 129 = 27393, the code listed for U+4F4C. A row with no codes reads as an empty set and
    // fails.
    for (int lead = 0x81; lead <= 0xA0; ++lead)
        EXPECT_EQ(chinese[lead], std::set<int>{PackCode(lead, 0xD5)}) << std::hex << lead;
    for (int lead = 0xAA; lead <= 0xAF; ++lead)
        EXPECT_EQ(chinese[lead].size(), 83u) << std::hex << lead;
    // The same shape with trail 0xD4: lead 0xF8 gives 212 * 128 + 248 = 27384, listed for U+E267.
    for (int lead = 0xF8; lead <= 0xFE; ++lead)
        EXPECT_EQ(chinese[lead], std::set<int>{PackCode(lead, 0xD4)}) << std::hex << lead;
}

// A Big5 code is shared by up to four code units: one reversible entry and its best-fit rows.
TEST(CodeTables, Big5SharedCodes)
{
    // Two steps: first the number of code units per code, then the number of codes per such count.
    // Code 27059 comes from U+3238, U+3298, U+F92F and U+52DE, so it adds one to the entry for 4.
    std::map<int, int> uses;
    for (unsigned u = 0x80; u <= 0xFFFF; ++u)
    {
        int code;
        if (UnicodeToBig5(static_cast<char16_t>(u), code))
            ++uses[code];
    }
    std::map<int, int> shares;
    for (const auto& use : uses)
        ++shares[use.second];
    // The 359 shared codes are 318 + 33 + 8, and the rest have a single unit. Weighted by units,
    // 13101 + 2 * 318 + 3 * 33 + 4 * 8 = 13868, the Big5 entry total in Tables.
    EXPECT_EQ(shares, (std::map<int, int>{{1, 13460 - 359}, {2, 318}, {3, 33}, {4, 8}}));
}

TEST(CodeTables, PackAndUnpack)
{
    // The expected values equal trail * 128 + lead: 0xA4 0x40 gives 64 * 128 + 164 = 8356.
    EXPECT_EQ(PackCode(0x88, 0xEA), 30088);
    EXPECT_EQ(PackCode(0x8E, 0xA1), 20750);
    EXPECT_EQ(PackCode(0xA4, 0x40), 8356);
    EXPECT_EQ(PackCode(0xFE, 0xFE), 32766);
    EXPECT_EQ(UnpackCode(30088).lead, 0x88);
    EXPECT_EQ(UnpackCode(30088).trail, 0xEA);
    // A single-byte code is its own lead and reports trail -1. It cannot be confused with a pair,
    // because the smallest pair in the loop below, 0x80 0x40, already packs to 8320.
    EXPECT_EQ(UnpackCode(161).lead, 161);
    EXPECT_EQ(UnpackCode(161).trail, -1);
    // Round trip over the full lead and trail ranges. The largest pair, 0xFF 0xFE, packs to 32767,
    // so the limit checked here is met with nothing to spare.
    for (unsigned lead = 0x80; lead <= 0xFF; ++lead)
        for (unsigned trail = 0x40; trail <= 0xFE; ++trail)
        {
            const UnpackedCode back = UnpackCode(PackCode(lead, trail));
            ASSERT_EQ(back.lead, static_cast<int>(lead));
            ASSERT_EQ(back.trail, static_cast<int>(trail));
            ASSERT_LT(PackCode(lead, trail), 32768);
        }
}

TEST(CodeTables, DispatcherByCodePage)
{
    struct Case
    {
        int codePage;
        int ideograph; // U+4E00
        int katakana;  // U+FF61
    };
    // Numbers on both sides of 101 to 105 have no table, yet must still pass ASCII through and
    // miss everything else tried here. Code page 104 expects -1 twice although it has a table,
    // because the Korean one has no entry for either unit.
    const Case cases[] = {{-1, -1, -1},      {0, -1, -1},      {100, -1, -1},   {101, 30088, 161},
                          {102, 30384, 20750}, {103, 8356, -1}, {104, -1, -1},   {105, 24146, -1},
                          {106, -1, -1},     {107, -1, -1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.codePage);
        int code = 5;
        EXPECT_TRUE(MapUnicodeToCodePage(c.codePage, u'A', code));
        EXPECT_EQ(code, 65);
        EXPECT_TRUE(MapUnicodeToCodePage(c.codePage, 0x0000, code));
        EXPECT_EQ(code, 0);
        EXPECT_TRUE(MapUnicodeToCodePage(c.codePage, 0x007F, code));
        EXPECT_EQ(code, 127);
        // Some Japanese character sets put a yen sign at 0x5C and an overline at 0x7E. Here both
        // stay plain ASCII for each code page.
        EXPECT_TRUE(MapUnicodeToCodePage(c.codePage, 0x005C, code));
        EXPECT_EQ(code, 92);
        EXPECT_TRUE(MapUnicodeToCodePage(c.codePage, 0x007E, code));
        EXPECT_EQ(code, 126);
        // The previous call left 126 in code, so reading -1 afterwards proves that a miss
        // overwrites the old value.
        EXPECT_FALSE(MapUnicodeToCodePage(c.codePage, 0x0080, code));
        EXPECT_EQ(code, -1);
        EXPECT_EQ(MapUnicodeToCodePage(c.codePage, 0x4E00, code), c.ideograph > -1);
        EXPECT_EQ(code, c.ideograph);
        EXPECT_EQ(MapUnicodeToCodePage(c.codePage, 0xFF61, code), c.katakana > -1);
        EXPECT_EQ(code, c.katakana);
        for (char16_t unit : {char16_t(0xD800), char16_t(0xDFFF), char16_t(0xFFFE), char16_t(0xFFFF)})
        {
            // Reset on each pass, since the miss before it leaves -1 and would hide a call that
            // writes nothing.
            code = 9;
            EXPECT_FALSE(MapUnicodeToCodePage(c.codePage, unit, code));
            EXPECT_EQ(code, -1);
        }
        int has = 3;
        // This call takes the character first and the code page second, the reverse of
        // MapUnicodeToCodePage. Its output pointer is optional: it receives the code or -1 when
        // given, and passing null must not change the returned answer.
        EXPECT_EQ(HasCodePageGlyph(0x4E00, c.codePage, &has), c.ideograph > -1);
        EXPECT_EQ(has, c.ideograph);
        EXPECT_EQ(HasCodePageGlyph(0x4E00, c.codePage, nullptr), c.ideograph > -1);
    }
}

} // namespace
} // namespace rynadapter
