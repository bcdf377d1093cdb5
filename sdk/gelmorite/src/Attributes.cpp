// Attributes: values of a definition's fields, owned by an entity whose class the definition allows.
#include <cmath>
#include <cstring>

#include "Kernel.h"

using namespace gelmorite;

namespace
{
// The attribute and the type of its field, or the reported failure.
gk_code_t NeedField(const char* function, gk_tag_t attrib, int field, int type, Entity*& a)
{
    // On success the caller's pointer a refers to the attribute, so the public functions need no
    // lookup of their own after this call.
    if (gk_code_t code = Need(function, attrib, GK_CLASS_attrib, a))
        return code;
    // The attribute keeps only the tag of its definition in point, and the field types are read
    // from there each time. The definition must therefore exist as long as its attributes do.
    const Entity* def = FindEntity(a->point);
    const int owners = def->ints[1];
    const int fields = static_cast<int>(def->ints.size()) - 2 - owners;
    if (field < 0 || field >= fields)
        return Fail(function, GK_ERR_bad_argument, "no such field", attrib);
    // Field types follow the two leading ints and the owner classes. With 2 owners, the type of
    // field 1 is at 2 + 2 + 1 = 5.
    if (def->ints[2 + static_cast<std::size_t>(owners + field)] != type)
        return Fail(function, GK_ERR_bad_argument, "the field is of another type", attrib);
    return GK_OK;
}

// Hands the caller a copy in a block from GK_MEMORY_alloc. Count and pointer are cleared first and
// set only after the copy, so a failed allocation leaves 0 and null. An empty list gives the same
// pair but succeeds. The bytes are copied raw, so T must be a plain type such as int, double or
// char.
template <typename T> gk_code_t HandOutValues(const std::vector<T>& values, int* n, T** out)
{
    *n = 0;
    *out = nullptr;
    if (values.empty())
        return GK_OK;
    void* block = nullptr;
    if (gk_code_t code = GK_MEMORY_alloc(static_cast<int>(values.size() * sizeof(T)), &block))
        return code;
    std::memcpy(block, values.data(), values.size() * sizeof(T));
    *out = static_cast<T*>(block);
    *n = static_cast<int>(values.size());
    return GK_OK;
}
} // namespace

