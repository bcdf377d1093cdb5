#pragma once
#include "varnel/Containers.h"
#include "varnel60/Schema.h"

class RynkMaterial;

namespace rynadapter
{

// The toolkit inheritance of an override: Final 3, Inhibit 2, anything else 1.
int OverrideToInheritance(const varnel60::ePropertyOverrideEnum& override);

// Colours and the material specification of an occurrence, a product revision view or a representation:
// from its property group, else from its property references.
varnel_api::Array<varnel60::Colour*> GetColours(varnel_api::Object* object);
varnel60::MaterialSpecification* GetMaterialSpecification(varnel_api::Object* object);

// What applies to a node: the occurrence's, else the instance's, else the view's. Null arguments are
// passed over.
varnel_api::Array<varnel60::Colour*> GetEffectiveColours(varnel60::Occurrence* occurrence,
                                                         varnel60::Instance* instance,
                                                         varnel60::ProductRevisionView* view);
// Whether the instance has colours or a material of its own.
bool HasOwnAppearance(varnel60::Instance* instance);
varnel60::Material* GetEffectiveMaterial(varnel60::Occurrence* occurrence, varnel60::Instance* instance,
                                         varnel60::ProductRevisionView* view,
                                         varnel60::MaterialSpecification*& specification);

// A material of its own with the same name, channels, shininess and pattern (one reference for the
// caller), so that what is set on it reaches no other node.
RynkMaterial* CopyMaterial(const RynkMaterial* material);

} // namespace rynadapter
