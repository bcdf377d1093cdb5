#pragma once

namespace rynadapter
{
// Entity codes of PMI node associations that both the import and the export name.
constexpr int kFolderEntity = 31;
constexpr int kModelViewEntity = 98;
constexpr int kContainerEntity = 100;
} // namespace rynadapter
