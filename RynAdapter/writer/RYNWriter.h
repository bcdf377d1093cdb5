#pragma once
#include <cstdint>
#include <ctime>
#include <functional>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "common/PointerMap.h"
#include "common/RYNBase.h"
#include "ryntk/RynkString.h"
#include "varnel/Containers.h"
#include "varnel/Geometry.h"
#include "varnel/Object.h"
#include "varnel/Result.h"
#include "varnel/String.h"
#include "varnel60/Schema.h"
#include "writer/FileNameRegistry.h"
#include "writer/LoggedPointerMap.h"

class RynkBrep;
class RynkCounterBore;
class RynkCounterSink;
class RynkFeature;
class RynkFeatureGroup;
class RynkHoleComponent;
class RynkHoleElement;
class RynkHolePosition;
class RynkResistanceWeldFeature;
class RynkSurfaceWeldFeature;
class RynkThread;
class RynkCrosshatchPattern;
class RynkEntityList;
class RynkFace;
class RynkPointSet;
class RynkXYZCurve;
class RynkEntity;
class RynkPMIAnnotation;
class RynkEntityStack;
class RynkHierarchy;
class RynkMaterial;
class RynkEntity;
class RynkPart;
class RynkPMIEntity;
class RynkPMIReference;
class RynkProperty;
class RynkReference;
class RynkReference;
class RynkTexImage;
class RynkTexImageDescription;
class RynkTransform;
class RynkUnitHierarchy;

namespace rynadapter
{

class RYNPMIWriterNew;

// Casts that give null for a null object or one of another class.
varnel60::ProductRevisionView* AsView(varnel_api::Object* object);
varnel60::Instance* AsInstance(varnel_api::Object* object);

// A host text as the toolkit takes it.
RynkString ToolkitText(varnel_api::String text);

// The walk merges several results per placement, nearly all of them empty.
inline void MergeInto(varnel_api::Result& into, const varnel_api::Result& step)
{
    if (step.NumberOfErrors() != 0)
        into.Merge(step);
}

// The options the writer reads once, at construction.
struct ExportOptionWords
{
    // 7 USE_NAME, 8 USE_ATTRIBUTE, 9 USE_USERDATA, 10 USE_HIERARCHYATTRIBUTE.
    std::uint32_t nodeNaming = 7;
    std::uint32_t entityAttributes = 0;
    // 0 name only, 1 VERBATIM, 2 EMBED.
    std::uint32_t textureMode = 0;
};

// How nodes and files are named, read once at construction.
struct NamingOptions
{
    varnel_api::String nodeAttribute = "name";
    varnel_api::Array<varnel_api::String> nodeUserData;
    // 6 USE_NODENAME, 7 USE_NAME, 8 USE_ATTRIBUTE, 9 USE_USERDATA.
    int fileMethod = 6;
    varnel_api::String fileAttribute = "name";
    varnel_api::Array<varnel_api::String> fileUserData;
    // 11 NEVER, 12 IF_REQUIRED, 13 ALWAYS, 14 PART_ONLY.
    int appendType = 11;
    varnel_api::String partSuffix = "_prt";
    varnel_api::String assemblySuffix = "_asm";
    bool cleanse = false;
    varnel_api::String cleansingSet;
    bool numbered = true;
    // -1 when the file format option is not defined.
    int fileFormat = -1;
};

NamingOptions ReadNamingOptions(ConfigOptionList* options);

// A part node to be made: its name, version and instance number.
struct NodeRequest
{
    varnel_api::String name;
    std::uint32_t version = 0;
    std::int32_t instanceNumber = -1;
};

// What colours a node, else its material: the occurrence's, else the instance's, else the view's.
struct NodeAppearance
{
    static NodeAppearance Of(varnel60::Occurrence* occurrence, varnel60::Instance* instance,
                             varnel60::ProductRevisionView* view);
    varnel_api::Array<varnel60::Colour*> colours;
    varnel60::Material* material = nullptr;
    varnel60::MaterialSpecification* specification = nullptr;
};

// Where the file header properties take the user's name and the time from; tests give their own.
struct HeaderPropertySource
{
    // Fills the buffer with the login name; false when there is none or it does not fit.
    bool (*userName)(char* buffer, std::size_t size);
    std::time_t (*now)();
};

// The warning for an object of a class that a conversion does not take: `what` names the conversion.
void WarnUnexpectedObject(const char* what, const varnel_api::Object* object);
// An object as messages name it: its class, and its id when it has one.
varnel_api::String ObjectLabel(const varnel_api::Object* object);

// Turns one VARNEL object into a tree of toolkit nodes. One per Write request.
class RYNWriter : public RYNBase
{
public:
    using IdTypeMap = varnel_api::Map<int, varnel_api::String>;
    // The nodes registered for one view's instances or occurrences. A usage without a node of its own
    // shares the node of the first equivalent one in key order: `alike` finds it without a scan. It
    // buckets the entries by a hash that equivalent usages share, and is filled at the first look-up
    // that needs it, so exports that never need one pay nothing.
    template <typename Key> struct RegisteredNodes
    {
        varnel_api::Map<Key*, RynkHierarchy*> own;
        std::unordered_map<std::size_t, std::map<Key*, RynkHierarchy*>> alike;
        bool indexed = false;
    };
    using InstanceNodes = RegisteredNodes<varnel60::Instance>;
    using OccurrenceNodes = RegisteredNodes<varnel60::Occurrence>;
    using ObjectArray = varnel_api::Array<varnel_api::Object*>;
    using PropertyArray = varnel_api::Array<varnel60::Property*>;

    RYNWriter(ConfigOptionList* options, MessageLog* log);
    RYNWriter(const RYNWriter&) = delete;
    RYNWriter& operator=(const RYNWriter&) = delete;
    ~RYNWriter();

