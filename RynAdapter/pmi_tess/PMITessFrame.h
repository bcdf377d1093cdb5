#pragma once
#include <cstddef>

#include "varnel/Allocator.h"
#include "varnel/Containers.h"
#include "varnel/Geometry.h"
#include "varnel/String.h"
#include "varnel60/Schema.h"

class RynkString;

namespace rynadapter
{

// What the factory is handed for one annotation: the annotation, its display and, for a member of a
// composite feature control frame, the composite and the member's position in it.
struct PMITessFrameContext
{
    PMITessFrameContext(varnel_api::Object* annotation, varnel60::Ann3DDisplay* display);
    PMITessFrameContext(varnel60::GDE* composite, int compositeIndex, varnel_api::Object* annotation,
                        varnel60::Ann3DDisplay* display);

    varnel_api::Object* annotation;
    varnel60::Ann3DDisplay* display;
    varnel60::GDE* composite;
    int compositeIndex;
};

class PMITessFrame;

// Draws the annotation's display as strokes into its "Text_Stroking" construction geometry, with the frame
// its class chooses. Numbers print and read in the "C" locale meanwhile.
void TessellatePMIAnnotation(const PMITessFrameContext& context);
// The frame for the annotation's exact class (null when it cannot be allocated); the caller deletes it.
PMITessFrame* CreatePMITessFrame(const PMITessFrameContext& context);
// Tessellates the frame in the "C" locale and deletes it; a null frame draws nothing.
void TessellateFrame(PMITessFrame* frame);

// Base of the annotation tessellation frames.
//
// Strokes are kept in three arrays: breaks (element 0 is 0, each further element the point count at the
// end of one stroke), points (x, y pairs; glyph-cell or layout units before placing, model units after)
// and z (one per point once placed, or empty for 2D output). A pen is a float x in text widths.
class PMITessFrame
{
public:
    PMITessFrame(varnel_api::Object* annotation, varnel60::Ann3DDisplay* display);
    virtual ~PMITessFrame();
    PMITessFrame(const PMITessFrame&) = delete;
    PMITessFrame& operator=(const PMITessFrame&) = delete;

    // Frames come from the host allocator; a failed allocation gives null rather than an exception.
    static void* operator new(std::size_t size) noexcept { return varnel_api::Allocator::allocate(size); }
    static void operator delete(void* block) noexcept { varnel_api::Allocator::deallocate(block); }

    // The frame's whole 2D content.
    virtual int BuildStrokes(varnel_api::Array<int>& breaks, varnel_api::Array<float>& points) = 0;
    // Carries the 2D strokes into the display's plane.
    virtual int PlaceStrokes(varnel_api::Array<int>& breaks, varnel_api::Array<float>& points,
                             varnel_api::Array<float>& z);
    // Adapts the display's leaders to the placed frame.
    virtual int FitLeaders();

    // Build, place, fit the leaders, draw their terminators, write the strokes.
    int Tessellate();
    // One "Text_Stroking" construction geometry of the display with one polyline per stroke.
    void WriteStrokeGeometry(const varnel_api::Array<int>& breaks, const varnel_api::Array<float>& points,
                             const varnel_api::Array<float>& z);
    // Splices the terminators into the display's leaders in place of their first points (in leader mode
    // 2 also of their last ones).
    void DrawTerminators();

    // ---- Leaders. Boxes are left, right, top, bottom in the leaders' x and y.
    // Fits the display's first leader to the box.
    void ClipLeadersToFrame(float left, float right, float top, float bottom);
    // Deletes the curve of a leader that starts inside the box, cuts one where it first meets the box,
    // lengthens one that stops short of it along its last segment.
    void FitLeaderToBox(varnel60::Ann3DLeader* leader, float left, float right, float top, float bottom);
    // Leaders in the plane z = 0 that meet the box are fitted to the clip box (left, right, clipTop,
    // clipBottom); one that runs through it is split into two that each end at it.
    void RerouteLeaders(float left, float right, float top, float bottom, float clipTop, float clipBottom);
    // The target gets the source's curve reversed and its attributes but "id" ("arrowType" only in leader
    // mode 2). False, nothing copied, for a curve whose dimension is neither 2 nor 3.
    bool CopyLeaderReversed(const varnel60::Ann3DLeader* source, varnel60::Ann3DLeader* target);

