// A node's materials as colours or materials of the view, the instance or an occurrence below the view.
#include <cmath>

#include "messages/MessageCatalogue.h"
#include "messages/MessageHandler.h"
#include "common/StringConversions.h"
#include "reader/NodeMetadata.h"
#include "reader/RYNReader.h"
#include "ryntk/RynkAttrib.h"
#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkHierarchy.h"
#include "ryntk/RynkMaterial.h"

namespace rynadapter
{
using varnel_api::Array;
using varnel_api::Result;
using varnel_api::String;

// Also serves the inheritance code of the alpha. Code 1, the starting value used in this document,
// lands in the Default branch.
void ToPropertyOverride(int code, varnel60::ePropertyOverrideEnum& out)
{
    out = code == 2   ? varnel60::ePropertyOverrideEnumInhibit
          : code == 3 ? varnel60::ePropertyOverrideEnumFinal
                      : varnel60::ePropertyOverrideEnumDefault;
}

namespace
{
// A component outside 0 to 1 is clamped (not a number gives 0), with a warning naming the channel.
double Component(float value, const char* channel)
{
    double wide = value;
    // Comparisons with a NaN are false, so it falls through to the clamp along with the values out
    // of range: 1.5 becomes 1.0 and -0.2 becomes 0.0.
    if (wide >= 0.0 && wide <= 1.0)
        return wide;
    wide = std::isnan(wide) ? 0.0 : wide < 0.0 ? 0.0 : 1.0;
    // Without a handler the value is clamped silently.
    if (MessageHandler* handler = GetMessageHandler())
        handler->Warning(RYNA_STATIC_STRING,
                         (String("A material's ") + String(channel) +
                          String(" colour lies outside 0 to 1 and is clamped."))
                             .ToUTF8()
                             .c_str());
    return wide;
}

// Takes the first three floats; the fourth is the alpha, which the conversions pass to Component
// themselves. Each component is checked on its own, so three bad ones give three warnings.
varnel_api::Array<double> Rgb(const float* rgba, const char* channel)
{
    varnel_api::Array<double> rgb;
    for (int i = 0; i < 3; ++i)
        rgb.Append(Component(rgba[i], channel));
    return rgb;
}

// One channel of the material: its four floats and override code, the array freed through the toolkit.
struct Channel
{
    // False means that the toolkit gave no such channel; the zeros in rgba are then not a colour
    // and must not be stored.
    bool read = false;
    float rgba[4] = {};
    // A getter that leaves the code alone thus leads to no override.
    int code = 1;
};

using ChannelGetter = int (RynkMaterial::*)(float*&, int&) const;

// The getter is a member pointer, so one function covers ambient, diffuse, specular and emission.
// The floats are copied, and the returned Channel does not depend on the toolkit's array.
Channel ReadChannel(RynkMaterial* material, ChannelGetter getter)
{
    Channel channel;
    float* values = nullptr;
    if ((material->*getter)(values, channel.code) == 1 && values)
    {
        channel.read = true;
        for (int i = 0; i < 4; ++i)
            channel.rgba[i] = values[i];
    }
    // Tested apart from the getter's result, so an array that came with a failure code is freed
    // too. It has to follow the copy above.
    if (values)
        RynkEntityFactory::deleteMemory(values);
    return channel;
}

// Sets an override unless it is Default.
template <typename Setter> void SetOverride(Result& out, int code, Setter setter)
{
    // A named variable, because the lambdas passed as setter take their argument by non-const
    // reference.
    varnel60::ePropertyOverrideEnum value;
    ToPropertyOverride(code, value);
    if (value != varnel60::ePropertyOverrideEnumDefault)
        out.Merge(setter(value));
}

const String kNoMaterial("Unable to create Material.");
} // namespace

// The Colour is made by the document, so without a Document the result is an error. The out passed
// in should hold no error yet: it is tested after each channel, and an older error would end the
// work after the first channel read.
Result RYNReader::ConvertMaterialToColour(Result& out, RynkMaterial* material, varnel60::Colour*& colour)
{
    colour = Document ? Document->AddColour() : nullptr;
    if (!colour)
        return out.Merge(Result(2, kNoMaterial));
    RynkString name;
    if (material->getName(name) == 1 && !name.isEmpty())
    {
        String text;
        ToVARNELString(name, text);
        out.Merge(colour->SetName(text));
    }
    Channel c = ReadChannel(material, &RynkMaterial::getAmbient);
    if (c.read)
    {
        out.Merge(colour->SetAmbient(Rgb(c.rgba, "ambient")));
        SetOverride(out, c.code, [&](auto& v) { return colour->SetAmbientOverride(v); });
        if (!out.Ok())
            return out;
    }
    c = ReadChannel(material, &RynkMaterial::getDiffuse);
    if (c.read)
    {
        out.Merge(colour->SetDiffuse(Rgb(c.rgba, "diffuse")));
        // The Colour's alpha comes from the diffuse channel alone; the fourth float of the other
        // channels is dropped.
        out.Merge(colour->SetAlpha(Component(c.rgba[3], "alpha")));
        SetOverride(out, c.code, [&](auto& v) { return colour->SetDiffuseOverride(v); });
        // The alpha has an inheritance code of its own, read by the same table as the channel
        // codes. If the toolkit gives none, 1 stands for no override.
        int alpha = 1;
        if (material->getDiffuseAlphaInheritance(alpha) != 1)
            alpha = 1;
        SetOverride(out, alpha, [&](auto& v) { return colour->SetAlphaOverride(v); });
        if (!out.Ok())
            return out;
    }
    c = ReadChannel(material, &RynkMaterial::getSpecular);
    if (c.read)
    {
        out.Merge(colour->SetSpecular(Rgb(c.rgba, "specular")));
        SetOverride(out, c.code, [&](auto& v) { return colour->SetSpecularOverride(v); });
        if (!out.Ok())
            return out;
    }
    c = ReadChannel(material, &RynkMaterial::getEmission);
    if (c.read)
    {
        out.Merge(colour->SetEmissive(Rgb(c.rgba, "emissive")));
        SetOverride(out, c.code, [&](auto& v) { return colour->SetEmissiveOverride(v); });
        if (!out.Ok())
            return out;
    }
    float shininess = 0.0f;
    if (material->getShininess(shininess) == 1)
        out.Merge(colour->SetShininess(shininess));
    return out;
}

// On return made has no owner yet, even when an error comes back with it half filled;
// ConvertMaterial attaches or deletes it. Override codes are read along with the channels but a
// Material gets none of them here.
Result RYNReader::ConvertMaterialToMaterial(Result& out, RynkMaterial* material, varnel60::Material*& made)
{
    made = new varnel60::Material;
    if (!made)
        return out.Merge(Result(2, kNoMaterial));
    RynkString name;
    if (material->getName(name) == 1 && !name.isEmpty())
    {
        String text;
        ToVARNELString(name, text);
        out.Merge(made->SetName(text));
    }
    // The alpha is the diffuse colour's when there is one, else the ambient colour's.
    Channel c = ReadChannel(material, &RynkMaterial::getAmbient);
    if (c.read)
    {
        out.Merge(made->SetAlpha(Component(c.rgba[3], "alpha")));
        out.Merge(made->SetAmbient(Rgb(c.rgba, "ambient")));
        if (!out.Ok())
            return out;
    }
    // Has to come after ambient: with both channels present SetAlpha is called twice and the later
    // call decides. An ambient alpha of 0.4 and a diffuse alpha of 0.9 end as 0.9.
    c = ReadChannel(material, &RynkMaterial::getDiffuse);
    if (c.read)
    {
        out.Merge(made->SetDiffuse(Rgb(c.rgba, "diffuse")));
        out.Merge(made->SetAlpha(Component(c.rgba[3], "alpha")));
        if (!out.Ok())
            return out;
    }
    c = ReadChannel(material, &RynkMaterial::getSpecular);
    if (c.read)
    {
        out.Merge(made->SetSpecular(Rgb(c.rgba, "specular")));
        if (!out.Ok())
            return out;
    }
    c = ReadChannel(material, &RynkMaterial::getEmission);
    if (c.read)
    {
        out.Merge(made->SetEmission(Rgb(c.rgba, "emissive")));
        if (!out.Ok())
            return out;
    }
    float shininess = 0.0f;
    // The getter's result is not tested, so a shininess is set on each Material, starting from 0.
    // The Colour conversion sets one only when the toolkit reports it.
    material->getShininess(shininess);
    out.Merge(made->SetShininess(shininess));
    return out;
}

// Converts one material and places it on its owner. Returns 1 after handing a Material to the
// owner as its MaterialRef, which ConvertNodeMaterials takes as the sign that the place is filled.
// A Colour, a material on an occurrence and a failure give 0, so errors have to be looked for in
// collected.
int RYNReader::ConvertMaterial(RynkMaterial* material, RynkHierarchy* node, varnel_api::Object* owner,
                               Result& collected)
{
    varnel60::Colour* colour = nullptr;
    varnel60::Material* made = nullptr;
    // A fresh Result, so that errors already in collected from earlier materials do not cut this
    // conversion short.
    Result conversion;
    if (ColourMapping)
        ConvertMaterialToColour(conversion, material, colour);
    else
        ConvertMaterialToMaterial(conversion, material, made);
    collected.Merge(conversion);
    // A material that nothing takes is not left without an owner.
    struct Unowned
    {
        // Being a reference, it sees what made holds at whichever return is taken. With a Colour
        // it is null and nothing is deleted.
        varnel60::Material*& material;
        ~Unowned()
        {
            if (material && !material->GetOwner())
                delete material;
        }
    } unowned{made};
    if (!conversion.Ok())
        return 0;
    String name;
    if (colour)
        name = colour->GetName();
    else if (made)
        name = made->GetName();

    varnel60::MaterialSpecification* specification = nullptr;
    RynkCrosshatchPattern* pattern = nullptr;
    if (material->getCrosshatchPattern(pattern) == 1 && pattern)
    {
        RynkProperty* property = nullptr;
        RynkString text;
        // The node's property is asked only when the material has no name of its own.
        if (name.IsEmpty() && node && node->getProperty(RynkString("CAD_MATERIAL_NAME"), property) &&
            property && property->getInternal(text) == 1 && !text.isEmpty())
            ToVARNELString(text, name);
        // Specifications are shared by name: the first material with a given name supplies the
        // pattern, and later ones reuse it without comparing theirs.
        if (varnel60::MaterialSpecification** known = MaterialSpecificationsByName.Find(name))
            specification = *known;
        else if (Document && (specification = Document->AddMaterialSpecification()))
        {
            specification->SetName(name);
            if (varnel60::CrosshatchPatternDefinition* definition = ConvertCrosshatchPattern(pattern))
                specification->SetPatternURI(definition);
            MaterialSpecificationsByName.Add(name, specification);
        }
    }

    if (auto* usage = owner ? varnel60::StructureUsage::Cast(owner) : nullptr)
    {
        if (colour)
        {
            collected.Merge(usage->AddPropertyURI(colour));
            return 0;
        }
        collected.Merge(usage->SetMaterialRef(made));
        // The document keeps the material, as for a view.
        if (Document)
            Document->AddAttribOwner(made);
        return 1;
    }
    auto* view = owner ? varnel60::ProductRevisionView::Cast(owner) : nullptr;
    if (!view)
        return 0;

    // No links and no path mean that the material covers the whole view. Anything else points
    // below the view and ends as an occurrence.
    const RynkReference& reference = material->getReference();
    int links = 0;
    reference.numLinks(links);
    RynkString rynkPath;
    reference.getPath(rynkPath);
    if (links == 0 && rynkPath.isEmpty())
    {
        if (colour)
        {
            collected.Merge(view->AddPropertyURI(colour));
            return 0;
        }
        collected.Merge(view->SetMaterialRef(made));
        // If the view did not take the material, returning 0 lets the node's next one be tried,
        // and made is deleted here if it still has no owner.
        if (!view->HasMaterialRef())
            return 0;
        if (specification)
            collected.Merge(view->AddPropertyURI(specification));
        if (Document)
            Document->AddAttribOwner(made);
        return 1;
    }

    Array<varnel60::Instance*> instances;
    varnel60::Representation* last = nullptr;
    CollectReferenceInstances(reference, instances, last);
    const std::size_t n = static_cast<std::size_t>(links);
    varnel60::ExternalReference* external = nullptr;
    // The links must all be accounted for. With 3 links, 3 instances will do, or 2 instances and a
    // final representation; 2 instances alone will not, and the path text is used instead.
    const bool found = n > 0 && (instances.Count() == n || (instances.Count() + 1 == n && last));
    if (!found)
    {
        String path;
        ToVARNELString(rynkPath, path);
        if (path.IsEmpty() || !Document)
            return 0;
        external = Document->AddExternalReference();
        if (!external)
            return 0;
        const Result ngid = external->SetNGID(path);
        collected.Merge(ngid);
        // collected also carries errors from the node's earlier materials, so one of those ends
        // the work here as well.
        if (!ngid.Ok() || !collected.Ok())
            return 0;
    }
    // Added only once the target is known, so a reference that leads nowhere leaves no occurrence
    // behind.
    varnel60::Occurrence* occurrence = view->AddOccurrence();
    if (!occurrence)
        return 0;
    if (colour)
        collected.Merge(occurrence->AddPropertyURI(colour));
    else
        collected.Merge(occurrence->AddMaterial(made));
    if (collected.Ok())
    {
        // The occurrence points either at the external reference, through its id, or at the
        // instances in the order collected and then the representation.
        if (external)
            collected.Merge(occurrence->AddInstanceURI(
                String("#VARNEL(VARNEL-doc/id=") + external->GetId() + String("/NGID-doc)")));
        else
        {
            for (varnel60::Instance* instance : instances)
                collected.Merge(occurrence->AddInstanceURI(instance));
            if (last)
                collected.Merge(occurrence->AddRepresentationURI(last));
        }
    }
    if (specification)
        collected.Merge(occurrence->AddPropertyURI(specification));
    // An occurrence does not use up the view's MaterialRef, so the caller goes on to later
    // materials.
    return 0;
}

Result RYNReader::ConvertNodeMaterials(Result& out, RynkHierarchy* node, varnel_api::Object* owner)
{
    int count = 0;
    if (!node || node->numAttribs(RynkMaterial::classTypeID, count) != 1 || count < 1)
        return out;
    bool set = false;
    for (int i = 0; i < count; ++i)
    {
        RynkAttrib* attrib = nullptr;
        // An attribute that cannot be read is reported and passed over; the ones after it still
        // get their turn.
        if (node->getAttrib(RynkMaterial::classTypeID, i, attrib) != 1 || !attrib ||
            !attrib->isOfType(RynkMaterial::classTypeID))
        {
            ReportErrorWithSeverity(out, 2, 3, "getAttrib", __FILE__, __LINE__);
            continue;
        }
        // Once true, set stays true. Without ColourMapping, if the second of three materials
        // covers the whole view, the first goes to its occurrence, the second fills the
        // MaterialRef and the third is reported and ignored. With ColourMapping each one is
        // converted, since colours are added as properties and can stand side by side.
        if (i == 0 || !set || ColourMapping)
            set = ConvertMaterial(static_cast<RynkMaterial*>(attrib), node, owner, out) == 1 || set;
        else
            ReportErrorWithSeverity(out, 2, 1,
                                    "More than one material defined - additional materials have been ignored.");
    }
    return out;
}

} // namespace rynadapter
