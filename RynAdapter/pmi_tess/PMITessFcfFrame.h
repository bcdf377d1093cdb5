#pragma once
#include <vector>

#include "pmi_tess/PMITessFrame.h"

namespace rynadapter
{

// The frame of a feature control frame, alone or as a member of a composite: the characteristic, one or
// two tolerance compartments and the datum compartments in a row of boxes, with the texts the annotation
// places above, below, before and after it. An outline geometry of the display ("Frame_Geometry", or of
// purpose outline) stands in for the boxes while the text fits in it.
//
// Layout units: x in text widths, y in text heights; a single row spans y -1 to 1, two rows -2 to 2.
class PMITessFcfFrame : public PMITessFrame
{
public:
    PMITessFcfFrame(varnel_api::Object* annotation, varnel60::Ann3DDisplay* display, varnel60::GDE* composite,
                    int compositeIndex);
    int BuildStrokes(varnel_api::Array<int>& breaks, varnel_api::Array<float>& points) override;
    int PlaceStrokes(varnel_api::Array<int>& breaks, varnel_api::Array<float>& points,
                     varnel_api::Array<float>& z) override;
    int FitLeaders() override;
    // Closes a single row (or the rows of a frame with datum compartments) behind the pen.
    virtual void DrawFrameBox(float* pen, float height, float width, float bottom,
                              varnel_api::Array<int>& breaks, varnel_api::Array<float>& points,
                              float boxHeight);

    // ---- Compartments. Each draws at the pen and leaves it behind what it drew; y is the base line.
    // The characteristic symbols, the first in the top row; returns how many.
    int StrokeCharacteristics(float bottom, float rowStep, float* pen, float height, float width,
                              varnel_api::Array<int>& breaks, varnel_api::Array<float>& points);
    void StrokeToleranceCompartment(const varnel60::Ann3DFCFToleranceCompartment* compartment, float* pen,
                                    float rowBottom, float rowHeight, float height, float width,
                                    varnel_api::Array<int>& breaks, varnel_api::Array<float>& points);
    void StrokeDatumGroup(const varnel60::Ann3DFCFDatumGroup* group, float* pen, float height, float width,
                          varnel_api::Array<int>& breaks, varnel_api::Array<float>& points, float y,
                          float separatorHeight, float separatorBottom, bool withSeparator);
    int StrokeModifier(float* pen, float height, float width, const varnel60::eAnn3DFCFModifier& modifier,
                       varnel_api::Array<int>& breaks, varnel_api::Array<float>& points, float y);
    // A font 9 letter in a circle; a negative glyph draws nothing.
    int StrokeCircledSymbol(float* pen, float height, float width, int glyph, varnel_api::Array<int>& breaks,
                            varnel_api::Array<float>& points, float y);
    int StrokeRefinements(float* pen, float height, float width, int statistical, int tangentPlane,
                          int freeState, varnel_api::Array<int>& breaks, varnel_api::Array<float>& points,
                          float y);
    int StrokeStatisticalSymbol(float* pen, float height, float width, varnel_api::Array<int>& breaks,
                                varnel_api::Array<float>& points, float y);
    // A text with "<name>" symbols in it, as runs and symbols.
    void StrokeSymbolMarkup(float* pen, float height, float width, const varnel_api::String& text,
                            varnel_api::Array<int>& breaks, varnel_api::Array<float>& points, float y);
    // Splits the text into content runs and "<name>" symbol items (made here; the caller deletes them).
    // Returns whether a symbol was found; without a list, answers only that. Text after an unclosed "<"
    // is dropped.
    static bool ParseSymbolMarkup(const varnel_api::String& text,
                                  varnel_api::Array<varnel60::Ann3DTextItem*>* items);
    // Digits with at most one "."; the empty text counts as one.
    static bool IsPlainNumber(const varnel_api::String& text);
    // A ">" after a "<".
    static bool HasSymbolMarkup(const varnel_api::String& text);