    // ---- Terminators: x, y, z triples appended to `out`. u runs along the leader from the tip, v across it
    // (a quarter turn anticlockwise), both of the terminator's size.
    // The figure the arrow type asks for, at the tip, oriented towards the neighbour point (away from it
    // for sign -1).
    static void DrawTerminator(const varnel60::eAnn3DArrow& arrow, double length, double halfAngle, int sign,
                               const double* tip, const double* neighbour, varnel_api::Array<double>& out);
    static void StrokeBoxTerminator(varnel60::eAnn3DArrow arrow, const double* tip, const varnel_api::Vector& u,
                                    const varnel_api::Vector& v, varnel_api::Array<double>& out);
    static void StrokeCircleTerminator(varnel60::eAnn3DArrow arrow, const double* tip,
                                       const varnel_api::Vector& u, const varnel_api::Vector& v,
                                       varnel_api::Array<double>& out);
    static void StrokePlusTerminator(const double* tip, const varnel_api::Vector& u, const varnel_api::Vector& v,
                                     varnel_api::Array<double>& out);
    static void StrokeCrossTerminator(const double* tip, const varnel_api::Vector& u,
                                      const varnel_api::Vector& v, varnel_api::Array<double>& out);
    static void StrokeXTerminator(const double* tip, const varnel_api::Vector& u, const varnel_api::Vector& v,
                                  varnel_api::Array<double>& out);
    static void StrokeIntegralTerminator(const double* tip, const varnel_api::Vector& u,
                                         const varnel_api::Vector& v, varnel_api::Array<double>& out);
    // Nothing for a half angle of 1.57079632679485 or more.
    static void StrokeDatumTerminator(varnel60::eAnn3DArrow arrow, double halfAngle, const double* tip,
                                      const varnel_api::Vector& u, const varnel_api::Vector& v,
                                      varnel_api::Array<double>& out);
    // Nothing for a half angle of 1.57079632679485 or more; the tip moves on to the second head of a
    // double arrow.
    static void StrokeArrowheadTerminator(varnel60::eAnn3DArrow arrow, double halfAngle, double* tip,
                                          const varnel_api::Vector& u, const varnel_api::Vector& v,
                                          varnel_api::Array<double>& out);

    // ---- Process-wide settings (kept across requests)
    static void SetUseOriginAnchor(int on);
    static int GetUseOriginAnchor();
    // The directory of the stroke-font file, for every frame of the process.
    static void SetFontsPath(const varnel_api::String& directory);
    static const varnel_api::String& GetFontsPath();

    // ---- Text metrics and numbers
    // Text height, width, space factor and line spacing from the display; a null display changes nothing.
    void ReadTextMetrics(const varnel60::Ann3DDisplay* display);
    // The height a display's text is drawn at: its own when above 0 and finite, else the default 1.0.
    static double TextHeightOf(const varnel60::Ann3DDisplay& display);
    // "%0.*f" (or "%f" for precision -1) after the prefix; precision is held to -1..20.
    static varnel_api::String FormatDouble(varnel_api::String& result, int precision, double value,
                                           const varnel_api::String* prefix);
    // FormatDouble, then the leading zero and trailing zeros dropped unless the flags keep them.
    static int FormatNumber(varnel_api::String& text, double value, int precision, int leadingZero,
                            int trailingZeros, const varnel_api::String* prefix);
    static double MetresToPartUnits(const varnel60::ePreferredPartUnitsType& units);

    // ---- Placement in the display's plane
    // Shifts for the origin anchors (when UseOriginAnchor is on), then carries every point and the box
    // (left, right, top, bottom) and the optional point (x, y) into the plane. Always 1.
    int PlaceInDisplay(varnel_api::Array<int>& breaks, varnel_api::Array<float>& xy,
                       varnel_api::Array<float>& z, double anchorX, double anchorY, double* left,
                       double* right, double* top, double* bottom, double* point);
    // x, y, z triples in place; 0 when both switches are 0.
    int TransformPoints(varnel_api::Array<double>& points, const varnel_api::Vector& origin,
                        const varnel_api::Vector& xAxis, int useOrigin, int useDirection);
    // 1 when the point was carried into the plane; 0, the point unchanged, otherwise.
    int TransformPoint(varnel_api::Vector& point, const varnel_api::Vector& origin,
                       const varnel_api::Vector& xAxis, int useOrigin, int useDirection);

