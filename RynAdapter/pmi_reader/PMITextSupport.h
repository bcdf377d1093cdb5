#pragma once
// What the PMI text conversions share: the environment's line-marker switch and the item test.
class RynkPMIText;

namespace rynadapter
{
// Whether "HOVEN_RYN2HOV_IMPORT_PMI" is set, read now.
bool LineMarkerFormAsked();
// The same, as first read in the process: notes keep that answer for the rest of it.
bool LineMarkerFormAskedOnce();
// Forgets the first answer, so that tests can run with and without the variable in one process.
void ForgetLineMarkerForm();

// A toolkit text that is there and has at least one item.
bool TextHasItems(const RynkPMIText* text);
} // namespace rynadapter