extern "C"
{
    gk_code_t GK_ENTITY_may_own_attdef(gk_tag_t entity, gk_tag_t attdef, gk_logical_t* may_own)
    {
        const char* fn = "GK_ENTITY_may_own_attdef";
        Entity *o = nullptr, *def = nullptr;
        // Class 0 asks for no particular class here; the class is judged below.
        if (gk_code_t code = Need(fn, entity, 0, o))
            return code;
        if (gk_code_t code = Need(fn, attdef, GK_CLASS_attdef, def))
            return code;
        if (!may_own)
            return Fail(fn, GK_ERR_bad_argument, "no place for the answer");
        *may_own = 0;
        // Attributes and definitions never own attributes, even when a definition lists their
        // class. GK_ATTRIB_create_empty applies the same rule, and the two must stay in step.
        if (o->cls == GK_CLASS_attrib || o->cls == GK_CLASS_attdef)
            return GK_OK;
        for (int i = 0; i < def->ints[1]; ++i)
            if (def->ints[2 + static_cast<std::size_t>(i)] == o->cls)
                *may_own = 1;
        return GK_OK;
    }

    gk_code_t GK_ATTRIB_create_empty(gk_tag_t owner, gk_tag_t attdef, gk_tag_t* attrib)
    {
        const char* fn = "GK_ATTRIB_create_empty";
        Entity *o = nullptr, *def = nullptr;
        // The owner may be of varying class, so only its existence is asked for here and the
        // definition decides afterwards.
        if (gk_code_t code = Need(fn, owner, 0, o))
            return code;
        if (gk_code_t code = Need(fn, attdef, GK_CLASS_attdef, def))
            return code;
        if (!attrib)
            return Fail(fn, GK_ERR_bad_argument, "no place for the answer");
        *attrib = 0;
        const int owners = def->ints[1];
        bool allowed = false;
        for (int i = 0; i < owners; ++i)
            allowed = allowed || def->ints[2 + static_cast<std::size_t>(i)] == o->cls;
        // A class that may not own is a failure here, whereas GK_ENTITY_may_own_attdef answers 0
        // and succeeds.
        if (!allowed || o->cls == GK_CLASS_attrib || o->cls == GK_CLASS_attdef)
            return Fail(fn, GK_ERR_wrong_class, "the definition does not allow owners of that class", owner);
        Entity a;
        a.cls = GK_CLASS_attrib;
        a.owner = owner;
        a.point = attdef;
        // One empty value slot is made for each field of the definition. The setters and askers
        // rely on this: an index that NeedField accepts against the definition is also valid in
        // this list.
        a.fields.resize(def->ints.size() - 2 - static_cast<std::size_t>(owners));
        const gk_tag_t tag = AddEntity(a);
        // The link runs both ways, from the attribute to its owner and back. The owner is looked
        // up again by tag, so that nothing depends on the pointer o still being good after
        // AddEntity. Nothing here stops an owner from having several attributes of one definition.
        FindEntity(owner)->attribs.push_back(tag);
        *attrib = tag;
        return GK_OK;
    }

    gk_code_t GK_ATTRIB_set_ints(gk_tag_t attrib, int field, int n_values, const int* values)
    {
        Entity* a = nullptr;
        if (gk_code_t code = NeedField("GK_ATTRIB_set_ints", attrib, field, GK_FIELD_TYPE_int, a))
            return code;
        // A count of 0 is allowed, with or without a pointer, and empties the field.
        if (n_values < 0 || (n_values > 0 && !values))
            return Fail("GK_ATTRIB_set_ints", GK_ERR_bad_argument, "bad value list");
        // The new list replaces the old one whole, and its length may differ from the previous
        // one.
        a->fields[static_cast<std::size_t>(field)].ints.assign(values, values + n_values);
        return GK_OK;
    }

    gk_code_t GK_ATTRIB_set_doubles(gk_tag_t attrib, int field, int n_values, const double* values)
    {
        Entity* a = nullptr;
        if (gk_code_t code = NeedField("GK_ATTRIB_set_doubles", attrib, field, GK_FIELD_TYPE_double, a))
            return code;
        if (n_values < 0 || (n_values > 0 && !values))
            return Fail("GK_ATTRIB_set_doubles", GK_ERR_bad_argument, "bad value list");
        // All values are tested before any is stored, so a NaN or an infinity anywhere in the list
        // leaves the field as it was.
        for (int i = 0; i < n_values; ++i)
            if (!std::isfinite(values[i]))
                return Fail("GK_ATTRIB_set_doubles", GK_ERR_bad_argument, "finite values expected");
        a->fields[static_cast<std::size_t>(field)].doubles.assign(values, values + n_values);
        return GK_OK;
    }

    gk_code_t GK_ATTRIB_set_string(gk_tag_t attrib, int field, const char* text)
    {
        Entity* a = nullptr;
        if (gk_code_t code = NeedField("GK_ATTRIB_set_string", attrib, field, GK_FIELD_TYPE_string, a))
            return code;
        if (!text)
            return Fail("GK_ATTRIB_set_string", GK_ERR_bad_argument, "no text");
        // The text is copied into the attribute, so the caller may release its own afterwards.
        a->fields[static_cast<std::size_t>(field)].text = text;
        return GK_OK;
    }

    gk_code_t GK_ATTRIB_set_named_doubles(gk_tag_t attrib, const char* field_name, int n_values,
                                          const double* values)
    {
        Entity* a = nullptr;
        if (gk_code_t code = Need("GK_ATTRIB_set_named_doubles", attrib, GK_CLASS_attrib, a))
            return code;
        const Entity* def = FindEntity(a->point);
        // The search starts at 1 because texts[0] is the definition's name, so a match at texts[3]
        // means field 2. A null name skips the loop and ends in the failure below. If two fields
        // share a name, the first is taken.
        for (std::size_t i = 1; field_name && i < def->texts.size(); ++i)
            if (def->texts[i] == field_name)
                return GK_ATTRIB_set_doubles(attrib, static_cast<int>(i - 1), n_values, values);
        return Fail("GK_ATTRIB_set_named_doubles", GK_ERR_bad_argument, "no field of that name", attrib);
    }

    gk_code_t GK_ATTRIB_ask_attdef(gk_tag_t attrib, gk_tag_t* attdef)
    {
        Entity* a = nullptr;
        if (gk_code_t code = Need("GK_ATTRIB_ask_attdef", attrib, GK_CLASS_attrib, a))
            return code;
        if (!attdef)
            return Fail("GK_ATTRIB_ask_attdef", GK_ERR_bad_argument, "no place for the answer");
        *attdef = a->point;
        return GK_OK;
    }

    gk_code_t GK_ATTRIB_ask_owner(gk_tag_t attrib, gk_tag_t* owner)
    {
        Entity* a = nullptr;
        if (gk_code_t code = Need("GK_ATTRIB_ask_owner", attrib, GK_CLASS_attrib, a))
            return code;
        if (!owner)
            return Fail("GK_ATTRIB_ask_owner", GK_ERR_bad_argument, "no place for the answer");
        *owner = a->owner;
        return GK_OK;
    }

    gk_code_t GK_ATTRIB_ask_ints(gk_tag_t attrib, int field, int* n_values, int** values)
    {
        Entity* a = nullptr;
        if (gk_code_t code = NeedField("GK_ATTRIB_ask_ints", attrib, field, GK_FIELD_TYPE_int, a))
            return code;
        if (!n_values || !values)
            return Fail("GK_ATTRIB_ask_ints", GK_ERR_bad_argument, "no place for the answer");
        // The caller gets a copy to free, which later changes to the attribute do not touch. A
        // field that was never set answers 0 values and null.
        return HandOutValues(a->fields[static_cast<std::size_t>(field)].ints, n_values, values);
    }

    gk_code_t GK_ATTRIB_ask_doubles(gk_tag_t attrib, int field, int* n_values, double** values)
    {
        Entity* a = nullptr;
        if (gk_code_t code = NeedField("GK_ATTRIB_ask_doubles", attrib, field, GK_FIELD_TYPE_double, a))
            return code;
        if (!n_values || !values)
            return Fail("GK_ATTRIB_ask_doubles", GK_ERR_bad_argument, "no place for the answer");
        return HandOutValues(a->fields[static_cast<std::size_t>(field)].doubles, n_values, values);
    }

    gk_code_t GK_ATTRIB_ask_string(gk_tag_t attrib, int field, char** text)
    {
        Entity* a = nullptr;
        if (gk_code_t code = NeedField("GK_ATTRIB_ask_string", attrib, field, GK_FIELD_TYPE_string, a))
            return code;
        if (!text)
            return Fail("GK_ATTRIB_ask_string", GK_ERR_bad_argument, "no place for the answer");
        const std::string& value = a->fields[static_cast<std::size_t>(field)].text;
        // The text goes through a byte list so that HandOutValues can serve it too. With the
        // closing zero the list is never empty, so an unset string comes back as a one-byte block
        // and not as null.
        std::vector<char> bytes(value.begin(), value.end());
        bytes.push_back('\0');
        // The length is needed only by HandOutValues; the caller relies on the closing zero.
        int n = 0;
        return HandOutValues(bytes, &n, text);
    }

    gk_code_t GK_ATTRIB_ask_nth_int(gk_tag_t attrib, int field, int index, int* value)
    {
        Entity* a = nullptr;
        if (gk_code_t code = NeedField("GK_ATTRIB_ask_nth_int", attrib, field, GK_FIELD_TYPE_int, a))
            return code;
        const std::vector<int>& ints = a->fields[static_cast<std::size_t>(field)].ints;
        // Indexes count from 0, so an empty field has no valid one. On failure the caller's value
        // is left untouched.
        if (!value || index < 0 || static_cast<std::size_t>(index) >= ints.size())
            return Fail("GK_ATTRIB_ask_nth_int", GK_ERR_bad_argument, "no such value", attrib);
        *value = ints[static_cast<std::size_t>(index)];
        return GK_OK;
    }

    gk_code_t GK_ENTITY_ask_attribs(gk_tag_t entity, gk_tag_t attdef, int* n_attribs, gk_tag_t** attribs)
    {
        Entity* e = nullptr;
        if (gk_code_t code = Need("GK_ENTITY_ask_attribs", entity, 0, e))
            return code;
        if (!n_attribs || !attribs)
            return Fail("GK_ENTITY_ask_attribs", GK_ERR_bad_argument, "no place for the answer");
        // A definition of 0 means no filter and gives all attributes of the entity, in the order
        // in which they were attached.
        std::vector<gk_tag_t> found;
        for (gk_tag_t a : e->attribs)
            if (!attdef || FindEntity(a)->point == attdef)
                found.push_back(a);
        return HandOut(found, n_attribs, attribs);
    }

    gk_code_t GK_ENTITY_ask_first_attrib(gk_tag_t entity, gk_tag_t attdef, gk_tag_t* attrib)
    {
        Entity* e = nullptr;
        if (gk_code_t code = Need("GK_ENTITY_ask_first_attrib", entity, 0, e))
            return code;
        if (!attrib)
            return Fail("GK_ENTITY_ask_first_attrib", GK_ERR_bad_argument, "no place for the answer");
        *attrib = 0;
        // Here 0 is compared like any other tag and does not stand for every definition, unlike in
        // GK_ENTITY_ask_attribs.
        for (gk_tag_t a : e->attribs)
            if (FindEntity(a)->point == attdef)
            {
                *attrib = a;
                // New attributes are appended to the list, so the first match is the one attached
                // earliest. Without a match the call still succeeds and the answer stays 0.
                break;
            }
        return GK_OK;
    }
}
