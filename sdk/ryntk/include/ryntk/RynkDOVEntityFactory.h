#pragma once

// Keeps track of kernel bodies that several parts share on export.
class RynkDOVSharingManager
{
public:
    RynkDOVSharingManager() = default;
    RynkDOVSharingManager(const RynkDOVSharingManager&) = delete;
    RynkDOVSharingManager& operator=(const RynkDOVSharingManager&) = delete;
};

class RynkDOVEntityFactory
{
public:
    // The process's sharing manager while the toolkit is started, else null.
    static RynkDOVSharingManager* getDOVSharingManager();
};
