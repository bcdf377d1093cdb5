#pragma once
#include "common/RYNBase.h"
#include "common/PointerMap.h"
#include "reader/NodeRecords.h"
#include "common/RynkEntityRef.h"
#include "ryntk/RynkEntity.h"
#include "ryntk/RynkReference.h"
#include "ryntk/RynkString.h"
#include "ryntk/RynkTypes.h"
#include "varnel/Containers.h"
#include "varnel/Result.h"
#include "varnel/String.h"
#include "varnel60/Schema.h"

#include <map>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

struct gk_bcurve_sf_s;
class RynkCrosshatchPattern;
class RynkFeature;
class RynkHoleElement;
class RynkHolePosition;
class RynkThread;
class RynkTriStripSet;
class RynkHierarchy;
class RynkInstance;
class RynkMaterial;
class RynkPart;
class RynkPMIAnnotation;
class RynkPMIAnnotationOutline;
class RynkPMIAnnotationOutlineStyle;
class RynkPMICoordinateNote;
class RynkPMICoordinateSystem;
class RynkPMICrosshatchPattern;
class RynkPMIDimensionGeneralToleranceISO;
class RynkPMIDimensionText;
class RynkPMIFeatureControlFrame;
class RynkPMIFeatureControlFrameDatumGroup;
class RynkPMIFeatureControlFrameDatumReference;
class RynkPMIFeatureControlFrameIndicator;
class RynkPMIEntity;
class RynkPMIGenericEntity;
class RynkPMIModelView;
class RynkPMISurfaceFinish;
class RynkPMIText;
class RynkPMITextFormat;
class RynkPMITextItem;
class RynkPMITableCell;
class RynkPMITableColumn;
class RynkPMITableMember;
class RynkPMITableRow;
class RynkPMITableValue;
class RynkProperty;
class RynkTransform;
class RynkUnitHierarchy;
class RynkWire;

namespace rynadapter
{
struct PMITessFrameContext;
void TessellatePMIAnnotation(const PMITessFrameContext& context);

// Map from int to an array of ints that owns its arrays.
class IntArrayMap : public varnel_api::Map<int, varnel_api::Array<int>*>
{
public:
    IntArrayMap() = default;
    IntArrayMap(const IntArrayMap&) = delete;
    IntArrayMap& operator=(const IntArrayMap&) = delete;
    ~IntArrayMap();
};

// Appends the value to the array under the key, making the array when there is none.
void AppendToIntArrayMap(IntArrayMap& map, int key, int value);

// One PMI association of a node: the node its reference leads to (null when none is found), its type and
// a copy of the reference.
struct AssociationInfo
{
    AssociationInfo(const RynkPMIReference& reference, int associationType, RynkHierarchy* relativeTo);

    RynkHierarchy* Node = nullptr;
    int AssociationType = 0;
    RynkPMIReference Reference;
};

// A PMI entity's attribute properties by name (as written and normalised: blanks removed, lower case),
// and its validation values ("CAD_PMI_..."), as the converters of the entity look them up.
using GenericAttributeMap = varnel_api::Map<varnel_api::String, varnel_api::String>;
using ValidationAttributeMap = varnel_api::Map<varnel_api::String, RynkString>;

// A node's PMI associations by association key "<type>_<id>".
using AssociationInfoMap = varnel_api::Map<varnel_api::String, varnel_api::Array<AssociationInfo*>*>;

// The placement that a "Part Transform" PMI entity gives the part its association names.
class PartTransformInfo
{
public:
    // The matrix text lists 16 numbers column by column, separated by ","; any other text, or a number that
    // does not read, gives a record without transform, reference or relative flag.
    PartTransformInfo(const RynkPMIReference& reference, bool relative, const varnel_api::String& matrixText);
    PartTransformInfo(const PartTransformInfo&) = delete;
    PartTransformInfo& operator=(const PartTransformInfo&) = delete;
    ~PartTransformInfo() = default;

    const RynkPMIReference& GetReference() const { return Reference; }
    RynkTransform* GetTransform() const;
    bool IsRelative() const { return Relative; }

    RynkPMIReference Reference;
    RynkEntityRef Transform;
    bool Relative = false;
};

// The import converter: turns a loaded RYN hierarchy into a VARNEL document. One reader serves one Read
// request. The product-structure walk lives in the variants; the PMI import adds members of its own.
class RYNReader : public RYNBase
{
public:
    struct LeaderTracker
    {
        LeaderTracker(varnel60::Ann3DLeader* leader, int index) : LeaderIndex(index), Leader(leader) {}
        int LeaderIndex;
        varnel60::Ann3DLeader* Leader;
    };

    // A PMI reference already turned into a GDE reference for the entity being converted.
    struct ReferenceTargets
    {
        ReferenceTargets(int entityId, int entityType, int relationshipCode, int originFlag,
                         const varnel_api::String& referencePath)
            : EntityId(entityId), EntityType(entityType), RelationshipCode(relationshipCode),
              OriginFlag(originFlag), ReferencePath(referencePath)
        {
        }
        bool operator==(const ReferenceTargets& o) const
        {
            return EntityId == o.EntityId && EntityType == o.EntityType &&
                   RelationshipCode == o.RelationshipCode && OriginFlag == o.OriginFlag &&
                   ReferencePath == o.ReferencePath;
        }
        int EntityId;
        int EntityType;
        int RelationshipCode;
        int OriginFlag;
        varnel_api::String ReferencePath;
    };

    RYNReader(ConfigOptionList* options, MessageLog* log);
    // Not virtual: readers are destroyed as what they were made as, and the variants own nothing more.
    ~RYNReader();
    RYNReader(const RYNReader&) = delete;
    RYNReader& operator=(const RYNReader&) = delete;

    // The directory of the RYN file; a "/" is appended unless it ends in "/" or a backslash.
    void SetBasePath(varnel_api::String path);

    // The conversion steps that the variants implement, in this order. Each collects into `out` and
    // returns it.
    virtual varnel_api::Result Read(varnel_api::Result& out, RynkHierarchy* root, RynkHierarchy* sourceRoot,
                                    varnel60::Document** document) = 0;
    virtual varnel_api::Result ConvertAssembly(varnel_api::Result& out, RynkHierarchy* node,
                                               varnel60::ProductRevisionView** view) = 0;
    virtual varnel_api::Result
    ConvertPartRepresentations(varnel_api::Result& out, RynkPart* part,
                               varnel_api::Array<varnel60::Representation*>& reps) = 0;
    virtual varnel_api::Result ConvertProductStructure(varnel_api::Result& out, RynkHierarchy* root,
                                                       varnel60::InstanceGraph** graph) = 0;
    virtual varnel_api::Result ConvertNode(varnel_api::Result& out, RynkHierarchy* node,
                                           varnel60::ProductRevisionView** view) = 0;
    virtual varnel_api::Result ConvertPart(varnel_api::Result& out, RynkHierarchy* node,
                                           varnel60::ProductRevisionView** view) = 0;

    // The steps of a Read before the document: the root's source, the unit pass and the current units.
    // False when it stopped (the result says why).
    bool BeginRead(varnel_api::Result& out, RynkHierarchy* root, RynkHierarchy* sourceRoot);
    // The first steps of a node: its view, as an assembly or a part, and the view's properties. False when
    // no view was made.
    bool StartNode(varnel_api::Result& out, RynkHierarchy* node, varnel60::ProductRevisionView** view);
    // The steps after a node's view and its properties: PMI folders, model views and their lists, the
    // per-node PMI state, and the node's PMI taken. The external reader converts folders only with
    // model views on.
    varnel_api::Result FinishNode(varnel_api::Result& out, RynkHierarchy* node,
                                  varnel60::ProductRevisionView* view, bool foldersWithoutModelViews);

