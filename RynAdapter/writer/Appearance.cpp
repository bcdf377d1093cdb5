/*
 * Finds the colours, material and specification that apply to a node, turns them into toolkit
 * materials, and converts textures, crosshatch patterns and placements for the same writer. A
 * look-up reads an object's property group before its references, and the effective ones go from
 * occurrence to instance to view. ConvertMaterial and ConvertColour share one cache keyed by
 * source and specification, so equal requests get the same RynkMaterial. NameMaterial leads from
 * there to the crosshatch patterns, which have their own cache. Transforms depend on the parent
 * and current units kept in the writer, so these must be set before a placement is converted.
 */
#include "writer/Appearance.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/PMIClassNames.h"
#include "common/RynkEntityRef.h"
#include "common/StringConversions.h"
#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkMaterial.h"
#include "writer/RYNWriter.h"

namespace rynadapter
{
using namespace varnel60;
using varnel_api::Array;
using varnel_api::Object;
using varnel_api::Result;
using varnel_api::String;

namespace
{
constexpr double kPi = 3.141592653589793;

// A colour channel as three doubles; a channel that is not set, or is short, reads as zeros.
void Channel(const Array<double>& values, double rgb[3])
{
    // Missing trailing values are padded, so {0.2, 0.4} reads as 0.2, 0.4, 0; values past the
    // third are ignored.
    for (std::size_t i = 0; i < 3; ++i)
        rgb[i] = i < values.Count() ? values[i] : 0.0;
}

// Takes any source with these six members, which lets Material and Colour share it through
// ChannelValues. Diffuse uses two of the five inheritance entries, the second for its alpha, while
// the other channels use one each. The single alpha of the source goes to all four channels.
template <typename Source>
void SetChannels(RynkMaterial* material, const Source& source, const int inheritance[5])
{
    double rgb[4][3];
    Channel(source.ambient, rgb[0]);
    Channel(source.diffuse, rgb[1]);
    Channel(source.specular, rgb[2]);
    Channel(source.emission, rgb[3]);
    const float a = static_cast<float>(source.alpha);
    auto f = [](double v) { return static_cast<float>(v); };
    material->setAmbient(f(rgb[0][0]), f(rgb[0][1]), f(rgb[0][2]), a, inheritance[0]);
    material->setDiffuse(f(rgb[1][0]), f(rgb[1][1]), f(rgb[1][2]), a, inheritance[1], inheritance[2]);
    material->setSpecular(f(rgb[2][0]), f(rgb[2][1]), f(rgb[2][2]), a, inheritance[3]);
    material->setEmission(f(rgb[3][0]), f(rgb[3][1]), f(rgb[3][2]), a, inheritance[4]);
    material->setShininess(static_cast<float>(source.shininess));
}

// The channel values of a Material or a Colour.
struct ChannelValues
{
    Array<double> ambient, diffuse, specular, emission;
    double alpha, shininess;
};

// The key is made of addresses, so it stands for an object only as long as that object lives. The
// specification is part of it because it can decide the name and crosshatch: one colour under two
// specifications gives two materials.
String CacheKey(const void* source, const MaterialSpecification* specification)
{
    String key = String::Format("%p", source);
    if (specification)
        key += String::Format("_%p", static_cast<const void*>(specification));
    return key;
}

// Property group and property references of the classes that carry colours: usages (occurrences and
// instances), product revision views and representations.
void ColourSources(Object* object, PropertyGroup*& group, Array<Object*>& references)
{
    // Both outputs are reset first, so a null object or one of another class yields no group and
    // no references instead of what the caller had in them.
    group = nullptr;
    references.Clear();
    if (!object)
        return;
    // Placements ask first, every one: an instance is a usage by its class, with no look-up by class.
    StructureUsage* usage = nullptr;
    if (IsInstanceOrProductInstance(object))
        usage = Instance::Cast(object);
    else if (object->IsSubClass(varnelClassStructureUsage))
        usage = StructureUsage::Cast(object);
    if (usage)
    {
        group = usage->GetPropertyGroup();
        references = usage->ResolvePropertyURIs();
    }
    else if (object->IsSubClass(varnelClassProductRevisionView))
    {
        // A view can supply both sources. The representation branch below fills only the group, so
        // its references stay empty.
        auto* view = StructureRevisionView::Cast(object);
        group = view->GetPropertyGroup();
        references = view->ResolvePropertyURIs();
    }
    else if (object->IsSubClass(varnelClassRepresentation))
        group = Representation::Cast(object)->GetPropertyGroup();
}

// The references are looked at only when the group held nothing of the class, so the two sources
// are never mixed: one colour in the group hides all referenced colours. With firstOnly the search
// ends at the first hit and the array has at most one entry.
template <typename T> Array<T*> PropertiesOfClass(Object* object, int classId, bool firstOnly)
{
    PropertyGroup* group = nullptr;
    Array<Object*> references;
    ColourSources(object, group, references);
    Array<T*> found;
    if (group)
        for (Property* p : group->GetProperties())
            if (p->IsSubClass(classId))
            {
                found.Append(T::Cast(p));
                if (firstOnly)
                    return found;
            }
    if (!found.IsEmpty())
        return found;
    // Null targets are skipped in the same way as targets of another class.
    for (Object* target : references)
        if (target && target->IsSubClass(classId))
        {
            found.Append(T::Cast(target));
            if (firstOnly)
                return found;
        }
    return found;
}

// The class is tested before the cast, so a reference to something else counts as no material and
// the callers can go on to their next source.
Material* AsMaterial(Object* object)
{
    return object && object->IsSubClass(varnelClassMaterial) ? Material::Cast(object) : nullptr;
}
} // namespace

int OverrideToInheritance(const ePropertyOverrideEnum& override)
{
    if (override == ePropertyOverrideEnumFinal)
        return 3;
    if (override == ePropertyOverrideEnumInhibit)
        return 2;
    return 1;
}

Array<Colour*> GetColours(Object* object)
{
    return PropertiesOfClass<Colour>(object, varnelClassColour, false);
}

MaterialSpecification* GetMaterialSpecification(Object* object)
{
    Array<MaterialSpecification*> found =
        PropertiesOfClass<MaterialSpecification>(object, varnelClassMaterialSpecification, true);
    return found.IsEmpty() ? nullptr : found[0];
}

// The first level with any colour supplies the whole list, and levels are not joined: an
// occurrence with one colour hides three colours of its view.
Array<Colour*> GetEffectiveColours(Occurrence* occurrence, Instance* instance, ProductRevisionView* view)
{
    Array<Colour*> colours;
    if (occurrence)
        colours = GetColours(occurrence);
    if (colours.IsEmpty() && instance)
        colours = GetColours(instance);
    if (colours.IsEmpty() && view)
        colours = GetColours(view);
    return colours;
}

// Looks at the instance alone. A material reference counts only if it resolves to a material, and
// a specification by itself does not count.
bool HasOwnAppearance(Instance* instance)
{
    return instance && (!GetColours(instance).IsEmpty() || AsMaterial(instance->ResolveMaterialRef()));
}

// The specification is written when there is an occurrence, and again when the search gets as far
// as the view. With neither it is left untouched, so the caller must give it a starting value. A
// material found on the instance leaves the occurrence's specification in place.
Material* GetEffectiveMaterial(Occurrence* occurrence, Instance* instance, ProductRevisionView* view,
                               MaterialSpecification*& specification)
{
    if (occurrence)
    {
        Material* material = AsMaterial(occurrence->ResolveMaterialRef());
        // The occurrence can also hold materials directly, so its entry 0 is tried when the
        // reference gives none.
        if (!material)
            material = occurrence->GetMaterial(0);
        // Fetched before the material is tested, so it is set whether the search ends here or goes
        // on to the instance.
        specification = GetMaterialSpecification(occurrence);
        if (material)
            return material;
    }
    if (instance)
        if (Material* material = AsMaterial(instance->ResolveMaterialRef()))
            return material;
    if (!view)
        return nullptr;
    // Replaces what the occurrence gave, even with null, so at this level material and
    // specification both come from the view.
    specification = GetMaterialSpecification(view);
    return AsMaterial(view->ResolveMaterialRef());
}

namespace
{
// Name and crosshatch of a new material: after the specification when its pattern resolves to a pattern
// made for it, else after the source (only when there is no pattern reference at all).
template <typename Source>
void NameMaterial(RYNWriter& writer, RynkMaterial* material, Source* source,
                  MaterialSpecification* specification)
{
    if (specification && specification->HasPatternURI())
    {
        Object* target = specification->ResolvePatternURI(nullptr);
        auto* definition = target && target->IsSubClass(varnelClassCrosshatchPatternDefinition)
                               ? CrosshatchPatternDefinition::Cast(target)
                               : nullptr;
        // GetCrosshatchPattern accepts null, so a target that is missing or of another class needs
        // no test of its own.
        if (RynkCrosshatchPattern* pattern = writer.GetCrosshatchPattern(definition))
        {
            material->setCrosshatchPattern(pattern);
            String name = specification->GetName();
            material->setName(RynkString(ToRynkStringData(name)));
        }
        return;
    }
    if (source->HasName())
        material->setName(RynkString(source->GetName().Str()));
}
} // namespace

// The overall inheritance has to be known at creation, so it is read first; the parts are then
// copied one by one. Returns null when the toolkit makes no material. The crosshatch pattern is
// set as the same object, not duplicated.
RynkMaterial* CopyMaterial(const RynkMaterial* material)
{
    int inheritance = 1;
    material->getInheritance(inheritance);
    RynkMaterial* copy = RynkEntityFactory::createMaterial(inheritance);
    if (!copy)
        return nullptr;
    RynkString name;
    material->getName(name);
    copy->setName(name);
    for (int channel = 0; channel < RynkMaterial::channelCount; ++channel)
        copy->setChannel(channel, material->channel(channel), material->channelInheritance(channel));
    // The inheritance of the diffuse alpha is kept apart from that of the diffuse channel, so it
    // needs a step of its own after the loop.
    int alphaInheritance = 0;
    material->getDiffuseAlphaInheritance(alphaInheritance);
    copy->setDiffuseAlphaInheritance(alphaInheritance);
    float shininess = 0.0f;
    material->getShininess(shininess);
    copy->setShininess(shininess);
    RynkCrosshatchPattern* pattern = nullptr;
    if (material->getCrosshatchPattern(pattern))
        copy->setCrosshatchPattern(pattern);
    return copy;
}

// True means that out is final and the caller must return it: null for a null source, else the
// cached material. False means that a material has to be made and added under the same key. A null
// stored in the cache counts as not found.
bool RYNWriter::FindCachedMaterial(const void* source, const String& key, RynkMaterial*& out)
{
    out = nullptr;
    if (!source)
        return true;
    if (RynkMaterial** cached = m_materialCache.Find(key))
        out = *cached;
    return out != nullptr;
}

Result RYNWriter::ConvertMaterial(Material* material, RynkMaterial*& out,
                                  MaterialSpecification* specification)
{
    // Both converters use the address of the Object part, so a Material and a Colour that live at
    // the same time cannot share an entry.
    const String key = CacheKey(static_cast<Object*>(material), specification);
    if (FindCachedMaterial(material, key, out))
        return Result();
    RynkMaterial* made = RynkEntityFactory::createMaterial(1);
    NameMaterial(*this, made, material, specification);
    ChannelValues values{material->GetAmbient(),  material->GetDiffuse(), material->GetSpecular(),
                         material->GetEmission(), material->GetAlpha(),   material->GetShininess()};
    // No overrides are read from a Material, so its channels get inheritance 0 while the material
    // as a whole is made with 1.
    const int none[5] = {0, 0, 0, 0, 0};
    SetChannels(made, values, none);
    // Later calls with this key return this same object, so a change meant for one node belongs on
    // a copy from CopyMaterial.
    m_materialCache.Add(key, made);
    out = made;
    return Result();
}

// Works like ConvertMaterial, except that the overrides of the colour decide the inheritance
// twice: once for the material as a whole and once for each channel.
Result RYNWriter::ConvertColour(Colour* colour, RynkMaterial*& out, MaterialSpecification* specification)
{
    const String key = CacheKey(static_cast<Object*>(colour), specification);
    if (FindCachedMaterial(colour, key, out))
        return Result();
    // Emissive stands before specular here, the reverse of what SetChannels expects, so the
    // inheritance array below takes entry 4 before entry 3. Changing one order without the other
    // would swap the two channels.
    const ePropertyOverrideEnum overrides[5] = {colour->GetAmbientOverride(), colour->GetDiffuseOverride(),
                                                colour->GetAlphaOverride(), colour->GetEmissiveOverride(),
                                                colour->GetSpecularOverride()};
    // Five Final overrides give the whole material inheritance 3. If one of them differs, the
    // whole gets 1 and the differences are left to the channels.
    bool allEqual = std::all_of(overrides, overrides + 5,
                                [&](const ePropertyOverrideEnum& o) { return o == overrides[0]; });
    RynkMaterial* made =
        RynkEntityFactory::createMaterial(allEqual ? OverrideToInheritance(overrides[0]) : 1);
    NameMaterial(*this, made, colour, specification);
    ChannelValues values{colour->GetAmbient(),  colour->GetDiffuse(), colour->GetSpecular(),
                         colour->GetEmissive(), colour->GetAlpha(),   colour->GetShininess()};
    // Ambient, diffuse, diffuse alpha, specular, emission.
    const int inheritance[5] = {OverrideToInheritance(overrides[0]), OverrideToInheritance(overrides[1]),
                                OverrideToInheritance(overrides[2]), OverrideToInheritance(overrides[4]),
                                OverrideToInheritance(overrides[3])};
    SetChannels(made, values, inheritance);
    m_materialCache.Add(key, made);
    out = made;
    return Result();
}

// Builds an image of one level from pixel values held in the document. Returns null when the size,
// the content or a known format code is missing, and the caller then gives up the texture. The
// caller must release the returned description after handing it on.
RynkTexImageDescription* RYNWriter::MakeTexImageDescription(Texture2DData* data, int formatCode)
{
    if (!data || formatCode == 0 || !data->HasHeight() || !data->HasWidth() || !data->HasContent())
        return nullptr;
    Array<int> content;
    data->GetContent(content);
    RynkTexImageDescription* description = RynkEntityFactory::createTexImageDescription();
    if (!description)
        return nullptr;
    description->setDimension(2, data->GetWidth(), data->GetHeight(), 1);
    if (data->HasBorder())
        description->setBorder(data->GetBorder());
    description->setPixel(8, formatCode);
    description->setLevelCount(1);
    std::vector<int> levels(content.begin(), content.end());
    description->setLevelData(0, levels.data(), static_cast<int>(levels.size()));
    return description;
}

// Returns an image that the caller owns, or null when there is not exactly one data block or when
// no picture can be attached. Only a file that cannot be read adds a message, and only if a result
// was passed in.
RynkTexImage* RYNWriter::ConvertTexture(Texture* texture, EntityTexture* entityTexture, Result* result)
{
    if (!texture)
        return nullptr;
    Texture2D* textureData = texture->GetTextureData();
    if (!textureData || textureData->NumberOfDatas() != 1)
        return nullptr;
    Texture2DData* data = textureData->GetData(0);
    RynkEntityRef image;
    // The holder releases the unfinished image on every early return; detach at the end hands it
    // to the caller.
    image.reset(RynkEntityFactory::createTexImage(2));
    auto* made = static_cast<RynkTexImage*>(image.get());
    if (!made)
        return nullptr;

    if (texture->HasName())
        made->setName(RynkString(texture->GetName().Str()));
    else if (textureData->HasName())
        made->setName(RynkString(textureData->GetName().Str()));

    // Wrap types not named here leave the image as createTexImage made it, and the same goes for
    // the map types below.
    const eTextureWrapType wrap = texture->GetWrap();
    if (wrap == eTextureWrapTypeWrap)
        made->setWrap(2, 2, 2);
    else if (wrap == eTextureWrapTypeClamp)
        made->setWrap(1, 1, 2);
    const eTextureMapType map = texture->GetMapType();
    if (map == eTextureMapTypeDecal)
        made->setMapType(1);
    else if (map == eTextureMapTypeModulate)
        made->setMapType(2);
    else if (map == eTextureMapTypeBlend)
        made->setMapType(4);

    // The coordinates are used only when the entity's texture is this one, since those of another
    // texture say nothing about its extent.
    if (entityTexture && entityTexture->GetTextureId() == texture->GetId())
    {
        bool any = false;
        double low[2] = {0, 0}, high[2] = {0, 0};
        for (TextureCoord* coord : entityTexture->GetTextureCoords())
        {
            Array<double> uv;
            if (!coord->GetContent(uv).Ok() || uv.Count() != 2)
                continue;
            // The first valid pair sets both bounds. Starting from zero would stretch the range: u
            // values of 2 and 5 must give an extent of 3, not 5.
            for (int i = 0; i < 2; ++i)
            {
                low[i] = any ? std::min(low[i], uv[i]) : uv[i];
                high[i] = any ? std::max(high[i], uv[i]) : uv[i];
            }
            any = true;
        }
        if (any)
            made->setExtent(static_cast<float>(high[0] - low[0]), static_cast<float>(high[1] - low[1]));
    }

    const eTextureDataFormatType format = texture->GetDataFormat();
    // Zero marks a format without a toolkit code. It stops only pixels held in the document,
    // because the branches that use a file do not look at the code.
    const int formatCode = format == eTextureDataFormatTypeRGB    ? 1
                           : format == eTextureDataFormatTypeRGBA ? 2
                           : format == eTextureDataFormatTypeL    ? 3
                           : format == eTextureDataFormatTypeLA   ? 4
                           : format == eTextureDataFormatTypeA    ? 10
                                                                  : 0;

    String location;
    // A location that is absent, empty or cannot be fetched means that the pixels have to come
    // from the document itself.
    if (!data->HasLocationURI() || !data->GetLocationURI(location).Ok() || location.IsEmpty())
    {
        RynkTexImageDescription* description = MakeTexImageDescription(data, formatCode);
        if (!description)
            return nullptr;
        made->setDescription(description);
        // Drops the reference from the creation; the image now keeps the description.
        description->unref();
    }
    else if (m_optionWords.textureMode == 2)
    {
        // The image file the document names is read into the image.
        RynkTexImageDescription* description =
            RynkEntityFactory::createTexImageDescription(RynkString(location.Str()));
        if (!description)
        {
            if (result)
                result->AddError(1, 2, String("The texture image file ") + location +
                                           String(" cannot be read; the export goes on without it"));
            return nullptr;
        }
        made->setDescription(description);
        description->unref();
    }
    else if (!made->setExternalFile(RynkString(location.Str()), m_optionWords.textureMode == 0))
        return nullptr;
    return static_cast<RynkTexImage*>(image.detach());
}

// Each definition is converted once and found by its pointer afterwards, so materials with the
// same definition share one pattern.
RynkCrosshatchPattern* RYNWriter::GetCrosshatchPattern(CrosshatchPatternDefinition* definition)
{
    if (!definition)
        return nullptr;
    if (RynkCrosshatchPattern** known = m_crosshatchPatterns.Find(definition))
        return *known;
    String definitionName = definition->GetName();
    RynkString name(ToRynkStringData(definitionName));
    // The number counts all patterns known so far, named ones included: with two in the map, an
    // unnamed one becomes XhatchPattern3.
    if (name.isEmpty())
        name =
            RynkString(String::Format("XhatchPattern%d", static_cast<int>(m_crosshatchPatterns.Count()) + 1)
                           .ToUTF8()
                           .c_str());
    RynkCrosshatchPattern* pattern = RynkEntityFactory::createCrosshatchPattern(name);
    // Stored before the null test, so a definition whose pattern could not be made is not tried
    // again.
    m_crosshatchPatterns.Add(definition, pattern);
    if (!pattern)
        return nullptr;
    for (Ann3DCrosshatchGroup* source : definition->GetGroups())
    {
        RynkCrosshatchGroup* group = pattern->addGroup();
        if (!group)
            continue;
        group->setScale(static_cast<float>(source->GetScale()));
        // Converts radians to degrees: 0.7854 becomes about 45.
        group->setAngle(static_cast<float>(source->GetAngle() * 180.0 / kPi));
        for (Ann3DCrosshatchLine* line : source->GetLines())
        {
            const float offset = static_cast<float>(line->GetOffset());
            Array<Ann3DCrosshatchSegment*> segments = line->GetSegments();
            if (segments.IsEmpty())
            {
                // A line without segments is written as one pair, all gap for a phantom line and
                // all dash for any other type.
                RynkCrosshatchLineSegment solid;
                const bool phantom = line->GetDash() == eAnn3DLineTypePhantom;
                solid.dashLength = phantom ? 0.0f : 1.0f;
                solid.gapLength = phantom ? 1.0f : 0.0f;
                group->addLine(1, &solid, offset);
                continue;
            }
            const std::size_t n = segments.Count();
            const bool firstPhantom = segments[0]->GetPhantom();
            // A pair is a dash and the gap after it. A leading gap takes a pair without a dash,
            // and an odd last dash takes one without a gap. Dash, gap, dash gives 3 / 2 + 1 = 2
            // pairs; gap, dash, gap, dash gives 4 / 2 + 1 = 3, the first with only a gap and the
            // last with only a dash.
            const std::size_t pairCount = n / 2 + ((firstPhantom || n % 2 == 1) ? 1 : 0);
            std::vector<RynkCrosshatchLineSegment> pairs(pairCount);
            std::size_t k = 0;
            for (Ann3DCrosshatchSegment* segment : segments)
            {
                // Several gaps in a row can use up the pairs early, and this keeps the index
                // inside the vector.
                if (k >= pairCount)
                    break;
                // Only a gap completes a pair and moves k on, so the pairing relies on dashes and
                // gaps taking turns.
                if (segment->GetPhantom())
                    pairs[k++].gapLength = static_cast<float>(segment->GetLength());
                else
                    pairs[k].dashLength = static_cast<float>(segment->GetLength());
            }
            group->addLine(static_cast<int>(pairCount), pairs.data(), offset);
        }
    }
    return pattern;
}

Result RYNWriter::ConvertTransform(const varnel_api::Transf& transform, RynkTransform*& out,
                                  const varnel_api::Object* source)
{
    double m[16];
    transform.ToMatrix4x4(m);
    return ConvertMatrix(m, out, source);
}

// The first three columns of the input are the axes and the fourth is the translation, in metres.
// On overflow out stays null and the result names the source.
Result RYNWriter::ConvertMatrix(const double* rowMajor, RynkTransform*& out, const varnel_api::Object* source)
{
    out = nullptr;
    double m[16];
    std::copy(rowMajor, rowMajor + 16, m);
    double a = 1.0, b = 1.0;
    GetUnitsPerMetre(m_parentUnits, a);
    GetUnitsPerMetre(m_currentUnits, b);
    // Axes need a new length only when the units differ. Each is normalised and then given the
    // length a / b: with 1000 units per metre in the parent and 100 in the node, that is 10 parent
    // units for one node unit.
    if (m_parentUnits != m_currentUnits)
        for (int i = 0; i < 3; ++i)
        {
            varnel_api::Vector axis(m[0 * 4 + i], m[1 * 4 + i], m[2 * 4 + i]);
            axis.Normalise();
            for (int j = 0; j < 3; ++j)
                m[j * 4 + i] = a * axis[static_cast<std::size_t>(j)] / b;
        }
    // Done for equal units too, because the translation comes in metres: 0.5 with a = 1000 becomes
    // 500.
    for (int j = 0; j < 3; ++j)
        m[j * 4 + 3] *= a;
    double elements[16];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
        {
            // Transposes the matrix, so the translation moves from entries 3, 7 and 11 to entries
            // 12, 13 and 14.
            elements[4 * c + r] = m[r * 4 + c];
            // Without double precision the limit is the range of a float: 1e39 is a finite double
            // but would not fit.
            if (!std::isfinite(elements[4 * c + r]) ||
                (!m_doublePrecision && std::fabs(elements[4 * c + r]) > std::numeric_limits<float>::max()))
                return Result().AddError(2, 3,
                                         String("The placement of ") + ObjectLabel(source) +
                                             String(" overflows when scaled to the units of its node"));
        }
    if (m_doublePrecision)
    {
        out = RynkEntityFactory::createTransform();
        out->setMatrix(elements);
    }
    else
        out = RynkEntityFactory::createTransform(elements);
    return Result();
}

// The factor turns a length in metres into the given units: code 7 gives about 39.37 and code 8
// about 3.28. The result is Ok for every code, so ConvertMatrix can go without testing it.
Result RYNWriter::GetUnitsPerMetre(std::uint32_t units, double& factor)
{
    switch (units)
    {
    case 1:
        factor = 1000000.0;
        break;
    case 2:
        factor = 1000.0;
        break;
    case 3:
        factor = 100.0;
        break;
    case 4:
        factor = 10.0;
        break;
    case 5:
        factor = 1.0;
        break;
    case 6:
        factor = 0.001;
        break;
    case 7:
        factor = 1.0 / 0.0254;
        break;
    case 8:
        factor = 1.0 / (0.0254 * 12);
        break;
    case 9:
        factor = 1.0 / 0.9144;
        break;
    case 10:
        factor = 1.0 / (0.0254 * 63360);
        break;
    case 11:
        factor = 1000.0 / 0.0254;
        break;
    default:
        // An unknown code acts like code 5 and leaves lengths in metres.
        factor = 1.0;
        break;
    }
    return Result();
}

} // namespace rynadapter