    // The whole export of one object. The root comes back with one reference for the caller, or null
    // when nothing was made.
    varnel_api::Result Export(varnel_api::Object* object, RynkUnitHierarchy*& root);

    // Services for the conversions and the PMI writer.
    std::uint32_t GetUnits() const { return m_currentUnits; }
    varnel_api::Map<varnel_api::String, RynkHierarchy*>* GetNodesByName() const { return m_nodesByName; }
    varnel_api::Map<varnel60::ProductRevisionView*, RynkUnitHierarchy*>* GetPRVNodes() { return &m_prvNodes; }
    RynkHierarchy* FindInstanceNode(varnel_api::Object* instance) const;
    int GetPartAuthoringMode() const { return m_partAuthoringMode; }
    varnel_api::Result GetPartInstanceOccurrence(varnel_api::Object* object,
                                                 varnel60::ProductRevisionView*& view,
                                                 varnel60::Instance*& instance,
                                                 varnel60::Occurrence*& occurrence);
    varnel_api::Object* GetInstancePart(varnel60::StructureUsage* usage) const;
    varnel_api::Object* GetOccurrenceInstance(varnel60::Occurrence* occurrence) const;
    varnel_api::Object* GetOccurrencePart(varnel60::Occurrence* occurrence) const;
    void GetGDEReferenceLocator(varnel60::GDEReference* reference, varnel60::LocatorRef*& locator,
                                bool follow) const;
    varnel_api::Result GetModelViews(varnel60::ProductRevisionView* view, ObjectArray*& views);
    int SetPMIEntityId(varnel_api::Object* object, RynkPMIEntity* entity, int& groupCounter,
                       int& entityCounter);
    static bool GetIdFromApplicationRef(varnel_api::Object* object, int& id);
    // The sub-type code of the element's sub-type text; `code` stays for a text not listed.
    static varnel_api::Result GetFeatureSubType(varnel_api::Result& out, varnel60::Managed* element, int& code);
    static varnel_api::String GetUserValue(varnel_api::Object* object, const varnel_api::String& dataName,
                                           const varnel_api::String& valueTitle);
    static int GetReservedPropertyCode(const varnel_api::String& name);

    // PMI references. The entity type code of a type name (99 for names it does not know) and of a
    // referenced object.
    static int GetReferenceEntityType(const varnel_api::String& typeName);
    static int GetObjectEntityType(varnel_api::Object* object);
    // Appends links from just below the ancestor (or from the root when it is not above) down to the
    // descendant; the reference's link count afterwards.
    static int BuildReferencePath(RynkHierarchy* ancestor, RynkHierarchy* descendant, RynkReference& reference);
    // The path text of those links; its length.
    static int GetReferencePathString(RynkHierarchy* ancestor, RynkHierarchy* descendant, RynkString& out);
    // The reference's path, and with `full` its entity type and id. True when the target was recognised.
    bool ConvertGDEReference(varnel60::GDEReference* reference, RynkPMIReference& out, int full,
                             RynkUnitHierarchy*& target, int& groupCounter, int& entityCounter, int targetId);
    // Always true.
    bool AddGDEReferencePath(varnel60::GDEReference* reference, varnel60::LocatorRef* locator,
                             RynkPMIReference& out, RynkUnitHierarchy*& target);
    bool ConvertLocatorRef(varnel60::LocatorRef* locator, RynkPMIReference& out, RynkUnitHierarchy*& target,
                           int full, int& groupCounter, int& entityCounter, int targetId);

    // The type set of the node whose PMI is being converted (the PMI writer's SetTarget stores it).
    void SetAssociativeUpdateTypeSet(IdTypeMap* typeSet) { m_typeSet = typeSet; }
    IdTypeMap* GetAssociativeUpdateTypeSet() const { return m_typeSet; }
    const IdTypeMap& GetAssociativeUpdateTypes() const { return m_associativeUpdateTypes; }

    // Node names and file names.
    varnel_api::String GetNodeName(varnel_api::Object* object) const;
    varnel_api::String GetObjectName(varnel_api::Object* object) const;
    static varnel_api::String GetAttributeText(varnel_api::Object* object, const varnel_api::String& attribute);
    static varnel_api::String GetUserDataText(varnel_api::Object* object,
                                              const varnel_api::Array<varnel_api::String>& tokens);
    // Whether the node is saved as a file of its own; drops the node's file-creation mark where the file
    // format decides alone.
    bool NodeGetsOwnFile(RynkHierarchy* node) const;
    // The next file name for the node, or empty when its base name is empty.
    varnel_api::String MakeNodeFileName(RynkHierarchy* node, varnel_api::Object* object);

    // User data into properties (appended to `properties`, made on first need; the caller owns it and
    // its properties) and hidden identifiers (set on the node).
    varnel_api::Result ConvertUserDataProperties(varnel_api::Object* object,
                                                 varnel_api::Array<RynkProperty*>*& properties,
                                                 RynkHierarchy* node);
    // Hidden identifiers by code, in the order the values give them.
    using HiddenIdentifiers = std::vector<std::pair<int, RynkString>>;
    // With `identifiers`, hidden identifiers are gathered there instead of set on the node.
    varnel_api::Result ConvertUserData(varnel60::UserData* data, varnel_api::Array<RynkProperty*>*& properties,
                                       RynkHierarchy* node, bool inherited = false,
                                       HiddenIdentifiers* identifiers = nullptr);
    varnel_api::Result ConvertUserValue(varnel60::UserValue* value, RynkProperty*& property,
                                        RynkHierarchy* node, bool inherited = false,
                                        HiddenIdentifiers* identifiers = nullptr);