    // The representation refers to BasePath followed by the file name, when the name is relative and stays
    // below the base path (no empty, "." or ".." step, no backslash); otherwise it gets no reference and
    // the result a severity-2 warning naming the node. An empty name gives no reference.
    void SetFileReference(varnel_api::Result& out, RynkHierarchy* node, varnel60::Representation* representation,
                          const varnel_api::String& fileName);

    // The view of an assembly or part, entered in the instance graph's parts once, with its identifier,
    // validation and properties; `noId` is the id of a node without one.
    varnel_api::Result StartView(varnel_api::Result& out, RynkHierarchy* node,
                                 varnel60::ProductRevisionView** view, varnel60::ePartType type, int noId);
    // "RynFileName" of a node with a file of its own, which becomes CurrentFileName.
    varnel_api::Result AddOwnFileName(varnel_api::Result& out, RynkHierarchy* node, varnel60::AttribOwner* owner);

    // The document and its product definition; the document is handed out only when both were made.
    varnel_api::Result CreateDocument(RynkHierarchy* root, varnel60::Document** document);
    varnel_api::Result CreateProductDef(RynkHierarchy* root, varnel60::ProductDef** productDef);

    // Node identifiers and lookups.
    // The node label "<name>[(n)].asm;<version>;<id>:" (".part" for parts) into LabelBuffer, the node's
    // name left in NameBuffer; 0 for other node types.
    int CadidName(RynkHierarchy* node);
    // Node names and labels read for the moment of one step, in texts kept from node to node: a name longer
    // than a short text then costs no allocation per placement.
    RynkString NameBuffer, OtherNameBuffer;
    std::u16string LabelBuffer;
    // A new application reference "RYNAdapter" with the node label; null when there is no label.
    void MakeApplicationRef(RynkHierarchy* node, varnel60::ApplicationRef*& out);
    void RegisterProductRevisionView(RynkHierarchy* node, varnel60::ProductRevisionView* view);
    varnel60::ProductRevisionView* FindProductRevisionView(RynkHierarchy* node) const;
    // A new GDE reference of the owner, typed by the relationship code.
    varnel60::GDEReference* AddGDEReference(varnel_api::Object* owner, int relationshipCode, int originFlag);

