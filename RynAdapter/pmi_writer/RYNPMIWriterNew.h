#pragma once
#include <cstdint>
#include <memory>
#include <utility>

#include "pmi_writer/RYNPMIWriter.h"
#include "pmi_writer/TextSegment.h"
#include "ryntk/RynkReference.h"
#include "varnel/Containers.h"
#include "varnel/String.h"
#include "varnel60/Schema.h"

class RynkPMIEntity;
class RynkPMIAnnotation;
class RynkPMIFolder;
class RynkPMIModelView;
class RynkPMIAnnotationOutline;
class RynkPMIAnnotationOutlineStyle;
class RynkPMIGlyph;
class RynkPMIText;
class RynkPMITextFormat;
class RynkPMITextItem;
class RynkPMITextStyle;
class RynkPMIDimensionText;
class RynkPMIDimensionGeneralToleranceISO;
class RynkPMIFeatureControlFrame;
class RynkPMIFeatureControlFrameDatumGroup;
class RynkPMIFeatureControlFrameDatumReference;
class RynkPMIFeatureControlFrameIndicator;
class RynkPMIWeld;
class RynkPMILineWeld;
class RynkPMITableColumn;
class RynkPMITableRow;
class RynkPMITableCell;
class RynkPMITableMember;
class RynkPMITableValue;

namespace varnel_api
{
class Object;
}

namespace varnel60
{
class Annotation3D;
class Ann3DDisplay;
class Ann3DLeader;
class Ann3DText;
class Ann3DTextFormat;
class Ann3DTextItem;
class Ann3DTextStyle;
class GeometryComposition;
class Surface;
class Ann3DGroup;
class Ann3DInstance;
class Ann3DInstanceGroup;
class Ann3DIntersectionReference;
class AttribOwner;
class Circle;
class ConstructionGeometry;
class CoordinateSystem;
class Cylinder;
class DescriptionObject;
class Line;
class Plane;
class Point;
class GDEInstanceGroup;
class GDEReference;
class Geometry;
class IdObject;
class ProductView;
class Ann3DDimensionText;
class Ann3DUserDefinedSymbolText;
class Ann3DTableColumn;
class Ann3DTableRow;
class Ann3DTableCell;
class UserValue;
class Ann3DDimensionGeneralToleranceISO;
class Ann3DFCFToleranceCompartment;
class Ann3DFCFDatumGroup;
class Ann3DFCFDatumReference;
class Ann3DFCFIndicator;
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
    // A member entry of the folder, and the node association through which the import finds it.
    void AddFolderMember(RynkPMIFolder* folder, int code, int cadType, const RynkPMIReference& member);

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
    // The entities made, in conversion order, in a new array (none when the geometry holds nothing).
    varnel_api::Result ConvertConstructionGeometry(varnel60::ConstructionGeometry* geometry,
                                                   std::unique_ptr<varnel_api::Array<RynkPMIEntity*>>& out);
    // Each sets the entity once it is made.
    varnel_api::Result ConvertCoordinateSystem(varnel60::CoordinateSystem* system, RynkPMIEntity*& entity);
    varnel_api::Result ConvertReferencePoint(varnel60::Point* point, RynkPMIEntity*& entity);
    varnel_api::Result ConvertReferenceAxis(varnel60::Line* line, RynkPMIEntity*& entity);
    varnel_api::Result ConvertReferenceCircle(varnel60::Circle* circle, RynkPMIEntity*& entity);
    varnel_api::Result ConvertReferencePlane(varnel60::Plane* plane, RynkPMIEntity*& entity);
    varnel_api::Result ConvertReferenceCylinder(varnel60::Cylinder* cylinder, RynkPMIEntity*& entity);
    // Display state, id, references, user attributes, the maps and the model views waiting for it.
    varnel_api::Result ConvertReferenceGeometryAttributes(varnel_api::Object* element, RynkPMIEntity* entity);
    // The element's name when it converts, else the prefix and number.
    static void GetReferenceGeometryName(varnel60::DescriptionObject* element, const char* prefix,
                                         std::uint32_t number, varnel_api::String& out, RYNBase* reporter);
    // Units per metre of the node being written.
    double UnitsFactor() const;