    // ---- Stroke text. Every routine returns 1 when the character was dealt with, 0 when not drawn.
    // height and width: model units per cell; yOffset in cells; scale 1.0 = the whole cell.
    int StrokeString(int font, float* pen, float height, float width, const varnel_api::String& text,
                     varnel_api::Array<int>& breaks, varnel_api::Array<float>& points, float yOffset,
                     float scale, float originX, float originY);
    // One step of StrokeString.
    int StrokeChar(char16_t c, int font, float* pen, float height, float width,
                   varnel_api::Array<int>& breaks, varnel_api::Array<float>& points, float yOffset,
                   float scale, float originX, float originY);
    // The built-in fonts, then the stroke-font file of the code page, then the other code pages' files.
    int StrokeCharacter(int codePage, char16_t c, int font, float* pen, float height, float width,
                        varnel_api::Array<int>& breaks, varnel_api::Array<float>& points, float yOffset,
                        float scale, float originX, float originY);
    // Glyph index = character code - 32.
    int StrokeBuiltinGlyph(int glyph, int font, float* pen, float height, float width,
                           varnel_api::Array<int>& breaks, varnel_api::Array<float>& points, float yOffset,
                           float scale, float originX, float originY);
    // Appends the glyph's points placed at the pen; keeps the largest raw x in *maxX.
    static void AppendGlyph(const float* glyphPoints, int valueCount, float height, float width, float pen,
                            float yOffset, float scale, float originX, float originY,
                            varnel_api::Array<float>& points, float* maxX);
    // A vertical bar of `length` cells from yStart.
    int StrokeSeparator(float* pen, float height, float width, float length, float yStart, int mode,
                        varnel_api::Array<int>& breaks, varnel_api::Array<float>& points);
    // A character of a toolkit glyph set (negative ids).
    int StrokeGlyphSetCharacter(char16_t c, int glyphSet, float* pen, float height, float width,
                                varnel_api::Array<int>& breaks, varnel_api::Array<float>& points,
                                float yOffset, float scale, float originX, float originY);
    // One character from the stroke-font file's font of code page 101-105.
    int StrokeFontFileGlyph(int codePage, char16_t c, int font, float* pen, float height, float width,
                            varnel_api::Array<int>& breaks, varnel_api::Array<float>& points, float yOffset,
                            float scale, float originX, float originY);
    // The first code page after the current one (106 counts as 105) whose stroke-font file draws c, or -1.
    int FindFallbackCodePage(char16_t c, int codePage);
    // Characters whose font slots hold other signs, and the symbols given by code point.
    int StrokeLatinSpecial(char16_t c, float* pen, float height, float width, varnel_api::Array<int>& breaks,
                           varnel_api::Array<float>& points, float yOffset, float scale, float originX,
                           float originY);
    int StrokeUnicodeSpecial(char16_t c, float* pen, float height, float width,
                             varnel_api::Array<int>& breaks, varnel_api::Array<float>& points, float yOffset,
                             float scale, float originX, float originY);
    // Symbols that no font holds ("under", "over", "between", "ohm", "statistical", letters in circles).
    int StrokeSymbol(const varnel_api::String& name, float* pen, float height, float width,
                     varnel_api::Array<int>& breaks, varnel_api::Array<float>& points, float yOffset,
                     float scale);
    // The built-in glyph of a symbol name; glyph -1 leaves the symbol to StrokeSymbol, under the name as
    // rewritten here. An unknown name leaves font and glyph as they came.
    static void LookupSymbolGlyph(varnel_api::String& name, int& font, int& glyph);

    // ---- Text runs, justification and outlines
    using TextItems = varnel_api::Array<varnel60::Ann3DTextItem*>;
    // Lays the runs out from the pen, line by line: texts (a line feed starts a line one line spacing
    // lower), symbols, and what their "underline" names (under, middle, over a symbol, borders). With
    // line starts given empty each line's end pen is recorded in them; given filled, line i starts at
    // entry i. With a colour list, four doubles per stroke added. Always 1.
    int LayoutTextItems(varnel_api::Array<float>* lineStarts, const TextItems& items, float* pen, float height,
                        float width, int* lineCount, float* maxPen, varnel_api::Array<int>& breaks,
                        varnel_api::Array<float>& points, float yOffset, float unused,
                        varnel_api::Array<double>* colours);
    // LayoutTextItems with the arguments in the frames' order.
    int StrokeTextItems(const TextItems& items, float* pen, float height, float width, int* lineCount,
                        float* maxPen, varnel_api::Array<int>& breaks, varnel_api::Array<float>& points,
                        float yOffset, float unused, varnel_api::Array<float>* lineStarts,
                        varnel_api::Array<double>* colours);
    // justification: 1 centre, 2 right, anything else left. The box widens to the laid-out lines.
    struct JustificationBox
    {
        float minX;
        float maxX;
        int justification;
    };
    // Measures every line, then lays the runs out with each line placed in the box; *widthOut is the
    // box's width. Always 1.
    int StrokeJustifiedTextItems(JustificationBox& box, const TextItems& items, float* pen, float height,
                                 float width, int* lineCount, float* widthOut, varnel_api::Array<int>& breaks,
                                 varnel_api::Array<float>& points, float yOffset, float unused);
    // One closed stroke of the outline kind around the box from xStart to *xEnd (text widths) and from
    // *yBottom up to the top that topMode picks (0: the line spacing, 1: *boxHeight, 2: *yBottom +
    // *boxHeight); kinds without a shape draw nothing. Moves no pen.
    void StrokeOutline(varnel60::eAnn3DOutlineEnum kind, const float* xEnd, float scaleY, float scaleX, int unused,
                       varnel_api::Array<int>& breaks, varnel_api::Array<float>& points,
                       const float* extraHeight, const float* boxHeight, const float* unusedHeight,
                       const float* yBottom, int topMode, float xStart);

