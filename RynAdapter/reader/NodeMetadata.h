#pragma once
// Code tables and name tests of the node metadata conversions, shared with their tests.
#include "ryntk/RynkString.h"
#include "varnel60/Schema.h"

class RynkProperty;

namespace rynadapter
{
// The title of hidden identifier 1 to 8; null for any other index.
const char* HiddenIdentifierName(int index);

// Names that are toolkit bookkeeping or PMI data, not user properties.
bool IsSkippedPropertyName(const RynkString& name);
// The asserted mass names, which the mass conversion reads; only while the toolkit's option 49 is on.
bool IsAssertedMassPropertyName(const RynkString& name);

// Toolkit measure and data type codes to the host's enumerations (unset and String for unknown codes).
void ToMeasureEnum(int code, varnel60::eMeasureEnum& out);
void ToUserValueDataType(int code, varnel60::eUserValueDataType& out);
// The toolkit's override code of a colour channel: 2 Inhibit, 3 Final, any other Default.
void ToPropertyOverride(int code, varnel60::ePropertyOverrideEnum& out);

// A real's text: "%g" when that has an exponent, else "%lf", unless that text would read back as another
// float; then the shortest "%.Ng" that reads back as the same float. `exponentForm` is set when the text is
// a "%g" form.
varnel_api::String RealPropertyText(float value, bool& exponentForm);

// The number or point that a string property's text gives; false (and zeros) for anything else.
bool ParseDoubleProperty(RynkProperty* property, double& out);
bool ParsePointProperty(RynkProperty* property, double& x, double& y, double& z);
} // namespace rynadapter
