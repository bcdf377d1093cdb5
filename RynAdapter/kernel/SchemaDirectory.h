#pragma once
#include "varnel/String.h"

namespace rynadapter
{

// Prefix of the schema files the kernel opens; empty, so they are found in the current directory.
extern varnel_api::String SchemaDirectory;

} // namespace rynadapter