    // Length units, sort order and mass properties of the view's property groups onto its node.
    varnel_api::Result ConvertPropertyGroups(varnel60::ProductRevisionView* view, RynkUnitHierarchy* node);
    // Toolkit unit codes; 0 when not recognised. A null unit sets 0 for length and leaves a mass code.
    static void GetLengthUnitCode(varnel60::Unit* unit, int& code);
    static void GetMassUnitCode(varnel60::Unit* unit, int& code);
    static bool GetMassComponentCode(varnel60::GeneralUnitComponent* component, int& code);
    static bool IsMassUnit(varnel60::Unit* unit);
    // Mass per volume.
    static bool IsDensityUnit(varnel60::Unit* unit);

    // File header properties.
    void AddFileHeaderProperties(RynkHierarchy* node, varnel_api::String fileName);
    bool IsMetadataKeyKept(const varnel_api::String& key) const;
    static void SetHeaderPropertySource(const HeaderPropertySource* source);

    // The Part's "Ryn File Name" user data, made or updated.
    static void SetRynFileNameUserData(varnel_api::Object* part, const varnel_api::String& fileName);

    // Appearance, units and transforms.
    varnel_api::Result ConvertMaterial(varnel60::Material* material, RynkMaterial*& out,
                                       varnel60::MaterialSpecification* specification);
    varnel_api::Result ConvertColour(varnel60::Colour* colour, RynkMaterial*& out,
                                     varnel60::MaterialSpecification* specification);
    // Null when the texture has no image to give; an image file that cannot be read is a warning in `result`.
    RynkTexImage* ConvertTexture(varnel60::Texture* texture, varnel60::EntityTexture* entityTexture,
                                 varnel_api::Result* result = nullptr);
    RynkCrosshatchPattern* GetCrosshatchPattern(varnel60::CrosshatchPatternDefinition* definition);
    // `source` is the object the placement came from, named when it cannot be written.
    varnel_api::Result ConvertTransform(const varnel_api::Transf& transform, RynkTransform*& out,
                                        const varnel_api::Object* source = nullptr);
    // The same for the sixteen numbers of a transform, row by row, as the document holds them.
    varnel_api::Result ConvertMatrix(const double* rowMajor, RynkTransform*& out,
                                     const varnel_api::Object* source);
    static varnel_api::Result GetUnitsPerMetre(std::uint32_t units, double& factor);

    // Validation values: the properties of an owner (null when it has none), the version match of a
    // property with a node (which may set the node's version), and the three values of an annotation.
    const PropertyArray* GetValidationProperties(varnel_api::Object* owner) const;
    bool MatchValidationVersion(RynkHierarchy* node, varnel60::Property* property);
    bool AddValidationLength(varnel_api::Object* annotation, varnel60::ValidationLength* property,
                             RynkPMIAnnotation* target);
    bool AddValidationArea(varnel_api::Object* annotation, varnel60::ValidationSurfaceArea* property,
                           RynkPMIAnnotation* target);
    bool AddValidationCentroid(varnel_api::Object* annotation, varnel60::ValidationCentroid* property,
                               RynkPMIAnnotation* target);

    // Curves as polylines: each appends its points (times `scale`) to `points`, adds them to `count`, and
    // appends `count` to `breaks`. A null curve appends nothing; a curve with coordinates that are not
    // finite gives an error and appends nothing.
    varnel_api::Result SampleBSplineCurve(double scale, varnel60::BSplineCurve* curve, varnel_api::Array<double>& points,
                                          varnel_api::Array<int>& breaks, int& count);
    varnel_api::Result SampleCircle(double scale, varnel60::Circle* curve, varnel_api::Array<double>& points,
                                    varnel_api::Array<int>& breaks, int& count);
    varnel_api::Result SampleEllipse(double scale, varnel60::Ellipse* curve, varnel_api::Array<double>& points,
                                     varnel_api::Array<int>& breaks, int& count);
    varnel_api::Result SampleLine(double scale, varnel60::Line* curve, varnel_api::Array<double>& points,
                                  varnel_api::Array<int>& breaks, int& count);
    varnel_api::Result SamplePolyLine(double scale, varnel60::PolyLine* curve, varnel_api::Array<double>& points,
                                      varnel_api::Array<int>& breaks, int& count);

    // General attributes: one onto an annotation, reference geometry or feature (others take none), and
    // the text of its unit appended to `out`.
    varnel_api::Result ConvertGeneralAttribute(int index, varnel60::GeneralAttribute* attribute, RynkEntity* entity);
    static void ConvertGeneralAttributeUnit(varnel60::Unit* unit, varnel_api::String& out);

    // State the walk and the conversions keep.
    const ExportOptionWords& GetOptionWords() const { return m_optionWords; }
    std::uint32_t GetUnitsOption() const { return m_unitsOption; }
    void SetUnits(std::uint32_t current, std::uint32_t parent)
    {
        m_currentUnits = current;
        m_parentUnits = parent;
    }
    int GetAuthorMode() const { return m_authorMode; }
    varnel_api::Object* GetDocumentRoot() const { return m_documentRoot; }
    RYNPMIWriterNew* GetPMIWriter() const { return m_pmiWriter; }
    varnel_api::Map<varnel_api::String, varnel60::MappingGeometry*>& GetMappingGeometryMap()
    {
        return m_mappingGeometryMap;
    }
    int GetMetadataFilterMode() const { return m_metadataFilterMode; }
    const varnel_api::Array<varnel_api::String>& GetMetadataKeys() const { return m_metadataKeys; }
    const varnel_api::Array<varnel_api::String>& GetGeometryShareNames() const
    {
        return m_geometryShareNames;
    }
    RynkEntityStack* GetGeometryShareStack() const { return m_geometryShareStack; }

