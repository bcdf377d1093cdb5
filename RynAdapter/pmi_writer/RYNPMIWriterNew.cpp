#include "pmi_writer/RYNPMIWriterNew.h"

#include <cstdlib>

#include "config/ConfigOption.h"
#include "pmi_tess/PMITessLineWeldFrame.h"
#include "writer/RYNWriter.h"

namespace rynadapter
{
namespace
{
// The line weld frames' draw version and flip behaviour, for every frame the export tessellates. A draw
// version of 2 or more brings its own flip behaviour, which only a named behaviour replaces.
void SetLineWeldDrawing(const ConfigOptionList& options)
{
    const ConfigOption* version = options.Find(varnel_api::String("adapters/RYN/export/LineWeldDrawVersion"));
    const std::string versionText = version ? version->GetStringValue().ToUTF8() : std::string();
    PMITessLineWeldFrame::SetDrawVersion(versionText == "2" ? 2 : versionText == "3" ? 3 : 1);

    const ConfigOption* flip = options.Find(varnel_api::String("adapters/RYN/export/LineWeldFlipBehaviour"));
    const varnel_api::String flipText = flip ? flip->GetStringValue() : varnel_api::String();
    if (flipText == varnel_api::String("shiftX"))
        PMITessLineWeldFrame::SetFlipBehaviour(1);
    else if (flipText == varnel_api::String("inOrder"))
        PMITessLineWeldFrame::SetFlipBehaviour(2);
    else if (!version || std::atoi(versionText.c_str()) <= 1)
        PMITessLineWeldFrame::SetFlipBehaviour(0);
}
} // namespace

RYNPMIWriterNew::RYNPMIWriterNew(RYNWriter* writer, ConfigOptionList* options, MessageLog* log)
    : RYNBase(options, log), m_writer(writer)
{
    if (options)
        SetLineWeldDrawing(*options);
}

RYNPMIWriterNew::~RYNPMIWriterNew() = default;

void RYNPMIWriterNew::SetTarget(varnel60::ProductRevisionView* view, RynkUnitHierarchy* node,
                                varnel_api::Map<int, varnel_api::String>* typeSet)
{
    if (view != m_view || node != m_node)
        ++m_targetChanges;
    m_view = view;
    m_node = node;
    if (m_writer)
        m_writer->SetAssociativeUpdateTypeSet(typeSet);
}

// TODO(PMI writer): the conversions of annotations, product views and folders are still to come; until
// then they convert nothing.
varnel_api::Result RYNPMIWriterNew::ConvertNodePMI()
{
    return varnel_api::Result();
}

varnel_api::Result RYNPMIWriterNew::ConvertProductViews()
{
    return varnel_api::Result();
}

varnel_api::Result RYNPMIWriterNew::ConvertFolders()
{
    return varnel_api::Result();
}

} // namespace rynadapter
