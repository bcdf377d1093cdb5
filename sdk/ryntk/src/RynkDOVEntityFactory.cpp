#include "ryntk/RynkDOVEntityFactory.h"

#include <unordered_map>
#include <vector>

#include "ryntk/RynkAttrib.h"
#include "ryntk/RynkEntityFactory.h"

RynkDOVSharingManager* RynkDOVEntityFactory::getDOVSharingManager()
{
    static RynkDOVSharingManager manager;
    return RynkEntityFactory::initCount() > 0 ? &manager : nullptr;
}

namespace
{
int g_transmitUnits = 0;

std::unordered_map<int, std::vector<RynkAttrib*>>& FaceAttribs()
{
    static std::unordered_map<int, std::vector<RynkAttrib*>> attribs;
    return attribs;
}
} // namespace

int RynkDOVEntityFactory::setUnits(int code, int& units)
{
    if (code < RynkUnitsMicrometers || code > RynkUnitsMils)
        return 0;
    g_transmitUnits = code;
    units = code;
    return 1;
}

int RynkDOVEntityFactory::getUnits()
{
    return g_transmitUnits;
}

int RynkDOVFace::addAttrib(int face, RynkAttrib* attrib, int& index)
{
    if (face == 0 || !attrib)
        return 0;
    std::vector<RynkAttrib*>& list = FaceAttribs()[face];
    attrib->ref();
    list.push_back(attrib);
    index = static_cast<int>(list.size()) - 1;
    return 1;
}

int RynkDOVFace::numAttribs(int face, int& count)
{
    const auto found = FaceAttribs().find(face);
    count = found == FaceAttribs().end() ? 0 : static_cast<int>(found->second.size());
    return 1;
}

int RynkDOVFace::getAttrib(int face, int index, RynkAttrib*& attrib)
{
    const auto found = FaceAttribs().find(face);
    if (found == FaceAttribs().end() || index < 0 || static_cast<std::size_t>(index) >= found->second.size())
        return 0;
    attrib = found->second[static_cast<std::size_t>(index)];
    return 1;
}

void RynkDOVFace::clear()
{
    auto attribs = std::move(FaceAttribs());
    FaceAttribs().clear();
    for (auto& entry : attribs)
        for (RynkAttrib* attrib : entry.second)
            attrib->unref();
}