    // Model views and what their occurrences show.
    varnel_api::Result ConvertModelView(varnel60::ProductView* view, RynkPMIModelView*& out);
    void AddOccurrenceReferences(varnel60::Occurrence* occurrence, RynkUnitHierarchy* node, RynkPMIReference& path,
                                 RynkPMIReference& modelViewRef, int viewVisible, double unitsFactor,
                                 varnel_api::Result& result);
    // False, and nothing made, when the toolkit gives no entity.
    bool CreatePartTransform(varnel60::Transform* transform, RynkUnitHierarchy* node, double unitsFactor,
                             RynkPMIReference* out);
    static int IsOccurrenceVisible(varnel60::StructureUsage* usage);
    int AddPartReferences(int code, varnel60::StructureUsage* usage, RynkPMIReference* modelViewRef,
                          RynkPMIReference* partTransform, int writeMembership);
    // The view's section, or null; why none was made goes into the result as a warning.
    RynkPMIEntity* ConvertSection(varnel60::ProductView* view, varnel_api::Result& result);

    // Outlines and their sides; always an empty result.
    varnel_api::Result ConvertOutline(varnel60::AnnotationOutline* from, RynkPMIAnnotationOutline* to);
    varnel_api::Result ConvertOutlineStyle(varnel60::Ann3DOutlineStyle* from, RynkPMIAnnotationOutlineStyle* to);

    // Colours as the toolkit takes them: "0x00" and blue, green, red in two hex digits each.
    static constexpr std::size_t kColourTextSize = 16;
    static void FormatColour(const double colour[4], char (&text)[kColourTextSize]);
    // Up to four values over `fill` for the components they do not give.
    static void FormatColour(const varnel_api::Array<double>& values, double fill, char (&text)[kColourTextSize]);
    // Toolkit line style of a line type; false, and the code unchanged, for Unset or an unknown type.
    static bool GetLineTypeCode(varnel60::eAnn3DLineType type, int& code);
    // The code unchanged when nothing matches.
    static void GetOriginAnchorCode(varnel60::eAnn3DOriginAnchorEnum anchor, int& code);
    // -1 for Unset or an unknown kind.
    static int GetOutlineEnumCode(varnel60::eAnn3DOutlineEnum outline);

    // Texts, their items and formats (Texts.cpp). On a pre-version-10 target every item is split into
    // runs of characters and single symbols, one toolkit item each.
    varnel_api::Result ConvertText(varnel60::Ann3DText* from, RynkPMIText* to);
    varnel_api::Result ConvertTextFormat(varnel60::Ann3DTextFormat* from, RynkPMITextFormat* to);
    // A text child made by `add` and filled from the host text; its result goes into `merged` when given.
    template <typename T>
    void ConvertTextChild(varnel60::Ann3DText* from, T* to, RynkPMIText* (T::*add)(), varnel_api::Result* merged)
    {
        if (!from)
            return;
        if (RynkPMIText* made = (to->*add)())
        {
            const varnel_api::Result converted = ConvertText(from, made);
            if (merged)
                merged->Merge(converted);
        }
    }
    varnel_api::Result ConvertTextItem(varnel60::Ann3DTextItem* from, RynkPMITextItem* to, int withContent);
    varnel_api::Result AddTextItem(varnel60::Ann3DTextItem* from, RynkPMIText* to, int& itemCount);
    varnel_api::Result ConvertTextSegments(varnel60::Ann3DTextItem* from, RynkPMIText* to, int& itemCount);
    static void SplitTextSegments(const varnel_api::String& text, varnel_api::Array<TextSegment>& segments);
    // Finite and within float range: what the toolkit's float fields can hold.
    static bool FitsFloat(double value);

