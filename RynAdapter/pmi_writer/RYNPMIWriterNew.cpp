// The PMI writer: its options, the frame settings it pushes for the process, the glyph sets it knows and
// the target protocol.
#include "pmi_writer/RYNPMIWriterNew.h"

#include <cstdlib>

#include "common/StringConversions.h"
#include "config/ConfigOption.h"
#include "pmi_tess/PMITessDimFrame.h"
#include "pmi_tess/PMITessFcfFrame.h"
#include "pmi_tess/PMITessLineWeldFrame.h"
#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkHierarchy.h"
#include "ryntk/RynkPMIGlyph.h"
#include "writer/RYNWriter.h"

namespace rynadapter
{
using varnel_api::Array;
using varnel_api::Result;
using varnel_api::String;

// The option list and the owner are kept as plain pointers and not freed by this class, so both
// must outlive the writer.
RYNPMIWriter::RYNPMIWriter(RYNWriter* owner, ConfigOptionList* options, MessageLog* log)
    : RYNBase(options, log), m_optionList(options), m_owner(owner)
{
}

RYNPMIWriter::~RYNPMIWriter() = default;

// Construction reaches beyond the object: ReadOptions writes static settings of the frame classes,
// so creating another writer can change how frames are drawn for one that already exists.
RYNPMIWriterNew::RYNPMIWriterNew(RYNWriter* writer, ConfigOptionList* options, MessageLog* log)
    : RYNPMIWriter(writer, options, log)
{
    ReadOptions();
    LoadGlyphSets();
}

// These three maps hold pointers to heap objects that belong to the writer, so each value is
// deleted by hand. GlyphSetNameMap holds plain ids and needs no such step.
RYNPMIWriterNew::~RYNPMIWriterNew()
{
    for (auto& entry : IntersectionTargetMap)
        delete entry.second;
    for (auto& entry : GlyphCodeMap)
        delete entry.second;
    for (auto& entry : PendingGeometryViewMap)
        delete entry.second;
}

namespace
{
// The option's text; false when the list does not hold the key.
bool OptionText(ConfigOptionList* options, const char* key, String& text)
{
    ConfigOption* option = options ? options->Find(String(key)) : nullptr;
    if (!option)
        return false;
    text = option->GetStringValue();
    return true;
}

// Gives 1 only when the option exists and its text equals the wanted one; a missing option counts
// as 0, which makes "off" the default for the switches read this way.
int IsText(ConfigOptionList* options, const char* key, const char* wanted)
{
    String text;
    return OptionText(options, key, text) && text == String(wanted) ? 1 : 0;
}
} // namespace

void RYNPMIWriterNew::ReadOptions()
{
    if (!m_optionList)
        return;
    ConfigOptionList* options = m_optionList;
    m_parallelToScreenAsProperty = IsText(options, "adapters/RYN/export/PMIParallelToScreenMapping", "PROPERTY");

    String drawVersion;
    const bool hasDrawVersion = OptionText(options, "adapters/RYN/export/LineWeldDrawVersion", drawVersion);
    // Only the exact texts "2" and "3" select those versions; a missing option or another text,
    // such as "4", gives 1.
    const int version = drawVersion == String("2") ? 2 : drawVersion == String("3") ? 3 : 1;
    PMITessLineWeldFrame::SetDrawVersion(version);
    // The flip is set on every export, so that an earlier export's never stays in force: a version that
    // reads as 1 here (whatever its text) takes the default flip.
    String flip;
    OptionText(options, "adapters/RYN/export/LineWeldFlipBehaviour", flip);
    if (flip == String("shiftX"))
        PMITessLineWeldFrame::SetFlipBehaviour(1);
    else if (flip == String("inOrder"))
        PMITessLineWeldFrame::SetFlipBehaviour(2);
    else if (!hasDrawVersion || version <= 1)
        PMITessLineWeldFrame::SetFlipBehaviour(0);

    String originBy;
    OptionText(options, "adapters/RYN/export/PMITessFrame/Dimension/OriginPositionedBy", originBy);
    PMITessDimFrame::SetOriginPositionedByTerminator(originBy == String("TERMINATOR") ? 1 : 0);
    PMITessDimFrame::SetClipAngularDimensions(
        IsText(options, "adapters/RYN/export/PMITessFrame/Dimension/ClipAngularDimensions", "TRUE"));
    // Unlike the line weld frame, this one is given only version 1 or 2, so "3" falls back to 1
    // here.
    PMITessFcfFrame::SetDrawVersion(IsText(options, "adapters/RYN/export/PMITessFrame/FCF/DrawVersion", "2") ? 2 : 1);
    PMITessFcfFrame::SetRemoveAdditionalSpacing(
        IsText(options, "adapters/RYN/export/PMITessFrame/FCF/RemoveAdditionalSpacing", "TRUE"));
    PMITessFrame::SetUseOriginAnchor(IsText(options, "adapters/RYN/export/PMITessFrame/UseOriginAnchor", "TRUE"));
    String fontsPath;
    OptionText(options, "adapters/RYN/general/WenxPMIFontsPath", fontsPath);
    // The path is passed on even when the option is missing, so an empty one replaces a path left
    // by an earlier writer.
    PMITessFrame::SetFontsPath(fontsPath);
    m_preventTextReorientation = IsText(options, "adapters/RYN/export/PMI/PreventTextReorientation", "TRUE");
}

// Builds two lookups from the toolkit's glyph sets: name to set id, and set id to the list of
// glyph codes. A set without codes is still known by name but has no entry in GlyphCodeMap.
void RYNPMIWriterNew::LoadGlyphSets()
{
    int count = 0;
    int* ids = nullptr;
    RynkPMIGlyphSetTable::numGlyphSets(count, ids);
    for (int i = 0; i < count && ids; ++i)
    {
        RynkString name;
        int glyphCount = 0;
        int* codes = nullptr;
        RynkPMIGlyph** glyphs = nullptr;
        if (RynkPMIGlyphSetTable::getGlyphSet(ids[i], name, glyphCount, codes, glyphs))
        {
            String text;
            ToVARNELString(name, text);
            GlyphSetNameMap.Add(text, ids[i]);
            if (glyphCount > 0 && codes)
            {
                // The codes are copied because the toolkit's array is released at the end of this
                // pass, while the map keeps its list until the writer is destroyed.
                auto* copy = new Array<int>;
                if (copy)
                {
                    for (int k = 0; k < glyphCount; ++k)
                        copy->Append(codes[k]);
                    GlyphCodeMap.Add(ids[i], copy);
                }
            }
        }
        // The set referenced its glyphs for us; only the codes matter here.
        for (int k = 0; glyphs && k < glyphCount; ++k)
            if (glyphs[k])
                glyphs[k]->unref();
        // Freed only now, since the loop above still reads the glyph array to release each glyph.
        // Both arrays belong to this pass and are renewed for the next set.
        RynkEntityFactory::deleteMemory(codes);
        RynkEntityFactory::deleteMemory(glyphs);
    }
    RynkEntityFactory::deleteMemory(ids);
}

// Must run before the conversions of a node, as they read the node, its id and the reference
// switch set here. Annotations gathered for a target are dropped only when the node changes, so
// several views of one node share them.
void RYNPMIWriterNew::SetTarget(varnel60::ProductRevisionView* view, RynkUnitHierarchy* node,
                                varnel_api::Map<int, varnel_api::String>* typeSet)
{
    if (node != m_node)
        TargetAnnotationMap.Clear();
    m_view = view;
    m_node = node;
    // Reset first, so that a null node leaves -1 and not the id of the previous target.
    m_targetId = -1;
    if (node)
        node->getId(m_targetId);
    // References are on for each new target and go off only for a non-null node that is not an
    // assembly, when the TargetType option is 1. AttachGDEReference and AddNodeAssociation then do
    // nothing.
    m_exportReferences = 1;
    if (m_optionList && node && !node->isOfType(RynkAssembly::classTypeID))
        if (ConfigOption* option = m_optionList->Find(String("adapters/RYN/RynTk/exporter/TargetType")))
            if (option->GetEnumValue() == 1)
                m_exportReferences = 0;
    if (m_owner)
        m_owner->SetAssociativeUpdateTypeSet(typeSet);
}

// A missing list or option means no frames.
bool RYNPMIWriterNew::FramesWanted() const
{
    ConfigOption* option = m_optionList ? m_optionList->Find(String("adapters/RYN/export/CreatePMIFrame")) : nullptr;
    return option && option->GetEnumValue() == 1;
}

} // namespace rynadapter
