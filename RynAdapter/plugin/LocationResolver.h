#pragma once
#include "common/RYNBase.h"
#include "varnel/Containers.h"
#include "varnel/Result.h"
#include "varnel/String.h"

class RynkBrep;
class RynkEntity;
class RynkHierarchy;
class RynkPart;
class RynkPrim;
class RynkShape;
class RynkWireframe;

namespace rynadapter
{

// The steps of a location reference, split at each "/" outside square brackets (an empty text gives one
// empty step).
varnel_api::Result SplitLocationSteps(varnel_api::Result& out, const varnel_api::String& reference,
                                      varnel_api::Array<varnel_api::String>& steps);
// name[attribute='value'] into its pieces, the value decoded. The outputs are emptied first; a step that
// is not of that form gives its name alone, and a value whose escapes are broken gives none.
varnel_api::Result ParseLocationStep(varnel_api::Result& out, const varnel_api::String& step,
                                     varnel_api::String& name, varnel_api::String& attribute,
                                     varnel_api::String& value);

// The resolver's base: neither options nor log.
class RYNLocationResolver : public RYNBase
{
public:
    RYNLocationResolver() : RYNBase(nullptr, nullptr) {}
};

// The finders search one hierarchy for the part of that name (a part node, also when it is placed only
// through instances). Each clears its output first and leaves it null (the tag 0) when nothing is found.
void FindPartNode(RYNLocationResolver& resolver, RynkHierarchy* root, const varnel_api::String& partName,
                  RynkPart*& part);
void FindPartBrep(RYNLocationResolver& resolver, RynkHierarchy* root, const varnel_api::String& partName,
                  RynkBrep*& brep);
// `kind` "face", "edge" or "wire": the first of that kind with the id.
void FindBrepTopology(RYNLocationResolver& resolver, RynkHierarchy* root, const varnel_api::String& partName,
                      const varnel_api::String& kind, int id, RynkEntity*& entity);
void FindWireRep(RYNLocationResolver& resolver, RynkHierarchy* root, const varnel_api::String& partName,
                 RynkWireframe*& wireframe);
void FindDOVBody(RYNLocationResolver& resolver, RynkHierarchy* root, const varnel_api::String& partName,
                 int index, int& tag);
void FindPrimShape(RYNLocationResolver& resolver, RynkHierarchy* root, const varnel_api::String& partName,
                   int level, int index, RynkPrim*& prim);
void FindPolyShape(RYNLocationResolver& resolver, RynkHierarchy* root, const varnel_api::String& partName,
                   int level, int index, RynkShape*& shape);

} // namespace rynadapter