    // What the PMI import provides.
    varnel_api::Result ConvertNodePMI(varnel_api::Result& out, RynkHierarchy* node,
                                      varnel60::ProductRevisionView* view);
    // The frame of the PMI import: attribute maps, annotation creation and kind dispatch, the node's
    // associations, user-defined symbols and reference sets.
    void BuildGenericAttributeMap(RynkPMIEntity* entity, GenericAttributeMap& attributes,
                                  ValidationAttributeMap& validation);
    // The annotation is made only when null on entry (else it is a reused one); the display is new.
    void CreateAnnotation(RynkPMIEntity* entity, varnel60::Annotation3D*& annotation,
                          varnel60::Ann3DDisplay*& display);
    varnel_api::Result ConvertAnnotation(RynkPMIEntity* entity, GenericAttributeMap& attributes,
                                         varnel60::Annotation3D* annotation, varnel60::Ann3DDisplay* display,
                                         varnel60::Ann3DInstance* instance);
    varnel_api::Result ConvertAnnotationClass(RynkPMIEntity* entity, GenericAttributeMap& attributes,
                                              varnel60::Annotation3D* annotation, varnel60::Ann3DDisplay* display,
                                              varnel60::Ann3DInstance* instance);
    void ConvertCommonAttributes(RynkPMIAnnotation* entity, varnel60::Annotation3D* annotation);
    void AddNoteTexts(RynkPMIEntity* entity, GenericAttributeMap& attributes, varnel60::Note* note);
    varnel_api::Result BuildAssociationMap(RynkHierarchy* node, AssociationInfoMap& map);
    // 1 when the annotation found under the entity's key is of the class the entity's type makes; else
    // the annotation is cleared.
    int MatchPMIObjectClass(RynkPMIEntity* entity, varnel60::Annotation3D*& annotation);
    varnel_api::Result CreateUserDefinedSymbolAnnotation(varnel_api::Result& out, RynkPMIEntity* entity,
                                                         varnel60::Annotation3D*& annotation,
                                                         varnel60::Ann3DDisplay*& display, bool& section);
    // The instance's property references from its "RYNTK MULTICAD REFSET" attribute; reports nothing.
    void ConvertReferenceSets(GenericAttributeMap& attributes, varnel60::Ann3DInstance* instance);
    void ReadAssociativeUpdateTypes(RynkHierarchy* node, varnel60::ProductRevisionView* view);
    // Construction geometry of a symbol's polylines, with the entity URIs of its associations.
    void ConvertSymbolPolylines(varnel_api::Result& out, RynkPMIGenericEntity* entity,
                                AssociationInfoMap& associations, varnel60::ConstructionGeometry*& geometry);
    // The location text of an association's target of that kind (the one builder of entity URIs).
    varnel_api::String EntityLocation(const AssociationInfo& association, const varnel_api::String& kind);
    // Annotations whose common attributes and class fill were set (at their first meeting).
    std::unordered_set<varnel60::Annotation3D*> FilledAnnotations;
    // True while a fill converter fills the scratch annotation of an annotation met again: what it would
    // add to the document for the annotation itself is already there.
    bool FillingAgain = false;
    // The annotation's visual text drawn into the display: glyph-set characters as polygon glyphs (with
    // IncludeTessellation), other texts stroked; the text height when the display has none.
    varnel_api::Result ConvertVisualText(RynkPMIEntity* entity, varnel60::Ann3DDisplay* display);
    // Steps of the display conversion.
    void ConvertDisplayTextAttributes(RynkPMIAnnotation* annotation, varnel60::Ann3DDisplay* display,
                                      GenericAttributeMap& attributes, double unitFactor, varnel_api::Result& out);
    void ConvertDisplayOutline(RynkPMIAnnotation* annotation, varnel60::Ann3DDisplay* display,
                               GenericAttributeMap& attributes);
    void ConvertVisualPolylines(RynkPMIAnnotation* annotation, varnel60::Ann3DDisplay* display, double unitFactor,
                                const varnel_api::Vector& origin, const varnel_api::Vector& x,
                                const varnel_api::Vector& y, const varnel_api::Vector& z);
    // Polygons of the drawn form: tessellated with IncludeTessellation, else their outlines as 2-D curves
    // or 3-D leaders. Failed checks and polygons reading outside the arrays are warnings.
    varnel_api::Result ConvertVisualPolygons(RynkPMIAnnotation* annotation, varnel60::Ann3DDisplay* display,
                                             double unitFactor, const varnel_api::Vector& origin,
                                             const varnel_api::Vector& x, const varnel_api::Vector& y,
                                             const varnel_api::Vector& z);
    void ConvertLeaders(RynkPMIAnnotation* annotation, varnel60::Ann3DDisplay* display,
                        GenericAttributeMap& attributes);
    varnel_api::Result ConvertAnnotationDisplay(RynkPMIEntity* entity, varnel60::Ann3DDisplay* display,
                                                GenericAttributeMap& attributes, varnel60::Ann3DInstance* instance);
    varnel_api::Result ConvertCompositeFeatureControlFrame(int index, RynkHierarchy* node, RynkPMIEntity* entity,
                                                           varnel60::Ann3DInstanceGroup*& group,
                                                           varnel60::ProductRevisionView* view,
                                                           AssociationInfoMap& associations);
    // Draws a composite member's display as strokes (TessellatePMIAnnotation; tests record the calls).
    void (*TessellateMember)(const PMITessFrameContext& context) = TessellatePMIAnnotation;
    varnel_api::Result ConvertSection(RynkHierarchy* node, RynkPMIEntity* entity, GenericAttributeMap& attributes,
                                      varnel60::Section*& section);
    varnel_api::Result ConvertReferenceGeometry(RynkPMIEntity* entity, GenericAttributeMap& attributes,
                                                AssociationInfoMap& associations,
                                                varnel60::ConstructionGeometry*& geometry,
                                                const varnel_api::String& key);
    // The kinds of reference geometry, in metres. Circles and cylinders are made only with a radius.
    varnel_api::Result ConvertReferencePoint(RynkPMIEntity* entity, varnel60::RefPoint* point);
    varnel_api::Result ConvertReferenceAxis(RynkPMIEntity* entity, varnel60::Line* line);
    varnel_api::Result ConvertReferencePlane(RynkPMIEntity* entity, varnel60::Plane* plane);
    varnel_api::Result ConvertCoordinateSystem(RynkPMIEntity* entity, varnel60::CoordinateSystem* system);
    varnel_api::Result ConvertReferenceCircle(RynkPMIEntity* entity, varnel60::Circle*& circle);
    varnel_api::Result ConvertReferenceCylinder(RynkPMIEntity* entity, varnel60::Cylinder*& cylinder);
    // Layer, name, colour, visibility, line or point display, general attributes, reference sets, id.
    varnel_api::Result ConvertReferenceGeometryDisplay(RynkPMIEntity* entity, GenericAttributeMap& attributes,
                                                       varnel60::Geometry* geometry);
    // The references waiting under the key get a LocatorRef to the target ("#" and its id); the list
    // stays, empty.
    static void AnswerWaitingReferences(
        varnel_api::Map<varnel_api::String, varnel_api::Array<varnel60::GDEReference*>*>& waiting,
        const varnel_api::String& key, varnel_api::Object* target);
    // The reference set of that name, made under the document when first met.
    varnel60::GeometrySet* GetGeometrySet(const varnel_api::String& name);
    // One entity URI per association of the entity (cadType, id) with model geometry.
    void AddAssociatedEntityURIs(AssociationInfoMap& associations, int cadType, int id, varnel60::EntityObject* to);
    void ConvertAnnotationValidation(varnel60::Ann3DInstance* instance, RynkPMIEntity* entity,
                                     ValidationAttributeMap& validation);
    varnel_api::Result ConvertAnnotationReferences(RynkHierarchy* node, RynkPMIEntity* entity,
                                                   AssociationInfoMap& associations, varnel60::Ann3DInstance* instance);
    bool UsesDOVLocation(RynkHierarchy* node, const varnel_api::String& kind);
    // The LocatorRef made for the location in the view, else a new one under the parent (null without one).
    varnel60::LocatorRef* FindOrCreateLocatorRef(varnel60::ProductRevisionView* view, varnel_api::Object* parent,
                                                 const varnel_api::String& location);
    // The reference targets the representation entity (one per LocatorRef) of the location, whose
    // LocatorRef lies in the view's kernel body that holds the entity (else its first one).
    void SetRepresentationEntityTarget(varnel60::GDEReference* reference, varnel60::ProductRevisionView* view,
                                       const varnel_api::String& location, int entityType, int entityId);
    static varnel_api::String ReferenceTypeName(int type);
    // The instance group of a PMI container, made at its first request.
    varnel_api::Result GetContainerGroup(varnel_api::Result& out, RynkPMIEntity* container,
                                         varnel60::GDEInstanceGroup*& group);
    // GDE references still waiting for their annotations or reference geometry at the end of the Read
    // leave the document, each with a warning.
    void RemoveUnansweredReferences(varnel_api::Result& out);
    // The node holds reference geometry (an axis, plane, point or coordinate system) of that id.
    bool IsReferenceGeometryId(RynkHierarchy* node, int id);
    std::unordered_map<RynkHierarchy*, std::unordered_set<int>> ReferenceGeometryIds;
    // The fill converter of each annotation kind (pmi_reader/AnnotationKinds.def).
#define RYN_FILL_PARAMS_MAD(C, D)                                                                            \
    RynkPMIEntity* entity, GenericAttributeMap& attributes, varnel60::C* annotation, varnel60::D* display
#define RYN_FILL_PARAMS_MADI(C, D) RYN_FILL_PARAMS_MAD(C, D), varnel60::Ann3DInstance* instance
#define RYN_FILL_PARAMS_MA(C, D) RynkPMIEntity* entity, GenericAttributeMap& attributes, varnel60::C* annotation
#define RYN_FILL_PARAMS_AD(C, D) RynkPMIEntity* entity, varnel60::C* annotation, varnel60::D* display
#define RYN_FILL_PARAMS_A(C, D) RynkPMIEntity* entity, varnel60::C* annotation
#define KIND(Id, C, D, Fill, Args, Made, Reused) varnel_api::Result Fill(RYN_FILL_PARAMS_##Args(C, D));
#include "pmi_reader/AnnotationKinds.def"
#undef KIND
#undef RYN_FILL_PARAMS_MAD
#undef RYN_FILL_PARAMS_MADI
#undef RYN_FILL_PARAMS_MA
#undef RYN_FILL_PARAMS_AD
#undef RYN_FILL_PARAMS_A
    varnel_api::Result ConvertNoteTexts(RynkPMIEntity* entity, GenericAttributeMap& attributes, varnel60::Note* note);
    // A toolkit hatch pattern onto a crosshatch (the spacing scaled); every setter's result merged.
    varnel_api::Result ApplyPMICrosshatchPattern(RynkPMICrosshatchPattern* pattern, varnel60::Crosshatch* to);
    // Feature control frames: compartments (index from 0) with their datums per group (0 primary, 1
    // secondary, 2 tertiary), indicators, datum groups and datum references.
    varnel_api::Result ConvertToleranceCompartment(RynkPMIFeatureControlFrame* frame, GenericAttributeMap& attributes,
                                                   int index, varnel60::Ann3DFCFToleranceCompartment* compartment);
    varnel_api::Result ConvertFCFIndicator(RynkPMIFeatureControlFrameIndicator* indicator,
                                           varnel60::Ann3DFCFIndicator* out);
    varnel_api::Result ConvertFCFDatumGroup(RynkPMIFeatureControlFrameDatumGroup* group,
                                            varnel60::Ann3DFCFDatumGroup* out);
    varnel_api::Result ConvertFCFDatumReference(RynkPMIFeatureControlFrameDatumReference* datum,
                                                varnel60::Ann3DFCFDatumReference* out);
    varnel_api::Result ConvertCompartmentDatumReference(RynkPMIFeatureControlFrame* frame, int compartment,
                                                        int group, int datum, varnel60::Ann3DFCFDatumReference* out);
    static void MapFCFCharacteristic(int value, varnel60::eAnn3DFCF& out);
    static void MapFCFModifier(int value, varnel60::eAnn3DFCFModifier& out);
    static void MapFCFIndicatorType(int value, varnel60::eAnn3DFCFIndicatorEnum& out);
    static void MapFCFIndicatorSymbol(int value, varnel60::eAnn3DFCFIndicatorSymbolEnum& out);
    // A text rebuilt from the "Text_%d_..." attributes of a note without toolkit texts.
    void AddAttributeText(GenericAttributeMap& attributes, int index, int itemCount, bool lineMarkers,
                          varnel60::Ann3DText* text);

