// The factory: one frame per annotation, chosen by the annotation's exact class.
#include "common/LocaleNumbers.h"
#include "pmi_tess/PMITessDfsFrame.h"
#include "pmi_tess/PMITessDimFrame.h"
#include "pmi_tess/PMITessDtFrame.h"
#include "pmi_tess/PMITessFcfFrame.h"
#include "pmi_tess/PMITessFitDesignationFrame.h"
#include "pmi_tess/PMITessGenericFrame.h"
#include "pmi_tess/PMITessLineWeldFrame.h"
#include "pmi_tess/PMITessNoteFrame.h"
#include "pmi_tess/PMITessSfFrame.h"
#include "pmi_tess/PMITessSpotWeldFrame.h"
#include "pmi_tess/PMITessUserDefinedSymbolFrame.h"

namespace rynadapter
{
// Returns a new frame that the caller owns; TessellateFrame takes it over and deletes it. The
// result is never null, since a class not listed gets the generic frame.
PMITessFrame* CreatePMITessFrame(const PMITessFrameContext& context)
{
    varnel_api::Object* a = context.annotation;
    varnel60::Ann3DDisplay* d = context.display;
    // A null annotation answers no to each test and so ends up with the generic frame.
    auto is = [a](int classId) { return a && a->Is(classId); };
    if (is(varnelClassDatumFeatureSymbol))
        return new PMITessDfsFrame(a, d);
    if (is(varnelClassDatumTarget))
        return new PMITessDtFrame(a, d);
    if (is(varnelClassSurfaceFinish))
        return new PMITessSfFrame(a, d);
    if (is(varnelClassDimension))
        return new PMITessDimFrame(a, d);
    // Only this frame gets the composite values; for the other classes they are ignored.
    if (is(varnelClassFeatureControlFrame))
        return new PMITessFcfFrame(a, d, context.composite, context.compositeIndex);
    if (is(varnelClassNote) || is(varnelClassAnn3DeMarking) || is(varnelClassBalloon))
        return new PMITessNoteFrame(a, d);
    if (is(varnelClassLineWeld))
        return new PMITessLineWeldFrame(a, d);
    if (is(varnelClassSpotWeld))
        return new PMITessSpotWeldFrame(a, d);
    if (is(varnelClassUserDefinedSymbol))
        return new PMITessUserDefinedSymbolFrame(a, d);
    if (is(varnelClassFitDesignation))
        return new PMITessFitDesignationFrame(a, d);
    return new PMITessGenericFrame(a, d);
}

// Takes ownership: the frame is gone afterwards and must not be used again. Null is accepted and
// does nothing.
void TessellateFrame(PMITessFrame* frame)
{
    if (!frame)
        return;
    // Lives until the function returns, so it covers the frame's destructor as well as Tessellate.
    CLocaleGuard locale;
    frame->Tessellate();
    delete frame;
}

// Creates, runs and destroys the frame in one step, so nothing of it outlives the call.
void TessellatePMIAnnotation(const PMITessFrameContext& context)
{
    TessellateFrame(CreatePMITessFrame(context));
}

} // namespace rynadapter