    // The PMI registries, filled by the PMI writer.
    // The instance an annotation or a composite group was converted through.
    varnel_api::Map<varnel_api::Object*, varnel60::GDEInstance*> GDEInstanceMap;
    varnel_api::Map<varnel60::Annotation3D*, RynkPMIEntity*> AnnotationEntityMap;
    varnel_api::Map<varnel_api::Object*, RynkPMIEntity*> GroupEntityMap;
    varnel_api::Map<varnel60::Geometry*, RynkPMIEntity*> GeometryEntityMap;
    varnel_api::Map<RynkPMIEntity*, RynkUnitHierarchy*> EntityNodeMap;

private:
    // Numbers of the nodes of one name, answering "used?" without a scan however many share the name.
    // They mostly come in rising order: those are a sorted list, a set holds the others.
    struct NumberRecord
    {
        std::vector<int> rising;
        std::unordered_set<int> others;
        // The name it is kept under among the numbers by name (none for the numbers handed out).
        const std::u16string* name = nullptr;
        bool Contains(int number) const;
        void Insert(int number);
    };

    // The structure walk.
    varnel_api::Result ConvertDocument(varnel60::Document* document, RynkHierarchy*& node);
    varnel_api::Result ConvertProductDef(varnel60::ProductDef* definition, RynkHierarchy*& node);
    varnel_api::Result ConvertInstanceGraph(varnel60::InstanceGraph* graph, RynkHierarchy*& node);
    varnel_api::Result ConvertProductView(varnel60::ProductView* view, RynkHierarchy*& node);
    varnel_api::Result MakeGroupNode(const varnel_api::Array<RynkHierarchy*>& children,
                                     varnel_api::Object* owner, RynkHierarchy*& node);
    // A part for the own representations of a document or definition, numbered as its owner.
    varnel_api::Result ConvertOwnRepresentations(varnel_api::Object* owner,
                                                 varnel_api::Array<RynkHierarchy*>& children);
    varnel_api::Result
    ConvertGroup(const char* kind, varnel_api::Object* owner, bool startsView,
                 const std::function<varnel_api::Result(varnel_api::Array<RynkHierarchy*>&)>& collect,
                 RynkHierarchy*& node);
    // Merges the step's result and keeps the child; false once the collected result failed.
    static bool TakeChild(varnel_api::Result& result, const varnel_api::Result& step, RynkHierarchy* child,
                          varnel_api::Array<RynkHierarchy*>& children);
    varnel_api::Result ConvertStructure(varnel_api::Object* object, RynkHierarchy*& node);
    varnel_api::Result ConvertStructureInUnits(varnel_api::Object* object, RynkHierarchy*& node);
    varnel_api::Result ConvertNode(varnel_api::Object* object, RynkHierarchy*& node);
    void ConvertOccurrenceOverrides(varnel60::ProductRevisionView* view, RynkHierarchy* node);
    // Materials that apply below the node along the reference: of the colours, else of the materials.
    void AddPathMaterials(const NodeAppearance& appearance, const varnel_api::Array<varnel60::Material*>& materials,
                          varnel60::MaterialSpecification* specification, const RynkReference& reference,
                          RynkHierarchy* node);
    // `view` is the walk's view of the object: an instance's part, which the walk has already resolved.
    varnel_api::Result ConvertNodeTransforms(varnel60::Instance* instance, varnel60::Occurrence* occurrence,
                                             bool ownTransform, varnel60::ProductRevisionView* view,
                                             RynkHierarchy* node);
    varnel_api::Result ConvertNodePMI(varnel60::ProductRevisionView* view, RynkUnitHierarchy* node);

    // Transforms of usages.
    varnel60::Transform* GetTransformObject(varnel60::StructureUsage* usage) const;
    varnel_api::Result GetUsageTransformContent(varnel60::StructureUsage* usage, varnel_api::Transf& out,
                                                bool useStored) const;
    varnel_api::Result GetInstanceTransformContent(varnel60::Instance* instance,
                                                   varnel_api::Transf& out) const;
    varnel_api::Result GetOccurrenceTransform(varnel60::Occurrence* occurrence, varnel_api::Transf& out,
                                              bool useStored) const;
    varnel_api::Result StoreOccurrenceTransform(varnel60::Occurrence* occurrence,
                                                varnel60::Transform* transform);
    varnel_api::Result ConvertUsageTransform(varnel60::Transform* transform, RynkTransform*& out);

