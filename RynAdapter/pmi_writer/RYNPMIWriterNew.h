#pragma once
#include "pmi_writer/RYNPMIWriter.h"
#include "ryntk/RynkReference.h"
#include "varnel/Containers.h"
#include "varnel/String.h"

class RynkPMIEntity;
class RynkPMIAnnotation;
class RynkPMIFolder;
class RynkPMIModelView;

namespace varnel_api
{
class Object;
}

namespace varnel60
{
class Annotation3D;
class Ann3DDisplay;
class Ann3DGroup;
class Ann3DInstance;
class Ann3DInstanceGroup;
class Ann3DIntersectionReference;
class AttribOwner;
class ConstructionGeometry;
class GDEInstanceGroup;
class GDEReference;
class Geometry;
class IdObject;
class ProductView;
#define KIND(C, Type, Counter, Format, Converter, Display) class C;
#include "pmi_writer/PMIEntityKinds.def"
#undef KIND
} // namespace varnel60

namespace rynadapter
{

// The two targets and the relationship code of one converted GDE or intersection reference.
struct ConvertedPMITargets : public varnel_api::Allocator
{
    ConvertedPMITargets(const RynkPMIReference& first, const RynkPMIReference& second, int code)
        : First(first), Second(second), Code(code)
    {
    }
    RynkPMIReference First;
    RynkPMIReference Second;
    int Code;
};

// Converts the annotations, product views and folders of one product revision view into PMI of its
// node. Made and owned by the writer, which drives it through SetTarget and the conversions.
class RYNPMIWriterNew : public RYNPMIWriter
{
public:
    RYNPMIWriterNew(RYNWriter* writer, ConfigOptionList* options, MessageLog* log);
    ~RYNPMIWriterNew() override;

    // Makes the view and its node the target of the following conversions; a new node starts a fresh
    // annotation map. The type set is stored in the writer (null clears it there).
    void SetTarget(varnel60::ProductRevisionView* view, RynkUnitHierarchy* node,
                   varnel_api::Map<int, varnel_api::String>* typeSet);

    varnel_api::Result ConvertNodePMI() override;
    varnel_api::Result ConvertProductViews() override;
    varnel_api::Result ConvertFolders() override;

    // Node PMI.
    varnel_api::Result ConvertPRVContents(varnel60::ProductRevisionView* view);
    varnel_api::Result ConvertAnn3DInstanceGroup(varnel60::Ann3DInstanceGroup* group,
                                                 varnel60::ProductRevisionView* view);
    // True only when this call made a PMI container.
    bool ConvertGDEInstanceGroup(varnel60::GDEInstanceGroup* group, RynkPMIFolder*& out, bool withContent,
                                 bool byObject);

    // Annotation instances and composite feature control frames.
    varnel_api::Result ConvertAnn3DInstance(varnel60::Ann3DInstance* instance, RynkPMIEntity*& out);
    varnel_api::Result ConvertCompositeFCF(varnel60::Ann3DGroup* group, varnel60::Ann3DInstance* instance,
                                           RynkPMIEntity*& out);
    varnel_api::Result CreatePMIEntity(varnel60::Annotation3D* annotation, varnel60::Ann3DInstance* instance,
                                       RynkPMIEntity*& out);

    // Common attributes, after the kind's own values.
    varnel_api::Result ConvertAnnotation(varnel60::Annotation3D* annotation, varnel60::Ann3DDisplay* display,
                                         RynkPMIAnnotation* entity);
    void ConvertUserAttributes(varnel60::AttribOwner* owner, RynkEntity* entity);

    // References.
    varnel_api::Result ConvertGDEReferences(varnel60::GDEReference* reference, RynkPMIEntity* owner);
    varnel_api::Result AttachGDEReference(varnel60::GDEReference* reference, RynkPMIEntity* owner, int code);
    varnel_api::Result ConvertIntersectionReference(varnel60::Ann3DIntersectionReference* intersection,
                                                    RynkPMIEntity* entity);
    void ParseLocationReference(const varnel_api::String& text, RynkPMIEntity* owner, int code,
                                RynkUnitHierarchy* node);
    static int GetViewReferenceEntityType(const varnel_api::String& name);
    int AddNodeAssociation(RynkUnitHierarchy* node, int code, const RynkPMIReference& first,
                           const RynkPMIReference& second);
    static int RelationshipCode(varnel60::GDEReference* reference);

    // The display of an annotation, and construction geometry as reference geometry.
    varnel_api::Result ConvertDisplay(varnel60::Ann3DDisplay* display, RynkPMIEntity* entity);
    varnel_api::Result ConvertConstructionGeometry(varnel60::ConstructionGeometry* geometry);

    // The kinds' own values.
#define KIND(C, Type, Counter, Format, Converter, Display)                                                   \
    varnel_api::Result Converter(varnel60::C* annotation, varnel60::Ann3DDisplay* display, RynkPMIEntity* entity);
#include "pmi_writer/PMIEntityKinds.def"
#undef KIND

    // Maps the conversions share (see the members below).
    varnel_api::Map<varnel60::Annotation3D*, RynkPMIEntity*> TargetAnnotationMap;
    varnel_api::Map<varnel60::Annotation3D*, varnel60::ProductRevisionView*> AnnotationViewMap;
    varnel_api::Map<varnel60::Ann3DGroup*, varnel60::ProductRevisionView*> GroupViewMap;
    varnel_api::Map<varnel_api::String, RynkPMIFolder*> FolderNameMap;
    varnel_api::Map<varnel_api::Object*, RynkPMIFolder*> FolderObjectMap;
    varnel_api::Map<varnel60::ProductView*, RynkPMIModelView*> ModelViewMap;
    varnel_api::Map<varnel60::Geometry*, varnel_api::Array<RynkPMIEntity*>*> PendingGeometryViewMap;
    varnel_api::Map<varnel_api::String, RynkPMIEntity*> DatumSymbolMap;
    // Owns its values; a key is recorded once, a later record replacing the earlier.
    varnel_api::Map<varnel60::IdObject*, ConvertedPMITargets*> IntersectionTargetMap;
    varnel_api::Map<varnel_api::String, int> GlyphSetNameMap;
    // Owns its arrays.
    varnel_api::Map<int, varnel_api::Array<int>*> GlyphCodeMap;

    int GetExportReferences() const { return m_exportReferences; }
    int GetParallelToScreenAsProperty() const { return m_parallelToScreenAsProperty; }
    int GetPreventTextReorientation() const { return m_preventTextReorientation; }
    RYNWriter* GetOwner() const { return m_owner; }

private:
    void ReadOptions();
    void LoadGlyphSets();
    void RecordTargets(varnel60::IdObject* key, const RynkPMIReference& first, const RynkPMIReference& second,
                       int code);
    // The annotation's own and its instance's references onto the entity.
    void ConvertAnnotationReferences(varnel60::Annotation3D* annotation, varnel60::Ann3DInstance* instance,
                                     RynkPMIEntity* entity);
    void LinkDatumTargets(varnel60::Annotation3D* symbol, varnel60::Ann3DInstance* instance, RynkPMIEntity* entity);
    void LinkDatumFeatureSymbols(varnel60::Annotation3D* frame, varnel60::Ann3DInstance* instance,
                                 RynkPMIEntity* entity);
    // Whether "adapters/RYN/export/CreatePMIFrame" asks for tessellated frames.
    bool FramesWanted() const;

    int m_exportReferences = 1;
    int m_parallelToScreenAsProperty = 0;
    int m_preventTextReorientation = 0;
};

} // namespace rynadapter
