// Attribute definitions: named entities that say which classes may own an attribute and its fields.
#include <cstring>

#include "Kernel.h"

namespace gelmorite
{
// The map from name to tag is derived from the entity table, so it can be thrown away and rebuilt
// in one pass. It relies on the first text of a definition being its name. If two definitions
// shared a name, the one visited last would win.
void IndexAttdefs(Model& model)
{
    model.attdefs.clear();
    for (const auto& [tag, e] : model.entities)
        if (e.cls == GK_CLASS_attdef)
            model.attdefs[e.texts[0]] = tag;
}

namespace
{
// ints: class, owner count, the owners, then the field types.
gk_code_t Define(const char* function, const char* name, int attdefClass, int nOwners, const int* owners,
                 int nFields, const int* fieldTypes, const char* const* fieldNames, gk_tag_t* attdef)
{
    if (gk_code_t code = NeedSession(function))
        return code;
    // The answer is cleared as soon as there is a place for it, so every failure after this point
    // leaves 0 in it, while the two earlier checks leave it untouched.
    if (!attdef)
        return Fail(function, GK_ERR_bad_argument, "no place for the answer");
    *attdef = 0;
    // At least one owner class is required, but a definition without fields is valid, and then the
    // field type list may be null.
    if (!name || !*name || attdefClass != GK_ATTDEF_CLASS_common || nOwners <= 0 || !owners || nFields < 0 ||
        (nFields > 0 && !fieldTypes))
        return Fail(function, GK_ERR_bad_argument, "incomplete attribute definition");
    for (int i = 0; i < nFields; ++i)
        if (fieldTypes[i] != GK_FIELD_TYPE_int && fieldTypes[i] != GK_FIELD_TYPE_double &&
            fieldTypes[i] != GK_FIELD_TYPE_string)
            return Fail(function, GK_ERR_bad_argument, "unknown field type");
    // Names are unique within the model, because GK_ATTDEF_find can give only one tag for a name.
    // The tag of the existing definition goes into the failure report.
    if (auto known = State().model.attdefs.find(name); known != State().model.attdefs.end())
        return Fail(function, GK_ERR_bad_argument, "the name is defined already", known->second);
    Entity e;
    e.cls = GK_CLASS_attdef;
    // The owner count is stored ahead of the two lists because it is what separates them again.
    // With 2 owners and 3 fields there are 7 ints: the owners at 2 and 3, the field types at 4 to
    // 6.
    e.ints.push_back(attdefClass);
    e.ints.push_back(nOwners);
    e.ints.insert(e.ints.end(), owners, owners + nOwners);
    e.ints.insert(e.ints.end(), fieldTypes, fieldTypes + nFields);
    e.texts.push_back(name);
    // Field i has its name at texts[i + 1], after the definition's own name. An unnamed field
    // still gets an entry, so that the positions keep matching.
    for (int i = 0; i < nFields; ++i)
        e.texts.push_back(fieldNames && fieldNames[i] ? fieldNames[i] : "");
    *attdef = AddEntity(e);
    // The index has to follow each new definition, since both the duplicate test above and
    // GK_ATTDEF_find look only there.
    State().model.attdefs[name] = *attdef;
    return GK_OK;
}

// Copies n ints into a fresh block that the caller releases with GK_MEMORY_free. An empty list
// succeeds with a null pointer and allocates nothing.
gk_code_t HandOutInts(const int* first, int n, int** out)
{
    *out = nullptr;
    if (n <= 0)
        return GK_OK;
    void* block = nullptr;
    if (gk_code_t code = GK_MEMORY_alloc(static_cast<int>(n * sizeof(int)), &block))
        return code;
    std::memcpy(block, first, n * sizeof(int));
    *out = static_cast<int*>(block);
    return GK_OK;
}
} // namespace

extern "C"
{
    gk_code_t GK_ATTDEF_find(const char* name, gk_tag_t* attdef)
    {
        if (gk_code_t code = NeedSession("GK_ATTDEF_find"))
            return code;
        if (!name || !attdef)
            return Fail("GK_ATTDEF_find", GK_ERR_bad_argument, "no name or no place for the answer");
        // An unknown name is not a failure: the call succeeds and answers 0.
        auto known = State().model.attdefs.find(name);
        *attdef = known == State().model.attdefs.end() ? 0 : known->second;
        return GK_OK;
    }

    gk_code_t GK_ATTDEF_create(const gk_attdef_sf_t* sf, gk_tag_t* attdef)
    {
        if (!sf)
            return Fail("GK_ATTDEF_create", GK_ERR_bad_argument, "no definition");
        // This form has no field names to pass on, so each field is stored with an empty one.
        return Define("GK_ATTDEF_create", sf->name, sf->attdef_class, sf->n_owner_types, sf->owner_types,
                      sf->n_fields, sf->field_types, nullptr, attdef);
    }

    gk_code_t GK_ATTDEF_create_2(const gk_attdef_sf_2_t* sf, gk_tag_t* attdef)
    {
        if (!sf)
            return Fail("GK_ATTDEF_create_2", GK_ERR_bad_argument, "no definition");
        return Define("GK_ATTDEF_create_2", sf->name, sf->attdef_class, sf->n_owner_classes,
                      sf->owner_classes, sf->n_fields, sf->field_types, sf->field_names, attdef);
    }

    gk_code_t GK_ATTDEF_ask(gk_tag_t attdef, int* attdef_class, int* n_owner_classes, int** owner_classes,
                            int* n_fields, int** field_types)
    {
        Entity* e = nullptr;
        if (gk_code_t code = Need("GK_ATTDEF_ask", attdef, GK_CLASS_attdef, e))
            return code;
        if (!attdef_class || !n_owner_classes || !owner_classes || !n_fields || !field_types)
            return Fail("GK_ATTDEF_ask", GK_ERR_bad_argument, "no place for the answer");
        // The field count is not stored but follows from the total: 7 ints less the 2 leading ones
        // and 2 owners leaves 3 fields.
        const int owners = e->ints[1];
        *attdef_class = e->ints[0];
        *n_owner_classes = owners;
        *n_fields = static_cast<int>(e->ints.size()) - 2 - owners;
        if (gk_code_t code = HandOutInts(e->ints.data() + 2, owners, owner_classes))
            return code;
        if (gk_code_t code = HandOutInts(e->ints.data() + 2 + owners, *n_fields, field_types))
        {
            // The caller gets both lists or neither, so the owner list handed out just before is
            // taken back when the second allocation fails.
            GK_MEMORY_free(*owner_classes);
            *owner_classes = nullptr;
            return code;
        }
        return GK_OK;
    }

    gk_code_t GK_ATTDEF_ask_field_name(gk_tag_t attdef, int field, char** name)
    {
        Entity* e = nullptr;
        if (gk_code_t code = Need("GK_ATTDEF_ask_field_name", attdef, GK_CLASS_attdef, e))
            return code;
        // The first text is the definition's name, hence the shift by one: with 3 fields there are
        // 4 texts, so field 2 passes (3 < 4) and field 3 is refused.
        if (!name || field < 0 || static_cast<std::size_t>(field) + 1 >= e->texts.size())
            return Fail("GK_ATTDEF_ask_field_name", GK_ERR_bad_argument, "no such field");
        const std::string& text = e->texts[static_cast<std::size_t>(field) + 1];
        void* block = nullptr;
        // The extra byte holds the terminating zero, so even an unnamed field gives a block to be
        // freed, not a null pointer.
        if (gk_code_t code = GK_MEMORY_alloc(static_cast<int>(text.size() + 1), &block))
            return code;
        std::memcpy(block, text.c_str(), text.size() + 1);
        *name = static_cast<char*>(block);
        return GK_OK;
    }
}

} // namespace gelmorite
