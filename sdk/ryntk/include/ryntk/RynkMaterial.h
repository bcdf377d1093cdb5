#pragma once
#include <string>
#include <vector>

#include "ryntk/RynkAttrib.h"
#include "ryntk/RynkEntity.h"
#include "ryntk/RynkReference.h"
#include "ryntk/RynkString.h"
#include "ryntk/RynkTypes.h"

// One dash of a crosshatch line: the drawn length, then the gap after it.
struct RynkCrosshatchLineSegment
{
    float dashLength = 0.0f;
    float gapLength = 0.0f;
};

// Parallel lines of a crosshatch pattern, at one angle (degrees) and scale. Owned by its pattern.
class RynkCrosshatchGroup : public RynkEntity
{
    RYNK_ENTITY_TYPE(RynkCrosshatchGroup, RynkEntity, RynkTypeId::CrosshatchGroup)
public:
    int getAngle(float& angle) const
    {
        angle = m_angle;
        return 1;
    }
    int getScale(float& scale) const
    {
        scale = m_scale;
        return 1;
    }
    void setAngle(float angle) { m_angle = angle; }
    void setScale(float scale) { m_scale = scale; }
    int numLines(int& count) const
    {
        count = static_cast<int>(m_lines.size());
        return 1;
    }
    // The line's (dash, gap) pairs (owned by the group) and offset.
    int getLine(int index, int& count, const RynkCrosshatchLineSegment*& pairs, float& offset) const;
    // Refuses a negative count, and pairs missing for a positive one.
    int addLine(int count, const RynkCrosshatchLineSegment* pairs, float offset);

private:
    struct Line
    {
        std::vector<RynkCrosshatchLineSegment> pairs;
        float offset;
    };
    float m_angle = 0.0f;
    float m_scale = 1.0f;
    std::vector<Line> m_lines;
};

// A named crosshatch pattern: groups of lines. Made by RynkEntityFactory::createCrosshatchPattern.
class RynkCrosshatchPattern : public RynkRefCounted
{
    RYNK_ENTITY_TYPE(RynkCrosshatchPattern, RynkRefCounted, RynkTypeId::CrosshatchPattern)
public:
    explicit RynkCrosshatchPattern(const RynkString& name) : m_name(name) {}

    int getName(RynkString& name) const
    {
        name = m_name;
        return 1;
    }
    int numGroups(int& count) const
    {
        count = static_cast<int>(m_groups.size());
        return 1;
    }
    int getGroup(int index, RynkCrosshatchGroup*& group) const;
    // A new empty group at the end.
    RynkCrosshatchGroup* addGroup();

private:
    ~RynkCrosshatchPattern() override;
    RynkString m_name;
    std::vector<RynkCrosshatchGroup*> m_groups;
};

// A node's appearance: four colour channels (red, green, blue, alpha) each with an inheritance setting
// (RynkAttrib::RynkFieldInheritanceType, or 0), shininess and an optional crosshatch pattern.
// Made by RynkEntityFactory::createMaterial.
class RynkMaterial : public RynkAttrib
{
    RYNK_ENTITY_TYPE(RynkMaterial, RynkAttrib, RynkTypeId::Material)
public:
    enum Channel
    {
        Ambient = 0,
        Diffuse = 1,
        Specular = 2,
        Emission = 3
    };
    static constexpr int channelCount = 4;

    explicit RynkMaterial(int inheritance) : m_inheritance(inheritance) {}

    // The inheritance the material was made with.
    int getInheritance(int& value) const
    {
        value = m_inheritance;
        return 1;
    }

    void setAmbient(float r, float g, float b, float a, int inheritance);
    // The second inheritance is the alpha's.
    void setDiffuse(float r, float g, float b, float a, int inheritance, int alphaInheritance = 0);
    void setSpecular(float r, float g, float b, float a, int inheritance);
    void setEmission(float r, float g, float b, float a, int inheritance);
    // Four floats in a buffer from RynkEntityFactory::allocateMemory, and the channel's inheritance.
    int getAmbient(float*& rgba, int& inheritance) const { return getChannel(Ambient, rgba, inheritance); }
    int getDiffuse(float*& rgba, int& inheritance) const { return getChannel(Diffuse, rgba, inheritance); }
    int getSpecular(float*& rgba, int& inheritance) const { return getChannel(Specular, rgba, inheritance); }
    int getEmission(float*& rgba, int& inheritance) const { return getChannel(Emission, rgba, inheritance); }
    int getDiffuseAlphaInheritance(int& value) const
    {
        value = m_alphaInheritance;
        return 1;
    }
    // Direct access for the file code and tests.
    const float* channel(int which) const { return m_rgba[which]; }
    int channelInheritance(int which) const { return m_channelInheritance[which]; }
    void setChannel(int which, const float rgba[4], int inheritance);
    void setDiffuseAlphaInheritance(int value) { m_alphaInheritance = value; }

