/*
 * Holds the parts of the import that do not depend on the reader variant: option reading, the
 * set-up and tear-down of the lookup maps, the opening steps of a Read, and the making of the
 * document. BeginRead records the root's source node and settles the current units. CreateDocument
 * then makes the document and calls CreateProductDef, which hands the hierarchy to the variant's
 * ConvertProductStructure. These steps share the reader's Document, ProductDef and CurrentUnits
 * members, so a failed conversion has to reset the pointers. The small record types at the top own
 * copies of toolkit references and parsed placements.
 */
#include "reader/RYNReader.h"

#include "common/EntityKeepAliveList.h"
#include "common/LocaleNumbers.h"
#include "common/StringConversions.h"
#include "config/ConfigOption.h"
#include "ryntk/RynkAttrib.h"
#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkHierarchy.h"
#include "ryntk/RynkReference.h"

namespace rynadapter
{
using varnel_api::Map;
using varnel_api::Result;
using varnel_api::String;

// The base map stores bare pointers, so the arrays must be deleted here. Copying is disabled in
// the class because two copies would delete the same arrays.
IntArrayMap::~IntArrayMap()
{
    for (auto& entry : *this)
        delete entry.second;
}

// Values keep their order of arrival and duplicates are kept: appending 7, 9 and 7 under key 3
// leaves one array holding 7, 9, 7.
void AppendToIntArrayMap(IntArrayMap& map, int key, int value)
{
    varnel_api::Array<int>** slot = map.Find(key);
    if (!slot)
    {
        auto* array = new varnel_api::Array<int>;
        if (!array)
            return;
        // The slot must point at the pointer stored in the map, so that both paths append through
        // the same kind of slot.
        slot = &map.Add(key, array)->second;
    }
    (*slot)->Append(value);
}

// Resolving takes a non-const reference, so it works on the member copy and leaves the caller's
// reference alone. No reference map is passed.
AssociationInfo::AssociationInfo(const RynkPMIReference& reference, int associationType,
                                 RynkHierarchy* relativeTo)
    : AssociationType(associationType), Reference(reference)
{
    ResolveReferenceNode(Reference, relativeTo, Node, nullptr);
}

namespace
{
// The text lists the matrix column by column; entry i goes to row-major element kColumnOrder[i].
const int kColumnOrder[16] = {0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15};
} // namespace

// Nothing is stored until all 16 numbers have been read, so rejected text leaves the members at
// their defaults. If only the creation of the transform fails, the reference and relative flag are
// set but there is no transform.
PartTransformInfo::PartTransformInfo(const RynkPMIReference& reference, bool relative,
                                     const String& matrixText)
{
    const varnel_api::Array<String> numbers = matrixText.Split(String(","));
    if (numbers.Count() != 16)
        return;
    double matrix[16];
    for (std::size_t i = 0; i < 16; ++i)
        // A number that does not read gives no transform: a zero in its place would be a wrong placement.
        if (!ParseDouble(numbers[i], matrix[kColumnOrder[i]]))
            return;
    Reference = reference;
    Relative = relative;
    RynkTransform* transform = RynkEntityFactory::createTransform();
    if (!transform)
        return;
    Transform.reset(transform);
    // The toolkit keeps element M[r][c] at 4c + r.
    double elements[16];
    // This undoes the reordering done while parsing: text entry 12 went to matrix[3] (row 0,
    // column 3) and lands in elements[4 * 3 + 0], which is index 12 again.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            elements[4 * c + r] = matrix[4 * r + c];
    transform->setMatrix(elements);
}

// Callers must check for null, since a record can exist without a transform.
RynkTransform* PartTransformInfo::GetTransform() const
{
    return static_cast<RynkTransform*>(Transform.get());
}

namespace
{
template <typename M> M* MakeOwned()
{
    return new M;
}

// For maps whose values are owned pointers. Clearing afterwards leaves no dangling entries, so a
// second call does nothing.
template <typename M> void DeleteValues(M& map)
{
    for (auto& entry : map)
        delete entry.second;
    map.Clear();
}

// The flag tells an option that is absent from one whose text is empty. A null option list counts
// as having no options.
String OptionText(ConfigOptionList* options, const char* key, bool& found)
{
    ConfigOption* option = options ? options->Find(String(key)) : nullptr;
    found = option != nullptr;
    return option ? option->GetStringValue() : String();
}
} // namespace

// An absent option leaves the default from the class definition in force.
RYNReader::RYNReader(ConfigOptionList* options, MessageLog* log)
    : RYNBase(options, log), GDEInstancesByKey(MakeOwned<Map<String, varnel60::GDEInstance*>>()),
      SectionsByKey(MakeOwned<Map<String, varnel60::Section*>>()),
      GeometriesByKey(MakeOwned<Map<String, varnel60::Geometry*>>()),
      ProductViewListsByKey(MakeOwned<Map<String, varnel_api::Array<varnel60::ProductView*>*>>()),
      FoldersByKey(MakeOwned<Map<String, varnel60::Folder*>>()),
      PMIEntitiesById(MakeOwned<Map<int, RynkPMIEntity*>>()),
      ModelViewsById(MakeOwned<Map<int, RynkPMIModelView*>>()), NodeNamesById(MakeOwned<Map<int, String>>()),
      UnitNodesById(MakeOwned<Map<int, RynkUnitHierarchy*>>())
{
    bool found = false;
    String text = OptionText(options, "adapters/RYN/import/ensureUniqueNames", found);
    // The comparison is case-sensitive here and for the next option; the PMI switches further down
    // lower-case their text first.
    if (found)
        EnsureUniqueNames = text == String("TRUE");
    text = OptionText(options, "adapters/RYN/import/SupportReasonCode99", found);
    if (found)
        SupportReasonCode99 = text == String("TRUE");
    // Read through its enumeration value instead of its text: 1 turns it on, any other value off.
    if (ConfigOption* option =
            options ? options->Find(String("adapters/RYN/import/removeUnitaryScaling")) : nullptr)
        RemoveUnitaryScaling = option->GetEnumValue() == 1;
    text = OptionText(options, "adapters/RYN/import/PMI/ApplicationRefs", found);
    if (found)
        AssociativeApplicationRefs = text == String("ASSOCIATIVE_UPDATE_TYPES");
    text = OptionText(options, "adapters/RYN/import/HiddenNodes", found);
    // Hidden nodes are on by default, and only the exact text FALSE turns them off.
    if (found && text == String("FALSE"))
        HiddenNodes = 0;
    text = OptionText(options, "adapters/RYN/import/PMI/Containers", found);
    if (found)
        PMIContainers = text.LowerCase() == String("true");
    text = OptionText(options, "adapters/RYN/import/PMI/IncludeTessellation", found);
    if (found)
        PMIIncludeTessellation = text.LowerCase() == String("true");
    text = OptionText(options, "adapters/RYN/import/PMI/Validation", found);
    if (found)
        ValidationEnabled = text.LowerCase() == String("true");
    text = OptionText(options, "adapters/RYN/import/mapping/Material", found);
    if (found && text.LowerCase() == String("material"))
        ColourMapping = 0;
}

RYNReader::~RYNReader()
{
    // Deleting these maps does not delete the objects their entries point to.
    delete GDEInstancesByKey;
    delete SectionsByKey;
    delete GeometriesByKey;
    // The arrays must go before the map that leads to them; the product views listed in them are
    // not deleted.
    if (ProductViewListsByKey)
        DeleteValues(*ProductViewListsByKey);
    delete ProductViewListsByKey;
    delete FoldersByKey;
    delete PMIEntitiesById;
    delete ModelViewsById;
    delete NodeNamesById;
    delete UnitNodesById;
    delete UniqueNameMap;
    delete InheritedUnitsMap;
    delete ResolvedUnitsMap;
    // The node conversion frees the part transforms after each node; a Read that stopped inside a node
    // leaves its records here.
    if (PartTransforms)
        DeleteValues(*PartTransforms);
    delete PartTransforms;
    DeleteValues(LocatorRefsByView);
    // The lists the PMI import keeps in its maps go with the reader too; whoever deletes one earlier
    // removes its entry.
    DeleteValues(GDEReferencesByKey);
    DeleteValues(SecondGDEReferencesByKey);
    DeleteValues(SectionListsByKey);
    DeleteValues(AnnotationLeaders);
    DeleteValues(AnnotationInstanceLists);
    CurrentValidationGroup = nullptr;
    ReferenceMap.release();
}

const RynkReferenceMap* RYNReader::References()
{
    return static_cast<const RynkReferenceMap*>(ReferenceMap.get());
}

// The count stays 0 for a null node, which therefore gives null.
const RynkReferenceMap* RYNReader::AssociationReferences(RynkHierarchy* node)
{
    int count = 0;
    if (node)
        node->numPMIAssociations(count);
    return count > 0 ? References() : nullptr;
}

// SetFileReference puts a file name straight after this path, so the separator must be present.
void RYNReader::SetBasePath(String path)
{
    BasePath = path;
    if (!BasePath.EndsWith(u'/') && !BasePath.EndsWith(u'\\'))
        BasePath += u'/';
}

bool RYNReader::BeginRead(Result& out, RynkHierarchy* root, RynkHierarchy* sourceRoot)
{
    SourceNodeMap.Add(root, sourceRoot);
    Result units;
    PrepareUnits(units, root);
    // With inheritance on, the read goes on even when the root has no entry; CurrentUnits then
    // keeps its earlier value.
    if (UnitInheritance && InheritedUnitsMap)
    {
        if (const RynkUnits* inherited = InheritedUnitsMap->Find(root))
            CurrentUnits = *inherited;
        return true;
    }
    int own = 0;
    if (root->getUnits(own) != 1)
    {
        ReportError(out, 3, "getUnits", __FILE__, __LINE__);
        return false;
    }
    CurrentUnits = static_cast<RynkUnits>(own);
    return true;
}

// The caller's pointer is null until everything has succeeded, so a failure never exposes a
// partial document.
Result RYNReader::CreateDocument(RynkHierarchy* root, varnel60::Document** document)
{
    Result result;
    if (document)
        *document = nullptr;
    Document = new varnel60::Document();
    if (!Document)
    {
        ReportError(result, 4, __FILE__, __LINE__);
        return result;
    }
    result.Merge(Document->SetAuthor(String("RYN Adapter")));
    if (result.Ok())
        result.Merge(CreateProductDef(root, &ProductDef));
    if (result.Ok())
    {
        // Runs only once the whole structure is converted, because a later node may still supply
        // what a reference waits for.
        RemoveUnansweredReferences(result);
        if (document)
            *document = Document;
        return result;
    }
    // Nobody would own a document that is not handed out, nor release what it holds.
    ReleaseHandlesOf(*Document);
    delete Document;
    // These members may point into the deleted document, so they are cleared with it.
    Document = nullptr;
    ProductDef = nullptr;
    InstanceGraph = nullptr;
    return result;
}

Result RYNReader::CreateProductDef(RynkHierarchy* root, varnel60::ProductDef** productDef)
{
    Result result;
    auto* made = new varnel60::ProductDef();
    if (!made)
    {
        ReportError(result, 4, __FILE__, __LINE__);
        return result;
    }
    // Until this succeeds the new object belongs to this method, hence the delete below.
    // Afterwards it is left to the document, which CreateDocument deletes on failure.
    result.Merge(Document->AddProductDef(made));
    if (!result.Ok())
    {
        delete made;
        return result;
    }
    *productDef = made;
    result.Merge(made->SetRevision(String("1.0")));
    if (!result.Ok())
        return result;
    RynkString name;
    if (root)
        root->getName(name);
    String text;
    ToVARNELString(name, text);
    result.Merge(made->SetName(text));
    if (!result.Ok())
        return result;
    varnel60::InstanceGraph* graph = made->AddInstanceGraph();
    // The conversion step both fills and returns the result it is given; a separate one avoids
    // merging the collected result into itself.
    Result structure;
    result.Merge(ConvertProductStructure(structure, root, &graph));
    return result;
}

} // namespace rynadapter