    // The node registry and structural equivalence.
    void RegisterNode(varnel_api::Object* object, RynkHierarchy* node, varnel_api::Result& result);
    void RegisterInstanceNode(varnel60::Instance* instance, RynkHierarchy* node, varnel_api::Result& result);
    void RegisterOccurrenceNode(varnel60::Occurrence* occurrence, RynkHierarchy* node,
                                varnel_api::Result& result);
    template <typename Key>
    void RegisterInViewMap(varnel_api::Map<varnel60::ProductRevisionView*, RegisteredNodes<Key>*>& maps,
                           varnel60::ProductRevisionView* view, Key* key, RynkHierarchy* node,
                           varnel_api::Result& result);
    // The node of the first registered usage in key order that `equivalent` holds for, or null.
    template <typename Key, typename Equivalent>
    RynkHierarchy* FindEquivalentNode(RegisteredNodes<Key>& nodes, Key* key, Equivalent equivalent) const;
    void RegisterViewNode(varnel60::ProductRevisionView* view, RynkHierarchy* node);
    void ClearViewRegistry();
    bool FindConvertedNode(varnel_api::Object* object, RynkHierarchy*& node);
    // The same for an object already taken apart by GetPartInstanceOccurrence.
    bool FindConvertedNode(varnel60::ProductRevisionView* view, varnel60::Instance* instance,
                           varnel60::Occurrence* occurrence, RynkHierarchy*& node) const;
    bool FindViewNode(varnel60::ProductRevisionView* view, RynkHierarchy*& node) const;
    bool FindInstanceNodeFor(varnel60::Instance* instance, RynkHierarchy*& node) const;
    // The same where `view` is known to be the instance's part (null when that is no view).
    bool FindInstanceNodeIn(varnel60::ProductRevisionView* view, varnel60::Instance* instance,
                            RynkHierarchy*& node) const;
    bool FindOccurrenceNode(varnel60::Occurrence* occurrence, RynkHierarchy*& node) const;
    bool InstancesEquivalent(varnel60::Instance* a, varnel60::Instance* b) const;
    // Hashes that usages equivalent by the functions here share (unequal ones mostly do not).
    std::size_t EquivalenceHash(varnel60::Instance* instance) const;
    std::size_t EquivalenceHash(varnel60::Occurrence* occurrence) const;
    bool InstanceStandsForOccurrence(varnel60::Instance* instance, varnel60::Occurrence* occurrence) const;
    bool InstanceMatchesView(varnel60::ProductRevisionView* view, varnel60::Instance* instance) const;
    bool OccurrencesEquivalent(varnel60::Occurrence* a, varnel60::Occurrence* b) const;
    bool OccurrenceMatchesView(varnel60::ProductRevisionView* view, varnel60::Occurrence* occurrence) const;
    bool NamesMatch(varnel_api::Object* a, varnel_api::Object* b, varnel60::ProductRevisionView* view) const;
    varnel_api::Object* GetUsageRepresentation(varnel60::StructureUsage* usage, long index) const;
    varnel_api::Object* GetRepresentationURIObject(varnel60::StructureUsage* usage, long index) const;
    int GetInstanceNumber(varnel_api::Object* object, const varnel_api::String& name);
    void NoteInstanceNumber(const varnel_api::String& name, int number);
    // The record of the numbers of the nodes of a name, made when there is none.
    NumberRecord* NumberRecordFor(const varnel_api::String& name);
    bool IsInstanceNumberUsed(const varnel_api::String& name, int number) const;
    int GetVersionNumber(varnel_api::Object* object) const;

    // Assembly, part and instance nodes.
    bool IsAssembly(varnel_api::Object* object) const;
    bool IsViewAssembly(varnel60::ProductRevisionView* view) const;
    bool IsInstanceAssembly(varnel60::Instance* instance) const;
    bool IsOccurrenceAssembly(varnel60::Occurrence* occurrence) const;
    varnel_api::Result ConvertAssembly(varnel_api::Object* object, RynkHierarchy*& node);
    varnel_api::Result ConvertRepsToAssembly(varnel_api::Object* object, RynkHierarchy*& node);
    varnel_api::Result ConvertSubNodeParts(varnel60::ProductRevisionView* view, RynkHierarchy* assembly);
    varnel_api::Result ConvertAssemblyChildren(varnel_api::Object* object,
                                               varnel60::ProductRevisionView* view,
                                               varnel60::Occurrence* occurrence, RynkHierarchy* assembly);
    varnel_api::Result ConvertPart(varnel_api::Object* object, RynkHierarchy*& node);
    varnel_api::Result ConvertRepsToPart(varnel_api::Object* object, RynkHierarchy*& node,
                                         varnel_api::String name, int& instanceNumber);
    // Warnings about the view's settings go to `result`.
    RynkHierarchy* CreatePartNode(const NodeRequest& request, varnel60::ProductRevisionView* view,
                                  bool forcePart, varnel_api::Result& result);
    RynkPart* GetContentPartNode(RynkHierarchy* node, const NodeRequest& request,
                                 varnel60::Representation* representation);
    // An instance of `shared`, the node FindConvertedNode found for the object taken apart as given.
    varnel_api::Result MakeInstanceNode(varnel_api::Object* object, RynkHierarchy* shared,
                                        varnel60::ProductRevisionView* view, varnel60::Instance* instance,
                                        varnel60::Occurrence* occurrence, RynkHierarchy*& node);
    // Colours, else the material, of a node: set as its material or added as attributes.
    varnel_api::Result ApplyAppearance(const NodeAppearance& appearance, RynkHierarchy* node);
    varnel_api::Result AddUserDataProperties(varnel_api::Object* object, RynkHierarchy* node);
    // Keeps a made node alive for the writer's registries, whatever becomes of the tree.
    void Hold(RynkHierarchy* node);
    void SetViewUnits(varnel60::ProductRevisionView* view, RynkHierarchy* node);
    void AddNodeName(const varnel_api::String& name, int id, RynkHierarchy* node);
    void ApplyViewSettings(varnel60::ProductRevisionView* view, RynkHierarchy* node,
                           varnel_api::Result& result);
    void AddSubNodeProperty(RynkHierarchy* node, int first, int setting);
    varnel_api::Result GetRepresentationHandles(varnel60::Representation* representation,
                                                const varnel60::eRepresentationFormatType& format,
                                                varnel_api::Array<varnel_api::Handle>& handles);
    varnel_api::Result GetRepresentationEntities(varnel60::Representation* representation,
                                                 varnel_api::Array<RynkEntity*>& entities);
    static varnel60::eRepresentationFormatType
    GetRepresentationFormat(varnel60::Representation* representation);

