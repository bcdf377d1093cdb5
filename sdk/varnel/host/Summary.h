#pragma once
#include <cstdio>
#include <string>

// Prints the hierarchy below a toolkit root (a handle typed "RYN"): each node by kind and name, nested
// by indentation, and the counts of distinct assemblies, parts and instances.
void PrintRynSummary(void* root, std::FILE* out);

// One line for a toolkit entity a Resolve found: its type name, with a node's name in quotes or a face's,
// edge's or wire's id.
std::string DescribeRynEntity(void* entity);
