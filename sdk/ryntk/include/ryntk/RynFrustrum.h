#pragma once

// The file-level library's kernel file roles: the toolkit registers these around its own file work, so
// that the kernel's transmit and schema files are plain files named by their keys. Argument lists are the
// kernel's (see gelmorite/gk.h); every result goes through a pointer.
//
// Files written get a short header of the library's own ("**RYN930 TRANSMIT", the part-2 data, then
// "**END_OF_HEADER"), which a read with the skip flag 1 steps over. A schema file (guise 6) is looked for
// as the lower-case key with ".sch_txt", beside the transmit file being read.
void startFileFrustrum(int* code);
// Closes every file still open; files open for writing are removed.
void abortFileFrustrum(int* code);
// Closes every file still open and keeps them.
void stopFileFrustrum(int* code);
void openReadFrustrumFile(const int* guise, const int* format, const char* name, const int* nameLength,
                          const int* skipHeader, int* stream, int* code);
void openWriteFrustrumFile(const int* guise, const int* format, const char* name, const int* nameLength,
                           const char* part2, const int* part2Length, int* stream, int* code);
// Action 2 (discard) removes a file written.
void closeFrustrumFile(const int* guise, const int* stream, const int* action, int* code);
void readFromFrustrumFile(const int* guise, const int* stream, const int* maxBytes, char* buffer, int* nRead,
                          int* code);
void writeToFrustrumFile(const int* guise, const int* stream, const int* nBytes, const char* buffer, int* code);

// Test support: files the roles hold open.
int openFrustrumFiles();