    // Enumeration mappings shared by the annotation kinds; a value outside a table gives Unset.
    static varnel60::eAnn3DDimensionStandardType MapDimensionStandard(int value);
    static varnel60::eAnn3DDimensionParameterEnum MapDimensionParameter(int value);
    // A text without items is left out unless evenEmpty (reference texts keep them).
    void ConvertToolkitDimensionText(RynkPMIDimensionText* source, varnel60::Ann3DDimensionText* made,
                                     bool evenEmpty = false);
    static void ConvertGeneralToleranceISO(RynkPMIDimensionGeneralToleranceISO* source,
                                           varnel60::Ann3DDimensionGeneralToleranceISO* out);
    void AddAttributeDimensionTexts(GenericAttributeMap& attributes, int count, varnel60::Dimension* dim);
    // The display unit of the name, made under the document when first met; null without a document.
    varnel60::Unit* GetDisplayUnit(const varnel_api::String& name);
    static varnel60::eAnn3DDimensionTolerance MapDimensionToleranceDisplay(int value);
    static varnel60::eAnn3DLineType MapLineStyle(int value);
    static varnel60::eTextLineThicknessType MapTextLineThickness(int value);
    static varnel60::eAnn3DDimensionStubDirection MapStubDirection(int value);
    static varnel60::eAnn3DTextSymbol MapTextSymbol(unsigned value);
    // The "symbol" text of a symbol token such as "(phi)" (empty, or the square's, when unknown).
    static varnel_api::String MapTextSymbolName(varnel_api::String token);
    static varnel60::eAnn3DLineWeldSymbol MapLineWeldSymbol(int value);
    static varnel60::eAnn3DLineWeldSupplementalSymbol MapLineWeldSupplementalSymbol(int value);
    // Weld symbol names of attributes: the enumeration's text they name ignoring case, else empty.
    static varnel_api::String MapLineWeldSymbolName(const varnel_api::String& name);
    static varnel_api::String MapSupplementalSymbolName(const varnel_api::String& name);
    static varnel60::eAnn3DLineWeldFinishSymbol ToLineWeldFinishSymbol(int code);
    void AttachWeldSurfaceFinish(varnel_api::Result& out, RynkPMISurfaceFinish* entity, varnel60::LineWeld* weld);
    // An entity held inside another (a callout's parameter, a weld's finish) converted into the objects made
    // for it, with attribute maps of its own.
    varnel_api::Result ConvertHeldAnnotation(RynkPMIEntity* entity, varnel60::Annotation3D* annotation,
                                             varnel60::Ann3DDisplay* display, varnel60::Ann3DInstance* instance);
    static varnel60::eUserValueDataType MapTextItemFormat(int value);
    static varnel60::eAnn3DOutlineEnum MapOutlineType(int value);
    static varnel60::eTextJustificationType MapJustification(int value);

    // Display styling: colours, shared line widths, outlines, the annotation plane.
    // True when the text is "0x00" and blue, green, red as hexadecimal pairs; colour is then RGBA.
    static bool ParseColourText(const RynkString& text, double colour[4]);
    // The document's line width of that name, metres and pixels (numbers not above 0 are left out),
    // shared by key; null when all three are empty.
    varnel60::LineWidth* GetLineWidth(double pixels, double metres, const RynkString& name);
    varnel_api::Result ConvertAnnotationOutline(RynkPMIAnnotationOutline* outline, varnel60::AnnotationOutline*& out);
    varnel_api::Result ConvertOutlineStyle(RynkPMIAnnotationOutlineStyle* style, varnel60::Ann3DOutlineStyle*& out);
    void ComputeAnnotationFrame(RynkPMIAnnotation* annotation, varnel_api::Vector& origin, varnel_api::Vector& x,
                                varnel_api::Vector& y, varnel_api::Vector& z, double unitFactor, bool& planeFound);

    // Filled polygons in the toolkit's layout (primitive offsets into an index array, runs of (end,
    // kind) pairs, optional per-vertex colours): one geometry composition of the geometry.
    struct PolygonData
    {
        int Dimension = 0;
        const int* Runs = nullptr;
        int RunCount = 0; // values, two per pair
        const int* Offsets = nullptr;
        int OffsetCount = 0;
        const int* Indices = nullptr;
        int IndexCount = 0;
        const float* Colours = nullptr; // three per vertex
        int ColourCount = 0;
    };
    // A warning names each primitive skipped for reading outside its arrays.
    varnel_api::Result ConvertGlyphGeometry(varnel60::ConstructionGeometry* geometry, unsigned short code,
                                            const PolygonData& data, const varnel_api::Array<double>& points,
                                            int textFlag, const varnel_api::Array<double>* colour);
    // One 2D polyline per stroke: breaks[k-1] .. breaks[k] - 1 of the (x, y) point pairs.
    static void AddStrokePolylines(const varnel_api::Array<int>& breaks, const varnel_api::Array<float>& points,
                                   varnel60::ConstructionGeometry* geometry);

    // Tables: columns, rows and cells with their values; a member's display only when a setting of it
    // answers (out is left alone when it holds one already).
    varnel_api::Result ConvertTableColumn(RynkPMITableColumn* column, varnel60::Ann3DTableColumn* out);
    varnel_api::Result ConvertTableRow(RynkPMITableRow* row, varnel60::Ann3DTableRow* out);
    varnel_api::Result ConvertTableCell(RynkPMITableCell* cell, varnel60::Ann3DTableCell* out);
    varnel_api::Result ConvertTableMemberDisplay(RynkPMITableMember* member, varnel60::Ann3DTableDisplay*& out);
    varnel_api::Result ConvertTableValue(RynkPMITableValue* value, varnel60::UserValue* out);

    // Annotation texts. splitLines asks for the line-marker form (when the environment asks for it too).
    void ConvertPMIText(RynkPMIText* text, varnel60::Ann3DText* out, bool splitLines);
    void AddPMITextItem(RynkPMITextItem* item, varnel60::Ann3DText* out, bool splitLines);
    void ConvertPMITextItem(RynkPMITextItem* item, varnel60::Ann3DTextItem* out, bool contentDone);
    void ConvertPMITextFormat(RynkPMITextFormat* format, varnel60::Ann3DTextFormat* out);
    void ConvertPMIDimensionText(RynkPMIDimensionText* text, varnel60::Ann3DDimensionText* out);

