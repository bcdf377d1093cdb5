#pragma once
#include <cmath>

#include <gtest/gtest.h>

#include "pmi_tess/PMITessFrame.h"
#include "varnel/Containers.h"

namespace rynadapter::test
{

// What every drawing must be: breaks from 0, never decreasing, the last counting every point; z empty or
// one per point; every value finite.
inline void ExpectWellFormed(const varnel_api::Array<int>& breaks, const varnel_api::Array<float>& points,
                             const varnel_api::Array<float>& z = varnel_api::Array<float>())
{
    ASSERT_FALSE(breaks.IsEmpty());
    EXPECT_EQ(breaks[0], 0);
    for (std::size_t i = 1; i < breaks.Count(); ++i)
        EXPECT_GE(breaks[i], breaks[i - 1]) << "break " << i;
    EXPECT_EQ(static_cast<std::size_t>(breaks[breaks.Count() - 1]) * 2, points.Count());
    EXPECT_TRUE(z.IsEmpty() || z.Count() * 2 == points.Count());
    for (float v : points)
        EXPECT_TRUE(std::isfinite(v));
    for (float v : z)
        EXPECT_TRUE(std::isfinite(v));
}

// Two drawings with the same breaks and points.
inline void ExpectSameStrokes(const varnel_api::Array<int>& breaks, const varnel_api::Array<float>& points,
                              const varnel_api::Array<int>& expectedBreaks,
                              const varnel_api::Array<float>& expectedPoints)
{
    ASSERT_EQ(breaks.Count(), expectedBreaks.Count());
    for (std::size_t i = 0; i < breaks.Count(); ++i)
        EXPECT_EQ(breaks[i], expectedBreaks[i]) << "break " << i;
    ASSERT_EQ(points.Count(), expectedPoints.Count());
    for (std::size_t i = 0; i < points.Count(); ++i)
        EXPECT_FLOAT_EQ(points[i], expectedPoints[i]) << "value " << i;
}

// A frame that draws what it is given and lets the tests reach the base's fields.
class ProbeFrame : public PMITessFrame
{
public:
    explicit ProbeFrame(varnel60::Ann3DDisplay* display = nullptr, varnel_api::Object* annotation = nullptr)
        : PMITessFrame(annotation, display)
    {
    }
    int BuildStrokes(varnel_api::Array<int>& breaks, varnel_api::Array<float>& points) override
    {
        breaks = drawBreaks;
        points = drawPoints;
        return 1;
    }
    int FitLeaders() override
    {
        ++fitted;
        return 1;
    }

    varnel_api::Array<int> drawBreaks{0};
    varnel_api::Array<float> drawPoints;
    int fitted = 0;

    using PMITessFrame::m_anchorOffsetX;
    using PMITessFrame::m_anchorOffsetY;
    using PMITessFrame::m_fixedPitch;
    using PMITessFrame::m_frameHeight;
    using PMITessFrame::m_frameWidth;
    using PMITessFrame::m_leaderMode;
    using PMITessFrame::m_lineSpacing;
    using PMITessFrame::m_outlineFlag;
    using PMITessFrame::m_ownAnchor;
    using PMITessFrame::m_spaceFactor;
    using PMITessFrame::m_textColour;
    using PMITessFrame::m_textHeight;
    using PMITessFrame::m_textWidth;
};

} // namespace rynadapter::test

namespace rynadapter
{
// The base fields of any frame, for the tests.
struct PMITessFrameTestAccess
{
    static const varnel60::eAnn3DOriginAnchorEnum& OwnAnchor(const PMITessFrame& f) { return f.m_ownAnchor; }
    static int LeaderMode(const PMITessFrame& f) { return f.m_leaderMode; }
    static int FixedPitch(const PMITessFrame& f) { return f.m_fixedPitch; }
    static int CompositeCount(const PMITessFrame& f) { return f.m_compositeCount; }
    static int CompositeIndex(const PMITessFrame& f) { return f.m_compositeIndex; }
};
} // namespace rynadapter
