#pragma once
#include "gelmorite/gk.h"

namespace rynadapter
{

// The kernel attribute definition "TRANSLATOR/DRAW_STYLE" (a style name and a width on edges, points and
// vertices), made on first need; 0 when it cannot be made.
gk_tag_t GetDrawStyleAttributeDefinition();
gk_tag_t CreateDrawStyleAttributeDefinition();

} // namespace rynadapter
