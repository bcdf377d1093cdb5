/*
 * Provides three-component vectors and 4x4 transforms stored row by row in sixteen numbers.
 * Vectors are treated as columns, so the translation sits in elements 3, 7 and 11, and in a
 * product the right-hand transform acts first. Points take rotation and translation, vectors the
 * upper 3x3 part alone.
 */
#include "varnel/Geometry.h"

#include <cmath>
#include <utility>

namespace varnel_api
{

double Vector::Length() const
{
    return std::sqrt(*this % *this);
}

bool Vector::Normalise()
{
    // A zero vector has no direction: it is left unchanged and false is returned, which also
    // avoids the division by zero.
    double length = Length();
    if (length == 0.0)
        return false;
    for (double& c : m_c)
        c /= length;
    return true;
}

Vector Vector::operator*(const Vector& o) const
{
    return {m_c[1] * o.m_c[2] - m_c[2] * o.m_c[1], m_c[2] * o.m_c[0] - m_c[0] * o.m_c[2],
            m_c[0] * o.m_c[1] - m_c[1] * o.m_c[0]};
}

Vector& Vector::operator*=(const Transf& t)
{
    *this = t.ApplyToPoint(*this);
    return *this;
}

bool Vector::Equal(const Vector& a, const Vector& b, double tolerance)
{
    // Compares each component by itself, not the distance: with tolerance 0.1, the origin and
    // (0.1, 0.1, 0.1) are equal though about 0.17 apart.
    for (std::size_t i = 0; i < 3; ++i)
        if (std::fabs(a[i] - b[i]) > tolerance)
            return false;
    return true;
}

Transf::Transf()
{
    for (int i = 0; i < 16; ++i)
        m_m[i] = (i % 5 == 0) ? 1.0 : 0.0;
}

Transf Transf::FromMatrix4x4(const double rowMajor[16])
{
    Transf t;
    for (int i = 0; i < 16; ++i)
        t.m_m[i] = rowMajor[i];
    return t;
}

void Transf::ToMatrix4x4(double rowMajor[16]) const
{
    for (int i = 0; i < 16; ++i)
        rowMajor[i] = m_m[i];
}

Transf Transf::Rotation(const Vector& axis, double angle)
{
    // The axis must have unit length and the angle is in radians. A quarter turn about z gives c =
    // 0, s = 1, so m[4] = 1 and (1, 0, 0) turns into (0, 1, 0).
    double c = std::cos(angle), s = std::sin(angle), k = 1.0 - c;
    double x = axis[0], y = axis[1], z = axis[2];
    double m[16] = {k * x * x + c,
                    k * x * y - s * z,
                    k * x * z + s * y,
                    0, //
                    k * x * y + s * z,
                    k * y * y + c,
                    k * y * z - s * x,
                    0, //
                    k * x * z - s * y,
                    k * y * z + s * x,
                    k * z * z + c,
                    0, //
                    0,
                    0,
                    0,
                    1};
    return FromMatrix4x4(m);
}

Transf Transf::Translation(const Vector& offset)
{
    Transf t;
    t.m_m[3] = offset[0];
    t.m_m[7] = offset[1];
    t.m_m[11] = offset[2];
    return t;
}

bool Transf::Inverse(Transf& inverse) const
{
    // Gauss-Jordan with partial pivoting on [M | I].
    double a[4][8];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 8; ++c)
            a[r][c] = c < 4 ? m_m[r * 4 + c] : (c - 4 == r ? 1.0 : 0.0);
    for (int col = 0; col < 4; ++col)
    {
        int pivot = col;
        for (int r = col + 1; r < 4; ++r)
            if (std::fabs(a[r][col]) > std::fabs(a[pivot][col]))
                pivot = r;
        // The largest candidate being zero means the matrix is singular. `inverse` is not written
        // until the end, so it keeps its old content here and may also be this same object.
        if (a[pivot][col] == 0.0)
            return false;
        if (pivot != col)
            for (int c = 0; c < 8; ++c)
                std::swap(a[pivot][c], a[col][c]);
        // Copied first, because the loop below overwrites a[col][col] with 1.
        double p = a[col][col];
        for (int c = 0; c < 8; ++c)
            a[col][c] /= p;
        for (int r = 0; r < 4; ++r)
        {
            if (r == col || a[r][col] == 0.0)
                continue;
            // Copied for the same reason: the loop turns a[r][col] into 0 partway.
            double f = a[r][col];
            for (int c = 0; c < 8; ++c)
                a[r][c] -= f * a[col][c];
        }
    }
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            inverse.m_m[r * 4 + c] = a[r][c + 4];
    return true;
}

Transf Transf::Inverse() const
{
    // Starts as the identity, which is what a singular matrix returns, since the success flag is
    // not passed on.
    Transf inverse;
    Inverse(inverse);
    return inverse;
}

Transf Transf::operator*(const Transf& o) const
{
    Transf t;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
        {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k)
                sum += m_m[r * 4 + k] * o.m_m[k * 4 + c];
            t.m_m[r * 4 + c] = sum;
        }
    return t;
}

Vector Transf::ApplyToPoint(const Vector& p) const
{
    Vector v = ApplyToVector(p);
    return {v[0] + m_m[3], v[1] + m_m[7], v[2] + m_m[11]};
}

Vector Transf::ApplyToVector(const Vector& v) const
{
    return {m_m[0] * v[0] + m_m[1] * v[1] + m_m[2] * v[2], m_m[4] * v[0] + m_m[5] * v[1] + m_m[6] * v[2],
            m_m[8] * v[0] + m_m[9] * v[1] + m_m[10] * v[2]};
}

bool Transf::operator==(const Transf& o) const
{
    for (int i = 0; i < 16; ++i)
        if (m_m[i] != o.m_m[i])
            return false;
    return true;
}

} // namespace varnel_api
