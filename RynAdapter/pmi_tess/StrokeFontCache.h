#pragma once
#include <string>

#include "pmi_tess/StrokeFontChunk.h"
#include "varnel/String.h"

namespace rynadapter
{

// "WenxPMIFonts.bin" in a stroke-font directory: backslashes become "/", an empty directory is "./".
std::string StrokeFontFilePath(const varnel_api::String& directory);

// Reads the font of a code page from a stroke-font file: the directory (entry count 5, then entries of
// code page, kind, offset, size) names its chunk by the first entry of that code page and kind 1. False
// (font left empty) when the file cannot be opened or any part of it is out of place; the file is
// closed either way.
bool LoadStrokeFont(const std::string& path, int codePage, StrokeFont& font,
                    StrokeFontCountReport report = nullptr);

// The font of code page 101-105 from the stroke-font directory (PMITessFrame::GetFontsPath), loaded
// on first use and kept for the process. Null while it cannot be loaded: the next call tries again.
// The four counts of each load go to the message handler as debug values.
const StrokeFont* GetStrokeFileFont(int codePage);

// Test support: forgets every loaded font, so that the next use reads the file again.
void ForgetStrokeFileFonts();

} // namespace rynadapter
