#pragma once
#include "pmi_tess/PMITessFrame.h"

namespace rynadapter
{

// The frame of a user-defined symbol. It lays nothing out in the frame's strokes: it adds a construction
// geometry of its own to the display, writes each symbol text into it as polylines
// ("UserDefinedSymbolText<i>") placed in the display, and moves the symbol's curves into it for good, runs
// of connected lines joined into polylines.
class PMITessUserDefinedSymbolFrame : public PMITessFrame
{
public:
    PMITessUserDefinedSymbolFrame(varnel_api::Object* annotation, varnel60::Ann3DDisplay* display);
    // Always 1; the stroke arrays stay as they are.
    int BuildStrokes(varnel_api::Array<int>& breaks, varnel_api::Array<float>& points) override;
    // Nothing to place; 1.
    int PlaceStrokes(varnel_api::Array<int>& breaks, varnel_api::Array<float>& points,
                     varnel_api::Array<float>& z) override;

    // One polyline per stroke of the text, each with its stroke's colour. The text's own height, aspect,
    // space and line factors and colour hold while it is stroked.
    void StrokeSymbolText(const varnel60::Ann3DUserDefinedSymbolText& text, varnel60::ConstructionGeometry& geometry,
                          int index);
    // The symbol's lines (joined where one starts where the last ended), then its arcs, circles, ellipses,
    // splines and polylines, into the geometry.
    void MoveSymbolCurves(varnel60::ConstructionGeometry& geometry);

    static bool SameReferencePosition(const varnel60::ReferencePoint& a, const varnel60::ReferencePoint& b);
    // x, y and z of the point's position.
    static void AppendReferencePosition(const varnel60::ReferencePoint& point, varnel_api::Array<double>& out);
};

} // namespace rynadapter
