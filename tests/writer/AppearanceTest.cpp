/*
 * Builds small documents in memory, runs them through the writer's conversions and reads the
 * resulting toolkit objects back through their getters. Colours, materials, crosshatch patterns,
 * textures, effective properties, unit factors and transforms are covered in turn. The conversion
 * tables make a fresh WriterFixture for each row, so nothing cached in one row can satisfy the
 * next. The toolkit's entity factory is started before the conversions and stopped after them, by
 * the Started fixture or, in the transform test, by hand.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <string>

#include "WriterSupport.h"
#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkMaterial.h"
#include "writer/Appearance.h"

using namespace varnel60;
using rynadapter::RYNWriter;
using varnel_api::Array;
using varnel_api::String;
using writer_test::WriterFixture;

namespace
{
// gtest runs TearDown even when an ASSERT leaves the test body early, so fini stays paired with
// init for each test.
class Started : public ::testing::Test
{
protected:
    void SetUp() override { RynkEntityFactory::init(0, 0, nullptr); }
    void TearDown() override { RynkEntityFactory::fini(); }
};

// Holds copies of the four components, so it stays usable after the toolkit's own buffer has been
// given back.
struct ChannelRead
{
    float rgba[4];
    int inheritance;
};

// The channel indexes the getter array directly, so callers must pass 0 to 3: ambient, diffuse,
// specular, emission. That is also the order of the channels array in the case table below;
// changing one means changing the other.
ChannelRead Read(RynkMaterial* m, int channel)
{
    ChannelRead out{};
    float* values = nullptr;
    int (RynkMaterial::*getters[])(float*&, int&)
        const = {&RynkMaterial::getAmbient, &RynkMaterial::getDiffuse, &RynkMaterial::getSpecular,
                 &RynkMaterial::getEmission};
    (m->*getters[channel])(values, out.inheritance);
    for (int i = 0; i < 4; ++i)
        out.rgba[i] = values[i];
    // The getter hands out a buffer that goes back through the factory, and not before the four
    // floats have been copied.
    RynkEntityFactory::deleteMemory(values);
    return out;
}

// Takes the attribute base class, so that one helper serves materials and images alike. Patterns
// have their names read directly in the tests.
std::string NameOf(RynkAttrib* a)
{
    RynkString name;
    a->getName(name);
    return name.toUtf8();
}
} // namespace

// The rows share one set of colour values and differ in their overrides. Final is expected as 3,
// Inhibit as 2, and Default or no override as 1. In "mixed", ambient Final, diffuse and specular
// Inhibit and emissive Default give {3, 2, 2, 1}, and the unset alpha gives 1. The material's own
// code is 3 when all five are Final and 1 in the other two rows, the mixed one included.
TEST_F(Started, ColoursAndMaterialsBecomeCachedToolkitMaterials)
{
    using O = ePropertyOverrideEnum;
    struct Case
    {
        const char* name;
        // Beware of the order: emissive stands before specular here, but specular comes before
        // emission in channels. A default-constructed value means unset, and the loop then skips
        // the setter instead of passing an unset value on.
        O ambient, diffuse, alpha, emissive, specular;
        int material;
        int channels[4]; // ambient, diffuse, specular, emission
        int alphaInheritance;
    } cases[] = {
        {"all final",
         ePropertyOverrideEnumFinal,
         ePropertyOverrideEnumFinal,
         ePropertyOverrideEnumFinal,
         ePropertyOverrideEnumFinal,
         ePropertyOverrideEnumFinal,
         3,
         {3, 3, 3, 3},
         3},
        {"all unset", O(), O(), O(), O(), O(), 1, {1, 1, 1, 1}, 1},
        {"mixed",
         ePropertyOverrideEnumFinal,
         ePropertyOverrideEnumInhibit,
         O(),
         ePropertyOverrideEnumDefault,
         ePropertyOverrideEnumInhibit,
         1,
         {3, 2, 2, 1},
         1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WriterFixture f;
        Document doc;
        Colour* colour = doc.AddColour();
        colour->SetName(String("red"));
        colour->SetAmbient({1.0, 0.0, 0.0});
        colour->SetDiffuse({0.5, 0.25, 0.125});
        colour->SetAlpha(0.75);
        colour->SetShininess(0.3);
        if (!c.ambient.IsUnset())
            colour->SetAmbientOverride(c.ambient);
        if (!c.diffuse.IsUnset())
            colour->SetDiffuseOverride(c.diffuse);
        if (!c.alpha.IsUnset())
            colour->SetAlphaOverride(c.alpha);
        if (!c.emissive.IsUnset())
            colour->SetEmissiveOverride(c.emissive);
        if (!c.specular.IsUnset())
            colour->SetSpecularOverride(c.specular);
        RynkMaterial* m = nullptr;
        ASSERT_TRUE(f.writer->ConvertColour(colour, m, nullptr).Ok());
        ASSERT_NE(m, nullptr);
        int inheritance = 0;
        m->getInheritance(inheritance);
        EXPECT_EQ(inheritance, c.material);
        // Specular and emission get no colour in this test, yet their codes are checked: an
        // override has to reach the material even for a channel without a value.
        for (int ch = 0; ch < 4; ++ch)
            EXPECT_EQ(Read(m, ch).inheritance, c.channels[ch]) << "channel " << ch;
        m->getDiffuseAlphaInheritance(inheritance);
        EXPECT_EQ(inheritance, c.alphaInheritance);
        ChannelRead diffuse = Read(m, 1);
        // Index 1 is the diffuse channel. The alpha is set separately on the colour and must
        // arrive as the fourth diffuse component. Both numbers are exact in binary, so plain
        // equality holds.
        EXPECT_EQ(diffuse.rgba[1], 0.25f);
        EXPECT_EQ(diffuse.rgba[3], 0.75f);
        EXPECT_EQ(Read(m, 3).rgba[0], 0.0f) << "an unset channel reads as zeros";
        float shininess = 0;
        m->getShininess(shininess);
        EXPECT_EQ(shininess, 0.3f);
        EXPECT_EQ(NameOf(m), "red");

        // Starts as null, so it can equal m only if the second call wrote the stored material into
        // it.
        RynkMaterial* again = nullptr;
        f.writer->ConvertColour(colour, again, nullptr);
        EXPECT_EQ(again, m) << "cached";
        // This specification has no name and no pattern, so the key is all it changes. The next
        // test covers specifications that do supply a name.
        auto* specification = doc.AddMaterialSpecification();
        RynkMaterial* withSpec = nullptr;
        f.writer->ConvertColour(colour, withSpec, specification);
        EXPECT_NE(withSpec, m) << "a specification makes another key";
        EXPECT_EQ(NameOf(withSpec), "red") << "no pattern reference: named after the colour";
    }

    WriterFixture f;
    Material material;
    material.SetName(String("steel"));
    material.SetEmission({0.1, 0.2, 0.3});
    material.SetAlpha(0.5);
    RynkMaterial* m = nullptr;
    f.writer->ConvertMaterial(&material, m, nullptr);
    int inheritance = -1;
    m->getInheritance(inheritance);
    EXPECT_EQ(inheritance, 1);
    ChannelRead emission = Read(m, 3);
    // A channel made from a Material reports 0, where a colour without overrides reports 1. The
    // material-wide code is 1 in both cases.
    EXPECT_EQ(emission.inheritance, 0);
    EXPECT_EQ(emission.rgba[2], 0.3f);
    // The material's single alpha is expected as the fourth component of the emission too.
    EXPECT_EQ(emission.rgba[3], 0.5f);
    EXPECT_EQ(NameOf(m), "steel");
    // Preloaded with a real material, so the null below proves that converting nothing clears the
    // output and still succeeds.
    RynkMaterial* none = m;
    EXPECT_TRUE(f.writer->ConvertMaterial(nullptr, none, nullptr).Ok());
    EXPECT_EQ(none, nullptr);
}

// With a specification given, its pattern decides the name. A pattern that resolves lets the
// specification's name win, "Cast iron" over "grey". A reference that leads nowhere gives an empty
// name, neither "Lost" nor "grey". A specification with no reference at all falls back to the
// colour's name, as the test above shows.
TEST_F(Started, SpecificationsWithPatternsNameTheMaterialAndCarryThePattern)
{
    WriterFixture f;
    Document doc;
    CrosshatchPatternDefinition* definition = doc.AddCrosshatchPatternDefinition();
    definition->SetName(String("ANSI31"));
    MaterialSpecification* spec = doc.AddMaterialSpecification();
    spec->SetName(String("Cast iron"));
    spec->SetPatternURI(definition);
    MaterialSpecification* dangling = doc.AddMaterialSpecification();
    dangling->SetName(String("Lost"));
    dangling->SetPatternURI(String("elsewhere.xml#p"));
    Colour* colour = doc.AddColour();
    colour->SetName(String("grey"));

    RynkMaterial* m = nullptr;
    f.writer->ConvertColour(colour, m, spec);
    EXPECT_EQ(NameOf(m), "Cast iron");
    RynkCrosshatchPattern* pattern = nullptr;
    ASSERT_EQ(m->getCrosshatchPattern(pattern), 1);
    // The material must carry the very object that the writer returns for this definition, so the
    // pattern is shared and not built a second time.
    EXPECT_EQ(pattern, f.writer->GetCrosshatchPattern(definition));
    RynkString patternName;
    pattern->getName(patternName);
    EXPECT_EQ(patternName.toUtf8(), "ANSI31");

    RynkMaterial* unnamed = nullptr;
    f.writer->ConvertColour(colour, unnamed, dangling);
    EXPECT_EQ(NameOf(unnamed), "") << "a pattern that does not resolve leaves no name";
    // The pointer still holds the pattern from the earlier call, so the return value of 0 is what
    // tells that this material has none.
    EXPECT_EQ(unnamed->getCrosshatchPattern(pattern), 0);
}

// Segments come as a length and a phantom flag, while the toolkit wants pairs of dash and gap. A
// solid segment followed by a phantom one fills one pair, and a missing half becomes 0. So 2
// solid, 1 phantom, 3 solid gives (2, 1) and (3, 0), while 1 phantom, 2 solid gives (0, 1) and (2,
// 0).
TEST_F(Started, CrosshatchPatternsFromDefinitions)
{
    WriterFixture f;
    Document doc;
    CrosshatchPatternDefinition* definition = doc.AddCrosshatchPatternDefinition();
    Ann3DCrosshatchGroup* group = definition->AddGroup();
    // Given in radians and read back in degrees: pi / 4 becomes 45. The conversion may round,
    // hence the tolerant comparison for the angle and the exact one for the scale.
    group->SetAngle(3.141592653589793 / 4);
    group->SetScale(2.0);
    auto addLine = [group](std::initializer_list<std::pair<double, bool>> segments, double offset = 0)
    {
        Ann3DCrosshatchLine* line = group->AddLine();
        line->SetOffset(offset);
        for (const auto& s : segments)
        {
            Ann3DCrosshatchSegment* segment = line->AddSegment();
            segment->SetLength(s.first);
            segment->SetPhantom(s.second);
        }
        return line;
    };
    addLine({{2, false}, {1, true}, {3, false}}, 0.5);
    addLine({{1, true}, {2, false}});
    // A line without segments still yields one pair, chosen by its dash type: (1, 0) when none is
    // set, (0, 1) for phantom.
    addLine({});
    addLine({})->SetDash(eAnn3DLineTypePhantom);

    RynkCrosshatchPattern* pattern = f.writer->GetCrosshatchPattern(definition);
    ASSERT_NE(pattern, nullptr);
    EXPECT_EQ(f.writer->GetCrosshatchPattern(definition), pattern) << "one pattern per definition";
    RynkString name;
    pattern->getName(name);
    EXPECT_EQ(name.toUtf8(), "XhatchPattern1");
    RynkCrosshatchGroup* made = nullptr;
    ASSERT_EQ(pattern->getGroup(0, made), 1);
    float angle = 0, scale = 0;
    made->getAngle(angle);
    made->getScale(scale);
    EXPECT_FLOAT_EQ(angle, 45.0f);
    EXPECT_EQ(scale, 2.0f);

    // One row for each addLine call above, in the same order.
    struct Expected
    {
        std::vector<std::pair<float, float>> pairs;
        float offset;
    } expected[] = {
        {{{2, 1}, {3, 0}}, 0.5f},
        {{{0, 1}, {2, 0}}, 0},
        {{{1, 0}}, 0},
        {{{0, 1}}, 0},
    };
    int lines = 0;
    made->numLines(lines);
    ASSERT_EQ(lines, 4);
    for (int l = 0; l < lines; ++l)
    {
        SCOPED_TRACE(l);
        int count = 0;
        const RynkCrosshatchLineSegment* pairs = nullptr;
        // No row expects -1, so getLine must have written the offset even where 0 is expected.
        float offset = -1;
        made->getLine(l, count, pairs, offset);
        // Has to be fatal: the loop below indexes the expected pairs by this count.
        ASSERT_EQ(count, static_cast<int>(expected[l].pairs.size()));
        for (int p = 0; p < count; ++p)
        {
            EXPECT_EQ(pairs[p].dashLength, expected[l].pairs[p].first);
            EXPECT_EQ(pairs[p].gapLength, expected[l].pairs[p].second);
        }
        EXPECT_EQ(offset, expected[l].offset);
    }

    // The repeated lookup of the first definition used up no number, so this one gets 2. It has no
    // name and no groups, and a pattern is made all the same.
    CrosshatchPatternDefinition* second = doc.AddCrosshatchPatternDefinition();
    RynkCrosshatchPattern* next = f.writer->GetCrosshatchPattern(second);
    next->getName(name);
    EXPECT_EQ(name.toUtf8(), "XhatchPattern2");
    EXPECT_EQ(f.writer->GetCrosshatchPattern(nullptr), nullptr);
}

// A texture ends as described data, as a reference to a file, or as no image. Inline content
// without a format, or with a second data, gives none. With a location the default is a reference
// with the flag set, VERBATIM keeps the reference with the flag clear, and EMBED loads the file's
// bytes, or gives no image when the file is missing.
TEST_F(Started, TexturesBecomeImages)
{
    // Named per process: the normal and the sanitizer suites may run at the same time.
    const std::string imagePath =
        std::string(::testing::TempDir()) + "writer-texture-" + std::to_string(::getpid()) + ".png";
    {
        // Closing the file puts the bytes on disk before the writer looks for them. They are no
        // real PNG, so finding them unchanged later shows that embedding copies without decoding.
        std::FILE* out = std::fopen(imagePath.c_str(), "wb");
        std::fputs("PNGDATA", out);
        std::fclose(out);
    }
    struct Case
    {
        const char* name;
        std::initializer_list<std::pair<const char*, const char*>> settings;
        const char* format;
        int datas;
        const char* location; // null: inline content
        bool made;
        int source;
        // Compared for inline pixels alone; the 0 in the other rows is a filler.
        int formatCode;
        bool externalFlag;
    } cases[] = {
        {"inline LA", {}, "LA", 1, nullptr, true, RynkTexImage::Described, 4, false},
        {"inline without a format", {}, nullptr, 1, nullptr, false, 0, 0, false},
        {"two datas", {}, "RGB", 2, nullptr, false, 0, 0, false},
        {"name only", {}, "RGB", 1, "wood.png", true, RynkTexImage::ExternalFile, 0, true},
        {"verbatim",
         {{"adapters/RYN/export/EntityAttributes", "TRUE"}, {"adapters/RYN/export/Textures", "VERBATIM"}},
         "RGB",
         1,
         "wood.png",
         true,
         RynkTexImage::ExternalFile,
         0,
         false},
        {"embed reads the file",
         {{"adapters/RYN/export/EntityAttributes", "TRUE"}, {"adapters/RYN/export/Textures", "EMBED"}},
         "RGB",
         1,
         imagePath.c_str(),
         true,
         RynkTexImage::Described,
         0,
         false},
        {"embed of a missing file",
         {{"adapters/RYN/export/EntityAttributes", "TRUE"}, {"adapters/RYN/export/Textures", "EMBED"}},
         "RGB",
         1,
         "/nonexistent/wood.png",
         false,
         0,
         0,
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WriterFixture f(c.settings);
        Document doc;
        Representation* rep = doc.AddRepresentation();
        auto* texture = new Texture(rep);
        texture->SetId(String("tex1"));
        texture->SetWrap(eTextureWrapTypeClamp);
        texture->SetMapType(eTextureMapTypeBlend);
        if (c.format)
            texture->SetDataFormat(String(c.format));
        Texture2D* data = texture->AddTextureData();
        data->SetName(String("from data"));
        for (int i = 0; i < c.datas; ++i)
        {
            Texture2DData* d = data->AddData();
            d->SetWidth(2);
            d->SetHeight(1);
            d->SetContent(Array<int>{7, 9});
            if (c.location)
                d->SetLocationURI(String(c.location));
        }
        EntityTexture* entity = rep->AddEntityTexture();
        // The id must match the texture's own, as it ties these coordinates to it.
        entity->SetTextureId(String("tex1"));
        // The extent is the largest minus the smallest value: 0.75 - 0.25 = 0.5 for u and 1.5 -
        // 0.5 = 1 for v. The larger pair comes first, so taking last minus first would give
        // negative numbers.
        for (auto uv : {std::make_pair(0.75, 1.5), std::make_pair(0.25, 0.5)})
            entity->AddTextureCoord()->SetContent(Array<double>{uv.first, uv.second});
        // Three values are no u, v pair and must be skipped. If counted, the 9s would stretch the
        // extent to 8.75 and 8.5.
        entity->AddTextureCoord()->SetContent(Array<double>{9, 9, 9});

        RynkTexImage* image = f.writer->ConvertTexture(texture, entity);
        ASSERT_EQ(image != nullptr, c.made);
        if (!image)
            continue;
        // The name comes from the texture data object; the texture itself has just an id.
        EXPECT_EQ(NameOf(image), "from data");
        int s = 0, t = 0, r = 0, map = 0;
        image->getWrap(s, t, r);
        // Packs three codes into one comparison: s and t are 1, r is 2.
        EXPECT_EQ(s * 100 + t * 10 + r, 112);
        image->getMapType(map);
        EXPECT_EQ(map, 4);
        float u = 0, v = 0;
        ASSERT_EQ(image->getExtent(u, v), 1);
        EXPECT_EQ(u, 0.5f);
        EXPECT_EQ(v, 1.0f);
        EXPECT_EQ(image->getSource(), c.source);
        if (c.source == RynkTexImage::Described && !c.location)
        {
            int bits = 0, format = 0, dims = 0, w = 0, h = 0, depth = 0;
            image->getDescription()->getPixel(bits, format);
            image->getDescription()->getDimension(dims, w, h, depth);
            EXPECT_EQ(format, c.formatCode);
            EXPECT_EQ(bits, 8);
            // Packed the same way: 2 dimensions, width 2, height 1, depth 1.
            EXPECT_EQ(dims * 1000 + w * 100 + h * 10 + depth, 2211);
            EXPECT_EQ(image->getDescription()->levelData(), (std::vector<int>{7, 9}));
        }
        if (c.source == RynkTexImage::Described && c.location)
        {
            EXPECT_EQ(image->getDescription()->fileBytes(), "PNGDATA");
        }
        if (c.source == RynkTexImage::ExternalFile)
        {
            RynkString location;
            // Starts as the opposite of the expected value, so a getter that leaves the flag alone
            // fails the test.
            bool flag = !c.externalFlag;
            image->getExternalFile(location, flag);
            EXPECT_EQ(location.toUtf8(), c.location);
            EXPECT_EQ(flag, c.externalFlag);
        }
        // The test releases the image itself, unlike the materials and patterns above.
        image->unref();
    }
    std::remove(imagePath.c_str());
    WriterFixture f;
    EXPECT_EQ(f.writer->ConvertTexture(nullptr, nullptr), nullptr);
}

// The steps build on each other, so their order matters. Material and specification must come from
// the same object: at first the occurrence has a specification but no material, so the view
// supplies both. Once the occurrence gets a material of its own, both results switch to the
// occurrence.
TEST_F(Started, EffectiveColoursAndMaterials)
{
    Document doc;
    ProductDef* def = doc.AddProductDef();
    InstanceGraph* graph = def->AddInstanceGraph();
    ProductRevisionView* view = graph->AddPart();
    Instance* instance = graph->AddInstance();
    Occurrence* occurrence = def->AddProductView()->AddOccurrence();
    Material* viewMaterial = doc.AddMaterial();
    view->SetMaterialRef(viewMaterial);
    MaterialSpecification* occurrenceSpec = doc.AddMaterialSpecification();
    occurrence->AddPropertyURI(occurrenceSpec);

    // An address that is never dereferenced here. It lets a specification reset to null be told
    // from one left untouched.
    MaterialSpecification* spec = reinterpret_cast<MaterialSpecification*>(1);
    EXPECT_EQ(rynadapter::GetEffectiveMaterial(occurrence, instance, view, spec), viewMaterial);
    EXPECT_EQ(spec, nullptr) << "the view's specification, which it has none of";
    MaterialSpecification* viewSpec = doc.AddMaterialSpecification();
    view->AddPropertyURI(viewSpec);
    EXPECT_EQ(rynadapter::GetEffectiveMaterial(occurrence, instance, view, spec), viewMaterial);
    EXPECT_EQ(spec, viewSpec);
    Material* own = occurrence->AddMaterial();
    EXPECT_EQ(rynadapter::GetEffectiveMaterial(occurrence, instance, view, spec), own);
    EXPECT_EQ(spec, occurrenceSpec);

    Colour* viewColour = doc.AddColour();
    view->AddPropertyURI(viewColour);
    // The view's references now hold viewSpec as well as viewColour, so a count of 1 shows that
    // the specification is passed over.
    EXPECT_EQ(rynadapter::GetEffectiveColours(occurrence, instance, view).Count(), 1u);
    // Occurrence and instance may be null; the view alone is then enough.
    EXPECT_EQ(rynadapter::GetEffectiveColours(nullptr, nullptr, view)[0], viewColour);
    auto* grouped = new Colour();
    view->AddPropertyGroup()->AddProperty(grouped);
    // Expects one colour, not two: the one found in the group keeps the referenced viewColour out
    // of the result.
    Array<Colour*> colours = rynadapter::GetColours(view);
    ASSERT_EQ(colours.Count(), 1u) << "the property group comes before the references";
    EXPECT_EQ(colours[0], grouped);
    EXPECT_TRUE(rynadapter::GetColours(&doc).IsEmpty());
}

// A plain TEST without the Started fixture, so the factory is started by hand once the unit table
// is done. Codes 0 and 12, on either side of the table's 1 to 11, still succeed and give a factor
// of 1.
TEST(WriterUnits, FactorsAndTransforms)
{
    struct Unit
    {
        unsigned code;
        double factor;
    } units[] = {{1, 1e6},
                 {2, 1000.0},
                 {3, 100.0},
                 {4, 10.0},
                 {5, 1.0},
                 {6, 0.001},
                 {7, 39.37007874015748},
                 {8, 3.280839895013124},
                 {9, 1.0936132983377078},
                 {10, 0.000621371192237334},
                 {11, 39370.078740157485},
                 {0, 1.0},
                 {12, 1.0}};
    for (const Unit& u : units)
    {
        double factor = -1;
        EXPECT_TRUE(RYNWriter::GetUnitsPerMetre(u.code, factor).Ok());
        EXPECT_EQ(factor, u.factor) << u.code;
    }

    RynkEntityFactory::init(0, 0, nullptr);
    // A rotation by 90 degrees about z with a translation of (1, 2, 3) metres.
    const double rowMajor[16] = {0, -1, 0, 1, 1, 0, 0, 2, 0, 0, 1, 3, 0, 0, 0, 1};
    const varnel_api::Transf transform = varnel_api::Transf::FromMatrix4x4(rowMajor);
    // The axes scale by the parent's factor divided by the current one, the translation by the
    // parent's factor alone. Parent 5 has 1 unit per metre and current 2 has 1000, so the axes get
    // 1 / 1000 = 0.001 and the translation stays in metres. Swapped, both scales are 1000.
    struct Case
    {
        unsigned parent, current;
        double axisScale, translationScale;
    } cases[] = {{5, 2, 0.001, 1.0}, {2, 5, 1000.0, 1000.0}, {2, 2, 1.0, 1000.0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.parent) + " to " + std::to_string(c.current));
        WriterFixture f;
        // Takes the current unit first, the reverse of the order in the case table.
        f.writer->SetUnits(c.current, c.parent);
        RynkTransform* out = nullptr;
        ASSERT_TRUE(f.writer->ConvertTransform(transform, out).Ok());
        ASSERT_NE(out, nullptr);
        // Elements lie column by column, so M[row][column] is at 4 * column + row. The -1 in row
        // 0, column 1 is therefore e[4], and the translation starts at e[12]. With parent unit 2,
        // its 3 metres along z become 3000 in e[14].
        const double* e = out->elements();
        // Double precision by default: no element is rounded to single.
        EXPECT_DOUBLE_EQ(e[1], c.axisScale) << "M[1][0] at 4 * 0 + 1";
        EXPECT_DOUBLE_EQ(e[4], -c.axisScale);
        EXPECT_DOUBLE_EQ(e[10], c.axisScale);
        EXPECT_EQ(e[0], 0.0);
        EXPECT_DOUBLE_EQ(e[12], 1 * c.translationScale);
        EXPECT_DOUBLE_EQ(e[14], 3 * c.translationScale);
        EXPECT_EQ(e[15], 1.0);
        out->unref();
    }
    RynkEntityFactory::fini();
}
