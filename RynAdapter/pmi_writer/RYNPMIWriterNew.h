#pragma once
#include "common/RYNBase.h"
#include "varnel/Allocator.h"
#include "varnel/Containers.h"
#include "varnel/Result.h"
#include "varnel/String.h"

class RynkUnitHierarchy;

namespace varnel60
{
class ProductRevisionView;
}

namespace rynadapter
{

class RYNWriter;

// Converts the annotations, product views and folders of one product revision view into PMI of its
// node. Made and owned by the writer, which drives it through SetTarget and the conversions.
class RYNPMIWriterNew : public RYNBase, public varnel_api::Allocator
{
public:
    RYNPMIWriterNew(RYNWriter* writer, ConfigOptionList* options, MessageLog* log);
    RYNPMIWriterNew(const RYNPMIWriterNew&) = delete;
    RYNPMIWriterNew& operator=(const RYNPMIWriterNew&) = delete;

    // Makes the view and its node the target of the following conversions. The type set is stored in the
    // writer (null clears it there).
    void SetTarget(varnel60::ProductRevisionView* view, RynkUnitHierarchy* node,
                   varnel_api::Map<int, varnel_api::String>* typeSet);

    virtual varnel_api::Result ConvertNodePMI();
    virtual varnel_api::Result ConvertProductViews();
    virtual varnel_api::Result ConvertFolders();
    virtual ~RYNPMIWriterNew();

    varnel60::ProductRevisionView* GetTargetView() const { return m_view; }
    RynkUnitHierarchy* GetTargetNode() const { return m_node; }
    // How often the target changed to a different one (each change starts a fresh annotation map).
    int GetTargetChanges() const { return m_targetChanges; }

private:
    RYNWriter* m_writer;
    varnel60::ProductRevisionView* m_view = nullptr;
    RynkUnitHierarchy* m_node = nullptr;
    int m_targetChanges = 0;
};

} // namespace rynadapter
