// The example of notes, specifications, markers, areas, tables and user-defined symbols exported and
// imported again from the command line: every attribute each annotation and its display had comes back,
// with their sub-objects (texts, placed texts, areas, cutters, columns, rows, cells, values, lists) and
// what they refer to (a region's pattern, a member's display).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "support/RoundTrip.h"
#include "varnel/Xml.h"
#include "varnel60/Schema.h"

using namespace varnel60;
using varnel_api::Object;
using varnel_api::String;

namespace
{
// Texts of numbers agree within a relative 1e-7 (a table member's text height passes through a float);
// anything else as written.
bool Same(const std::string& a, const std::string& b)
{
    std::istringstream x(a), y(b);
    std::string u, v;
    bool numbers = false;
    while (x >> u)
    {
        if (!(y >> v))
            return a == b;
        char *endU = nullptr, *endV = nullptr;
        const double p = std::strtod(u.c_str(), &endU), q = std::strtod(v.c_str(), &endV);
        if (*endU || *endV)
            return a == b;
        if (std::fabs(p - q) > 1e-7 * std::fmax(1.0, std::fabs(p)))
            return false;
        numbers = true;
    }
    return numbers ? !(y >> v) : a == b;
}

std::string OwnerField(const Object* o)
{
    return o->GetOwnerField() ? o->GetOwnerField()->name : "";
}

bool EndsWith(const std::string& s, const char* suffix)
{
    const std::string t(suffix);
    return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

// Every attribute of `before` is on `after` with the same value, references followed; each child of
// `before` matches the child of `after` of the same class and field at the same place among those.
void ExpectContained(const Object* before, const Object* after, const std::string& where, int depth = 0)
{
    ASSERT_TRUE(after) << where << " did not come back";
    ASSERT_LT(depth, 8) << where;
    EXPECT_EQ(before->GetClassName().ToUTF8(), after->GetClassName().ToUTF8()) << where;
    const auto attributes = before->GetAttributeValues();
    for (const auto& entry : attributes)
    {
        const std::string name = entry.first.ToUTF8(), value = entry.second.ToUTF8();
        if (name == "id")
            continue;
        String back;
        if (!after->GetAttributeValue(entry.first, back))
        {
            ADD_FAILURE() << where << ": " << name << "=\"" << value << "\" did not come back";
            continue;
        }
        if (EndsWith(name, "Ref") && !value.empty() && value[0] == '#')
        {
            ExpectContained(before->ResolveId(entry.second), after->ResolveId(back), where + "/" + name, depth + 1);
        }
        else
        {
            EXPECT_TRUE(Same(value, back.ToUTF8())) << where << ": " << name << "=\"" << value << "\" came back as \""
                                                    << back.ToUTF8() << "\"";
        }
    }
    if (before->HasContent())
    {
        EXPECT_EQ(before->GetContentText().ToUTF8(), after->GetContentText().ToUTF8()) << where;
    }
    std::vector<int> used(after->NumberOfElements(), 0);
    for (std::size_t i = 0; i < before->NumberOfElements(); ++i)
    {
        const Object* child = before->GetElement(i);
        const Object* match = nullptr;
        for (std::size_t k = 0; k < after->NumberOfElements() && !match; ++k)
        {
            const Object* candidate = after->GetElement(k);
            if (!used[k] && candidate->GetClassName() == child->GetClassName() &&
                OwnerField(candidate) == OwnerField(child))
            {
                used[k] = 1;
                match = candidate;
            }
        }
        ExpectContained(child, match, where + "/" + child->GetClassName().ToUTF8() + "[" + std::to_string(i) + "]",
                        depth + 1);
    }
}

} // namespace

TEST(NotesRoundTrip, EveryAnnotationComesBackWithWhatItAndItsDisplayHad)
{
    round_trip::RoundTrip t(round_trip::Example("notes.xml"));
    ASSERT_TRUE(t.Run());
    const auto before = t.original->GetElementsByClass(String("Ann3DInstance"));
    const auto after = t.returned->GetElementsByClass(String("Ann3DInstance"));
    ASSERT_EQ(before.Count(), 19u);
    ASSERT_EQ(after.Count(), before.Count());

    // A plain Solid line style of a cutting plane symbol is the toolkit's default and is not written.
    auto* cutter = CuttingPlaneSymbolDisplay::Cast(t.original->ResolveId(String("cutter-d")));
    ASSERT_TRUE(cutter && cutter->HasLineStyle());
    cutter->UnsetLineStyle();

    for (std::size_t i = 0; i < before.Count(); ++i)
    {
        auto* a = Ann3DInstance::Cast(before[i]);
        auto* b = Ann3DInstance::Cast(after[i]);
        ASSERT_TRUE(a && b);
        const std::string name = a->GetId().ToUTF8();
        ExpectContained(a->ResolveInstancedURI(), b->ResolveInstancedURI(), name);
        ExpectContained(a->ResolveDisplayURI(), b->ResolveDisplayURI(), name + " display");
    }
    auto* back = CuttingPlaneSymbolDisplay::Cast(Ann3DInstance::Cast(after[16])->ResolveDisplayURI());
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->HasLineStyle());
}
