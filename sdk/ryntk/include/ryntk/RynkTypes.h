#pragma once

// Type ids of the toolkit's classes. Ids that callers test against are fixed; the rest (300 and up)
// are the toolkit's own and only need to be distinct.
namespace RynkTypeId
{
enum : int
{
    Entity = 1,
    RefCounted = 2,
    Brep = 5,
    TriStripSet = 21,
    PointSet = 22,
    LineStripSet = 23,
    PolygonSet = 24,
    Material = 29,
    Assembly = 35,
    Part = 36,
    Instance = 37,
    Wire = 39,
    Wireframe = 50,
    PrimitiveSetFamily = 55,
    BoxSet = 56,
    ShapeFamily = 57,
    CylinderSet = 58,
    PyramidSet = 59,
    SphereSet = 60,
    TriPrismSet = 61,
    Line = 79,
    Circle = 80,
    Ellipse = 81,
    TessAssociation = 89,
    PMIGenericEntity = 93,
    PMIPolygonGlyph = 99,
    PMIModelView = 124,
    PMIFolder = 126,
    PMIDesignGroup = 127,
    PMIViewSet = 128,
    PMIContainer = 229,
    PMIEntity = 320,
    PMIVisualEntity = 321,
    PMIAnnotation = 350,
    PMIReferenceGeometry = 351,
    Feature = 352,
    // Sub-objects of PMI entities (texts, their items and formats, outlines).
    PMITextStyle = 360,
    PMIText = 361,
    PMITextItem = 362,
    PMITextFormat = 363,
    PMIDimensionText = 364,
    PMIAnnotationOutlineStyle = 365,
    PMIAnnotationOutline = 366,
    PMIPlacedText = 367,
    PMISpec = 368,
    PMILeader = 369,
    // Parts of PMI tables.
    PMITableMember = 1100,
    PMITableColumn = 1101,
    PMITableRow = 1102,
    PMITableCell = 1103,
    PMITableValue = 1104,
    PMITableListValue = 1105,
    PMIOutlineGlyph = 396,
    PMIValueAnnotation = 3600,
    PMIDimensionGeneralToleranceISO = 3601,
    PMIFCFDatumReference = 3650,
    PMIFCFDatumGroup = 3651,
    PMIFCFIndicator = 3652,
    PMIFCFCompartment = 3653,
    PMIWeld = 3690,
    TransmitBody = 150,

    Hierarchy = 300,
    UnitHierarchy = 301,
    Attrib = 302,
    Property = 303,
    Transform = 304,
    TessParams = 305,
    CADImporter = 306,
    CADExporter = 307,
    EntityList = 308,
    EntityStack = 309,
    ReferenceMap = 310,
    Traverser = 311,
    TexImage = 312,
    TexImageDescription = 313,
    CrosshatchPattern = 314,
    CrosshatchGroup = 315,
    // Parts of design features.
    FeaturePart = 380,
    Thread = 381,
    HolePosition = 382,
    HoleElement = 383,
};
}

// Length unit codes of hierarchy nodes (the export's Units option uses the same numbers).
enum RynkUnits : int
{
    RynkUnitsUnknown = 0,
    RynkUnitsMicrometers = 1,
    RynkUnitsMillimeters = 2,
    RynkUnitsCentimeters = 3,
    RynkUnitsDecimeters = 4,
    RynkUnitsMeters = 5,
    RynkUnitsKilometers = 6,
    RynkUnitsInches = 7,
    RynkUnitsFeet = 8,
    RynkUnitsYards = 9,
    RynkUnitsMiles = 10,
    RynkUnitsMils = 11,
};

// Mass unit codes of hierarchy nodes.
enum RynkMassUnits : int
{
    RynkMassUnitsNone = 0,
    RynkMassUnitsMicrograms = 1,
    RynkMassUnitsMilligrams = 2,
    RynkMassUnitsGrams = 3,
    RynkMassUnitsKilograms = 4,
    RynkMassUnitsOunces = 5,
    RynkMassUnitsPounds = 6,
};
