// Selects the structure rows, named before the shared source is included.
#define VARNEL_SCHEMA_ROWS "varnel60/SchemaStructure.def"
#include "SchemaAccessors.inc"
