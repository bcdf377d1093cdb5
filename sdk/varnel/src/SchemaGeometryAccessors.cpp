// Selects the geometry rows, named before the shared source is included.
#define VARNEL_SCHEMA_ROWS "varnel60/SchemaGeometry.def"
#include "SchemaAccessors.inc"