    // Process-wide: 2 = draw version 2; any other value is draw version 1.
    static void SetDrawVersion(int version);
    static int GetDrawVersion();
    // Process-wide: 1 = the extra pen steps between compartment items are skipped.
    static void SetRemoveAdditionalSpacing(int on);
    static int GetRemoveAdditionalSpacing();

protected:
    friend struct PMITessFcfFrameTestAccess;

    // What was drawn, in layout units, for placing and leader fitting.
    struct FrameBox
    {
        float topRowEnd = -1.0f;
        float bottomRowEnd = -1.0f;
        float left = 0.0f;
        float right = 0.0f;
        float height = 0.0f;
        float top = 0.0f;
        float bottom = 0.0f;
        float aboveTop = 0.0f;
        int aboveLines = 0;
        float belowBottom = 0.0f;
        int belowLines = 0;
        float beforeLeft = 0.0f;
        int beforeLines = 0;
        float afterRight = 0.0f;
        int afterLines = 0;
    };
    // Texts drawn around the frame; the items belong to the annotation.
    struct TextGroup
    {
        TextItems items;
        varnel60::eTextJustificationType justification;
    };
    // One row of a geometry shared by the members of a composite.
    struct MemberRow
    {
        double left, right, bottom, top;
        varnel60::PolyLine* line;
    };

    int BuildSingleRowFrame(varnel_api::Array<int>& breaks, varnel_api::Array<float>& points);
    int BuildTwoRowFrame(varnel_api::Array<int>& breaks, varnel_api::Array<float>& points);
    void CloseTwoRowFrame(float topRowEnd, float* pen, float height, float width, float dividerStart,
                          varnel_api::Array<int>& breaks, varnel_api::Array<float>& points);
    void StrokeFrameTexts(float pen, float height, float width, float boxHeight,
                          varnel_api::Array<int>& breaks, varnel_api::Array<float>& points, float textLine);
    void StrokeTextBlock(const varnel60::eTextJustificationType& justification, const TextItems& items,
                         float left, float right, float height, float width, varnel_api::Array<int>& breaks,
                         varnel_api::Array<float>& points, float y, int* lineCount);
    void ReadFrameGeometry(varnel60::ConstructionGeometry* geometry, double height, double width);
    // The leader runs from its bend once around a circle and on to its end.
    void AddAllAroundSymbol(float height);

    bool GeometryInUse() const { return m_frameGeometry && !m_drawsOwnOutline; }
    bool IsMember() const { return m_compositeCount != 0; }
    // The member's row of the shared geometry; null when the geometry has none at the member's index.
    const MemberRow* MemberRowInUse() const;
    // Removes the outgrown geometry from the display; the frame draws its own boxes from here on.
    void DropGeometry();
    // A number text formatted with the compartment's precision and the display's zero flags; the empty
    // text stays empty.
    varnel_api::String FormatCompartmentNumber(const varnel_api::String& text, int precision) const;
    void StrokeUnequalBlock(const varnel60::Ann3DFCFToleranceCompartment& compartment, float* pen,
                            float height, float width, varnel_api::Array<int>& breaks,
                            varnel_api::Array<float>& points, float y);
    // A polyline of the points (x, y) in layout units.
    static void AppendPolyline(std::initializer_list<float> xy, float height, float width,
                               varnel_api::Array<int>& breaks, varnel_api::Array<float>& points);
    const varnel60::FeatureControlFrame* Fcf() const;

    int m_drawsOwnOutline = 1;
    int m_rowDivider = 1;
    double m_rowBottom = -1.0;
    double m_top = 1.0;
    double m_frameBottom = -2.0;
    double m_left = 0.3;
    double m_topRowRight = 0.0;
    double m_bottomRowRight = 0.0;
    std::vector<MemberRow> m_memberRows;
    FrameBox m_box;
    // Where the frame's origin lies once placed; the leaders are fitted there.
    double m_placedX = 0.0;
    double m_placedY = 0.0;
    TextGroup m_above, m_below, m_before, m_after;

private:
    static int s_drawVersion;
    static int s_removeAdditionalSpacing;
};

} // namespace rynadapter
