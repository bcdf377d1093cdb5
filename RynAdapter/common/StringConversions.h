#pragma once
#include <cstddef>

#include "ryntk/RynkString.h"
#include "varnel/Containers.h"
#include "varnel/String.h"

namespace rynadapter
{

class RYNBase;

// On while the last export (or none yet) targets a RYN format older than version 10, which cannot hold
// some characters. On at load; only the construction of a writer changes it.
extern unsigned char PreVersion10Target;

// The toolkit text as a host string; anything unexpected gives an empty string.
void ToVARNELString(const RynkString& in, varnel_api::String& out);

// A PMI text for the toolkit. For a pre-version-10 target, "<=" and ">=" stand in for U+2264 and U+2265
// (unless the code page is Korean or Simplified Chinese), and a text the current locale cannot encode is
// skipped with a warning: false, and `out` stays empty.
bool ToRynkPMIString(const varnel_api::String& text, RynkString& out, RYNBase* reporter);

// A text's UTF-16 data for a toolkit string, with the pre-version-10 replacements made in `text` itself.
// Not for file paths: those are handed over as they are.
const char16_t* ToRynkStringData(varnel_api::String& text);

// The text in the multibyte encoding of the current character-type locale; `out` is empty when some
// character has no encoding there.
const char* ToLocaleMultibyte(const varnel_api::String& text, varnel_api::Array<char>& out);

// Test support: the conversion ToLocaleMultibyte uses in place of the toolkit's (null restores it), so
// that encodings of locales this machine lacks can be tested. Returns the previous one.
using MultibyteConversion = bool (*)(const RynString& text, char* out, std::size_t size);
MultibyteConversion SetMultibyteConversion(MultibyteConversion conversion);

} // namespace rynadapter