    // Conversions that other parts of the writer complete later; each does the least the walk needs.
    varnel_api::Result ConvertFeatures(varnel60::ProductRevisionView* view, RynkHierarchy* node);
    // Design features (DesignFeatures.cpp, DesignFeatureKinds.cpp). Pending references: those of a
    // feature that its kind did not take, for the common part.
    using PendingReferences = std::vector<varnel60::GDEReference*>;
    varnel_api::Result FindFeatureDescriptions(varnel_api::Result& out, varnel60::ProductRevisionView* view,
                                               ObjectArray*& descriptions);
    varnel_api::Result ConvertFeatureDescriptions(varnel_api::Result& out, varnel60::FeatureDescriptions* descriptions,
                                                  RynkHierarchy* node);
    varnel_api::Result ConvertFeatureGroup(varnel_api::Result& out, varnel60::FeatureDescriptions* descriptions,
                                           RynkFeatureGroup* group, RynkHierarchy* node);
    varnel_api::Result ConvertFeatureList(varnel_api::Result& out, varnel60::FeatureDescriptions* descriptions,
                                          RynkEntityList* list, RynkHierarchy* node);
    varnel_api::Result FinishFeature(varnel_api::Result& out, varnel60::Feature* element, RynkFeature* feature,
                                     RynkHierarchy* node, PendingReferences& pending);
    varnel_api::Result FinishDesignFeature(varnel_api::Result& out, varnel60::DesignFeature* element,
                                           RynkFeature* feature, RynkHierarchy* node, PendingReferences& pending);
    varnel_api::Result ConvertFeatureCommon(varnel_api::Result& out, varnel_api::Object* element, RynkFeature* feature,
                                            RynkHierarchy* node, PendingReferences& pending);
    // By the element's sub-type when it is one of `codes`, else by class.
    static RynkFeature* MakeFeature(varnel60::Managed* element, std::initializer_list<int> codes, int classId);
    static varnel_api::String FeatureLabel(varnel_api::Object* element);
    // The reference as a toolkit reference from the node; false when its target does not resolve.
    bool ConvertFeatureReference(varnel60::GDEReference* reference, RynkHierarchy* node, RynkPMIReference& out);
    // The label and polylines of a user-defined symbol instance.
    void ConvertFeatureSymbol(varnel_api::Result& out, varnel60::GDEReference* reference, RynkFeature* feature,
                              double factor);
    // A pending reference that an entity reference locates and that names a face: its id and path, and
    // it leaves the pending references.
    bool TakeFaceReference(varnel_api::Object* entity, RynkHierarchy* node, PendingReferences& pending, int& id,
                           RynkString& path);
    varnel_api::Result AddHoleElementFace(varnel_api::Result& out, varnel_api::Object* entity, RynkHierarchy* node,
                                          RynkHoleElement*& element, PendingReferences& pending);
    varnel_api::Result ConvertHoleFeature(varnel_api::Result& out, varnel60::HoleFeature* element,
                                          RynkFeature*& feature, RynkHierarchy* node, PendingReferences& pending);
    varnel_api::Result ConvertThreadedFeature(varnel_api::Result& out, varnel60::ThreadedFeature* element,
                                              RynkFeature*& feature, RynkHierarchy* node, PendingReferences& pending);
    varnel_api::Result ConvertContinuousJoin(varnel_api::Result& out, varnel60::ContinuousJoinDesignFeature* element,
                                             RynkFeature*& feature, RynkHierarchy* node);
    varnel_api::Result ConvertArcWeld(varnel_api::Result& out, varnel60::ArcWeldDesignFeature* element,
                                      RynkFeature*& feature, PendingReferences& pending);
    varnel_api::Result ConvertDatumFeature(varnel_api::Result& out, varnel60::DatumDesignFeature* element,
                                           RynkFeature*& feature, RynkHierarchy* node);
    varnel_api::Result ConvertDiscreteJoin(varnel_api::Result& out, varnel60::DiscreteJoinDesignFeature* element,
                                           RynkFeature*& feature, RynkHierarchy* node);
    varnel_api::Result ConvertSurfaceAdd(varnel_api::Result& out, varnel60::SurfaceAddDesignFeature* element,
                                         RynkFeature*& feature, RynkHierarchy* node);
    varnel_api::Result ConvertResistanceWeld(varnel_api::Result& out, varnel60::ResistanceWeldDesignFeature* element,
                                             RynkResistanceWeldFeature* feature);
    varnel_api::Result ConvertSurfaceWeld(varnel_api::Result& out, varnel60::SurfaceWeldDesignFeature* element,
                                          RynkSurfaceWeldFeature* feature);
    varnel_api::Result ConvertHolePosition(varnel_api::Result& out, varnel60::HolePosition* element,
                                           RynkHolePosition* position);
    varnel_api::Result ConvertHoleComponent(varnel_api::Result& out, varnel60::HoleComponent* element,
                                            RynkHoleComponent* component);
    varnel_api::Result ConvertCounterBore(varnel_api::Result& out, varnel60::CounterBore* element,
                                          RynkCounterBore* bore);
    varnel_api::Result ConvertCounterSink(varnel_api::Result& out, varnel60::CounterSink* element,
                                          RynkCounterSink* sink);
    varnel_api::Result ConvertThread(varnel_api::Result& out, varnel60::Thread* element, RynkThread* thread);
    void AddValidationCounts(varnel60::ProductRevisionView* view, RynkHierarchy* node);
    // What the conversions of one part's representations share: whether the node has its "DOVBrep"
    // property, and the sub-node parts that hold shapes and primitive sets.
    struct ShapeState
    {
        bool brepTypeAdded = false;
        RynkPart* subNodeShapes = nullptr;
        RynkPart* subNodePrims = nullptr;
    };
    // Every representation's geometry onto the part (or sub-node parts of an assembly): kernel bodies
    // first, then toolkit entities. The conversions' errors are merged; the node stays whatever they give.
    varnel_api::Result ConvertPartShapes(RynkHierarchy* node,
                                         const varnel_api::Array<varnel60::Representation*>& reps,
                                         const NodeRequest& request);
    varnel_api::Result ConvertRepresentation(RynkHierarchy* node, const NodeRequest& request,
                                             varnel60::Representation* representation,
                                             const varnel60::eRepresentationFormatType& format, ShapeState& state);
    varnel_api::Result GetRepresentationLocationHandles(varnel60::Representation* representation,
                                                        const varnel60::eRepresentationFormatType& format,
                                                        varnel_api::Array<varnel_api::Handle>& handles, bool resolve);
    varnel_api::Result GetCompoundRepLocationHandles(varnel60::CompoundRep* compound,
                                                     const varnel60::eRepresentationFormatType& format,
                                                     varnel_api::Array<varnel_api::Handle>& handles, bool resolve);
    varnel_api::Result ConvertDOVBodies(const varnel_api::Array<varnel_api::Handle>& handles, RynkHierarchy* node,
                                        const NodeRequest& request, varnel60::Representation* representation,
                                        ShapeState& state);
    // Toolkit entities of a RYN-format representation; `levels` are the sub-node parts' level counts
    // before it.
    varnel_api::Result ConvertRYNEntities(const varnel_api::Array<varnel_api::Handle>& handles, RynkHierarchy* node,
                                          const NodeRequest& request, varnel60::Representation* representation,
                                          ShapeState& state, const int levels[2]);
    void SetDOVScaleAttribute(const std::vector<int>& bodies);
    varnel_api::Result ConvertWireBody(int body, RynkBrep*& brep);
    // Out null when the curve gives none (with a warning for inconsistent or empty curves).
    varnel_api::Result ConvertBCurveToXYZCurve(int bcurve, RynkXYZCurve*& out);
    varnel_api::Result ConvertPointBody(int body, RynkPointSet*& points);
    varnel_api::Result ConvertEntityTextures(varnel60::Representation* representation,
                                             const varnel60::eRepresentationFormatType& format);
    varnel_api::Result ConvertEntityMaterials(varnel60::Representation* representation,
                                              const varnel60::eRepresentationFormatType& format);
    // The list onto the entity references, or onto every handle of the representation when there are none.
    void ApplyAttributes(varnel60::Representation* representation,
                         const varnel_api::Array<varnel60::LocatorRef*>& references, RynkEntityList* list,
                         const varnel60::eRepresentationFormatType& format);
    void ApplyAttributesToEntityRefs(const varnel_api::Array<varnel60::LocatorRef*>& references,
                                     RynkEntityList* list, const varnel60::eRepresentationFormatType& format);
    void ApplyAttributesToHandles(const varnel_api::Array<varnel_api::Handle>& handles, RynkEntityList* list,
                                  const varnel60::eRepresentationFormatType& format);
    void ApplyAttributesToEntity(const varnel_api::Handle& handle, RynkEntityList* list,
                                 const varnel60::eRepresentationFormatType& format);
    void AddAttributesToBodyFaces(int body, RynkEntityList* list);
    void AddAttributeToBrepFaces(RynkBrep* brep, RynkEntity* attribute);
    static void SetFaceAttribute(RynkFace* face, RynkEntity* attribute);
    // With target type ASSEMBLY_ONLY: the existing RYN file the part refers to (left as it is when
    // there is none), and the units of the content it was loaded with.
    varnel_api::Result FindReusedRYNFile(const varnel_api::Array<varnel60::Representation*>& reps,
                                         varnel_api::String& fileName);
    // Otherwise: a part node loaded with a RYN representation, reused as the part (with a reference for
    // the caller; null when none).
    varnel_api::Result FindExistingPartNode(const varnel_api::Array<varnel60::Representation*>& reps,
                                            RynkHierarchy*& node);
    // The file names of the node and the unit hierarchies below it.
    static void ClearFileNames(RynkHierarchy* node);
    // What a part the export fills holds: no entity or kernel body goes in twice.
    struct PartContent
    {
        std::unordered_set<const RynkEntity*> entities;
        std::unordered_set<int> bodies;
    };
    PartContent& ContentOf(RynkPart* part);
    varnel_api::Result CollectValidationProperties();


