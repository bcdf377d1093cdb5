/*
 * Splices hand-written members into the class bodies of the PMI class table, turning the call
 * shapes of the full toolkit into the flat fields an entity stores. A setter typically packs its
 * scalars or points into one local array and passes it on; the matching getter fetches count and
 * pointer, insists on the exact length and only then writes its out values. The smaller macros
 * (three points, N reals, colours, widths, placed texts, owned members) are building blocks the
 * class blocks expand. They paste names, so the field accessors must exist under exactly the
 * pasted name. A block that opens a private section ends with public again, because more of the
 * class body may follow.
 */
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
    /* 1 for an index below numReference; the out values are untouched otherwise. */                         \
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
    int setVisualPolylineData(int dimension, int endCount, int runCount, const int* ends, const int* runs,   \
                              const double* points, int, const void*);                                       \
    int numVisualTextData(int& count) const;                                                                 \
    /* The text and its position (three values). */                                                          \
    int getVisualTextData(int index, RynkString& text, double position[3]) const;                            \
    int addVisualTextData(const RynkString& text, const double position[3]);                                 \
    /* The frame of the 2D content: its origin and the ends of its x and y axes. */                          \
    RYNK_PMI_THREE_POINTS(VisualFrame, VisualFramePoints)                                                    \
    /* All polylines at once: ends and (end, flag) groups as setVisualPolylineData takes them, and per        \
       polyline (endCount - 1 of each) a width, a style and colourComponents colour values; each of the last  \
       three may be null. */                                                                                 \
    int setVisualPolylines(int dimension, int endCount, int groupCount, const int* ends, const int* groups,  \
                           const double* points, const int* widths, const int* styles, int colourComponents,  \
                           const double* colours);                                                           \
    /* A text drawn from a glyph set: box (six values), glyph set id, scale and flag; with a colour too. */   \
    int addVisualTextData(const RynkString& text, const double box[6], int glyphSet, double scale, int flag); \
    int addVisualTextData(const RynkString& text, const double box[6], int glyphSet, double scale, int flag,  \
                          double r, double g, double b, double a);                                           \
    /* 0 for an index past the texts; colour only when the text has one (hasColour tells). */                \
    int getVisualTextGlyphData(int index, double box[6], int& glyphSet, double& scale, int& flag,            \
                               int& hasColour, double colour[4]) const;                                      \
    /* Filled polygons as a polygon glyph's internals give them (RynkPMIPolygonGlyph::getInternals): the     \
       vertex count is the index count; colours three per vertex, normals three, texture two. */             \
    int setVisualPolygonData(int dimension, int runCount, int offsetCount, int indexCount, const int* runs,  \
                             const int* offsets, const int* indices, int hasColours, int hasNormals,         \
                             int hasTexture, const float* vertices, const float* colours,                    \
                             const float* normals, const float* texture);                                    \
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

