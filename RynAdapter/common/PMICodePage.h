#pragma once

namespace rynadapter
{

// Code pages of PMI text, for the stroke fonts: 101 Shift_JIS, 102 EUC-JP, 103 Big5, 104 EUC-KR, 105 and
// 106 GB2312, -1 none. 0 while not determined; cached for one request.
extern int PMICodePage;
// Set when the locale (not "PMI_LOCALE") gave Korean or Simplified Chinese text.
extern unsigned char PMICodePageIsCJK;

// The code page: "PMI_LOCALE" when it names one, else the character-type locale (the user's default
// when that is "C"). Never fails: trouble gives -1.
int GetPMICodePage();
// Forgets the cached code page and the CJK flag; every request that starts the toolkit begins here.
void ResetPMICodePage();

// Test support: the function asked for locale names in place of setlocale (null restores it), so that
// code pages of locales this machine lacks can be tested. Returns the previous one.
using LocaleQuery = const char* (*)(int category, const char* locale);
LocaleQuery SetLocaleQuery(LocaleQuery query);

} // namespace rynadapter