    // The location text of a locator that names no document object: its part, type and id steps; ids
    // are looked up from the root of the locator's document.
    bool ReadLocationText(const varnel_api::String& text, varnel_api::Object* root, RynkPMIReference& out,
                          RynkUnitHierarchy*& target);

    void ConvertMassProperties(const varnel_api::Array<varnel60::Property*>& properties,
                               RynkUnitHierarchy* node, varnel_api::Result& result);
    // `inherited`: the user data of the part or instance the object stands for, after its own.
    varnel_api::Result ConvertUserDataOf(varnel_api::Object* object,
                                         varnel_api::Array<RynkProperty*>*& properties, RynkHierarchy* node,
                                         bool inherited);
    // The user data of the owner's attributes alone.
    varnel_api::Result ConvertOwnUserData(varnel60::AttribOwner* owner, varnel_api::Array<RynkProperty*>*& properties,
                                          RynkHierarchy* node, bool inherited, HiddenIdentifiers* identifiers);
    // What a placement inherits from the part it places: converted at the part's first placement and
    // shared by the later ones (the properties are the same objects; the identifiers are set on each node).
    varnel_api::Result InheritPartUserData(varnel_api::Object* part, varnel_api::Array<RynkProperty*>*& properties,
                                           RynkHierarchy* node);
    // A warning into the result, once per title and kind for the whole export.
    void WarnOnce(varnel_api::Result& result, const varnel_api::String& title, int kind,
                  const varnel_api::String& text);

    // The view and folder hand-over after the walk.
    varnel_api::Result HandOverViewsAndFolders();
    // "Model does not contain any geometry" for an empty root.
    void TestEmptyModel(varnel_api::Result& result, RynkHierarchy* root);
    varnel_api::Result BuildModelViewIndex();

    // True when there is nothing to make: no source (out null) or a material cached under the key.
    bool FindCachedMaterial(const void* source, const varnel_api::String& key, RynkMaterial*& out);
    RynkTexImageDescription* MakeTexImageDescription(varnel60::Texture2DData* data, int formatCode);

