#include "pmi_writer/RYNPMIWriterNew.h"

#include "writer/RYNWriter.h"

namespace rynadapter
{

RYNPMIWriterNew::RYNPMIWriterNew(RYNWriter* writer, ConfigOptionList* options, MessageLog* log)
    : RYNBase(options, log), m_writer(writer)
{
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