    void ConvertNodeValidation(RynkHierarchy* node, varnel60::ProductRevisionView* owner, int addCounts);
    varnel_api::Object* CreateValidationProperty(varnel_api::Object* owner, const RynkString& name);
    void SetValidationCount(varnel_api::Object* owner, varnel_api::Object* validation,
                            RynkProperty* property);
    void SetValidationValue(varnel_api::Object* owner, varnel_api::Object* validation, const RynkString& text);
    varnel_api::Result
    ConvertModelView(varnel_api::Result& out, RynkHierarchy* node, varnel60::ProductRevisionView* view,
                     IntArrayMap& associations,
                     varnel_api::Map<varnel_api::String, varnel60::ProductView*>& viewsByKey,
                     varnel_api::Map<RynkPMIModelView*, varnel60::ProductView*>& viewsByModelView);
    varnel_api::Result
    ConvertPMIFolders(varnel_api::Result& out, RynkHierarchy* node, varnel60::ProductRevisionView* view,
                      varnel_api::Map<varnel_api::String, varnel60::ProductView*>& viewsByKey,
                      int entityType);
    varnel_api::Result
    ConvertModelViewList(varnel_api::Result& out, RynkHierarchy* node, varnel60::ProductRevisionView* view,
                         varnel_api::Map<RynkPMIModelView*, varnel60::ProductView*>& viewsByModelView);
    // A product view of usage "modelView" with its camera, background, styles and validation counts.
    varnel_api::Result CreateModelView(varnel_api::Result& out, RynkPMIModelView* modelView,
                                       varnel60::ProductView*& made);
    // The occurrences of what the node's associations name for the model view; error 521 for a folder
    // entity whose id is not the one it is found under.
    varnel_api::Result ConvertModelViewReferences(varnel_api::Result& out, RynkHierarchy* node,
                                                  RynkPMIModelView* modelView, varnel60::ProductView* view,
                                                  IntArrayMap& associations);
    // The part transform's placement on the occurrence (relative to the node's own unless relative).
    void ApplyPartTransform(RynkHierarchy* node, PartTransformInfo* transform, varnel60::Occurrence* occurrence);
    varnel60::CrosshatchPatternDefinition* ConvertCrosshatchPattern(RynkCrosshatchPattern* pattern);
    // The instances along the reference's links; `last` is the representation of the last link without one.
    void CollectReferenceInstances(const RynkReference& reference,
                                   varnel_api::Array<varnel60::Instance*>& out,
                                   varnel60::Representation*& last);
    varnel60::GDEReference*
    ConvertPMIReference(RynkPMIEntity* entity, varnel_api::Array<ReferenceTargets>& targets,
                        varnel_api::Object* owner, RynkHierarchy* node, varnel60::ProductRevisionView* view,
                        const RynkPMIReference& reference, int relationshipCode, int originFlag);
    // Gives the GDE reference made for a toolkit reference to the entity's leaders that point at it: through
    // the leaders recorded for the annotation, else (attached references only) to its first free leader.
    // `representationTarget`: the reference got a representation entity as target.
    void AttachLeaderReferences(RynkPMIEntity* entity, const RynkPMIReference& reference, varnel_api::Object* owner,
                                varnel60::GDEReference* gde, bool representationTarget);
    // Same entity, and the same target node (or one a sub-node below it) along the same links.
    bool IsSameReference(const RynkPMIReference& a, const RynkPMIReference& b);
    // The location reference of a representation that stays in the RYN file.
    static void MakeRepresentationLocationRef(varnel_api::String& out, const varnel_api::String& type,
                                              const varnel_api::String& fileName,
                                              const varnel_api::String& partName, int n, int m);

    // Working state of the node being converted.
    varnel_api::String CurrentFileName;
    varnel_api::String CurrentNodeName;
    varnel_api::String BasePath;
    RynkUnits CurrentUnits = RynkUnitsUnknown;
    RynkUnits ParentUnits = RynkUnitsUnknown;
    varnel60::Transform* CurrentUnitTransform = nullptr;
    varnel60::ProductDef* ProductDef = nullptr;
    varnel60::InstanceGraph* InstanceGraph = nullptr;
    varnel60::Document* Document = nullptr;

    // PMI objects by entity key (the owned maps are null only when they could not be allocated).
    varnel_api::Map<varnel_api::String, varnel60::GDEInstance*>* GDEInstancesByKey = nullptr;
    varnel_api::Map<varnel_api::String, varnel60::Section*>* SectionsByKey = nullptr;
    varnel_api::Map<varnel_api::String, varnel60::Geometry*>* GeometriesByKey = nullptr;
    varnel_api::Map<varnel_api::String, varnel_api::Array<varnel60::ProductView*>*>* ProductViewListsByKey =
        nullptr;
    varnel_api::Map<varnel_api::String, varnel60::Folder*>* FoldersByKey = nullptr;
    // PMI entities and model views of the node being converted, emptied after each node.
    varnel_api::Map<int, RynkPMIEntity*>* PMIEntitiesById = nullptr;
    varnel_api::Map<RynkPMIEntity*, varnel60::GDEInstanceGroup*> ContainerGroups;
    varnel_api::Map<varnel_api::String, varnel60::GDEInstanceGroup*> GDEInstanceGroupsByKey;
    varnel_api::Map<int, RynkPMIModelView*>* ModelViewsById = nullptr;

    // Converted nodes.
    varnel_api::Map<int, varnel_api::String>* NodeNamesById = nullptr;
    varnel_api::Map<varnel_api::String, varnel60::Unit*> DisplayUnitsByName;
    varnel_api::Map<varnel_api::String, varnel60::Unit*> UnitsByName;
    varnel_api::Map<int, RynkUnitHierarchy*>* UnitNodesById = nullptr;
    // The per-node maps below are fields of these records.
    NodeRecordTable NodeRecords;
    NodeInstanceField NodeInstanceMap{NodeRecords};
    varnel_api::Map<RynkHierarchy*, varnel60::Representation*> NodeRepresentationMap;
    // Made on first use; its records are freed after each node.
    varnel_api::Map<int, PartTransformInfo*>* PartTransforms = nullptr;
    SourceNodeField SourceNodeMap{NodeRecords};
    std::unordered_set<varnel60::ProductRevisionView*> ConvertedPartViews;
    int ColourMapping = 1;
    varnel_api::Map<RynkMaterial*, varnel60::AttribOwner*> MaterialOwners;
    varnel_api::Map<RynkUnits, varnel60::Transform*> UnitTransforms;

    // Shared PMI objects and lists by key.
    varnel_api::Map<varnel_api::String, varnel60::ExternalReference*> ExternalReferencesByKey;
    varnel_api::Map<varnel_api::String, varnel60::GeometrySet*> GeometrySetsByKey;
    // Unused: outlines are made per call, never shared.
    varnel_api::Map<varnel_api::String, varnel60::AnnotationOutline*> AnnotationOutlinesByKey;
    varnel_api::Map<varnel_api::String, varnel60::LineWidth*> LineWidthsByKey;
    varnel60::LineWidthList* LineWidthList = nullptr;
    varnel_api::Map<varnel_api::String, varnel60::Annotation3D*> Annotations3DByKey;
    varnel_api::Map<varnel_api::String, varnel_api::Array<varnel60::GDEReference*>*> GDEReferencesByKey;
    varnel_api::Map<varnel_api::String, varnel_api::Array<varnel60::GDEReference*>*> SecondGDEReferencesByKey;
    varnel_api::Map<varnel_api::String, varnel_api::Array<varnel60::Section*>*> SectionListsByKey;
    varnel_api::Map<RynkPMIAnnotation*, varnel_api::Array<LeaderTracker>*> AnnotationLeaders;
    varnel_api::Map<RynkPMICoordinateSystem*, varnel60::CoordinateNote*> CoordinateSystemNotes;
    // The node's coordinate systems by id (the first of an id), gathered for the node last asked about.
    RynkPMICoordinateSystem* FindCoordinateSystem(RynkHierarchy* node, int id);
    RynkHierarchy* CoordinateSystemsNode = nullptr;
    std::unordered_map<int, RynkPMICoordinateSystem*> CoordinateSystemsById;
    // The note's coordinate system: one of the node's (converted, or waited for), else its own.
    void LinkCoordinateSystem(RynkPMICoordinateNote* from, varnel60::CoordinateNote* note);
    varnel60::DisplayPreferences* ContainerDisplayPreferences = nullptr;
    varnel_api::Array<varnel_api::String> FileContext;

