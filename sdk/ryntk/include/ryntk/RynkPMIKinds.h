#pragma once
#include <vector>

#include "ryntk/RynkAttrib.h"
#include "ryntk/RynkFeature.h"
#include "ryntk/RynkGeneralAttributes.h"
#include "ryntk/RynkPMIEntity.h"

// The PMI kinds with general attributes (annotation, reference geometry, model view) are classes of the
// PMI class table (ryntk/RynkPMIEntity.h).

// The bare kinds by number, as the file and the text form name them: 1 annotation, 2 reference geometry,
// 3 model view, 4 design group, 5 view set, 6 feature; 0 for any other attribute.
int rynkBareKind(const RynkAttrib* attrib);
// A new entity of the kind (one reference, the caller's); null for another number.
RynkAttrib* rynkMakeBareKind(int kind);
// The general attributes of an entity of a kind that has them; null otherwise.
RynkGeneralAttributes* rynkGeneralAttributes(RynkAttrib* attrib);