    // Toolkit codes (TextCodes.cpp); false, and the code untouched, for Unset or a value without one.
    static bool GetTextSymbolCode(varnel60::eAnn3DTextSymbol symbol, int& code);
    static bool GetJustificationCode(varnel60::eTextJustificationType justification, int& code);
    static bool GetLineWeldSymbolCode(varnel60::eAnn3DLineWeldSymbol symbol, int& code);
    static bool GetLineWeldSupplementalSymbolCode(varnel60::eAnn3DLineWeldSupplementalSymbol symbol, int& code);
    static bool GetLineWeldFinishSymbolCode(varnel60::eAnn3DLineWeldFinishSymbol symbol, int& code);
    static bool GetUserValueDataTypeCode(varnel60::eUserValueDataType type, int& code);

    // The display's shared text attributes, placement, unit, outline and format (DisplayAttributes.cpp).
    varnel_api::Result ConvertDisplayAttributes(varnel60::Ann3DDisplay* display, RynkPMIAnnotation* entity);
    // A unit's name: its metre component's prefix and "meters", else its first general unit's prefix and
    // name; false when it is no unit or has neither.
    static bool UnitName(varnel_api::Object* unit, varnel_api::String& name);
    // One toolkit leader with every setting the host leader has (Leaders.cpp).
    varnel_api::Result ConvertLeader(varnel60::Ann3DLeader* leader, RynkPMIAnnotation* entity);

    // Text drawn as geometry, as glyphs of glyph sets (GlyphSets.cpp). A character becomes a glyph once
    // per glyph set and export. Warnings name characters whose values no float holds.
    varnel_api::Result ConvertTextGeometry(const varnel_api::Array<varnel60::GeometryComposition*>& compositions,
                                   RynkPMIAnnotation* entity, double unitsFactor, double textHeight);
    bool GetGlyphSetId(const varnel_api::String& name, int& id);
    int AddGlyphSetCharacter(int id, int character, RynkPMIGlyph* glyph);
    bool GlyphSetHasCharacter(int id, int character) const;

    // The kinds' own values.
#define KIND(C, Type, Counter, Format, Converter, Display)                                                   \
    varnel_api::Result Converter(varnel60::C* annotation, varnel60::Ann3DDisplay* display, RynkPMIEntity* entity);
#include "pmi_writer/PMIEntityKinds.def"
#undef KIND

    // The text attributes of a table member's display, as a text's (Texts.cpp).
    void ConvertMemberTextStyle(varnel60::Ann3DDisplay* from, RynkPMITextStyle* to, varnel_api::Result& result);
    // Tables (Tables.cpp). Warnings only: what does not convert is left out.
    varnel_api::Result ConvertTableColumn(varnel60::Ann3DTableColumn* from, RynkPMITableColumn* to);
    varnel_api::Result ConvertTableRow(varnel60::Ann3DTableRow* from, RynkPMITableRow* to);
    varnel_api::Result ConvertTableCell(varnel60::Ann3DTableCell* from, RynkPMITableCell* to);
    varnel_api::Result ConvertTableMemberDisplay(varnel60::Ann3DDisplay* from, RynkPMITableMember* to);
    varnel_api::Result ConvertTableValue(varnel60::UserValue* from, RynkPMITableValue* to);

    // Each coordinated entity of a marker (fastener, locator, measurement point, circle centre) as a text.
    template <typename H, typename T> void ConvertCoordinatedEntities(H* from, T* to, varnel_api::Result& result)
    {
        for (std::size_t i = 0; i < from->NumberOfCoordinatedEntities(); ++i)
            if (auto* text = from->GetCoordinatedEntity(i))
                if (auto* made = to->addCoordinatedEntity())
                    result.Merge(ConvertText(text, made));
    }

    // Note texts and symbol texts of a note or a user-defined symbol, at the host's indices.
    varnel_api::Result ConvertPlacedTexts(const varnel_api::Array<varnel60::Ann3DUserDefinedSymbolText*>& texts,
                                          RynkPMIEntity* entity);

