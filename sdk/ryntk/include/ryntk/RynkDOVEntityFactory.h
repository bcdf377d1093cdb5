#pragma once

class RynkAttrib;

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

// Toolkit attributes (materials, texture images) of kernel faces, by face tag. Each is held with a
// reference until the toolkit stops; a part saves those of its kernel bodies' faces.
class RynkDOVFace
{
public:
    // Appends the attribute to the face's; `index` is its position there. 0 for tag 0 or no attribute.
    static int addAttrib(int face, RynkAttrib* attrib, int& index);
    static int numAttribs(int face, int& count);
    // 0 for an index out of range.
    static int getAttrib(int face, int index, RynkAttrib*& attrib);
    // Lets go of every face's attributes.
    static void clear();
};
