// Included at the top of Schema.def: a row macro that the including pass does not define expands to
// nothing. SchemaRowsEnd.h undefines them all again.
#ifndef ENUM
#define ENUM(E)
#endif
#ifndef VALUE
#define VALUE(E, N)
#endif
#ifndef TEXT_VALUE
#define TEXT_VALUE(E, N, T)
#endif
#ifndef END_ENUM
#define END_ENUM(E)
#endif
#ifndef CLASS
#define CLASS(N, B)
#endif
#ifndef CLASS2
#define CLASS2(N, B1, B2)
#endif
#ifndef CLASS3
#define CLASS3(N, B1, B2, B3)
#endif
#ifndef FIELD
#define FIELD(C, N, K)
#endif
// A field whose getter answers V while it is unset.
#ifndef DEFAULT_FIELD
#define DEFAULT_FIELD(C, N, K, V) FIELD(C, N, K)
#endif
#ifndef ENUM_FIELD
#define ENUM_FIELD(C, N, E)
#endif
#ifndef CHILD
#define CHILD(C, N, T)
#endif
#ifndef LIST
#define LIST(C, N, P, T)
#endif
#ifndef REF
#define REF(C, N, T)
#endif
#ifndef REFS
#define REFS(C, N, P, T)
#endif
#ifndef HANDLES
#define HANDLES(C, N, P)
#endif
#ifndef CONTENT
#define CONTENT(C, K)
#endif
#ifndef METHODS
#define METHODS(C)
#endif
#ifndef END_CLASS
#define END_CLASS(C)
#endif