    // Options.
    int SupportReasonCode99 = 0;
    int RemoveUnitaryScaling = 0;
    int HiddenNodes = 1;
    int PMIContainers = 0;
    int PMIIncludeTessellation = 0;

    // Units in force where nodes are placed, and each node's own, from the unit pass.
    int UnitInheritance = 0;
    varnel_api::HashMap<RynkHierarchy*, RynkUnits>* InheritedUnitsMap = nullptr;
    varnel_api::HashMap<RynkHierarchy*, RynkUnits>* ResolvedUnitsMap = nullptr;
    RynkEntityRef ReferenceMap;
    // The identifiers of the Read's nodes, for resolving references: null for a reader that keeps none.
    virtual const RynkReferenceMap* References();
    // What resolves the node's PMI associations: nothing is asked of References() for a node with none.
    const RynkReferenceMap* AssociationReferences(RynkHierarchy* node);
    // Lower-cased node label -> the label handed out under it; made on first use, hashed (one entry a node).
    std::unordered_map<std::u16string, varnel_api::String>* UniqueNameMap = nullptr;
    unsigned char EnsureUniqueNames = 0;
    varnel_api::Map<varnel60::Ann3DInstance*, varnel_api::Array<varnel60::Ann3DInstance*>*>
        AnnotationInstanceLists;
    int ModelViewCount = 0;
    // (kind of entity, id) of the identifiers given out.
    std::set<std::pair<int, int>> EmittedPMIIds;
    varnel_api::Map<RynkCrosshatchPattern*, varnel60::CrosshatchPatternDefinition*> CrosshatchPatterns;
    varnel_api::Map<varnel_api::String, varnel60::MaterialSpecification*> MaterialSpecificationsByName;
    // The first view each node became; a placement looks up the view of the node it places.
    PointerMap<RynkHierarchy, varnel60::ProductRevisionView*> NodeViewMap;
    // The view each node became, by the units and file context it was converted in, and the units in
    // force after it: a node placed again in the same context (a shared node) is placed by reference to
    // that view, not converted once more per path to it.
    struct ConvertedNode
    {
        varnel60::ProductRevisionView* view;
        RynkUnits units;
        varnel60::Transform* unitTransform;
    };
    std::map<std::tuple<RynkHierarchy*, int, std::u16string>, ConvertedNode> ConvertedNodes;
    // File contexts are paths of directories: part files shared level under level in other directories
    // have a context per path to them. Past a bound the first view of a node in its units is placed
    // again instead (with a warning), so that a small file cannot make an exponential document.
    std::size_t MaxContextConversions = 100000;
    std::map<std::pair<RynkHierarchy*, int>, ConvertedNode> FirstConversions;
    std::size_t ContextConversions = 0;
    bool ContextsBounded = false;
    // ConvertNode, or the view an earlier conversion of the node in the same context made.
    varnel_api::Result ConvertNodeOnce(varnel_api::Result& out, RynkHierarchy* node,
                                       varnel60::ProductRevisionView** view);
    varnel_api::Array<RynkEntity::TypeID> AssociativeUpdateTypes;
    int AssociativeApplicationRefs = 0;
    varnel_api::Map<varnel60::LocatorRef*, varnel60::RepresentationEntity*> LocatorEntities;
    varnel_api::Map<varnel60::ProductRevisionView*,
                    varnel_api::Map<varnel_api::String, varnel60::LocatorRef*>*>
        LocatorRefsByView;
    int ValidationEnabled = 0;
    varnel_api::Map<varnel_api::String, varnel60::ValidationPropertyGroup*> ValidationGroupsByVersion;
    varnel60::ValidationPropertyGroup* CurrentValidationGroup = nullptr;

    // Used by the PMI import only.
    RynkHierarchy* CurrentPMINode = nullptr;
    // The host object of the datum target (else datum feature symbol) that an entity id, CAD type and
    // reference path name, relative to CurrentPMINode; made ahead under its entity key when not met yet,
    // owned by owner (else the document). Null when the reference names no node or an id is -1.
    varnel60::Annotation3D* ResolvePMIEntityRef(int entityId, int cadType, const RynkString& path, bool datumTarget,
                                                varnel_api::Object* owner);
    varnel_api::String LocationPrefix;

    // 1 when this Read loaded the hierarchy itself (the nested Load). Only then does the walk take the
    // transforms, PMI entities and file names it has read off the nodes: a hierarchy handed in by the host
    // outlives the Read and is read as it is.
    int OwnHierarchy = 0;
    // What the walk has taken off each node (transform attributes, PMI entities): a node it was taken from
    // reads as having none for the rest of the Read, whether or not it was removed from the node. PMI
    // entities leave the node when taken. Transform attributes leave it at once where the walk cannot meet
    // the node again (PlacedOnce); elsewhere they stay until the Read ends, so that a node placed again
    // places with them, and go then (TakeOffTransforms).
    enum TakenKind
    {
        TakenTransforms = NodeRecord::TakenTransforms,
        TakenPMI = NodeRecord::TakenPMI
    };
    bool Taken(RynkHierarchy* node, int what) const;
    void Take(RynkHierarchy* node, int what);
    // Removes the transform attributes of every node whose placement was taken (a hierarchy of this Read's
    // own only). Each Read calls it on its way out, while the hierarchy is still held.
    void TakeOffTransforms();
    // True while every node on the walk's path down to the node being converted is held by one owner
    // alone (its parent): the walk meets such a node once.
    bool PlacedOnce = true;
    // Narrows PlacedOnce to the child for the child's conversion.
    class PathScope
    {
    public:
        PathScope(RYNReader& reader, const RynkHierarchy* child);
        ~PathScope() { m_reader.PlacedOnce = m_before; }
        PathScope(const PathScope&) = delete;
        PathScope& operator=(const PathScope&) = delete;

    private:
        RYNReader& m_reader;
        bool m_before;
    };
    // Takes them off on every way out of a Read.
    class ReadScope
    {
    public:
        explicit ReadScope(RYNReader& reader) : m_reader(reader) {}
        ~ReadScope() { m_reader.TakeOffTransforms(); }
        ReadScope(const ReadScope&) = delete;
        ReadScope& operator=(const ReadScope&) = delete;

    private:
        RYNReader& m_reader;
    };

    // Units and transforms.
    // Metres per unit; an unknown code is warned about and counts as metres.
    varnel_api::Result GetUnitFactor(varnel_api::Result& out, RynkUnits units, double& factor);
    // Metres per unit of the node being converted (1.0 when its unit gives none).
    double CurrentUnitFactor();
    static varnel_api::String LengthUnitName(RynkUnits units);
    static varnel_api::String MassUnitName(int massUnits);
    varnel60::Unit* GetPoweredLengthUnit(const varnel_api::String& lengthName, int power);
    varnel60::Unit* GetMassUnit(const varnel_api::String& massName);
    varnel60::Unit* GetDensityUnit(const varnel_api::String& massName, const varnel_api::String& lengthName);
    // Mass times length squared.
    varnel60::Unit* GetInertiaUnit(const varnel_api::String& massName, const varnel_api::String& lengthName);
    // diag(f, f, f, 1) of the unit's factor; none for metres and unknown units.
    varnel_api::Result MakeUnitTransform(varnel_api::Result& out, RynkUnits units, varnel60::Transform** transform);
    // The unit inheritance pass, when the options ask for it.
    varnel_api::Result PrepareUnits(varnel_api::Result& out, RynkHierarchy* root);
    varnel_api::Result ConvertTransform(varnel_api::Result& out, RynkHierarchy* node, RynkTransform* transform,
                                        varnel60::Transform** converted);
    // The same from the toolkit's column-major elements.
    varnel_api::Result ConvertTransform(varnel_api::Result& out, RynkHierarchy* node, const double elements[16],
                                        varnel60::Transform** converted);
    void CollectPartTransforms(RynkPMIGenericEntity* entity, AssociationInfoMap& associations, int entityId);

