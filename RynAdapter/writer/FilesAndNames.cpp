// Node names, display names, which nodes get files of their own and what the files are called.
#include "common/PMIClassNames.h"
#include "config/ConfigOption.h"
#include "config/OptionSchema.h"
#include "ryntk/RynkHierarchy.h"
#include "writer/RYNWriter.h"

namespace rynadapter
{
using namespace varnel60;
using varnel_api::Array;
using varnel_api::Object;
using varnel_api::String;

namespace
{
const RynkString kForceFileCreation("ForceFileCreation::");
const RynkString kRynFileName("RynFileName::");

// An empty name counts as no name here, so the fallback covers a null object, an object without a
// name and one with an empty name. The class test must come before the cast.
String NameOr(Object* object, const char* fallback)
{
    String name;
    if (object && object->IsSubClass(varnelClassDescriptionObject))
        name = DescriptionObject::Cast(object)->GetName();
    return name.IsEmpty() ? String(fallback) : name;
}

// A view's name, empty when the view carries an empty one; the fallback only when it carries none.
String ViewNameOr(Object* object, const char* fallback)
{
    if (object && object->Is(varnelClassPart) && ProductRevisionView::Cast(object)->HasName())
        return ProductRevisionView::Cast(object)->GetName();
    return NameOr(object, fallback);
}

// "_" + the option's text, nothing for an empty text, the fallback when the option is not defined.
String Suffix(ConfigOptionList* options, const char* key, const String& fallback)
{
    ConfigOption* option = options ? options->Find(String(key)) : nullptr;
    if (!option)
        return fallback;
    const String text = option->GetStringValue();
    return text.IsEmpty() ? String() : String("_") + text;
}

// A separator or control character would let a name from the document leave the output directory or
// name a file nobody can type: these go whatever the cleansing option says.
bool AlwaysReplaced(char16_t c)
{
    return c == u'/' || c == u'\\' || c < 0x20 || c == 0x7F;
}

bool HasNodeAttribute(RynkHierarchy* node, const RynkString& name)
{
    RynkAttrib* attribute = nullptr;
    return node->getAttribByName(name, attribute) != 0;
}
} // namespace

// An option that is not defined leaves the default of its field in NamingOptions, and so does a
// null list. The two suffixes differ: they are assigned in any case, with "_prt" and "_asm" as
// their fallbacks.
NamingOptions ReadNamingOptions(ConfigOptionList* options)
{
    NamingOptions naming;
    auto find = [options](const char* key) { return options ? options->Find(String(key)) : nullptr; };
    if (ConfigOption* o = find("adapters/RYN/export/Nodenaming/AttributeName"))
        naming.nodeAttribute = o->GetStringValue();
    if (ConfigOption* o = find("adapters/RYN/export/Nodenaming/UserDataNames"))
        naming.nodeUserData = o->GetStringArrayValue();
    if (ConfigOption* o = find("adapters/RYN/export/Filenaming/Method"))
        naming.fileMethod = o->GetEnumValue();
    if (ConfigOption* o = find("adapters/RYN/export/Filenaming/AttributeName"))
        naming.fileAttribute = o->GetStringValue();
    if (ConfigOption* o = find("adapters/RYN/export/Filenaming/UserDataNames"))
        naming.fileUserData = o->GetStringArrayValue();
    if (ConfigOption* o = find("adapters/RYN/export/Filenaming/AppendType"))
        naming.appendType = o->GetEnumValue();
    naming.partSuffix = Suffix(options, "adapters/RYN/export/Filenaming/CADExtensionPart", String("_prt"));
    naming.assemblySuffix =
        Suffix(options, "adapters/RYN/export/Filenaming/CADExtensionAssembly", String("_asm"));
    if (ConfigOption* o = find("adapters/RYN/RynTk/exporter/CleanseFilenames"))
        naming.cleanse = o->GetEnumValue() == 46;
    if (ConfigOption* o = find("adapters/RYN/export/FilenameSanitizeSet"))
        naming.cleansingSet = o->GetStringValue();
    // An empty set is replaced by the built-in one, so clearing the option does not switch
    // cleansing off; that is the job of the cleanse flag.
    if (naming.cleansingSet.IsEmpty())
        naming.cleansingSet = String(BuiltInFileNameCleansingSet());
    if (ConfigOption* o = find("adapters/RYN/export/Filenaming/AppendInteger"))
        naming.numbered = o->GetEnumValue() == 1;
    if (ConfigOption* o = find("adapters/RYN/export/FileFormat"))
        naming.fileFormat = o->GetEnumValue();
    return naming;
}

// Empty for a null object, for a naming setting without a case below, and when the chosen source
// holds no text.
String RYNWriter::GetNodeName(Object* object) const
{
    if (!object)
        return String();
    switch (m_optionWords.nodeNaming)
    {
    case 7:
        return GetObjectName(object);
    case 8:
    case 10:
        return GetAttributeText(object, m_naming.nodeAttribute);
    case 9:
        return GetUserDataText(object, m_naming.nodeUserData);
    default:
        return String();
    }
}

// Unlike the attribute and user data sources, this one falls back to a fixed word when no name is
// found. The result is empty only when a part view carries an empty name itself, which ViewNameOr
// passes on.
String RYNWriter::GetObjectName(Object* object) const
{
    if (!object)
        return String("None");
    if (object->Is(varnelClassDocument))
        return String("Document");
    if (object->Is(varnelClassProductDef))
        return NameOr(object, "ProductDef");
    if (object->Is(varnelClassInstanceGraph))
        return String("InstanceGraph");
    if (object->Is(varnelClassProductView))
        return NameOr(object, "ProductView");
    // Instances and occurrences are named after the part they show, not by a name of their own;
    // the class word is used when that part gives no name.
    if (IsInstanceOrProductInstance(object))
        return ViewNameOr(GetInstancePart(Instance::Cast(object)), "Instance");
    if (object->Is(varnelClassOccurrence))
        return ViewNameOr(GetOccurrencePart(Occurrence::Cast(object)), "Occurrence");
    if (object->Is(varnelClassPart))
        return ViewNameOr(object, "Part");
    return String("Anonymous");
}

// An empty attribute name skips the lookup, so an option left unset gives an empty text.
String RYNWriter::GetAttributeText(Object* object, const String& attribute)
{
    String text;
    if (object && !attribute.IsEmpty())
        object->GetAttributeValue(attribute, text);
    return text;
}

// Joins the tokens in order: a quoted token is literal text, and an unquoted one forms a pair with
// the token after it, looked up by GetUserValue. With 'P-', Set, No and a stored value of 12 the
// result is "P-12".
String RYNWriter::GetUserDataText(Object* object, const Array<String>& tokens)
{
    String text;
    if (!object || !object->IsSubClass(varnelClassAttribOwner))
        return text;
    for (std::size_t i = 0; i < tokens.Count(); ++i)
    {
        const String& token = tokens[i];
        // Empty tokens are skipped only where a new item starts; an empty second half of a pair is
        // still passed to the lookup. The test also keeps token[0] below in range.
        if (token.IsEmpty())
            continue;
        if (token[0] == u'\'')
        {
            // A literal in single quotes; a lone quote holds nothing.
            if (token.Length() > 2)
                text += token.Substring(1, token.Length() - 2);
            continue;
        }
        // An unquoted token at the end has no partner: it is dropped, the text joined so far is
        // kept, and the ++i below stays in range.
        if (i + 1 == tokens.Count())
            break;
        text += GetUserValue(object, token, tokens[++i]);
    }
    return text;
}

// Answers by file format, and also changes the node although the method is const: where dropMark
// stays true, the force mark is removed. Code that needs the mark afterwards cannot count on
// finding it.
bool RYNWriter::NodeGetsOwnFile(RynkHierarchy* node) const
{
    if (!node)
        return false;
    const bool assembly = node->isOfType(RynkTypeId::Assembly);
    const bool part = node->isOfType(RynkTypeId::Part);
    bool own = true;
    bool dropMark = true;
    switch (m_naming.fileFormat)
    {
    // Returns before the removal below, so the mark stays on the node.
    case -1:
        return true;
    case 0:
        own = false;
        break;
    case 1:
        own = assembly;
        break;
    case 2:
        // The mark decides here, so it must survive the call; otherwise a second call for a marked
        // assembly would answer differently.
        own = part || HasNodeAttribute(node, kForceFileCreation);
        dropMark = false;
        break;
    case 3:
        break;
    case 15:
        own = HasNodeAttribute(node, kRynFileName);
        // A node with a file name attribute keeps its force mark; one without loses it and gets no
        // file.
        dropMark = !own;
        break;
    default:
        dropMark = false;
        break;
    }
    if (dropMark)
        node->removeAttribByName(kForceFileCreation);
    return own;
}

// Picks a base name, adds the part or assembly suffix, cleanses the result and lets the registry
// number it. Part "Gear/1" with rule 13 and suffix "_prt" gives "Gear_1_prt.ryn", and on its
// second use, when numbered, "Gear_1_prt_1.ryn". Take records each request, so a repeated call for
// one node counts as another use.
String RYNWriter::MakeNodeFileName(RynkHierarchy* node, Object* object)
{
    if (!node || !object)
        return String();
    String base;
    switch (m_naming.fileMethod)
    {
    // This method reads the node's own name, so the node must be named before the call.
    case 6:
    {
        RynkString own;
        node->getName(own);
        base = String(own.units());
        break;
    }
    case 7:
        base = GetObjectName(object);
        break;
    case 8:
        base = GetAttributeText(object, m_naming.fileAttribute);
        break;
    case 9:
        base = GetUserDataText(object, m_naming.fileUserData);
        break;
    default:
        break;
    }
    // Without a base there is no file name: nothing is suffixed or recorded, and the caller gets
    // an empty string.
    if (base.IsEmpty())
        return base;

    auto cleansed = [this](String name)
    {
        String out;
        for (char16_t c : name.Str())
            out += AlwaysReplaced(c) || (m_naming.cleanse && m_naming.cleansingSet.Find(c) >= 0) ? u'_' : c;
        return out;
    };
    // The suffix depends on the part behind the object. Objects that are neither a part, an
    // instance nor an occurrence leave view null and get no suffix.
    String name = base;
    ProductRevisionView* view = nullptr;
    if (object->Is(varnelClassPart))
        view = ProductRevisionView::Cast(object);
    else if (IsInstanceOrProductInstance(object))
        view = AsView(GetInstancePart(Instance::Cast(object)));
    else if (object->Is(varnelClassOccurrence))
        view = AsView(GetOccurrencePart(Occurrence::Cast(object)));
    const int rule = m_naming.appendType;
    // Rule 12 adds the suffix only once the plain name is in use: "Gear" gives "Gear.ryn" first
    // and "Gear_prt.ryn" next. The lookup needs the cleansed name because cleansed names are what
    // Take records.
    const bool suffixed =
        view && (rule == 13 || rule == 14 || (rule == 12 && m_fileNames.Contains(cleansed(base))));
    if (suffixed)
    {
        // An assembly whose object carries ForceFileCreation is suffixed like a part. The value is
        // looked up on the object, not on the node, so the removal in NodeGetsOwnFile does not
        // affect it. Rule 14 leaves other assemblies bare.
        if (!IsViewAssembly(view) ||
            !GetUserValue(object, String("ForceFileCreation"), String("ForceFileCreation")).IsEmpty())
            name += m_naming.partSuffix;
        else if (rule != 14)
            name += m_naming.assemblySuffix;
    }
    // Cleansing comes before Take because it can make different names equal: "a/b" and "a_b" both
    // become "a_b" and must share one counter. It also covers the configured suffix, while the
    // extension is added last so that its dot cannot be replaced.
    return m_fileNames.Take(cleansed(name), m_naming.numbered) + String(".ryn");
}

} // namespace rynadapter