    IdTypeMap* m_typeSet = nullptr;
    varnel_api::Map<varnel60::Occurrence*, varnel60::Transform*> m_storedTransforms;
    std::int32_t m_instanceCounter = -1;
    // "adapters/RYN/export/InstanceNumber", read once: asked for per node.
    bool m_instanceNumberSet = false;
    varnel_api::Array<varnel_api::String> m_instanceNumberNames;
    ConfigOptionList* m_optionList;
    // The trimmed "LOD/<i>/Label" texts of the levels "NumLODs" counts, by level; read on the first node.
    std::vector<std::pair<int, varnel_api::String>> m_levelLabels;
    bool m_levelLabelsRead = false;
    ExportOptionWords m_optionWords;
    NamingOptions m_naming;
    // User data of this type are hidden; none when empty.
    varnel_api::String m_hiddenDataType;
    std::set<std::pair<std::u16string, int>> m_reported;
    // A part's user data as its placements inherit it; each property held with one reference.
    struct InheritedUserData
    {
        InheritedUserData() = default;
        InheritedUserData(const InheritedUserData&) = delete;
        InheritedUserData& operator=(const InheritedUserData&) = delete;
        ~InheritedUserData();
        std::vector<RynkProperty*> properties;
        HiddenIdentifiers identifiers;
    };
    std::unordered_map<const varnel_api::Object*, InheritedUserData> m_inheritedUserData;
    FileNameRegistry m_fileNames;
    varnel_api::Map<varnel_api::String, varnel60::MappingGeometry*> m_mappingGeometryMap;
    int m_authorMode = 0;
    varnel_api::Object* m_documentRoot = nullptr;
    RYNPMIWriterNew* m_pmiWriter = nullptr;
    std::uint32_t m_currentUnits = 0;
    std::uint32_t m_parentUnits = 0;
    // Levels of the structure walk now open: bounded, so that a deep document cannot exhaust the stack.
    int m_structureDepth = 0;
    // Placements keep double precision unless the file is written in single precision.
    bool m_doublePrecision = true;
    // Views whose conversion is under way: placing one again would make the structure contain itself.
    // Asked at every placement.
    PointerMap<const varnel_api::Object, bool> m_openViews;
    std::uint32_t m_unitsOption = 0;
    varnel_api::Map<varnel60::ProductRevisionView*, RynkUnitHierarchy*> m_prvNodes;
    std::vector<varnel60::ProductRevisionView*> m_prvOrder;
    varnel_api::Map<varnel60::ProductRevisionView*, InstanceNodes*> m_viewInstanceNodes;
    varnel_api::Map<varnel60::ProductRevisionView*, OccurrenceNodes*> m_viewOccurrenceNodes;
    // An entry per placement, as are the parent views below.
    LoggedPointerMap<varnel60::Instance, RynkHierarchy*> m_instanceNodes;
    varnel_api::Map<varnel60::Occurrence*, varnel60::Occurrence*> m_parentOccurrences;
    // Keyed by the source's address text; each material is held with one reference.
    varnel_api::Map<varnel_api::String, RynkMaterial*> m_materialCache;
    // Looked up once or twice per placement: hashed by the name's text.
    varnel_api::HashMap<std::u16string, NumberRecord*> m_numberRegistry;
    // The record of each placed node's name, found without hashing the name at each of its placements;
    // taken only while the node's name is still the record's.
    PointerMap<RynkHierarchy, NumberRecord*> m_placedNumbers;
    std::int32_t m_lastInstanceNumber = 0;
    varnel_api::Map<varnel_api::String, NumberRecord*> m_instanceNumbers; // handed out, by name
    // 1 excludes the listed keys, 0 keeps only them.
    int m_metadataFilterMode = 1;
    varnel_api::Array<varnel_api::String> m_metadataKeys;
    varnel_api::Map<varnel_api::String, int>* m_nodeIdsByName = nullptr;
    varnel_api::Map<varnel_api::String, RynkHierarchy*>* m_nodesByName = nullptr;
    // Asked twice at every placement.
    PointerMap<varnel_api::Object, int> m_viewUnits;
    LoggedPointerMap<varnel60::Instance, varnel_api::Object*> m_parentViews;
    varnel_api::Map<varnel_api::Object*, ObjectArray*>* m_modelViewIndex = nullptr;
    // Built once per export: a document without model views leaves the index empty.
    bool m_modelViewIndexBuilt = false;
    varnel_api::Map<varnel_api::Object*, ObjectArray*>* m_featureOwnerIndex = nullptr;
    // Each pattern held with one reference; null for a definition whose pattern was not made.
    varnel_api::Map<varnel60::CrosshatchPatternDefinition*, RynkCrosshatchPattern*> m_crosshatchPatterns;
    varnel_api::Array<varnel_api::String> m_geometryShareNames;
    RynkEntityStack* m_geometryShareStack = nullptr;
    int m_partAuthoringMode = 0;
    IdTypeMap m_associativeUpdateTypes;
    varnel_api::Map<varnel_api::Object*, PropertyArray*> m_validationOwners;
    // Sub-views made for an assembly's own representations; they belong to no document, so the writer
    // deletes them.
    varnel_api::Array<varnel60::ProductRevisionView*> m_subViews;
    varnel_api::Array<RynkHierarchy*> m_heldNodes;
    std::unordered_map<const RynkPart*, PartContent> m_partContent;
};

// The host's measure and value type as toolkit codes (-1 and 6 for values without one).
void ToRynkMeasureEnum(const varnel60::eMeasureEnum& measure, int& code);
void ToRynkDataType(const varnel60::eUserValueDataType& type, int& code);

} // namespace rynadapter
