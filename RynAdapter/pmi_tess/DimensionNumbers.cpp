// The texts of a dimension's numbers: value, tolerances and limits in the display's units, precision, zero
// rules, decimal mark, angle format and fractions.
#include <cmath>
#include <cstdlib>

#include "pmi_tess/PMITessDimFrame.h"

namespace rynadapter
{
namespace
{
using varnel_api::String;

// A unit the number texts can be written in. The factor turns metres into the unit, and the sign
// is what FormatLength appends when unit text is switched on.
struct LengthUnit
{
    const char* name;
    double factor;
    const char* sign;
};
// With the rounded inch factor 0.0254 m comes out as 0.999999999, not 1. FractionCount takes such
// a near miss to the whole count, so the fraction stays exact.
const LengthUnit kLengthUnits[] = {
    {"inches", 39.3700787, "\""},
    {"millimetres", 1000.0, "mm"},
    {"feet", 3.2808399, "'"},
};
// Stands in for an empty name and for names outside the table, so an unknown unit is written as
// plain metres with factor 1.
const LengthUnit kOtherUnit = {"", 1.0, "m"};

// The result refers to static storage, so callers may hold the reference. The match is exact,
// including case and plural.
const LengthUnit& FindLengthUnit(const String& name)
{
    for (const LengthUnit& unit : kLengthUnits)
        if (name == String(unit.name))
            return unit;
    return kOtherUnit;
}

// The name a unit object stands for: its first general unit, else its first metre with its prefix.
String UnitName(const varnel_api::Object* object)
{
    const varnel60::Unit* unit = varnel60::Unit::Cast(object);
    if (!unit)
        return String();
    // A general unit wins over metres, and only the first one is looked at.
    if (unit->NumberOfGeneralUnits() > 0)
    {
        const varnel60::GeneralUnitComponent* general = unit->GetGeneralUnit(0);
        return general ? general->GetName() : String();
    }
    if (unit->NumberOfMetres() == 0 || !unit->GetMetre(0))
        return String();
    const varnel60::eUnitPrefixType prefix = unit->GetMetre(0)->GetPrefix();
    // The joined name has to match the spelling in kLengthUnits: a prefix text of "milli" gives
    // "millimetres", while other prefixes find no row and fall to metres.
    return (prefix.IsUnset() ? String() : prefix.ToString()) + String("metres");
}

// d x v as a whole count: truncated toward zero, but taken to the nearest whole number when it lies within
// 1e-6 of one, so that exact values in other units (an inch from metres) keep their exact fraction. Held
// well inside the range of long long.
long long FractionCount(double v, long long d)
{
    double n = static_cast<double>(d) * v;
    // An infinite product is held at plus or minus 2^53. NaN fails both comparisons and counts as
    // 0.
    if (!std::isfinite(n))
        return n > 0 ? (1LL << 53) : (n < 0 ? -(1LL << 53) : 0);
    const double nearest = std::round(n);
    // With d = 8, 2.375 gives exactly 19, 2.3749999999 is also taken to 19, and 2.37 gives 18.96,
    // which is cut to 18.
    n = std::fabs(n - nearest) < 1e-6 ? nearest : std::trunc(n);
    // The limits are applied before the cast because converting an out-of-range double to an
    // integer is undefined.
    if (n > 9.0e15)
        return 9000000000000000LL;
    if (n < -9.0e15)
        return -9000000000000000LL;
    return static_cast<long long>(n);
}

// Euclid's method. For 8 and 12 the pairs run (12, 8), (8, 4), (4, 0) and the result is 4. Its
// caller passes values of at least 1, so the result can be used as a divisor.
long long GreatestCommonDivisor(long long a, long long b)
{
    while (b != 0)
    {
        const long long r = a % b;
        a = b;
        b = r;
    }
    return a;
}

// Degrees, minutes or seconds split into whole units and the rest in the next unit (x 60).
void Split(double value, double& whole, double& rest)
{
    // 30.7525 gives 30 and a rest of about 45.15. Both parts take the sign of the value, so the
    // callers pass magnitudes.
    whole = std::trunc(value);
    rest = (value - whole) * 60.0;
}

const double kDegreesPerRadian = 57.29577951308232;
const char16_t kDegreeSign = u'\u00B0';
} // namespace

const varnel60::Dimension* PMITessDimFrame::Dim() const
{
    return varnel60::Dimension::Cast(m_annotation);
}

const varnel60::DimensionDisplay* PMITessDimFrame::DimDisplay() const
{
    return varnel60::DimensionDisplay::Cast(m_display);
}

// A true result also means that DimDisplay() is not null. Callers rely on this and use the display
// after it without another test.
bool PMITessDimFrame::FractionsOn() const
{
    const varnel60::DimensionDisplay* display = DimDisplay();
    return display && display->HasFraction() && display->GetFraction();
}

// Adds up the requested parts, chooses one denominator for the sum and hands both to
// FormatNumberByType. The upper delta is taken when both deltas are asked for. On the early
// returns the output strings stay as they were, so callers pass them in empty.
void PMITessDimFrame::FormatDimensionNumber(int withValue, int withUpper, int withLower, String& out,
                                            String* numeratorOut, String* denominatorOut, int dual, int sign)
{
    const varnel60::Dimension* dim = Dim();
    if (!dim)
        return;
    // Manual text stands for the whole number. Numerator and denominator are left untouched, so no
    // fraction is drawn beside it.
    if (withValue && dim->HasManual() && dim->GetManual())
    {
        out = ValueText(dual);
        return;
    }
    const varnel60::DimensionDisplay* display = DimDisplay();
    const bool fractions = FractionsOn();
    double v = 0.0;
    // Starting at 1 means that a part which is not asked for does not change the common
    // denominator.
    long long dv = 1, dt = 1, d = 0;
    if (withValue)
    {
        if (!withUpper && !withLower && !dim->HasValue())
            return;
        v += dim->GetValue();
        if (fractions)
            dv = dual ? display->GetDualValueDenominator() : display->GetValueDenominator();
    }
    const bool deltas = dim->HasUpperDelta() || dim->HasLowerDelta();
    // A tolerance on its own needs at least one delta; a value can go on without any.
    if (!deltas && !withValue)
        return;
    if (deltas)
    {
        if (withUpper)
        {
            v += dim->GetUpperDelta();
            if (fractions)
                dt = dual ? display->GetDualUpperDeltaDenominator() : display->GetUpperDeltaDenominator();
        }
        else if (withLower)
        {
            v += dim->GetLowerDelta();
            if (fractions)
                dt = dual ? display->GetDualLowerDeltaDenominator() : display->GetLowerDeltaDenominator();
        }
    }
    // A tolerance alone keeps its own denominator, a value alone keeps the value's, and a limit
    // needs one that fits both.
    if (!withValue)
        d = dt;
    else if ((withUpper || withLower) && dt != 0)
    {
        if (dv == 0)
            d = dt;
        else if (dv >= 1 && dt >= 1)
        {
            // The least common multiple, divided first to keep the product small. Denominators 8
            // and 16 give 8 / 8 * 16 = 16, so 2 3/8 plus 1/16 becomes 39 sixteenths, written as 2
            // 7/16.
            const long long multiple = dv / GreatestCommonDivisor(dv, dt) * dt;
            // The formatting methods take the denominator as an int, so a larger multiple is
            // dropped for the value's own denominator.
            d = multiple <= 2147483647LL ? multiple : dv;
        }
        else
            d = dv;
    }
    else
        d = dv;

    // A denominator of 0 asks for decimals. The null numerator is what sends FormatLength down its
    // decimal path, and with the denominator text left alone StrokeFraction draws nothing.
    if (d == 0)
    {
        FormatNumberByType(v, withValue, out, dual, sign, 0, nullptr);
        return;
    }
    FormatNumberByType(v, withValue, out, dual, sign, static_cast<int>(d), numeratorOut);
    if (denominatorOut)
        *denominatorOut = String::Format("%lld", d);
}

// The number arrives in radians for an angular dimension and in metres otherwise, also when there
// is no dimension.
void PMITessDimFrame::FormatNumberByType(double v, int isValue, String& out, int dual, int sign,
                                         int denominator, String* numeratorOut)
{
    const varnel60::Dimension* dim = Dim();
    if (dim && dim->GetType() == varnel60::eAnn3DDimensionAngular)
        FormatAngle(v, isValue, out, dual, sign, denominator, numeratorOut);
    else
        FormatLength(v, isValue, out, dual, sign, denominator, numeratorOut);
}

String PMITessDimFrame::LengthUnitName(int dual) const
{
    const varnel60::DimensionDisplay* display = DimDisplay();
    if (!display)
        return String();
    // A dual unit given by name is used before the unit object that the URI resolves to.
    if (dual)
        return display->HasDualUnits() ? display->GetDualUnits() : UnitName(display->ResolveDualUnitURI());
    const String units = display->GetUnits().ToString();
    // "unset" is the text of a missing unit choice; the name is then taken from the resolved unit
    // object.
    return units != String("unset") ? units : UnitName(display->ResolveUnitURI());
}

void PMITessDimFrame::FormatLength(double metres, int isValue, String& out, int dual, int sign,
                                   int denominator, String* numeratorOut)
{
    const LengthUnit& unit = FindLengthUnit(LengthUnitName(dual));
    const double v = metres * unit.factor;
    // The numerator pointer, not the denominator, selects the fraction form here. It returns
    // before the unit sign, because StrokeFractionNumber draws the unit after the fraction.
    if (numeratorOut)
    {
        if (isValue)
            FormatValueFraction(v, denominator, out, numeratorOut);
        else
            FormatToleranceFraction(v, denominator, out, numeratorOut, sign);
        return;
    }
    if (isValue)
        FormatValueNumber(v, out, dual);
    else
        FormatToleranceNumber(v, out, dual, sign);
    const varnel60::DimensionDisplay* display = DimDisplay();
    if (!display)
        return;
    const bool unitText = dual ? display->HasDualUnitText() && display->GetDualUnitText()
                               : display->HasUnitText() && display->GetUnitText();
    if (unitText)
        out += String(unit.sign);
}

void PMITessDimFrame::FormatAngle(double radians, int isValue, String& out, int dual, int sign,
                                  int denominator, String* numeratorOut)
{
    const double degrees = radians * kDegreesPerRadian;
    const varnel60::DimensionDisplay* display = DimDisplay();
    String format = display ? display->GetAngleFormat().ToString() : String("unset");
    // For a dual number the name of the dual unit takes the place of the angle format. If neither
    // source gives a name, the primary format stays.
    if (dual && display)
    {
        if (display->HasDualUnits())
            format = display->GetDualUnits();
        else if (const auto* unit = varnel60::Unit::Cast(display->ResolveDualUnitURI()))
            if (unit->NumberOfGeneralUnits() > 0 && unit->GetGeneralUnit(0))
                format = unit->GetGeneralUnit(0)->GetName();
    }
    // Used only by the minute and second forms, to decide whether parts that are zero are still
    // written. Decimal degrees read the zero rules in their number formatting.
    const int trailingZero =
        display ? (isValue ? display->GetDimensionTrailingZero() : display->GetToleranceTrailingZero()) : 0;
    if (format == String("minutes"))
        FormatDegreesMinutes(degrees, isValue, out, dual, sign, denominator, numeratorOut, trailingZero);
    else if (format == String("seconds"))
        FormatDegreesMinutesSeconds(degrees, isValue, out, dual, sign, denominator, numeratorOut,
                                    trailingZero);
    else
        FormatDecimalDegrees(degrees, isValue, out, dual, sign, denominator, numeratorOut);
}

void PMITessDimFrame::FormatDecimalDegrees(double degrees, int isValue, String& out, int dual, int sign,
                                           int denominator, String* numeratorOut)
{
    // As with lengths, the fraction form leaves out the sign: StrokeFractionNumber puts the unit
    // behind the fraction.
    if (denominator != 0)
    {
        if (isValue)
            FormatValueFraction(degrees, denominator, out, numeratorOut);
        else
            FormatToleranceFraction(degrees, denominator, out, numeratorOut, sign);
        return;
    }
    if (isValue)
        FormatValueNumber(degrees, out, dual);
    else
        FormatToleranceNumber(degrees, out, dual, sign);
    out += kDegreeSign;
}

namespace
{
// The rest of an angle in minutes or seconds, written in the value's or the tolerance's format.
struct AngleRest
{
    PMITessDimFrame& frame;
    int isValue;
    int dual;
    // Zero means that the rest is written as a decimal number.
    int denominator;
    String* numeratorOut;

