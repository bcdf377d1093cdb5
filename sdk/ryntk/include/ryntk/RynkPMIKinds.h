#pragma once
#include <vector>

#include "ryntk/RynkAttrib.h"
#include "ryntk/RynkPMIEntity.h"

// Named, typed values with a unit, a category, a measure code (RynkMeasureEnum, -1 none), a data type
// code (RynkDataType, 6 string) and an editable flag, each with list values. Carried by annotations,
// reference geometry, model views and features.
class RynkGeneralAttributes
{
public:
    int numGeneralAttributes(int& count) const
    {
        count = static_cast<int>(m_attributes.size());
        return 1;
    }
    // 1 for an index below the count; the out values are untouched otherwise.
    int getGeneralAttribute(int index, RynkString& name, RynkString& value, RynkString& category,
                            RynkString& unit, int& measure, int& type, int& editable) const;
    int numGeneralAttributeListValues(int index, int& count) const;
    int getGeneralAttributeListValue(int index, int listIndex, RynkString& value) const;
    int addGeneralAttribute(const RynkString& name, const RynkString& value, const RynkString& unit,
                            const RynkString& category, int measure, int type, int editable);
    // 0 for an attribute index that is not there.
    int addGeneralAttributeListValue(int index, const RynkString& value);

protected:
    RynkGeneralAttributes() = default;
    ~RynkGeneralAttributes() = default;

private:
    struct Attribute
    {
        RynkString name, value, unit, category;
        int measure, type, editable;
        std::vector<RynkString> list;
    };
    std::vector<Attribute> m_attributes;
};

// Validation values of an annotation: lengths and areas with the length unit of their value, centroids.
class RynkValidationValues
{
public:
    enum Kind
    {
        Length = 0,
        Area = 1,
        Centroid = 2,
        KindCount = 3
    };
    struct Value
    {
        int type;
        double values[3]; // the value, or x, y, z of a centroid
        int units;        // RynkUnits of a length or area
    };
    int addValidationLength(int type, double value, int units) { return add(Length, {type, {value, 0, 0}, units}); }
    int addValidationArea(int type, double value, int units) { return add(Area, {type, {value, 0, 0}, units}); }
    int addValidationCentroid(int type, double x, double y, double z) { return add(Centroid, {type, {x, y, z}, 0}); }
    const std::vector<Value>& validationValues(int kind) const { return m_values[kind]; }
    int add(int kind, const Value& value)
    {
        m_values[kind].push_back(value);
        return 1;
    }

protected:
    RynkValidationValues() = default;
    ~RynkValidationValues() = default;

private:
    std::vector<Value> m_values[KindCount];
};

// The PMI kinds the import tells apart, as bare classes: an id, a name and, where they carry them,
// general attributes. All are node attributes of type 93 or below it; a kind tested by class declares its
// class id, one tested exactly its type id.
#define RYNK_BARE_PMI_KINDS(X)                                                                              \
    X(RynkPMIAnnotation, RYNK_ENTITY_CLASS, PMIAnnotation, , public RynkGeneralAttributes,                  \
      public RynkValidationValues)                                                                          \
    X(RynkPMIReferenceGeometry, RYNK_ENTITY_CLASS, PMIReferenceGeometry, , public RynkGeneralAttributes)    \
    X(RynkPMIModelView, RYNK_ENTITY_TYPE, PMIModelView, , public RynkGeneralAttributes)                     \
    X(RynkPMIDesignGroup, RYNK_ENTITY_TYPE, PMIDesignGroup, )                                               \
    X(RynkPMIViewSet, RYNK_ENTITY_TYPE, PMIViewSet, )

#define RYNK_DECLARE_BARE_PMI_KIND(Class, Declare, Id, ...)                                                 \
    class Class : public RynkPMIGenericEntity __VA_ARGS__                                                   \
    {                                                                                                        \
        Declare(Class, RynkPMIGenericEntity, RynkTypeId::Id) public : Class() = default;                    \
                                                                                                             \
    protected:                                                                                               \
        ~Class() override;                                                                                   \
    };
RYNK_BARE_PMI_KINDS(RYNK_DECLARE_BARE_PMI_KIND)
#undef RYNK_DECLARE_BARE_PMI_KIND

// A design feature of a node (a node attribute): an id (-1 none), a name and general attributes.
class RynkFeature : public RynkAttrib, public RynkGeneralAttributes
{
    RYNK_ENTITY_CLASS(RynkFeature, RynkAttrib, RynkTypeId::Feature)
public:
    RynkFeature() = default;
    int getId(int& id) const
    {
        id = m_id;
        return 1;
    }
    void setId(int id) { m_id = id; }

protected:
    ~RynkFeature() override;

private:
    int m_id = -1;
};

// The bare kinds by number, as the file and the text form name them: 1 annotation, 2 reference geometry,
// 3 model view, 4 design group, 5 view set, 6 feature; 0 for any other attribute.
int rynkBareKind(const RynkAttrib* attrib);
// A new entity of the kind (one reference, the caller's); null for another number.
RynkAttrib* rynkMakeBareKind(int kind);
// The general attributes of an entity of a kind that has them; null otherwise.
RynkGeneralAttributes* rynkGeneralAttributes(RynkAttrib* attrib);
