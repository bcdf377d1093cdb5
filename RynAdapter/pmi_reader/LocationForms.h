#pragma once
// The location texts the import writes, each form built in one place. Values are escaped (names, ids and
// type names alike), so that no value can end its step or change what a text names.
#include "gelmorite/gk.h"
#include "varnel/String.h"

namespace rynadapter
{
namespace location_forms
{
// "NAME[@KEY='VALUE']".
varnel_api::String Step(const varnel_api::String& name, const char* key, const varnel_api::String& value);
// "part[@name='NAME']".
varnel_api::String PartStep(const varnel_api::String& name);
// A PMI target: "#VARNEL(RYN-doc/[PART/]KIND[@ID='n'])"; an empty part step is left out with its "/".
varnel_api::String RynTarget(const varnel_api::String& partStep, const varnel_api::String& kind, int id);
// A PMI target in a kernel body: "#VARNEL(DOV-doc/[PART/]KIND[@DOV_BODY_ID='n'])" for a body, else
// "[@DOV_ENTITY_ID='n']"; a wire: "#VARNEL(RYN-doc/[PART/]type[@name='wire']/DOV-doc/edge[@DOV_ENTITY_ID='n'])".
varnel_api::String DOVTarget(const varnel_api::String& partStep, const varnel_api::String& kind, int id);
// A part: "#VARNEL(RYN-doc/[PART/]type[@name='RYN'])".
varnel_api::String PartTarget(const varnel_api::String& partStep);
// Construction geometry: "#VARNEL(RYN-doc/PART/KIND[@ID='n'])", or with dov
// "#VARNEL(RYN-doc/PART/DOV-doc/KIND'[@DOV_..._ID='n'])" (a wire's edge); the "/" stands without a part step.
varnel_api::String ConstructionTarget(const varnel_api::String& partStep, const varnel_api::String& kind, int id,
                                      bool dov);
// An entity of an external reference: "#VARNEL(VARNEL-doc/id=X/NGID-doc/RYN-doc/TYPE[@ID='n'])".
varnel_api::String NGIDTarget(const varnel_api::String& externalId, const varnel_api::String& typeName, int id);
// The external reference itself: "#VARNEL(VARNEL-doc/id=X/NGID-doc)".
varnel_api::String NGIDDocument(const varnel_api::String& externalId);
// An object of the same document: "#" and its id.
varnel_api::String SameDocument(const varnel_api::String& objectId);
// What a reference's entity type names in a target ("face", "pmi", "part"...); empty for none.
varnel_api::String TargetKind(int entityType);
} // namespace location_forms

// The entity's first attribute of the definition holds the id (false without entity or definition).
bool EntityHasAttributeId(gk_tag_t entity, gk_tag_t definition, int id);
// One of the entities does.
bool HasEntityWithAttributeId(int count, const gk_tag_t* entities, gk_tag_t definition, int id);
} // namespace rynadapter