    void Number(double v, String& text) const
    {
        if (isValue)
            frame.FormatValueNumber(v, text, dual);
        else
            frame.FormatToleranceNumber(v, text, dual, 0);
    }
    // Whether the rest would be written as 60 or more (as a fraction count or as its number text), or lies
    // within 1e-10 of 60.
    bool ShowsAsSixty(double rest) const
    {
        if (std::fabs(rest - 60.0) < 1e-10)
            return true;
        // With denominator 4 a rest of 59.9 counts 239 quarters and stays, while 59.99999999
        // counts 240, which is 60 whole units, and is carried.
        if (denominator != 0)
            return FractionCount(rest, denominator) >= 60LL * denominator;
        // The number is formatted just as Append will write it, so the test sees the effect of the
        // precision: if 59.97 comes out as 60.0, it has to be carried.
        String text;
        Number(rest, text);
        std::string number = text.ToUTF8();
        // The text may hold a decimal comma, at which strtod stops in the C locale.
        for (char& c : number)
            if (c == ',')
                c = '.';
        // Text without a leading number reads as 0 and causes no carry.
        return std::strtod(number.c_str(), nullptr) >= 60.0;
    }
    void Append(double rest, String& out, const char* mark) const
    {
        // The minute or second mark is not added to a fraction here, since it belongs behind the
        // fraction and the strokes for that come later.
        if (denominator != 0)
        {
            if (isValue)
                PMITessDimFrame::FormatValueFraction(rest, denominator, out, numeratorOut);
            else
                PMITessDimFrame::FormatToleranceFraction(rest, denominator, out, numeratorOut, 0);
            return;
        }
        String text;
        Number(rest, text);
        out += text;
        out += String(mark);
    }
};

// A signed tolerance shows its sign before the degrees; the angle goes on as its magnitude.
double SignedMagnitude(double degrees, int isValue, int sign, String& out)
{
    // Zero gets no sign at all, unlike in FormatToleranceNumber, where it gets a space.
    if (!isValue && sign)
    {
        if (degrees > 0)
            out += String("+");
        else if (degrees < 0)
            out += String("-");
    }
    return std::fabs(degrees);
}
} // namespace

// 30.25 degrees splits into 30 and 15 minutes. The carry is settled before the degrees are
// written, since they cannot be corrected afterwards.
void PMITessDimFrame::FormatDegreesMinutes(double degrees, int isValue, String& out, int dual, int sign,
                                           int denominator, String* numeratorOut, int trailingZero)
{
    const AngleRest rest{*this, isValue, dual, denominator, numeratorOut};
    double d = 0.0, m = 0.0;
    // The sign goes into the output while this argument is evaluated, so it stands before the
    // degrees.
    Split(SignedMagnitude(degrees, isValue, sign, out), d, m);
    // Minutes that would print as 60 go into the degrees.
    if (rest.ShowsAsSixty(m))
    {
        d += 1.0;
        m = 0.0;
    }
    out += String::Format("%.0f", d);
    out += kDegreeSign;
    // Zero minutes are dropped unless trailing zeros are wanted. The negated comparison also stops
    // here for NaN.
    if (!trailingZero && !(std::fabs(m) > 1e-10))
        return;
    rest.Append(m, out, "'");
}

// Splits twice: 30.5125 degrees gives 30 and 30.75 minutes, then 30 minutes and 45 seconds.
void PMITessDimFrame::FormatDegreesMinutesSeconds(double degrees, int isValue, String& out, int dual,
                                                  int sign, int denominator, String* numeratorOut,
                                                  int trailingZero)
{
    const AngleRest rest{*this, isValue, dual, denominator, numeratorOut};
    double d = 0.0, minutes = 0.0, mi = 0.0, s = 0.0;
    Split(SignedMagnitude(degrees, isValue, sign, out), d, minutes);
    Split(minutes, mi, s);
    // Seconds that would print as 60 go into the minutes, 60 minutes into the degrees.
    if (rest.ShowsAsSixty(s))
    {
        mi += 1.0;
        s = 0.0;
    }
    // Has to follow the carry from the seconds, which is what can bring the minutes to 60: 29
    // degrees 59 minutes 59.999 seconds at a coarse precision ends as 30 degrees.
    if (mi >= 60.0)
    {
        d += 1.0;
        mi = 0.0;
    }
    out += String::Format("%.0f", d);
    out += kDegreeSign;
    // Zero minutes are still written when seconds follow, so that 15 seconds after 30 degrees read
    // as 30°0'15".
    if (trailingZero || mi > 0 || std::fabs(s) > 1e-10)
        out += String::Format("%.0f'", mi);
    if (!trailingZero && !(std::fabs(s) > 1e-10))
        return;
    rest.Append(s, out, "\"");
}

namespace
{
// Swaps each dot in the string it is given, so it is meant for a single number, not for longer
// text.
void CommaAsDecimal(const varnel60::DimensionDisplay* display, String& out)
{
    if (display && display->HasCommaAsDecimal() && display->GetCommaAsDecimal())
        out.Replace(String("."), String(","));
}
} // namespace

void PMITessDimFrame::FormatValueNumber(double v, String& out, int dual)
{
    const varnel60::DimensionDisplay* display = DimDisplay();
    // Stays -1 when the display gives no precision. A dual number does not fall back to the
    // primary precision.
    int precision = -1;
    int leadingZero = 0, trailingZero = 0;
    if (display)
    {
        if (dual && display->HasDualPrecision())
            precision = display->GetDualPrecision();
        else if (!dual && display->HasPrecision())
            precision = display->GetPrecision();
        leadingZero = display->GetDimensionLeadingZero();
        trailingZero = display->GetDimensionTrailingZero();
    }
    FormatNumber(out, v, precision, leadingZero, trailingZero, nullptr);
    CommaAsDecimal(display, out);
}

void PMITessDimFrame::FormatToleranceNumber(double v, String& out, int dual, int sign)
{
    String signText;
    // A zero gets a space where the other row has its sign. A negative number gets no sign text
    // because v keeps its own minus.
    if (sign)
        signText = v > 0 ? String("+") : (v == 0 ? String(" ") : String());
    else
        v = std::fabs(v);
    const varnel60::DimensionDisplay* display = DimDisplay();
    int precision = -1;
    int leadingZero = 0, trailingZero = 0;
    if (display)
    {
        // The tolerance's own precision comes first, then that of the value, with the dual and
        // primary settings kept apart.
        if (dual)
        {
            if (display->HasDualTolerancePrecision())
                precision = display->GetDualTolerancePrecision();
            else if (display->HasDualPrecision())
                precision = display->GetDualPrecision();
        }
        else if (display->HasTolerancePrecision())
            precision = display->GetTolerancePrecision();
        else if (display->HasPrecision())
            precision = display->GetPrecision();
        leadingZero = display->GetToleranceLeadingZero();
        trailingZero = display->GetToleranceTrailingZero();
    }
    FormatNumber(out, v, precision, leadingZero, trailingZero, sign ? &signText : nullptr);
    CommaAsDecimal(display, out);
}

void PMITessDimFrame::FormatValueFraction(double v, int denominator, String& out, String* numeratorOut)
{
    // A denominator of 0 is taken as 1, which keeps the division below defined.
    const long long d = denominator == 0 ? 1 : denominator;
    const long long n = FractionCount(v, d);
    // The remainder has the sign of the count. -2.375 in eighths is -19, giving r = -3 and w = -2,
    // written as "-2" with numerator 3.
    const long long r = n % d, w = (n - r) / d;
    if (w != 0)
        out += String::Format("%lld", w);
    else if (r < 0)
        out += String("-");
    if (r != 0 && numeratorOut)
        *numeratorOut = String::Format("%lld", r < 0 ? -r : r);
}

void PMITessDimFrame::FormatToleranceFraction(double v, int denominator, String& out, String* numeratorOut,
                                              int sign)
{
    // The sign is taken from the tolerance itself before it is counted, so it shows even if the
    // count is cut to 0. From here on v is a magnitude and the remainder cannot be negative.
    if (sign)
    {
        if (v > 0)
            out += String("+");
        else if (v < 0)
        {
            out += String("-");
            v = -v;
        }
    }
    else
        v = std::fabs(v);
    const long long d = denominator == 0 ? 1 : denominator;
    const long long n = FractionCount(v, d);
    const long long r = n % d, w = (n - r) / d;
    if (w != 0)
        out += String::Format("%lld", w);
    if (r != 0 && numeratorOut)
        *numeratorOut = String::Format("%lld", r);
}

} // namespace rynadapter
