// The kernel's process-wide state and the helpers its parts share.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "gelmorite/gk.h"

namespace gelmorite
{

struct Entity
{
    int cls = 0;
    gk_tag_t owner = 0;             // the body that owns a vertex or a geometry
    double position[3] = {0, 0, 0}; // points
    gk_tag_t point = 0;             // vertices
    int bodyType = 0;               // bodies
    std::vector<gk_tag_t> vertices; // bodies
    std::vector<gk_tag_t> geoms;    // bodies: construction geometry
    std::vector<double> values;     // transforms: the 16 matrix elements, row by row
    std::vector<int> ints;          // attribute definitions: class, owner count, owners, field types
    std::vector<std::string> texts; // attribute definitions: name, then the field names
};

struct Model
{
    std::map<gk_tag_t, Entity> entities;
    gk_tag_t nextTag = 1;
};

struct Session
{
    bool running = false;
    gk_session_start_o_t options{};
    gk_frustrum_t frustrum{};
    gk_error_cbs_t errors{};
    gk_delta_cbs_t deltas{};
    Model model;
    std::map<gk_mark_t, gk_delta_key_t> marks; // mark -> delta holding the model as it was
    gk_mark_t lastMark = 0;
    gk_code_t failNextStart = 0;
};

Session& State();

// Reports a failure to the registered error handler and gives back what the function returns.
gk_code_t Fail(const char* function, gk_code_t code, const char* message, gk_tag_t entity = 0);
// 0 inside a session, otherwise the reported GK_ERR_not_started.
gk_code_t NeedSession(const char* function);

Entity* FindEntity(gk_tag_t tag);
// 0 with the entity when the tag is live and of the class (any class for 0); otherwise the reported
// failure.
gk_code_t Need(const char* function, gk_tag_t tag, int cls, Entity*& out);
gk_tag_t AddEntity(const Entity& entity);
// Hands a tag list out as a kernel array.
gk_code_t HandOut(const std::vector<gk_tag_t>& tags, int* count, gk_tag_t** out);

gk_tag_t AddPoint(const double position[3], gk_tag_t owner);
// A point body around a free point, which the body then owns.
gk_tag_t MakePointBody(gk_tag_t point);

// The model as bytes for a rollback mark, and back; Restore fails on data it did not write.
std::string SnapshotModel(const Model& model);
bool RestoreModel(const std::string& bytes, Model& out);

void DropAllMarks();

} // namespace gelmorite