    // Upper and lower text at `scale` of the size, 1.7 and 0.3 reduced heights above the base line; the pen
    // ends past the longer one.
    void StrokeStackedTolerance(const varnel_api::String& upper, const varnel_api::String& lower,
                                float height, float width, float* pen, float yOffset,
                                varnel_api::Array<int>& breaks, varnel_api::Array<float>& points, float scale,
                                float originX, float originY);
    // One closed stroke of six points around the text from *beginX to endX.
    static void StrokeBorderBox(const float* beginX, float endX, float height, float width,
                                varnel_api::Array<int>& breaks, varnel_api::Array<float>& points,
                                float yOffset);

    // Test support: what StrokeCharacter and FindFallbackCodePage draw stroke-font file characters with in
    // place of StrokeFontFileGlyph (null restores it). Returns the previous one.
    using FontFileStroker = int (*)(PMITessFrame& frame, int codePage, char16_t c, int font, float* pen,
                                    float height, float width, varnel_api::Array<int>& breaks,
                                    varnel_api::Array<float>& points, float yOffset, float scale,
                                    float originX, float originY);
    static FontFileStroker SetFontFileStroker(FontFileStroker stroker);

    // Advance of a fixed-pitch character, in cells.
    static constexpr float kFixedPitch = 0.909091f;

protected:
    friend struct PMITessFrameTestAccess;

    varnel60::ConstructionGeometry* m_frameGeometry = nullptr;
    varnel_api::Object* m_annotation;
    varnel60::Ann3DDisplay* m_display;
    double m_textHeight = 1.0;
    double m_textWidth = 1.0;
    int m_fixedPitch = 0;
    double m_spaceFactor = 0.2;
    double m_lineSpacing = 1.5;
    // 1: a terminator at each leader's first point; 2: at both ends.
    int m_leaderMode = 1;
    int m_compositeCount = 0;
    int m_compositeIndex = -1;
    int m_outlineFlag = 1;
    varnel60::eAnn3DOriginAnchorEnum m_ownAnchor;
    double m_anchorOffsetX = 0.0;
    double m_anchorOffsetY = 0.0;
    double m_frameWidth = 0.0;
    double m_frameHeight = 0.0;
    double m_textColour[4] = {0.0, 0.0, 0.0, 0.0};

private:
    // The 21-point circle around a letter of a circled sign.
    void StrokeLetterCircle(float pen, float height, float width, varnel_api::Array<int>& breaks,
                            varnel_api::Array<float>& points, float yOffset, float scale);
    int StrokeFromFontFile(int codePage, char16_t c, int font, float* pen, float height, float width,
                           varnel_api::Array<int>& breaks, varnel_api::Array<float>& points, float yOffset,
                           float scale, float originX, float originY);

    // Defined with the library's other statics, in their load order; empty until a request sets it.
    static varnel_api::String s_fontsPath;
    static int s_useOriginAnchor;
};

// The frame the import side strokes one visual text run with: it draws nothing itself.
class PMITessTextFrame : public PMITessFrame
{
public:
    PMITessTextFrame(const RynkString& text, float height, float originX, float originY);
    int BuildStrokes(varnel_api::Array<int>& breaks, varnel_api::Array<float>& points) override;

    const varnel_api::String& GetText() const { return m_text; }
    float GetHeight() const { return m_height; }
    float GetOriginX() const { return m_originX; }
    float GetOriginY() const { return m_originY; }

private:
    varnel_api::String m_text;
    float m_height;
    float m_originX;
    float m_originY;
};

} // namespace rynadapter
