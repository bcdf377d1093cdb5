#pragma once
#include "pmi_tess/PMITessFrame.h"

namespace rynadapter
{

// The frame of a note, an e-marking or a balloon: its texts hang down and to the right from the origin,
// in the text box, outline or balloon circle that the display asks for, and its leaders end on that frame.
// A "Frame_Geometry" of the display stands in for the frame while the text still fits in it. The
// constructor turns "TextFrame" user data of the annotation into an outline of the display.
class PMITessNoteFrame : public PMITessFrame
{
public:
    PMITessNoteFrame(varnel_api::Object* annotation, varnel60::Ann3DDisplay* display);
    int BuildStrokes(varnel_api::Array<int>& breaks, varnel_api::Array<float>& points) override;
    int PlaceStrokes(varnel_api::Array<int>& breaks, varnel_api::Array<float>& points,
                     varnel_api::Array<float>& z) override;
    int FitLeaders() override;

    // The circle of a balloon about the text, which the leaders end at.
    int StrokeBalloon(float* pen, float height, float width, int lineCount, varnel_api::Array<int>& breaks,
                      varnel_api::Array<float>& points);
    // The text box, or the outline that the display refers to.
    int StrokeTextBox(float* pen, float height, float width, int lineCount, varnel_api::Array<int>& breaks,
                      varnel_api::Array<float>& points);
    void SetHasFrameGeometry(int on) { m_keptFrame = on; }

    // The outline type that a "TextFrame" value names ("NONE": no outline; other texts pass unchanged).
    static varnel_api::String OutlineTypeOfTextFrame(const varnel_api::String& value);

protected:
    friend struct PMITessNoteFrameTestAccess;

    // The frame box, in the strokes' units; moved with the strokes when they are placed.
    double m_leftX = 0.0;
    double m_rightX = 0.0;
    double m_topY = 0.0;
    double m_bottomY = 0.0;
    // Where leaders end on a balloon or on a flagRight, circle or oblong outline.
    int m_attach = 0;
    double m_attachX = 0.0;
    double m_attachY = 0.0;
    int m_keptFrame = 0;
    double m_keptFrameWidth = 0.0;

private:
    void FindKeptFrame();
    void ConvertTextFrameUserData();
    varnel60::eAnn3DOutlineEnum OutlineType() const;
    void RunLeaderAlongBottom();
    void EndLeadersAtAttachPoint(const varnel60::eAnn3DOutlineEnum& outline);
};

} // namespace rynadapter
