// Comparison of an exported object tree with what the import made of it, for the round trip tests.
#pragma once

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "varnel/Object.h"
#include "varnel/Xml.h"

namespace subtree_compare
{
using varnel_api::Object;
using varnel_api::String;
using Skip = std::function<bool(const std::string& name, const std::string& value)>;

// The document in `path`, or null when it does not read cleanly.
inline std::unique_ptr<Object> ReadDocument(const std::string& path)
{
    // The reader fills `result`, while `root` owns whatever tree came back, so a tree read with
    // errors is freed here and the caller gets null instead of a partial document.
    varnel_api::Result result;
    std::unique_ptr<Object> root(varnel_api::XmlReader::ReadFile(path, result));
    return result.Ok() ? std::move(root) : nullptr;
}

// Reads both texts as blank-separated numbers and compares them pairwise, so "1.0 2" equals "1
// 2.0". The tolerance is 1e-9 up to magnitude 1 and relative above it: 2000 may differ by 2e-6.
inline bool SameNumbers(const std::string& a, const std::string& b)
{
    std::istringstream x(a), y(b);
    double p = 0, q = 0;
    bool any = false;
    while (x >> p)
    {
        if (!(y >> q) || std::fabs(p - q) > 1e-9 * std::max(1.0, std::fabs(p)))
            return false;
        any = true;
    }
    // At least one number is required, so two empty texts never match here. `eof` tells a list
    // read to its end from one stopped by a word, as in "1 2 mm", and `b` must have no number left
    // over.
    return any && x.eof() && !(y >> q);
}

// Every attribute and child of `want` is found on `got`; references are followed. The import may add
// values of its own; `skip` names those not carried back.
inline void Compare(const Object* want, const Object* got, const std::string& path,
                    std::vector<std::string>& faults, const Skip& skip)
{
    if (!got)
    {
        faults.push_back(path + ": missing");
        return;
    }
    // Objects of different classes are reported once and not descended into, since their values
    // and children would only add follow-on faults.
    if (want->GetClassName() != got->GetClassName())
    {
        faults.push_back(path + ": " + got->GetClassName().ToUTF8() + " in place of " +
                         want->GetClassName().ToUTF8());
        return;
    }
    const auto gotValues = got->GetAttributeValues();
    for (const auto& [key, value] : want->GetAttributeValues())
    {
        const std::string name = key.ToUTF8(), text = value.ToUTF8();
        // Ids may differ between the two documents; what they point at is compared through the
        // references below.
        if (name == "id" || skip(name, text))
            continue;
        const String* other = gotValues.Find(key);
        if (!other)
        {
            faults.push_back(path + "@" + name + ": missing, was " + text);
            continue;
        }
        // Each id is resolved in its own document and the targets are compared in full. A name
        // ending in "Refs" fails this test, as its last three letters are "efs", and reaches the
        // list branch.
        if (name.size() > 3 && name.compare(name.size() - 3, 3, "Ref") == 0)
            Compare(want->GetRoot()->ResolveId(value), got->GetRoot()->ResolveId(*other), path + "@" + name,
                    faults, skip);
        else if (name.size() > 4 && name.compare(name.size() - 4, 4, "Refs") == 0)
        {
            // Lists of references are followed in order.
            std::istringstream wanted(text), returned(other->ToUTF8());
            std::string a, b;
            for (int k = 0; wanted >> a; ++k)
            {
                const std::string at = path + "@" + name + "[" + std::to_string(k) + "]";
                if (returned >> b)
                    Compare(want->GetRoot()->ResolveId(String(a)), got->GetRoot()->ResolveId(String(b)), at, faults,
                            skip);
                else
                    faults.push_back(at + ": missing");
            }
            // Reached with `returned` still readable only if each wanted id had a partner. For "a
            // b" against "x y z", z is left and gives one fault; a list that ran short has already
            // failed the stream.
            if (returned >> b)
                faults.push_back(path + "@" + name + ": more references than " + text);
        }
        else if (*other != value && !SameNumbers(text, other->ToUTF8()))
            faults.push_back(path + "@" + name + ": " + other->ToUTF8() + " in place of " + text);
    }
    if (want->HasContent() && !(want->GetContentText() == got->GetContentText()) &&
        !SameNumbers(want->GetContentText().ToUTF8(), got->GetContentText().ToUTF8()))
        faults.push_back(path + ": content " + got->GetContentText().ToUTF8() + " in place of " +
                         want->GetContentText().ToUTF8());
    // Children in order within each field and class.
    const auto& wanted = want->GetElements();
    // `rank` counts the earlier siblings of the same class and field. For children A, B, A in one
    // field the last has rank 1 and is paired with the second A of `got`, wherever the B stands
    // there.
    for (std::size_t i = 0; i < wanted.Count(); ++i)
    {
        const Object* child = wanted[i];
        std::size_t rank = 0;
        for (std::size_t k = 0; k < i; ++k)
            rank += wanted[k]->GetClassName() == child->GetClassName() &&
                    wanted[k]->GetOwnerField() == child->GetOwnerField();
        const Object* match = nullptr;
        // Across the documents fields are compared by name, a missing field counting as "".
        // `rank--` comes last in the condition, so only candidates of the right class and field
        // count it down.
        for (const Object* candidate : got->GetElements())
            if (candidate->GetClassName() == child->GetClassName() &&
                (candidate->GetOwnerField() ? std::string(candidate->GetOwnerField()->name) : "") ==
                    (child->GetOwnerField() ? std::string(child->GetOwnerField()->name) : "") &&
                rank-- == 0)
            {
                match = candidate;
                break;
            }
        // With no partner `match` is null and the call reports the child as missing. The index in
        // the path is the position among all children, not the rank.
        Compare(child, match, path + "/" + child->GetClassName().ToUTF8() + "[" + std::to_string(i) + "]",
                faults, skip);
    }
}

} // namespace subtree_compare