    // Product structure shared by both readers.
    varnel_api::Result ConvertProductInstance(varnel_api::Result& out, RynkHierarchy* node,
                                              varnel60::ProductInstance** instance);
    varnel_api::Result ConvertInstance(varnel_api::Result& out, RynkHierarchy* node, varnel60::Instance** instance);
    varnel_api::Result ConvertMimicNode(varnel_api::Result& out, RynkHierarchy* node,
                                        varnel60::ProductInstance*& instance);
    varnel_api::Result ConvertMimicAssembly(varnel_api::Result& out, RynkHierarchy* node,
                                            varnel60::ProductRevisionView** view);
    varnel_api::Result ConvertMimicPart(varnel_api::Result& out, RynkHierarchy* node,
                                        varnel60::ProductRevisionView** view);
    bool CanMimicFileStructure(RynkHierarchy* node);
    bool IsShatteredStructure(RynkHierarchy* node);
    bool CanMimicSubtree(RynkHierarchy* node);
    varnel_api::Result ConvertNodeAttributes(varnel_api::Result& out, RynkHierarchy* node, varnel60::AttribOwner* owner);
    varnel_api::Result ConvertViewProperties(varnel_api::Result& out, RynkHierarchy* node,
                                             varnel60::ProductRevisionView** view);
    // The instance's transform from the node's placement; with `takeOff` the node's transform attributes go
    // (on a hierarchy of this Read's own).
    varnel_api::Result SetPlacement(varnel_api::Result& out, RynkHierarchy* node, varnel60::StructureUsage* instance,
                                    bool takeOff);
    // Keeps the units in force (and their unit transform) for the enclosing node: restores them when the
    // conversion of a node and its placement is done.
    class UnitScope
    {
    public:
        explicit UnitScope(RYNReader& reader)
            : m_reader(reader), m_units(reader.CurrentUnits), m_transform(reader.CurrentUnitTransform)
        {
        }
        ~UnitScope()
        {
            m_reader.CurrentUnits = m_units;
            m_reader.CurrentUnitTransform = m_transform;
        }
        UnitScope(const UnitScope&) = delete;
        UnitScope& operator=(const UnitScope&) = delete;

    private:
        RYNReader& m_reader;
        RynkUnits m_units;
        varnel60::Transform* m_transform;
    };
    varnel_api::Result ConvertMimicView(varnel_api::Result& out, RynkHierarchy* node,
                                        varnel60::ProductRevisionView** view, bool assembly);
    // The unit transform of the units, made and added to the instance graph on first use, becomes
    // CurrentUnitTransform; false when making it failed.
    bool UseUnitTransform(varnel_api::Result& out, RynkUnits units);
    // The properties and hidden user data of the node, attached to the owner.
    varnel_api::Result AttachNodeProperties(varnel_api::Result& out, RynkHierarchy* node, varnel60::AttribOwner* owner);
    // The view of the node a toolkit instance node places, converted here when the node has none yet
    // (message 5 when it cannot be had).
    varnel60::ProductRevisionView* PlacedNodeView(varnel_api::Result& out, RynkHierarchy* node);
    // The node's id to CurrentNodeName and to the node, for every converted assembly and part.
    void RegisterNode(int id, RynkHierarchy* node);
    // Takes the instance out of NodeInstanceMap (before it is deleted).
    void ForgetInstance(varnel60::Instance* instance);
    // The "RynFileName" user data of a file name (less its four-character extension), with a
    // "RynFileContext" value when a context is given.
    varnel60::UserData* MakeFileNameUserData(const varnel_api::String& fileName, const varnel_api::String* context);

    // Node conversions of their own families (properties, materials, mass, bounds, features).
    varnel_api::Result ConvertNodeProperties(varnel_api::Result& out, RynkHierarchy* node, varnel_api::Object* owner,
                                             varnel60::UserData*& properties, varnel60::UserData*& hidden);
    varnel_api::Result ConvertHiddenIdentifiers(varnel_api::Result& out, RynkHierarchy* node,
                                                varnel60::UserData*& hidden);
    // A new user value for the property (null for a kind the toolkit does not know), and its four kinds.
    varnel_api::Result ConvertPropertyValue(varnel_api::Result& out, RynkProperty* property,
                                            varnel60::UserValue*& value);
    varnel_api::Result ConvertStringProperty(varnel_api::Result& out, RynkProperty* property,
                                             varnel60::UserValue*& value);
    varnel_api::Result ConvertIntProperty(varnel_api::Result& out, RynkProperty* property,
                                          varnel60::UserValue*& value);
    varnel_api::Result ConvertRealProperty(varnel_api::Result& out, RynkProperty* property,
                                           varnel60::UserValue*& value);
    varnel_api::Result ConvertDateTimeProperty(varnel_api::Result& out, RynkProperty* property,
                                               varnel60::UserValue*& value);
    // The properties user data and the hidden one, and adding a value to either, made on first need.
    varnel60::UserData* MakeUserData(varnel_api::Result& out, bool hidden);
    varnel_api::Result AddUserValue(varnel_api::Result& out, varnel60::UserData*& data, bool hidden,
                                    varnel60::UserValue* value);
    bool IsSubNode(RynkHierarchy* node);
    // The general attribute `index` of an annotation, reference geometry, feature or model view, as a
    // child of the owner; nothing for an entity of another class or an attribute without a name.
    void ConvertGeneralAttribute(RynkEntity* entity, int index, varnel_api::Object* owner);
    // The "id=%d" application reference of a converted PMI entity (once per kind and id), or its "RynId"
    // user data; and that of a converted feature.
    void AddPMIIdentifier(varnel_api::Object* owner, RynkPMIEntity* entity);
    void AddFeatureIdentifier(varnel_api::Object* owner, RynkFeature* feature);
    varnel_api::Result ConvertNodeMaterials(varnel_api::Result& out, RynkHierarchy* node, varnel_api::Object* owner);
    // Converts and attaches one material; 1 when a material became the owner's material reference.
    int ConvertMaterial(RynkMaterial* material, RynkHierarchy* node, varnel_api::Object* owner,
                        varnel_api::Result& collected);
    varnel_api::Result ConvertMaterialToColour(varnel_api::Result& out, RynkMaterial* material,
                                               varnel60::Colour*& colour);
    varnel_api::Result ConvertMaterialToMaterial(varnel_api::Result& out, RynkMaterial* material,
                                                 varnel60::Material*& made);
    varnel_api::Result ConvertMassProperties(varnel_api::Result& out, RynkHierarchy* node, varnel_api::Object* owner);
    // Value properties without a parent, with one value and unit each (the centre: a position in metres).
    static varnel60::MassProperty* MakeMassProperty(double value, varnel60::Unit* unit,
                                                    const varnel60::ePropertyDeterminationEnum& determination);
    static varnel60::SurfaceArea* MakeSurfaceArea(double value, varnel60::Unit* unit,
                                                  const varnel60::ePropertyDeterminationEnum& determination);
    static varnel60::Volume* MakeVolume(double value, varnel60::Unit* unit,
                                        const varnel60::ePropertyDeterminationEnum& determination);
    static varnel60::Density* MakeDensity(double value, varnel60::Unit* unit,
                                          const varnel60::ePropertyDeterminationEnum& determination);
    static varnel60::LengthProperty* MakeLengthProperty(double value, varnel60::Unit* unit,
                                                        const varnel60::ePropertyDeterminationEnum& determination);
    static varnel60::MaterialThickness*
    MakeMaterialThickness(double value, varnel60::Unit* unit, const varnel60::ePropertyDeterminationEnum& determination);
    static varnel60::CentreOfMass* MakeCentreOfMass(double x, double y, double z, int lengthUnits,
                                                    const varnel60::ePropertyDeterminationEnum& determination);
    varnel_api::Result ConvertDefaultSortOrder(varnel_api::Result& out, RynkHierarchy* node,
                                               varnel60::StructureRevisionView* view);
    // The first of the part's box, its B-rep's box and the box of its kernel bodies (in metres, divided by
    // the unit factor) becomes the view's bound.
    void AddPartBound(RynkHierarchy* part, varnel60::ProductRevisionView* view, double unitFactor);
    // The wire's spline as a kernel B-curve in metres; `curve` is 0 when no usable curve was made. Only a
    // failed allocation of the knot arrays is an error.
    varnel_api::Result CreateKernelBCurve(RynkWire* wire, int& curve);
    // Inner knots within 1e-5 of an end knot go, where the curve allows it.
    static void RemoveClampedEndKnots(const gk_bcurve_sf_s& form, int curve);
    varnel_api::Result ConvertNodeFeatures(varnel_api::Result& out, RynkHierarchy* node,
                                           varnel60::ProductRevisionView* view);

