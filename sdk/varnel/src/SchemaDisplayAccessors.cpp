// Selects the display rows, named before the shared source is included.
#define VARNEL_SCHEMA_ROWS "varnel60/SchemaDisplays.def"
#include "SchemaAccessors.inc"
