/*
 * Keeps state that is shared by the whole process: the sharing groups, the transmit units and the
 * attributes given to kernel faces. Faces are plain integer tags here, and their attributes are
 * stored as runs in the order given. Groups hold references on their lists and runs on their
 * attributes, until the matching clear. None of this is locked.
 */
#include "ryntk/RynkDOVEntityFactory.h"

#include <algorithm>
#include <vector>

#include "RynkDOVFaceRuns.h"

#include "ryntk/RynkAttrib.h"
#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkShape.h"

RynkDOVSharingManager* RynkDOVEntityFactory::getDOVSharingManager()
{
    static RynkDOVSharingManager manager;
    // The manager lives on between starts of the toolkit; only access to it depends on the init
    // count.
    return RynkEntityFactory::initCount() > 0 ? &manager : nullptr;
}

RynkDOVSharingGroup::~RynkDOVSharingGroup()
{
    for (RynkEntityList* list : m_lists)
        list->unref();
}

int RynkDOVSharingGroup::add(RynkEntityList* list)
{
    if (!list)
        return 0;
    // One reference for each time the list is added, given back by the group's destructor.
    list->ref();
    m_lists.push_back(list);
    return 1;
}

RynkEntityList* RynkDOVSharingGroup::getList(int index) const
{
    return index < 0 || index >= numLists() ? nullptr : m_lists[static_cast<std::size_t>(index)];
}

RynkDOVSharingGroup* RynkDOVSharingManager::createGroup()
{
    auto* group = new RynkDOVSharingGroup; // the manager's reference
    m_groups.push_back(group);
    // Lent to the caller: the pointer is good until clear unless he takes a reference.
    return group;
}

RynkDOVSharingGroup* RynkDOVSharingManager::getGroup(int index) const
{
    return index < 0 || index >= numGroups() ? nullptr : m_groups[static_cast<std::size_t>(index)];
}

void RynkDOVSharingManager::clear()
{
    // Taken out first: a group's parts may be freed with it.
    std::vector<RynkDOVSharingGroup*> groups;
    groups.swap(m_groups);
    for (RynkDOVSharingGroup* group : groups)
        group->unref();
}

std::vector<RynkDOVFaceRun>& rynkDOVFaceRuns()
{
    // The runs let go of their attributes also when the process ends with the toolkit started.
    static struct Store
    {
        std::vector<RynkDOVFaceRun> runs;
        ~Store()
        {
            for (RynkDOVFaceRun& run : runs)
                run.attrib->unref();
        }
    } store;
    return store.runs;
}

namespace
{
int g_transmitUnits = 0;
} // namespace

int RynkDOVEntityFactory::setUnits(int code, int& units)
{
    // A code out of range changes neither the stored units nor the caller's variable.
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

// Appends to the last run or starts a new one. The index counts the runs that held the face before
// this call, so a face's first attribute gets 0.
int RynkDOVFace::addAttrib(int face, RynkAttrib* attrib, int& index)
{
    if (face == 0 || !attrib)
        return 0;
    std::vector<RynkDOVFaceRun>& runs = rynkDOVFaceRuns();
    index = 0;
    for (const RynkDOVFaceRun& run : runs)
        if (run.holds(face))
            ++index;
    // One attribute given to many faces in a row is one run: a face costs its tag.
    if (runs.empty() || runs.back().attrib != attrib)
    {
        attrib->ref();
        runs.push_back(RynkDOVFaceRun{attrib, {}, true});
    }
    RynkDOVFaceRun& run = runs.back();
    // Faces 5, 6, 7 in a row become one span (5, 7), and 9 then starts (9, 9). The first
    // comparison also keeps face - 1 from overflowing at the smallest int.
    if (!run.spans.empty() && face > run.spans.back().second && face - 1 == run.spans.back().second)
    {
        run.spans.back().second = face;
        return 1;
    }
    // A tag at or below the last one, such as 3 after (9, 9), breaks the order that halving needs,
    // so holds searches this run span by span from now on.
    if (!run.spans.empty() && run.spans.back().second >= face)
        run.ascending = false;
    run.spans.emplace_back(face, face);
    return 1;
}

int RynkDOVFace::numAttribs(int face, int& count)
{
    count = 0;
    for (const RynkDOVFaceRun& run : rynkDOVFaceRuns())
        if (run.holds(face))
            ++count;
    return 1;
}

int RynkDOVFace::getAttrib(int face, int index, RynkAttrib*& attrib)
{
    for (const RynkDOVFaceRun& run : rynkDOVFaceRuns())
        if (run.holds(face) && index-- == 0)
        {
            attrib = run.attrib;
            return 1;
        }
    return 0;
}

void RynkDOVFace::clear()
{
    // Emptied before the references go, so that code run by freeing an attribute meets an empty
    // store and not a half released one.
    std::vector<RynkDOVFaceRun> runs = std::move(rynkDOVFaceRuns());
    rynkDOVFaceRuns().clear();
    for (RynkDOVFaceRun& run : runs)
        run.attrib->unref();
}
