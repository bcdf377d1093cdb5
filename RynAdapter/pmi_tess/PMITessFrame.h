#pragma once
#include "varnel/String.h"

namespace rynadapter
{

// Base of the annotation tessellation frames.
class PMITessFrame
{
public:
    // The directory of the stroke-font file, for every frame of the process.
    static void SetFontsPath(const varnel_api::String& directory);
    static const varnel_api::String& GetFontsPath();

private:
    // Defined with the library's other statics, in their load order; empty until a request sets it.
    static varnel_api::String s_fontsPath;
};

} // namespace rynadapter
