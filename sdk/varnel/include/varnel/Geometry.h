#pragma once
#include <cstddef>

namespace varnel_api
{

class Transf;

class Vector
{
public:
    Vector() = default;
    Vector(double x, double y, double z) : m_c{x, y, z} {}

    double X() const { return m_c[0]; }
    double Y() const { return m_c[1]; }
    double Z() const { return m_c[2]; }
    double& operator[](std::size_t i) { return m_c[i]; }
    double operator[](std::size_t i) const { return m_c[i]; }

    double Length() const;
    // Leaves a zero vector as it is; returns false then.
    bool Normalise();

    double operator%(const Vector& o) const
    {
        return m_c[0] * o.m_c[0] + m_c[1] * o.m_c[1] + m_c[2] * o.m_c[2];
    }
    Vector operator*(const Vector& o) const; // cross product
    Vector operator+(const Vector& o) const
    {
        return {m_c[0] + o.m_c[0], m_c[1] + o.m_c[1], m_c[2] + o.m_c[2]};
    }
    Vector operator-(const Vector& o) const
    {
        return {m_c[0] - o.m_c[0], m_c[1] - o.m_c[1], m_c[2] - o.m_c[2]};
    }
    Vector operator-() const { return {-m_c[0], -m_c[1], -m_c[2]}; }
    Vector operator*(double s) const { return {m_c[0] * s, m_c[1] * s, m_c[2] * s}; }
    // Applies the transform to the vector taken as a point.
    Vector& operator*=(const Transf& t);

    bool operator==(const Vector& o) const
    {
        return m_c[0] == o.m_c[0] && m_c[1] == o.m_c[1] && m_c[2] == o.m_c[2];
    }
    bool operator!=(const Vector& o) const { return !(*this == o); }
    static bool Equal(const Vector& a, const Vector& b, double tolerance);

private:
    double m_c[3] = {0, 0, 0};
};

inline Vector operator*(double s, const Vector& v)
{
    return v * s;
}

// A 4x4 transform acting on column vectors: p' = M p, translation in the last column.
class Transf
{
public:
    Transf(); // identity
    static Transf Identity() { return Transf(); }
    static Transf FromMatrix4x4(const double rowMajor[16]);
    void ToMatrix4x4(double rowMajor[16]) const;
    // Rotation about a unit axis through the origin by an angle in radians.
    static Transf Rotation(const Vector& axis, double angle);
    static Transf Translation(const Vector& offset);

    double operator()(int row, int column) const { return m_m[row * 4 + column]; }
    // False, and the transform unchanged, when it cannot be inverted.
    bool Inverse(Transf& inverse) const;
    Transf Inverse() const;
    Transf operator*(const Transf& o) const;
    Vector ApplyToPoint(const Vector& p) const;
    Vector ApplyToVector(const Vector& v) const;
    bool operator==(const Transf& o) const;

private:
    double m_m[16];
};

} // namespace varnel_api
