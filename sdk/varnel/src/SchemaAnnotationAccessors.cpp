// Selects the annotation rows; the shared source included next needs them named.
#define VARNEL_SCHEMA_ROWS "varnel60/SchemaAnnotations.def"
#include "SchemaAccessors.inc"