// Three points (nine values) of an array field, as one call gives and takes them.
#define RYNK_PMI_THREE_POINTS(Name, Field)                                                                   \
    int get##Name(double a[3], double b[3], double c[3]) const                                               \
    {                                                                                                        \
        int count = 0;                                                                                       \
        const double* v = nullptr;                                                                           \
        if (!get##Field(count, v) || count != 9)                                                             \
            return 0;                                                                                        \
        for (int k = 0; k < 3; ++k)                                                                          \
        {                                                                                                    \
            a[k] = v[k];                                                                                     \
            b[k] = v[3 + k];                                                                                 \
            c[k] = v[6 + k];                                                                                 \
        }                                                                                                    \
        return 1;                                                                                            \
    }                                                                                                        \
    void set##Name(const double a[3], const double b[3], const double c[3])                                  \
    {                                                                                                        \
        const double v[9] = {a[0], a[1], a[2], b[0], b[1], b[2], c[0], c[1], c[2]};                          \
        set##Field(9, v);                                                                                    \
    }

// Name components are two separate fields read as a pair. Both getters run before the test, so one
// held component is enough: with only the second held, hasFirst is 0 and hasSecond is 1, the call
// answers 1 and first receives the local string a. Only when neither is held does it answer 0,
// with first and second untouched, which is why the values go through locals. The display plane is
// one field of nine reals: values 0-2 are the origin, 3-5 the direction, 6-8 the normal, and any
// other stored length makes getDisplayPlane answer 0.
#define RYNK_PMI_METHODS_RynkPMIAnnotation                                                                   \
    /* Origin, direction and normal. */                                                                      \
    RYNK_PMI_THREE_POINTS(DisplayPlane, DisplayPlanePoints)                                                  \
    int getNameComponents(RynkString& first, RynkString& second) const                                       \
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
    /* Leader settings the full toolkit takes by the leader's index; 0 for an index with no leader. */        \
    int setLeadertParm(int index, double t);                                                                 \
    int setLeaderuvParm(int index, double u, double v);                                                      \
    int setLeaderReference(int index, const RynkPMIReference& target);                                       \
    int setLeaderReference(int index, const RynkPMIReference& first, const RynkPMIReference& second);        \
    /* The leader's targets (1 or 2), their type, id and path text each. */                                  \
    int getLeaderReference(int index, int& count, RynkPMIReference& first, RynkPMIReference& second) const;  \
    int numIntersectionReferences(int& count) const;                                                         \
    /* 1 for an index below the count; the references keep their path texts. */                             \
    int getIntersectionReference(int index, RynkPMIReference& first, RynkPMIReference& second, int& code,   \
                                 int& origin) const;

// A datum target is named by four plain values: its id, its CAD type, a path text and a code. No
// entity pointer goes in, so adding a target takes no reference on it, and a getter can only give
// back the name, from which the caller has to find the entity. The getter's out parameters follow
// the order of the add call; keep the two in step, since id, cadType and code are all int and a
// swapped pair would still compile. These are declarations only, so a changed signature has to be
// changed in the definitions too.
#define RYNK_PMI_METHODS_RynkPMIDatumFeatureSymbol                                                           \
    int addDatumTargetReference(int id, int cadType, const RynkString& path, int code);                      \
    int numDatumTargetReferences(int& count) const;                                                          \
    int getDatumTargetReference(int index, int& id, int& cadType, RynkString& path, int& code) const;

// A getter of a fixed-length real array: 0, and the values untouched, unless N are held.
#define RYNK_PMI_REALS_OF(Get, Data, N)                                                                      \
    int Get(double values[N]) const                                                                          \
    {                                                                                                        \
        int count = 0;                                                                                       \
        const double* v = nullptr;                                                                           \
        if (!get##Data(count, v) || count != N)                                                              \
            return 0;                                                                                        \
        for (int k = 0; k < N; ++k)                                                                          \
            values[k] = v[k];                                                                                \
        return 1;                                                                                            \
    }

// Colours as four reals, widths by measurement type and value or by name.
#define RYNK_PMI_COLOUR_OF(Name)                                                                             \
    int setMaterial##Name##Colour(double r, double g, double b, double a)                                    \
    {                                                                                                        \
        const double c[4] = {r, g, b, a};                                                                    \
        setMaterial##Name##ColourData(4, c);                                                                 \
        return 1;                                                                                            \
    }                                                                                                        \
    RYNK_PMI_REALS_OF(getMaterial##Name##Colour, Material##Name##ColourData, 4)
// Each colour line expands to a setter and a getter over one pasted field, so Ambient works on
// MaterialAmbientColourData. The four reals are held in the order r, g, b, a, without a range
// check, and the getter answers 0 unless exactly four are held. A width has two forms in three
// fields: setWidth(1, 2.5) writes 1 to the type and 2.5 to the value, while the overload taking a
// text writes the name alone. Neither form clears the other, and getWidth reads type and value but
// not the name. It fills type and value only when both reads succeed, so a caller never sees half
// a width.
#define RYNK_PMI_METHODS_RynkPMIReferenceGeometry                                                            \
    RYNK_PMI_COLOUR_OF(Ambient)                                                                              \
    RYNK_PMI_COLOUR_OF(Diffuse)                                                                              \
    RYNK_PMI_COLOUR_OF(Specular)                                                                             \
    RYNK_PMI_COLOUR_OF(Emission)                                                                             \
    int setWidth(int type, double value)                                                                     \
    {                                                                                                        \
        setWidthType(type);                                                                                  \
        setWidthValue(value);                                                                                \
        return 1;                                                                                            \
    }                                                                                                        \
    int setWidth(const RynkString& name)                                                                     \
    {                                                                                                        \
        setWidthName(name);                                                                                  \
        return 1;                                                                                            \
    }                                                                                                        \
    int getWidth(int& type, double& value) const                                                             \
    {                                                                                                        \
        int t = 0;                                                                                           \
        double v = 0;                                                                                        \
        if (!getWidthType(t) || !getWidthValue(v))                                                           \
            return 0;                                                                                        \
        type = t;                                                                                            \
        value = v;                                                                                           \
        return 1;                                                                                            \
    }

// The position is a fixed field of three values: its accessors take no count, so unlike the axis
// and plane blocks there is no length to test here, and getPoint passes on the result of
// getPosition as it is. The array p in setPoint lives only until the call returns, so setPosition
// has to copy the three values and must not keep the pointer. The same holds for the local arrays
// in the other setters of this header. The caller of getPoint provides room for three doubles; the
// 3 in the parameter is not enforced by the language.
#define RYNK_PMI_METHODS_RynkPMIReferencePoint                                                               \
    int setPoint(double x, double y, double z)                                                               \
    {                                                                                                        \
        const double p[3] = {x, y, z};                                                                       \
        setPosition(p);                                                                                      \
        return 1;                                                                                            \
    }                                                                                                        \
    int getPoint(double p[3]) const { return getPosition(p); }
// Both ends of the axis share one field of six reals, the s values first and the e values after
// them. setAxis(0, 0, 0, 0, 0, 5) stores {0, 0, 0, 0, 0, 5}, and getAxis gives them back in that
// order, so values[0] to values[2] are the first point and values[5] is 5. The getter answers 0
// and leaves the caller's array alone when the field holds another number of values. The two ends
// are not compared, so equal points are stored like any others. The caller's array needs room for
// six doubles.
#define RYNK_PMI_METHODS_RynkPMIReferenceAxis                                                                \
    int setAxis(double sx, double sy, double sz, double ex, double ey, double ez)                            \
    {                                                                                                        \
        const double p[6] = {sx, sy, sz, ex, ey, ez};                                                        \
        setAxisPoints(6, p);                                                                                 \
        return 1;                                                                                            \
    }                                                                                                        \
    RYNK_PMI_REALS_OF(getAxis, AxisPoints, 6)
// Twelve reals go in but nine come out: setPlane stores four corners of three values, and getPlane
// copies c[0] to c[5] and then c[9] to c[11], leaving out the third corner. Corners (0,0,0),
// (2,0,0), (2,1,0), (0,1,0) give {0,0,0, 2,0,0, 0,1,0}. This only yields a point along Y if the
// corners run round the boundary; given row by row, the last corner would be the diagonal one. The
// nine values can't be handed back to setPlane, which reads twelve. The third corner is still to
// be had from getCorners.
#define RYNK_PMI_METHODS_RynkPMIReferencePlane                                                               \
    int setPlane(const double corners[12])                                                                   \
    {                                                                                                        \
        setCorners(12, corners);                                                                             \
        return 1;                                                                                            \
    }                                                                                                        \
    /* Origin, a point along X and one along Y: the first, second and last corner. */                     \
    int getPlane(double values[9]) const                                                                     \
    {                                                                                                        \
        int count = 0;                                                                                       \
        const double* c = nullptr;                                                                           \
        if (!getCorners(count, c) || count != 12)                                                            \
            return 0;                                                                                        \
        for (int k = 0; k < 6; ++k)                                                                          \
            values[k] = c[k];                                                                                \
        for (int k = 0; k < 3; ++k)                                                                          \
            values[6 + k] = c[9 + k];                                                                        \
        return 1;                                                                                            \
    }
// The frame is stored as nine reals in the order origin, x, y; the third axis is not stored, so a
// caller who needs it has to derive it. The vectors are kept as given: they are neither normalised
// nor tested for being perpendicular. The getter returns one flat array instead of three, so
// values[0] to values[2] are the origin, values[3] to values[5] are x and values[6] to values[8]
// are y. It answers 0, with the array untouched, unless the field holds exactly nine values.
#define RYNK_PMI_METHODS_RynkPMICoordinateSystem                                                             \
    int setCoordinateFrame(const double origin[3], const double x[3], const double y[3])                     \
    {                                                                                                        \
        const double f[9] = {origin[0], origin[1], origin[2], x[0], x[1], x[2], y[0], y[1], y[2]};           \
        setCoordinateFrameData(9, f);                                                                        \
        return 1;                                                                                            \
    }                                                                                                        \
    RYNK_PMI_REALS_OF(getCoordinateFrame, CoordinateFrameData, 9)
// The layout looks like that of the coordinate system entity, but the third triple here is z, not
// y. Nine values copied from one kind to the other would pass the length test and still describe a
// different frame, so convert the axis first. The getter splits the flat field again: origin from
// f[0] to f[2], x from f[3] to f[5], z from f[6] to f[8]. The count is tested before the loop, so
// a field of another length gives 0 and leaves all three output arrays as they were.
#define RYNK_PMI_METHODS_RynkPMICoordinateNote                                                               \
    int setCoordinateSystem(const double origin[3], const double x[3], const double z[3])                    \
    {                                                                                                        \
        const double f[9] = {origin[0], origin[1], origin[2], x[0], x[1], x[2], z[0], z[1], z[2]};           \
        setCoordinateSystemData(9, f);                                                                       \
        return 1;                                                                                            \
    }                                                                                                        \
    int getCoordinateSystem(double origin[3], double x[3], double z[3]) const                                \
    {                                                                                                        \
        int count = 0;                                                                                       \
        const double* f = nullptr;                                                                           \
        if (!getCoordinateSystemData(count, f) || count != 9)                                                \
            return 0;                                                                                        \
        for (int k = 0; k < 3; ++k)                                                                          \
        {                                                                                                    \
            origin[k] = f[k];                                                                                \
            x[k] = f[3 + k];                                                                                 \
            z[k] = f[6 + k];                                                                                 \
        }                                                                                                    \
        return 1;                                                                                            \
    }

// Circles take the circle's parameter range, cylinders that and the height range.
#define RYNK_PMI_METHODS_RynkPMIReferenceCircle                                                              \
    int setParameters(double start, double end)                                                              \
    {                                                                                                        \
        const double p[2] = {start, end};                                                                    \
        setParameterData(2, p);                                                                              \
        return 1;                                                                                            \
    }                                                                                                        \
    RYNK_PMI_REALS_OF(getParameters, ParameterData, 2) \
    int setCirclePoints(int count, const double* points)                                                     \
    {                                                                                                        \
        setCirclePointData(count > 0 ? 3 * count : 0, points);                                               \
        return 1;                                                                                            \
    }
// The four parameters are stored as two ranges one after the other, startU, endU, startV, endV,
// and not as a start pair followed by an end pair; getParameters returns them in the same order.
// It insists on four values, so the two a circle stores would give 0 here. In setCylinderPoints
// count is a number of points while the field counts reals: 4 points pass on 12 values, and points
// must have that many. A count of zero or below passes a length of 0 instead of a negative one.
// Three times count has to fit an int.
#define RYNK_PMI_METHODS_RynkPMIReferenceCylinder                                                            \
    int setParameters(double startU, double endU, double startV, double endV)                                \
    {                                                                                                        \
        const double p[4] = {startU, endU, startV, endV};                                                    \
        setParameterData(4, p);                                                                              \
        return 1;                                                                                            \
    }                                                                                                        \
    RYNK_PMI_REALS_OF(getParameters, ParameterData, 4) \
    int setCylinderPoints(int count, const double* points)                                                   \
    {                                                                                                        \
        setCylinderPointData(count > 0 ? 3 * count : 0, points);                                             \
        return 1;                                                                                            \
    }

// The camera as the full toolkit's calls give it; members and validation counts one entry of each list each.
#define RYNK_PMI_METHODS_RynkPMIModelView                                                                    \
    int setEyeDirection(double x, double y, double z, double angle)                                          \
    {                                                                                                        \
        const double d[4] = {x, y, z, angle};                                                                \
        setEyeDirectionData(4, d);                                                                           \
        return 1;                                                                                            \
    }                                                                                                        \
    RYNK_PMI_REALS_OF(getEyeDirection, EyeDirectionData, 4) \
    int setTargetPoint(double x, double y, double z)                                                         \
    {                                                                                                        \
        const double p[3] = {x, y, z};                                                                       \
        setTargetPointData(p);                                                                               \
        return 1;                                                                                            \
    }                                                                                                        \
    int getTargetPoint(double p[3]) const { return getTargetPointData(p); }                                  \
    int setEyePosition(double x, double y, double z)                                                         \
    {                                                                                                        \
        const double p[3] = {x, y, z};                                                                       \
        setEyePositionData(p);                                                                               \
        return 1;                                                                                            \
    }                                                                                                        \
    int getEyePosition(double p[3]) const { return getEyePositionData(p); }                                  \
    int setBackgroundColour(const RynkString& bottomLeft, const RynkString& bottomRight,                     \
                            const RynkString& topLeft, const RynkString& topRight)                           \
    {                                                                                                        \
        editField(734).texts = {bottomLeft, bottomRight, topLeft, topRight};                                 \
        return 1;                                                                                            \
    }                                                                                                        \
    int getBackgroundColour(int corner, RynkString& colour) const                                            \
    {                                                                                                        \
        return getBackgroundColourData(corner, colour);                                                      \
    }                                                                                                        \
    int addValidationCount(int code, int value)                                                              \
    {                                                                                                        \
        addValidationCountCode(code);                                                                        \
        addValidationCountValue(value);                                                                      \
        return 1;                                                                                            \
    }                                                                                                        \
    int numValidationCounts(int& count) const                                                                \
    {                                                                                                        \
        count = 0;                                                                                           \
        numValidationCountCode(count);                                                                       \
        return 1;                                                                                            \
    }                                                                                                        \
    int getValidationCount(int index, int& code, int& value) const                                           \
    {                                                                                                        \
        int c = 0, v = 0;                                                                                    \
        if (!getValidationCountCode(index, c) || !getValidationCountValue(index, v))                         \
            return 0;                                                                                        \
        code = c;                                                                                            \
        value = v;                                                                                           \
        return 1;                                                                                            \
    }                                                                                                        \
    int addMember(int id, int cadType, const RynkString& name, int code)                                     \
    {                                                                                                        \
        addMemberId(id);                                                                                     \
        addMemberCadType(cadType);                                                                           \
        addMemberName(name);                                                                                 \
        addMemberCode(code);                                                                                 \
        return 1;                                                                                            \
    }                                                                                                        \
    int numModelViewMembers(int& count) const                                                                \
    {                                                                                                        \
        count = 0;                                                                                           \
        numMemberId(count);                                                                                  \
        return 1;                                                                                            \
    }                                                                                                        \
    int getModelViewMember(int index, int& id, int& cadType, RynkString& name, int& code) const              \
    {                                                                                                        \
        int i = 0, t = 0, c = 0;                                                                             \
        RynkString n;                                                                                        \
        if (!getMemberId(index, i) || !getMemberCadType(index, t) || !getMemberName(index, n) ||             \
            !getMemberCode(index, c))                                                                        \
            return 0;                                                                                        \
        id = i;                                                                                              \
        cadType = t;                                                                                         \
        name = n;                                                                                            \
        code = c;                                                                                            \
        return 1;                                                                                            \
    }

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
// The expansion gives the frame two views of the same list. Typed calls make, count and fetch
// feature control frames, while the overrides numMembers, member and adoptMember let code that
// knows just the generic base walk or fill the list. Both rest on the single m_members, so a class
// can expand this building block only once: a second use would declare the list and the overrides
// again. Writing class before the member type in the add and get calls lets the table name a class
// that has not been declared yet.
#define RYNK_PMI_METHODS_RynkPMICompositeFeatureControlFrame                                                 \
    RYNK_PMI_MEMBERS_OF(addFeatureControlFrame, numFeatureControlFrames, getFeatureControlFrame,             \
                        RynkPMIFeatureControlFrame)
// The same block as for the composite frame, with parameter dimensions as the members. The add
// call takes no argument and returns the new member, so the caller fills it in after it is already
// part of the callout. Only numMembers and member have their bodies here; the add, count and get
// calls and adoptMember are declared, and each class that uses the block needs its own definitions
// of these four. Through member a dimension is seen as a const generic entity, so code that wants
// to change one goes through getParameterDimension.
#define RYNK_PMI_METHODS_RynkPMICalloutDimension                                                             \
    RYNK_PMI_MEMBERS_OF(addParameterDimension, numParameterDimensions, getParameterDimension,                \
                        RynkPMIParameterDimension)

// Patterns are copied in and held; a getter answers the held pattern (valid while the section holds it).
#define RYNK_PMI_METHODS_RynkPMISection                                                                      \
    /* The symbol is held; the file keeps its id. 0 for a symbol of no id. */                                \
    int setDerivesFromCuttingPlaneSymbol(RynkPMICuttingPlaneSymbol* symbol);                                 \
    int getDerivesFromCuttingPlaneSymbol(RynkPMICuttingPlaneSymbol*& symbol) const;                          \
    int setCrosshatchMethod(int method, const RynkCrosshatchPattern* pattern);                               \
    int getCrosshatchMethod(int& method, RynkCrosshatchPattern*& pattern) const;                             \
    int setCrosshatchDefaultMaterialPattern(const RynkCrosshatchPattern* pattern);                           \
    int getCrosshatchDefaultMaterialPattern(RynkCrosshatchPattern*& pattern) const;                          \
    int setCrosshatchParameters(double spacing, double degrees)                                              \
    {                                                                                                        \
        const double v[2] = {spacing, degrees};                                                              \
        setCrosshatchParameterData(2, v);                                                                    \
        return 1;                                                                                            \
    }                                                                                                        \
    int getCrosshatchParameters(double& spacing, double& degrees) const                                      \
    {                                                                                                        \
        int count = 0;                                                                                       \
        const double* v = nullptr;                                                                           \
        if (!getCrosshatchParameterData(count, v) || count != 2)                                             \
            return 0;                                                                                        \
        spacing = v[0];                                                                                      \
        degrees = v[1];                                                                                      \
        return 1;                                                                                            \
    }                                                                                                        \
    /* Component references (part id, path) and curve references (id, entity type, path). */               \
    int numComponentReferences(int& count) const;                                                            \
    int getComponentReference(int index, int& id, RynkString& path) const;                                   \
    void addComponentReference(int id, const RynkString& path);                                              \
    int numCurveReferences(int& count) const;                                                                \
    int getCurveReference(int index, int& id, int& type, RynkString& path) const;                           \
    void addCurveReference(int id, int type, const RynkString& path);                                        \
    void linkEntities(const NodeEntities& entities) override;                                                \
                                                                                                             \
private:                                                                                                     \
    RynkHeld<RynkPMIGenericEntity> m_symbol;                                                                 \
    RynkHeld<RynkCrosshatchPattern> m_pattern, m_defaultPattern;                                             \
                                                                                                             \
public:

// A plane comes first and its reference axis later: addPlane takes no axis, and
// setPlaneReferenceAxis needs the index of a plane already added. Because an axis never set is
// kept as zeros, zero doubles as the mark for "not set". With two planes added and an axis of (1,
// 0, 0) set on the second only, the axis getter answers 1 for the second and 0 for the first,
// while getPlane works for both. A caller who sets (0, 0, 0) on purpose therefore can't tell it
// from an axis that was never given.
#define RYNK_PMI_METHODS_RynkPMISectionGroup                                                                 \
    int addPlane(const double origin[3], const double normal[3]);                                            \
    int numPlanes(int& count) const;                                                                         \
    int getPlane(int index, double origin[3], double normal[3]) const;                                       \
    /* 0 for an index of no plane; the getter also for an axis never set (kept as a zero axis). */                                 \
    int setPlaneReferenceAxis(int index, const double axis[3]);                                              \
    int getPlaneReferenceAxis(int index, double axis[3]) const;

// Members are held; the file keeps their class type and id.
#define RYNK_PMI_METHODS_RynkPMIModelViewList                                                                \
    using RynkPMIGenericEntity::numMembers;                                                                  \
    int addMember(RynkPMIModelView* view) { return addMemberEntity(view); }                                  \
    int addMember(RynkPMIViewSet* set);                                                                      \
    int numMembers(int& count) const;                                                                        \
    /* Null for a member not found in the node. */                                                          \
    int getMember(int index, RynkPMIEntity*& member) const;                                                  \
    void linkEntities(const NodeEntities& entities) override;                                                \
                                                                                                             \
private:                                                                                                     \
    int addMemberEntity(RynkPMIGenericEntity* member);                                                       \
    std::vector<RynkHeld<RynkPMIGenericEntity>> m_linked;                                                    \
                                                                                                             \
public:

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
    /* A model view as a member: its id, CAD type (98) and code; no path. */                                \
    int addModelView(int id, int cadType, int code);                                                         \
                                                                                                             \
private:                                                                                                     \
    int m_type = RynkTypeId::PMIFolder;                                                                      \
                                                                                                             \
public:

// Widths by measurement type (0 metres, 1 pixels) and by name.
#define RYNK_PMI_WIDTHS(W)                                                                                   \
    int get##W(int type, double& value) const                                                                \
    {                                                                                                        \
        return type == 0 ? get##W##Metres(value) : type == 1 ? get##W##Pixels(value) : 0;                    \
    }                                                                                                        \
    int get##W(RynkString& name) const                                                                       \
    {                                                                                                        \
        return get##W##Name(name);                                                                           \
    }                                                                                                        \
    int set##W(int type, double value)                                                                       \
    {                                                                                                        \
        if (type == 0)                                                                                       \
            set##W##Metres(value);                                                                           \
        else if (type == 1)                                                                                  \
            set##W##Pixels(value);                                                                           \
        return type == 0 || type == 1;                                                                       \
    }                                                                                                        \
    void set##W(const RynkString& name)                                                                      \
    {                                                                                                        \
        set##W##Name(name);                                                                                  \
    }
// The type picks the field instead of being stored: type 0 works on WidthMetres, type 1 on
// WidthPixels, and the text overloads on WidthName. Nothing is converted between them, so after
// setWidth(0, 0.002) a call of getWidth(1, value) asks for the pixel field and does not work out
// pixels from 0.002. Setting one form leaves the other two as they are, so an outline style can
// carry several widths at once. Any other type stores nothing and answers 0 from both the setter
// and the getter. The overload that sets the name returns nothing.
#define RYNK_PMI_METHODS_RynkPMIAnnotationOutlineStyle RYNK_PMI_WIDTHS(Width)
// Pasting TextLineWidth makes the calls getTextLineWidth and setTextLineWidth, over fields that
// must be named TextLineWidthMetres, TextLineWidthPixels and TextLineWidthName. The meaning
// differs from setWidth of reference geometry, though the arguments look alike: there the type is
// kept as data beside one value, so any type is accepted and a second call replaces the first.
// Here setTextLineWidth(0, 0.001) followed by setTextLineWidth(1, 3) leaves both widths held, and
// type 2 is refused with 0.
#define RYNK_PMI_METHODS_RynkPMITextStyle RYNK_PMI_WIDTHS(TextLineWidth)

// Placed texts by index, as the full toolkit asks for their parts.
#define RYNK_PMI_PLACED_TEXTS(Name)                                                                          \
    int get##Name##Direction(int index, double value[3]) const                                               \
    {                                                                                                        \
        RynkPMIPlacedText* placed = nullptr;                                                                 \
        return get##Name(index, placed) && placed->getDirection(value);                                      \
    }                                                                                                        \
    int get##Name##Origin(int index, double value[3]) const                                                  \
    {                                                                                                        \
        RynkPMIPlacedText* placed = nullptr;                                                                 \
        return get##Name(index, placed) && placed->getOrigin(value);                                         \
    }                                                                                                        \
    int get##Name##Text(int index, RynkPMIText*& text) const                                                 \
    {                                                                                                        \
        RynkPMIPlacedText* placed = nullptr;                                                                 \
        return get##Name(index, placed) && placed->getText(text);                                            \
    }                                                                                                        \
    /* The writers address a placed text by the index its owner gave it: the list grows to hold it. */       \
    RynkPMIPlacedText* placed##Name##At(int index)                                                           \
    {                                                                                                        \
        int count = 0;                                                                                       \
        if (index < 0)                                                                                       \
            return nullptr;                                                                                  \
        num##Name(count);                                                                                    \
        for (; count <= index; ++count)                                                                      \
            add##Name();                                                                                     \
        RynkPMIPlacedText* placed = nullptr;                                                                 \
        get##Name(index, placed);                                                                            \
        return placed;                                                                                       \
    }                                                                                                        \
    RynkPMIText* add##Name##Text(int index)                                                                  \
    {                                                                                                        \
        RynkPMIPlacedText* placed = placed##Name##At(index);                                                 \
        return placed ? placed->addText() : nullptr;                                                         \
    }                                                                                                        \
    int set##Name##Origin(int index, const double value[3])                                                  \
    {                                                                                                        \
        RynkPMIPlacedText* placed = placed##Name##At(index);                                                 \
        return placed && placed->setOrigin(value);                                                           \
    }                                                                                                        \
    int set##Name##Direction(int index, const double value[3])                                               \
    {                                                                                                        \
        RynkPMIPlacedText* placed = placed##Name##At(index);                                                 \
        return placed && placed->setDirection(value);                                                        \
    }
// Reading and writing treat a missing index differently. The getters look the placed text up and
// answer 0 if there is none; && stops before the null pointer is used. The writers go through
// placedNoteTextAt, which appends entries until the index exists: index 2 on an empty list counts
// from 0, adds three and returns the last, leaving the first two without content. The loop relies
// on each add call appending exactly one entry. A negative index returns null before anything is
// added, so the setters answer 0 and addNoteTextText returns null. A large index creates every
// entry up to it, so pass real positions only.
#define RYNK_PMI_METHODS_RynkPMINote RYNK_PMI_PLACED_TEXTS(NoteText)
// Origin, direction and text of one placed text are tied together by the index alone, so a writer
// may send them in any order. Setting the origin for index 1 on an empty list makes two entries;
// adding a text for index 0 afterwards finds a count of 2, adds no entry and fills the first one.
// The pasted names repeat a word: addUserDefinedSymbolTextText adds a text to the entry, while
// addUserDefinedSymbolText, which the growing loop calls, adds an entry. The pointer that
// placedUserDefinedSymbolTextAt returns refers to an entry of the symbol's own list.
#define RYNK_PMI_METHODS_RynkPMIUserDefinedSymbol RYNK_PMI_PLACED_TEXTS(UserDefinedSymbolText)

// Positions, three values each.
#define RYNK_PMI_METHODS_RynkPMICenterline                                                                   \
    int numPosition(int& count) const                                                                        \
    {                                                                                                        \
        int values = 0;                                                                                      \
        const double* all = nullptr;                                                                         \
        count = getPositions(values, all) ? values / 3 : 0;                                                  \
        return 1;                                                                                            \
    }                                                                                                        \
    int getPosition(int index, double value[3]) const                                                        \
    {                                                                                                        \
        int values = 0;                                                                                      \
        const double* all = nullptr;                                                                         \
        if (!getPositions(values, all) || index < 0 || index >= values / 3)                                  \
            return 0;                                                                                        \
        for (int k = 0; k < 3; ++k)                                                                          \
            value[k] = all[3 * index + k];                                                                   \
        return 1;                                                                                            \
    }                                                                                                        \
    void addPosition(const double value[3])                                                                  \
    {                                                                                                        \
        std::vector<double>& all = editField(510).reals;                                                     \
        all.insert(all.end(), value, value + 3);                                                             \
    }

// Further bases of classes of the table (PMI_CLASS_MIXED, PMI_KIND_MIXED rows).
#define RYNK_PMI_MIXINS_RynkPMIAnnotation , public RynkGeneralAttributes, public RynkValidationValues
// The leading comma is part of the value: the text is meant to follow a first base in the class
// head, and without the comma the base list would not parse. Unlike an annotation, reference
// geometry takes the general attributes but no validation values. With a second base, the
// attributes part generally lies at another address than the entity itself, so going from one to
// the other needs a proper C++ cast that knows the full class; reinterpreting the pointer would
// give a wrong address. rynkGeneralAttributes is the call that gives this part for an attribute of
// unknown kind.
#define RYNK_PMI_MIXINS_RynkPMIReferenceGeometry , public RynkGeneralAttributes
// A model view has validation counts but not the RynkValidationValues base: its counts are the
// code and value lists that its methods block fills through addValidationCount, so code written
// against that base does not reach them. As with the other mixed classes, a member name found both
// in the attributes base and in the first base becomes ambiguous in an unqualified call, unless
// the class declares that name itself. Check new method names in RynkGeneralAttributes against the
// bases of all three kinds that take it: annotation, reference geometry and model view.
#define RYNK_PMI_MIXINS_RynkPMIModelView , public RynkGeneralAttributes
