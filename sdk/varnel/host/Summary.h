#pragma once
#include <cstdio>

// Prints the hierarchy below a toolkit root (a handle typed "RYN"): each node by kind and name, nested
// by indentation, and the counts of distinct assemblies, parts and instances.
void PrintRynSummary(void* root, std::FILE* out);
