#pragma once
// Hand-written members of classes of the PMI class table (METHODS rows), inside their class bodies.

// References, each with the relationship code and origin flag the reader hands on; the display data as
// the calls of the full toolkit give it.
#define RYNK_PMI_METHODS_RynkPMIVisualEntity                                                                 \
    int numReference(int& count) const                                                                       \
    {                                                                                                        \
        count = static_cast<int>(m_references.size());                                                       \
        return 1;                                                                                            \
    }                                                                                                        \
    /* 1 for an index below numReference; the out values are untouched otherwise. */                        \
    int getReference(int index, RynkPMIReference& reference, int& code, int& origin) const;                  \
    int addReference(const RynkPMIReference& reference, int code, int origin);                               \
    /* The same for a target named by its entity id, entity type and path; origin 0. */                     \
    int addReference(int entityId, int entityType, const RynkString& path, int code);                        \
    /* The stored reference, for the file reader to complete its links; null for an index out of range. */   \
    RynkPMIReference* editReference(int index);                                                              \
    /* Polylines: dimension, end count, run count and copies of the three arrays, from                       \
       RynkEntityFactory::allocateMemory (the caller frees them with deleteMemory; null when empty).         \
       0 when the entity has no polyline data. */                                                            \
    int getVisualPolylineData(int& dimension, int& endCount, int& runCount, int*& ends, int*& runs,          \
                              double*& points) const;                                                        \
    /* Copies the arrays; the point count is the largest end times the dimension. */                         \
    int setVisualPolylineData(int dimension, int endCount, int runCount, const int* ends, const int* runs,    \
                              const double* points, int, const void*);                                       \
    int numVisualTextData(int& count) const;                                                                 \
    /* The text and its position (three values). */                                                         \
    int getVisualTextData(int index, RynkString& text, double position[3]) const;                            \
    int addVisualTextData(const RynkString& text, const double position[3]);                                 \
                                                                                                             \
private:                                                                                                     \
    struct Entry                                                                                             \
    {                                                                                                        \
        RynkPMIReference reference;                                                                          \
        int code;                                                                                            \
        int origin;                                                                                          \
    };                                                                                                       \
    std::vector<Entry> m_references;                                                                         \
                                                                                                             \
public:

#define RYNK_PMI_METHODS_RynkPMIAnnotation                                                                   \
    int getNameComponents(RynkString& first, RynkString& second) const                                      \
    {                                                                                                        \
        RynkString a, b;                                                                                     \
        const int hasFirst = getNameComponentFirst(a), hasSecond = getNameComponentSecond(b);                \
        if (!hasFirst && !hasSecond)                                                                         \
            return 0;                                                                                        \
        first = a;                                                                                           \
        second = b;                                                                                          \
        return 1;                                                                                            \
    }                                                                                                        \
    void setNameComponents(const RynkString& first, const RynkString& second)                                \
    {                                                                                                        \
        setNameComponentFirst(first);                                                                        \
        setNameComponentSecond(second);                                                                      \
    }                                                                                                        \
    int addIntersectionReference(const RynkPMIReference& first, const RynkPMIReference& second, int code,   \
                                 int origin);                                                                \
    int numIntersectionReferences(int& count) const;                                                         \
    /* 1 for an index below the count; the references keep their path texts. */                             \
    int getIntersectionReference(int index, RynkPMIReference& first, RynkPMIReference& second, int& code,   \
                                 int& origin) const;

#define RYNK_PMI_METHODS_RynkPMIDatumFeatureSymbol                                                           \
    int addDatumTargetReference(int id, int cadType, const RynkString& path, int code);                      \
    int numDatumTargetReferences(int& count) const;                                                          \
    int getDatumTargetReference(int index, int& id, int& cadType, RynkString& path, int& code) const;

// Entities of their own inside the entity, each made by the add call and held by it.
#define RYNK_PMI_MEMBERS_OF(Add, Num, Get, Member)                                                           \
    class Member* Add();                                                                                     \
    int Num(int& count) const;                                                                               \
    class Member* Get(int index) const;                                                                      \
    int numMembers() const override { return m_members.count(); }                                           \
    const RynkPMIGenericEntity* member(int index) const override { return m_members.at(index); }            \
    int adoptMember(RynkPMIGenericEntity* member) override;                                                  \
                                                                                                             \
private:                                                                                                     \
    RynkPMIMemberList m_members;                                                                             \
                                                                                                             \
public:
#define RYNK_PMI_METHODS_RynkPMICompositeFeatureControlFrame                                                 \
    RYNK_PMI_MEMBERS_OF(addFeatureControlFrame, numFeatureControlFrames, getFeatureControlFrame,             \
                        RynkPMIFeatureControlFrame)
#define RYNK_PMI_METHODS_RynkPMICalloutDimension                                                             \
    RYNK_PMI_MEMBERS_OF(addParameterDimension, numParameterDimensions, getParameterDimension,                \
                        RynkPMIParameterDimension)

// 126 for a folder, 229 for a container (design groups and view sets answer their own types).
#define RYNK_PMI_METHODS_RynkPMIFolder                                                                       \
    explicit RynkPMIFolder(int type) : m_type(type) {}                                                       \
    int typeID() const override { return m_type; }                                                           \
    static constexpr int containerTypeID = RynkTypeId::PMIContainer;                                         \
    int addEntity(int id, int cadType, const RynkString& path, int code);                                    \
    int numEntities(int& count) const;                                                                       \
    int getEntity(int index, int& id, int& cadType, RynkString& path, int& code) const;                      \
    int addDGProperty(const RynkString& title, const RynkString& value, const RynkString& text);             \
    int numDGProperties(int& count) const;                                                                   \
    int getDGProperty(int index, RynkString& title, RynkString& value, RynkString& text) const;              \
                                                                                                             \
private:                                                                                                     \
    int m_type = RynkTypeId::PMIFolder;                                                                      \
                                                                                                             \
public:

// Further bases of classes of the table (PMI_CLASS_MIXED, PMI_KIND_MIXED rows).
#define RYNK_PMI_MIXINS_RynkPMIAnnotation , public RynkGeneralAttributes, public RynkValidationValues
#define RYNK_PMI_MIXINS_RynkPMIReferenceGeometry , public RynkGeneralAttributes
#define RYNK_PMI_MIXINS_RynkPMIModelView , public RynkGeneralAttributes
