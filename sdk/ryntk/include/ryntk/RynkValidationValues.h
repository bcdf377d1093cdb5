#pragma once
#include <vector>

// Validation values of an annotation: lengths and areas with the length unit of their value, centroids.
class RynkValidationValues
{
public:
    enum Kind
    {
        Length = 0,
        Area = 1,
        Centroid = 2,
        KindCount = 3
    };
    struct Value
    {
        int type;
        double values[3]; // the value, or x, y, z of a centroid
        int units;        // RynkUnits of a length or area
    };
    int addValidationLength(int type, double value, int units) { return add(Length, {type, {value, 0, 0}, units}); }
    int addValidationArea(int type, double value, int units) { return add(Area, {type, {value, 0, 0}, units}); }
    int addValidationCentroid(int type, double x, double y, double z) { return add(Centroid, {type, {x, y, z}, 0}); }
    const std::vector<Value>& validationValues(int kind) const { return m_values[kind]; }
    int add(int kind, const Value& value)
    {
        m_values[kind].push_back(value);
        return 1;
    }

protected:
    RynkValidationValues() = default;
    ~RynkValidationValues() = default;

private:
    std::vector<Value> m_values[KindCount];
};