    void setShininess(float value) { m_shininess = value; }
    int getShininess(float& value) const
    {
        value = m_shininess;
        return 1;
    }

    // Holds a reference on the pattern; null clears it. 1 when the material has one.
    void setCrosshatchPattern(RynkCrosshatchPattern* pattern);
    int getCrosshatchPattern(RynkCrosshatchPattern*& pattern) const;

    // The instance path an override material applies to (empty for the node itself).
    void setReference(const RynkReference& reference) { m_reference = reference; }
    const RynkReference& getReference() const { return m_reference; }
    // For the file reader, to complete the links.
    RynkReference& editReference() { return m_reference; }

private:
    ~RynkMaterial() override;
    RynkReference m_reference;
    int getChannel(int which, float*& rgba, int& inheritance) const;

    int m_inheritance;
    float m_rgba[channelCount][4] = {};
    int m_channelInheritance[channelCount] = {};
    int m_alphaInheritance = 0;
    float m_shininess = 0.0f;
    RynkCrosshatchPattern* m_pattern = nullptr;
};

// The pixels of a texture image: inline levels of 32-bit values, or the bytes of an image file read
// when it was made. Made by RynkEntityFactory::createTexImageDescription.
class RynkTexImageDescription : public RynkRefCounted
{
    RYNK_ENTITY_TYPE(RynkTexImageDescription, RynkRefCounted, RynkTypeId::TexImageDescription)
public:
    // Image files larger than this are not read.
    static constexpr long maxFileSize = 64L << 20;

    RynkTexImageDescription() = default;

    void setDimension(int dimensions, int width, int height, int depth);
    void getDimension(int& dimensions, int& width, int& height, int& depth) const;
    void setBorder(int border) { m_border = border; }
    int getBorder() const { return m_border; }
    void setPixel(int bits, int format)
    {
        m_bits = bits;
        m_format = format;
    }
    void getPixel(int& bits, int& format) const
    {
        bits = m_bits;
        format = m_format;
    }
    void setLevelCount(int count) { m_levelCount = count; }
    int getLevelCount() const { return m_levelCount; }
    // Refuses a level other than 0 and a negative count.
    int setLevelData(int level, const int* data, int count);
    const std::vector<int>& levelData() const { return m_levelData; }

    // The image file's bytes (empty for an inline image).
    const std::string& fileBytes() const { return m_fileBytes; }
    void setFileBytes(const std::string& bytes) { m_fileBytes = bytes; }

private:
    ~RynkTexImageDescription() override;
    int m_dimension[4] = {};
    int m_border = 0;
    int m_bits = 0;
    int m_format = 0;
    int m_levelCount = 0;
    std::vector<int> m_levelData;
    std::string m_fileBytes;
};

// A texture image attribute: name, wrap, map type, coordinate extent, and its pixels (a description) or
// a reference to an image file. Made by RynkEntityFactory::createTexImage.
class RynkTexImage : public RynkAttrib
{
    RYNK_ENTITY_TYPE(RynkTexImage, RynkAttrib, RynkTypeId::TexImage)
public:
    enum Source
    {
        NoSource = 0,
        Described = 1,
        ExternalFile = 2
    };

    explicit RynkTexImage(int textureType) : m_textureType(textureType) {}
    int getTextureType() const { return m_textureType; }

    void setWrap(int s, int t, int r);
    // 1 when set.
    int getWrap(int& s, int& t, int& r) const;
    void setMapType(int type) { m_mapType = type; }
    int getMapType(int& type) const;
    void setExtent(float u, float v);
    int getExtent(float& u, float& v) const;

    // Holds a reference on the description (replacing an external file); null clears it.
    void setDescription(RynkTexImageDescription* description);
    RynkTexImageDescription* getDescription() const { return m_description; }
    // Refers to an image file (replacing a description); false for an empty location.
    bool setExternalFile(const RynkString& location, bool flag);
    int getExternalFile(RynkString& location, bool& flag) const;
    Source getSource() const;

private:
    ~RynkTexImage() override;
    int m_textureType;
    bool m_wrapSet = false;
    int m_wrap[3] = {};
    int m_mapType = 0;
    bool m_extentSet = false;
    float m_extent[2] = {};
    RynkTexImageDescription* m_description = nullptr;
    RynkString m_externalFile;
    bool m_externalFlag = false;
};

// Entities stacked by their users; each pushed entity of the reference-counted sub-type is referenced.
class RynkEntityStack : public RynkRefCounted
{
    RYNK_ENTITY_TYPE(RynkEntityStack, RynkRefCounted, RynkTypeId::EntityStack)
public:
    RynkEntityStack() = default;
    void push(RynkEntity* entity);
    // The top entity (null when empty); pop drops the stack's reference.
    RynkEntity* top() const { return m_entities.empty() ? nullptr : m_entities.back(); }
    void pop();
    int size() const { return static_cast<int>(m_entities.size()); }

private:
    ~RynkEntityStack() override;
    std::vector<RynkEntity*> m_entities;
};