    // Dimension parts other kinds share (Dimensions.cpp); mappers give false, the code untouched, for
    // Unset or a value without a code.
    // The text conversion's result goes into `merged` when one is given.
    void ConvertDimensionText(varnel60::Ann3DDimensionText* from, RynkPMIDimensionText* to,
                              varnel_api::Result* merged = nullptr);
    void ConvertGeneralToleranceISO(varnel60::Ann3DDimensionGeneralToleranceISO* from,
                                    RynkPMIDimensionGeneralToleranceISO* to);
    static bool GetDimensionStandardCode(varnel60::eAnn3DDimensionStandardType standard, int& code);
    static bool GetToleranceDisplayCode(varnel60::eAnn3DDimensionTolerance tolerance, int& code);
    // By the placement's text: "before", "above", "below", "after".
    static bool GetTextPlacementCode(varnel_api::String placement, int& code);

    // Parts of feature control frames (FeatureControlFrames.cpp). A compartment's datums go to slot 0
    // (primary), 1 (secondary) or 2 (tertiary).
    varnel_api::Result ConvertToleranceCompartment(varnel60::Ann3DFCFToleranceCompartment* from,
                                                   RynkPMIFeatureControlFrame* frame, int compartment);
    varnel_api::Result ConvertCompartmentDatums(varnel60::Ann3DFCFDatumGroup* from, RynkPMIFeatureControlFrame* frame,
                                                int compartment, int slot);
    varnel_api::Result ConvertDatumGroup(varnel60::Ann3DFCFDatumGroup* from, RynkPMIFeatureControlFrameDatumGroup* to);
    varnel_api::Result ConvertDatumReference(varnel60::Ann3DFCFDatumReference* from,
                                             RynkPMIFeatureControlFrameDatumReference* to);
    varnel_api::Result ConvertIndicator(varnel60::Ann3DFCFIndicator* from, RynkPMIFeatureControlFrameIndicator* to);
    static bool GetIndicatorCode(varnel60::eAnn3DFCFIndicatorEnum type, int& code);
    static bool GetIndicatorSymbolCode(varnel60::eAnn3DFCFIndicatorSymbolEnum symbol, int& code);
    static bool GetFCFModifierCode(varnel60::eAnn3DFCFModifier modifier, int& code);

    // Parts of welds (Welds.cpp).
    void ConvertWeldTexts(varnel60::Ann3DText* process, const varnel_api::Array<varnel60::Ann3DText*>& coordinated,
                          RynkPMIWeld* to, varnel_api::Result& result);
    void ConvertWeldSurfaceFinish(varnel60::LineWeld* weld, RynkPMILineWeld* to, varnel_api::Result& result);

    // Maps the conversions share (see the members below).
    varnel_api::Map<varnel60::Annotation3D*, RynkPMIEntity*> TargetAnnotationMap;
    // Annotation to its first instance, made once per document.
    varnel_api::Map<varnel_api::Object*, varnel60::Ann3DInstance*> OwnInstanceMap;
    varnel_api::Object* OwnInstanceRoot = nullptr;
    varnel_api::Map<varnel60::Annotation3D*, varnel60::ProductRevisionView*> AnnotationViewMap;
    varnel_api::Map<varnel60::Ann3DGroup*, varnel60::ProductRevisionView*> GroupViewMap;
    varnel_api::Map<varnel_api::String, RynkPMIFolder*> FolderNameMap;
    varnel_api::Map<varnel_api::Object*, RynkPMIFolder*> FolderObjectMap;
    // Groups whose members are written, with the folder they went into: a node converted again adds them
    // once, and every other node that shows the view gets them in its own folder.
    varnel_api::Map<std::pair<RynkPMIFolder*, varnel60::GDEInstanceGroup*>, bool> WrittenGroupMap;
    varnel_api::Map<varnel60::ProductView*, RynkPMIModelView*> ModelViewMap;
    varnel_api::Map<varnel60::Geometry*, varnel_api::Array<RynkPMIEntity*>*> PendingGeometryViewMap;
    varnel_api::Map<varnel_api::String, RynkPMIEntity*> DatumSymbolMap;
    // Owns its values; a key is recorded once, a later record replacing the earlier.
    varnel_api::Map<varnel60::IdObject*, ConvertedPMITargets*> IntersectionTargetMap;
    varnel_api::Map<varnel_api::String, int> GlyphSetNameMap;
    // Owns its arrays.
    varnel_api::Map<int, varnel_api::Array<int>*> GlyphCodeMap;

