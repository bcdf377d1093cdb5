/*
 * Translates names between the document's PMI classes and the toolkit, along with outline shapes
 * and length units, mostly by linear search through static tables. The class table serves both
 * directions and also yields the numeric type id; the shape table is read one way, from document
 * name to toolkit name. No state changes between calls, so the order of calls does not matter.
 */
#include "common/PMIClassNames.h"

#include "varnel60/Schema.h"

namespace rynadapter
{
using varnel_api::String;

namespace
{
struct PMIClassName
{
    const char* className;
    int typeId;
    const char* typeName;
};

// Row order matters: lookups keep the first match, so "ReferencePoint" maps back to "RefPoint".
const PMIClassName* PMIClassNameTable()
{
    // The row with type id 0 ends the table: lookups stop there without comparing it, so an empty
    // name finds nothing and a row added below it would never be reached. A type id may repeat, as
    // 130 does for both point classes, so the id alone does not tell the class.
    static const PMIClassName rows[] = {
        {"CoordinateSystem", 133, "CoordinateSystem"},
        {"Line", 131, "ReferenceAxis"},
        {"Circle", 139, "ReferenceCircle"},
        {"Plane", 132, "ReferencePlane"},
        {"Cylinder", 140, "ReferenceCylinder"},
        {"RefPoint", 130, "ReferencePoint"},
        {"Point", 130, "ReferencePoint"},
        {"Dimension", 100, "Dimension"},
        {"DatumFeatureSymbol", 104, "DatumFeatureSymbol"},
        {"DatumTarget", 105, "DatumTarget"},
        {"FeatureControlFrame", 103, "FeatureControlFrame"},
        {"Locator", 115, "Locator"},
        {"LineWeld", 107, "LineWeld"},
        {"MeasurementPoint", 114, "MeasurementPoint"},
        {"UserDefinedSymbol", 116, "UserDefinedSymbol"},
        {"Note", 112, "Note"},
        {"SurfaceFinish", 102, "SurfaceFinish"},
        {"SpotWeld", 106, "SpotWeld"},
        {"Section", 135, "Section"},
        {"FitDesignation", 137, "FitDesignation"},
        {"ProductView", 124, "ModelView"},
        {"Folder", 128, "ViewSet"},
        {"ModelViewList", 125, "ModelViewList"},
        {"GDEInstanceGroup", 127, "DesignGroup"},
        {"Ann3DRegion", 134, "Region"},
        {"Ann3DOrganisation", 111, "Organisation"},
        {"Chamfer", 143, "Chamfer"},
        {"Ann3DeMarking", 123, "eMarking"},
        {"CuttingPlaneSymbol", 121, "CuttingPlaneSymbol"},
        {"BundleDressingNote", 120, "BundleDressingNote"},
        {"AttributeNote", 119, "AttributeNote"},
        {"CoordinateNote", 118, "CoordinateNote"},
        {"Balloon", 113, "Balloon"},
        {"PartSpec", 110, "PartSpec"},
        {"ProcessSpec", 109, "ProcessSpec"},
        {"MaterialSpec", 108, "MaterialSpec"},
        {"Fastener", 101, "Fastener"},
        {"CircleCentre", 117, "CircleCentre"},
        {"Centerline", 136, "Centerline"},
        {"", 0, ""},
    };
    return rows;
}

struct ShapeName
{
    const char* shape;
    const char* toolkit;
};

// Two names share "triangle", so a toolkit name cannot always be turned back into a single
// document name. The loop over this array takes its length from the array itself and needs no
// closing row.
const ShapeName kShapes[] = {
    {"RECTANGLE", "box"},
    {"SQUARE", "square"},
    {"CIRCLE", "circle"},
    {"RIGHT_FLAG", "flagRight"},
    {"SCORED_CIRCLE", "scoredCircle"},
    {"DIAMOND", "diamond"},
    {"TRIANGLE", "triangle"},
    {"FIX_TRIANGLE", "triangle"},
    {"ELLIPSE", "ellipse"},
    {"OBLONG", "oblong"},
    {"BOTH_FLAG", "flagBoth"},
    {"LEFT_FLAG", "flagLeft"},
    {"RIGHT_OBLONG", "oblongRight"},
    {"LEFT_OBLONG", "oblongLeft"},
    {"SCORED_RECTANGLE", "scoredRectangle"},
    {"PARALLELOGRAM", "parallelogram"},
    {"FIXED_SUPPORT", "fixedSupport"},
    {"NOTA", "nota"},
    {"SET", "set"},
    {"SYMMETRICAL_SET", "symmetricalSet"},
    {"SYMMETRICAL_PART", "symmetricalPart"},
    {"STICKING", "sticking"},
    {"UNDERLINED", "underline"},
};
} // namespace

int MapPMIClassName(const String& name, String& out, bool byClassName)
{
    for (const PMIClassName* row = PMIClassNameTable(); row->typeId != 0; ++row)
    {
        if (name == String(byClassName ? row->className : row->typeName))
        {
            // By class name, "Line" gives 131 and "ReferenceAxis"; by type name, "ReferenceAxis"
            // gives 131 and "Line". The name is not read again after out is written, so both may
            // be the same string.
            out = String(byClassName ? row->typeName : row->className);
            return row->typeId;
        }
    }
    return 0;
}

const char* RynkShapeOf(const String& shape)
{
    for (const ShapeName& row : kShapes)
        if (shape == String(row.shape))
            return row.toolkit;
    return nullptr;
}

std::string ToRynkSymbolShape(const String& shape)
{
    // "SCORED_CIRCLE" becomes "scoredCircle", while a name without a row goes out through
    // ToLocale.
    const char* toolkit = RynkShapeOf(shape);
    return toolkit ? toolkit : shape.ToLocale();
}

void GetUnitsName(int units, String& out)
{
    switch (units)
    {
    case 2:
        out = String("millimeters");
        break;
    case 5:
        out = String("meters");
        break;
    case 7:
        out = String("inches");
        break;
    // Any other code still sets out, so text left from an earlier call does not survive.
    default:
        out = String("unknown units");
        break;
    }
}

bool IsModelViewUsage(const String& usage)
{
    return usage.LowerCase() == String("modelview");
}

bool IsInstanceOrProductInstance(const varnel_api::Object* object)
{
    return object && (object->Is(varnelClassInstance) || object->Is(varnelClassProductInstance));
}

} // namespace rynadapter
