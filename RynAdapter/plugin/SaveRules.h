#pragma once
#include "varnel/Result.h"
#include "varnel/String.h"

class RynkHierarchy;
class RynkString;

namespace rynadapter
{

// A node's file name plus the output directory must stay below this many characters.
constexpr std::size_t MaxExportPathLength = 260;

// The directory a location's file goes to: the location without its file name. A network path keeps
// its leading "//".
varnel_api::String SaveDirectory(const varnel_api::String& location);
// The directory the texture pass reopens the saved file in: the location's folder, else the export
// path, ending in a separator.
varnel_api::String MappingDirectory(const varnel_api::String& locationFolder,
                                    const varnel_api::String& exportPath);
// The directory length the file-name check counts: the directory's, or with none that of the export
// path with the separator it needs.
std::size_t DirectoryLengthForCheck(const varnel_api::String& directory,
                                    const varnel_api::String& exportPath);

// Puts the file names of the parts (and of the assemblies marked to get files) below `directory`, and
// clears the marks. Each node is placed once, however often it is reached.
varnel_api::Result PlacePartFilesInDirectory(RynkHierarchy* node, const RynkString& directory);
// Error 524 when a node's file name and the directory reach the limit.
varnel_api::Result CheckFileNameLengths(std::size_t directoryLength, RynkHierarchy* node, bool root);
// An error naming the file when two different assemblies or parts of the tree would be saved under one
// file name (one would overwrite the other).
varnel_api::Result CheckFileNamesDistinct(RynkHierarchy* root);
// Both checks, as CheckFileNameLengths of the root and then, when that passed, CheckFileNamesDistinct
// report them, in one walk of the tree when both pass.
varnel_api::Result CheckFileNames(std::size_t directoryLength, RynkHierarchy* root);

} // namespace rynadapter