    // The text through ToRynkPMIString; false (nothing set) when it is empty or refused.
    bool ToToolkit(const varnel_api::String& text, RynkString& out);

    int GetExportReferences() const { return m_exportReferences; }
    int GetParallelToScreenAsProperty() const { return m_parallelToScreenAsProperty; }
    int GetPreventTextReorientation() const { return m_preventTextReorientation; }
    RYNWriter* GetOwner() const { return m_owner; }

private:
    void ReadOptions();
    void ConvertStyleParts(varnel60::Ann3DOutlineStyle* from, RynkPMIAnnotationOutlineStyle* to);
    // The attributes every text style shares; underline is passed since an item keeps its own as a text.
    enum class StyleOf
    {
        Text,
        Format,
        Display,
        Member
    };
    void ConvertTextStyle(varnel60::Ann3DTextStyle* from, RynkPMITextStyle* to, StyleOf kind,
                          const varnel60::eTextUnderlineType& underline, varnel_api::Result& result);
    // The display's triangle surfaces as one polygon glyph's data, placed in the display's frame.
    void ConvertPolygonGlyph(const varnel_api::Array<varnel60::Surface*>& surfaces, RynkPMIAnnotation* entity,
                             double unitsFactor, const varnel_api::Vector& O, const varnel_api::Vector& X,
                             const varnel_api::Vector& Y, const varnel_api::Vector& Z, varnel_api::Result& result);
    void ConvertCamera(varnel60::ViewControl* control, RynkPMIModelView* mv, double unitsFactor,
                       varnel_api::Result& result);
    // The location of the view's root occurrence, recorded on the group that the occurrence shows.
    void ConvertRootLocation(varnel60::ProductView* view);
    void ConvertOccurrences(varnel60::ProductView* view, RynkPMIModelView* mv, varnel_api::Result& result);
    // The path, id and type of an occurrence located in another file by its instance text.
    bool LocationReference(varnel60::Occurrence* occurrence, RynkPMIReference& path);
    RynkPMIEntity* MakeReferenceGeometry(varnel60::DescriptionObject* element, int type, NameCounter counter,
                                         const char* prefix);
    void ConvertReferenceDisplay(varnel_api::Object* element, RynkPMIEntity* entity);
    void LoadGlyphSets();
    void RecordTargets(varnel60::IdObject* key, const RynkPMIReference& first, const RynkPMIReference& second,
                       int code);
    // The annotation's own and its instance's references onto the entity.
    void ConvertAnnotationReferences(varnel60::Annotation3D* annotation, varnel60::Ann3DInstance* instance,
                                     RynkPMIEntity* entity);
    void LinkDatumTargets(varnel60::Annotation3D* symbol, varnel60::Ann3DInstance* instance, RynkPMIEntity* entity);
    // The instance of `annotation` in its document, else `fallback`.
    varnel60::Ann3DInstance* OwnInstance(varnel60::Annotation3D* annotation, varnel60::Ann3DInstance* fallback);
    void LinkDatumFeatureSymbols(varnel60::Annotation3D* frame, varnel60::Ann3DInstance* instance,
                                 RynkPMIEntity* entity);
    // Whether the entity was made under the target node.
    bool InTargetNode(RynkPMIEntity* entity) const;
    // The folder made for the group under the target node; else, with anyNode, the first made for it.
    RynkPMIFolder* FolderMadeFor(varnel_api::Object* group, bool anyNode);
    // The view's model view, converted now (without section or occurrences) when it has none; null, with
    // a warning, when the toolkit gives none.
    RynkPMIModelView* FolderModelView(varnel60::ProductView* view, varnel_api::Result& result);
    // Whether "adapters/RYN/export/CreatePMIFrame" asks for tessellated frames.
    bool FramesWanted() const;

    int m_exportReferences = 1;
    int m_parallelToScreenAsProperty = 0;
    int m_preventTextReorientation = 0;
};

} // namespace rynadapter
