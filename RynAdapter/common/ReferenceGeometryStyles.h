#pragma once
// The toolkit's draw-style codes of reference geometry: line styles 0 to 6, point styles 9 to 50 (none for
// 13), line thicknesses 0 to 2. The import and the export read the same rows.
#include <cstddef>

#include "varnel60/Schema.h"

namespace rynadapter
{
template <typename E> struct ReferenceStyleCode
{
    const E& value;
    int code;
};

extern const ReferenceStyleCode<varnel60::ePointStyleEnum> kReferencePointStyles[41];
extern const ReferenceStyleCode<varnel60::eLineStyleEnum> kReferenceLineStyles[7];
extern const ReferenceStyleCode<varnel60::eLineThicknessEnum> kReferenceLineThicknesses[3];

// The value of the code in the rows; false when they have none.
template <typename E, std::size_t N> bool ReferenceStyleOf(const ReferenceStyleCode<E> (&rows)[N], int code, E& out)
{
    for (const ReferenceStyleCode<E>& row : rows)
        if (row.code == code)
        {
            out = row.value;
            return true;
        }
    return false;
}
} // namespace rynadapter