    // Design features (DesignFeatures.cpp, DesignFeatureKinds.cpp). The metres-per-unit factor of the
    // node whose features are converted.
    double FeatureUnitFactor = 1.0;
#define RYN_FEATURE_CONVERTER(Name)                                                                          \
    varnel_api::Result Name(varnel_api::Result& out, RynkHierarchy* node, varnel60::ProductRevisionView* view, \
                            varnel60::FeatureDescriptions* descriptions, RynkFeature* feature);
    RYN_FEATURE_CONVERTER(ConvertFeature)
    RYN_FEATURE_CONVERTER(ConvertFeatureGroup)
    RYN_FEATURE_CONVERTER(ConvertHoleFeature)
    RYN_FEATURE_CONVERTER(ConvertThreadedFeature)
    RYN_FEATURE_CONVERTER(ConvertContinuousJoinFeature)
    RYN_FEATURE_CONVERTER(ConvertArcWeldFeature)
    RYN_FEATURE_CONVERTER(ConvertDatumFeature)
    RYN_FEATURE_CONVERTER(ConvertDiscreteJoinFeature)
    RYN_FEATURE_CONVERTER(ConvertResistanceWeldFeature)
    RYN_FEATURE_CONVERTER(ConvertSurfaceAddFeature)
    RYN_FEATURE_CONVERTER(ConvertAdhesiveFillFeature)
    RYN_FEATURE_CONVERTER(ConvertSurfaceWeldFeature)
#undef RYN_FEATURE_CONVERTER
#define RYN_FEATURE_COMMON(Name, Element)                                                                    \
    varnel_api::Result Name(varnel_api::Result& out, RynkHierarchy* node, varnel60::ProductRevisionView* view, \
                            RynkFeature* feature, Element* element);
    RYN_FEATURE_COMMON(ConvertDesignFeatureCommon, varnel60::DesignFeature)
    RYN_FEATURE_COMMON(ConvertContinuousJoinCommon, varnel60::DesignFeature)
    RYN_FEATURE_COMMON(ConvertDiscreteJoinCommon, varnel60::DesignFeature)
    RYN_FEATURE_COMMON(ConvertSurfaceAddCommon, varnel60::DesignFeature)
    RYN_FEATURE_COMMON(ConvertFeatureCommon, varnel60::Feature)
    RYN_FEATURE_COMMON(ConvertFeatureContent, varnel_api::Object)
#undef RYN_FEATURE_COMMON
    // The faces of a hole element (of the threaded feature when there is none): references owned by
    // `owner`, located from `element`.
    varnel_api::Result ConvertHoleElementFaces(varnel_api::Result& out, RynkHierarchy* node,
                                               varnel60::ProductRevisionView* view, RynkFeature* feature,
                                               RynkHoleElement* holeElement, varnel_api::Object* element,
                                               varnel_api::Object* owner);
    varnel_api::Result ConvertHoleElement(varnel_api::Result& out, RynkHierarchy* node,
                                          varnel60::ProductRevisionView* view, RynkFeature* feature,
                                          RynkHoleElement* element, varnel60::HoleFeature* hole);
    varnel_api::Result ConvertHolePosition(varnel_api::Result& out, RynkHolePosition* position,
                                           varnel60::HolePosition* made);
    varnel_api::Result ConvertThread(varnel_api::Result& out, RynkThread* thread, varnel60::Thread* made);
    varnel_api::Result ConvertLightweightRepresentation(varnel_api::Result& out, RynkTriStripSet* set,
                                                        varnel60::ArcWeldDesignFeature* weld);
    // A severity-2 warning naming the feature when the reference has a path that names no node.
    void CheckFeatureReference(varnel_api::Result& out, RynkHierarchy* node, RynkFeature* feature,
                               RynkPMIReference& reference);
};

// Adds the property to the group, makes the owner its owner and, for a product revision view or an
// annotation instance, refers the owner back to it. Nothing without a group or property.
void AddValidationProperty(varnel60::ValidationPropertyGroup* group, varnel60::Property* property,
                           varnel_api::Object* owner);

// The node a reference leads to from `node`: its last link's node, resolving the reference with the map
// when that has none. `out` receives the answer.
RynkHierarchy* ResolveReferenceTargetNode(RynkReference& reference, RynkHierarchy* node, RynkHierarchy*& out,
                                          const RynkReferenceMap* map);
// The last link's node, or `node` itself when the reference has no links.
RynkHierarchy* GetReferenceTargetNode(const RynkReference& reference, RynkHierarchy* node,
                                      RynkHierarchy*& out);
// The node of link `index`; null for an index outside the links or a link without a node.
RynkHierarchy* GetReferenceLinkNode(const RynkReference& reference, int index);
// As ResolveReferenceTargetNode, trying the node's parent when the node itself gives nothing.
RynkHierarchy* ResolveReferenceNode(RynkReference& reference, RynkHierarchy* node, RynkHierarchy*& out,
                                    const RynkReferenceMap* map);
void CollectModelViewAssociations(IntArrayMap& out, RynkHierarchy* node, const RynkReferenceMap* map);
// The indices of the node's associations whose first reference has the entity type, by its entity id.
void CollectAssociationsByType(IntArrayMap& out, RynkHierarchy* node, const RynkReferenceMap* map, int type);
// The first visibility of the usage's property group; null when there is none.
void FindVisibility(varnel60::StructureUsage* usage, varnel60::Visibility*& out);
// The container of that id among the PMI entities of the node, or of the node an instance places.
RynkPMIEntity* FindNodeContainer(RynkHierarchy* node, int id);
// A reference whose last link names no node, or that has only its path text, resolved against the node,
// then its parent.
void PrepareReference(RynkPMIReference& reference, RynkHierarchy* node, const RynkReferenceMap* map);

} // namespace rynadapter
