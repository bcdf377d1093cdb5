/*
 * Looks a kernel attribute definition up by name and creates it when the lookup yields nothing, so
 * that later calls can find the same definition.
 */
#include "common/DrawStyleAttribute.h"

namespace rynadapter
{
namespace
{
const char* const kDrawStyleName = "TRANSLATOR/DRAW_STYLE";
}

gk_tag_t GetDrawStyleAttributeDefinition()
{
    gk_tag_t attdef = 0;
    GK_ATTDEF_find(kDrawStyleName, &attdef);
    return attdef ? attdef : CreateDrawStyleAttributeDefinition();
}

gk_tag_t CreateDrawStyleAttributeDefinition()
{
    static const int owners[] = {GK_CLASS_edge, GK_CLASS_point, GK_CLASS_vertex};
    static const int fieldTypes[] = {GK_FIELD_TYPE_string, GK_FIELD_TYPE_double};
    static const char* const fieldNames[] = {"style", "width"};
    gk_attdef_sf_2_t sf{};
    sf.name = kDrawStyleName;
    sf.attdef_class = GK_ATTDEF_CLASS_common;
    // Both counts must match the arrays, which the kernel receives as bare pointers. Field types
    // and names pair up by position: a string for style, a double for width.
    sf.n_owner_classes = 3;
    sf.owner_classes = owners;
    sf.n_fields = 2;
    sf.field_types = fieldTypes;
    sf.field_names = fieldNames;
    sf.reserved_flag = 0;
    sf.reserved = nullptr;
    gk_tag_t attdef = 0;
    GK_ATTDEF_create_2(&sf, &attdef);
    return attdef;
}

} // namespace rynadapter
