#pragma once
#include <cstddef>

#include "ryntk/RynkString.h"

class RynkAssembly;
class RynkBrep;
class RynkFeature;
class RynkTriStripSet;
class RynkPointSet;
class RynkWire;
class RynkXYZCurve;
class RynkCADExporter;
class RynkCADImporter;
class RynkCrosshatchPattern;
class RynkEntityList;
class RynkEntityStack;
class RynkHierarchy;
class RynkInstance;
class RynkLayerManager;
class RynkMaterial;
class RynkPart;
class RynkPMIEntity;
class RynkPMIGlyph;
class RynkPMIModelViewList;
class RynkProperty;
class RynkReferenceMap;
class RynkTessParams;
class RynkTexImage;
class RynkTexImageDescription;
class RynkTransform;
class RynkTraverser;
struct RynkDateTime;

class RynkEntityFactory
{
public:
    static constexpr int gelmoriteOption = 1;
    static constexpr int environmentOption = 0;

    // Each init counts once; fini undoes one init. Neither throws.
    static void init(int gelmorite, int environment, void* reserved);
    static void fini();
    static int initCount();

    // Memory that the toolkit hands out (texts, arrays) is given back here.
    static void* allocateMemory(std::size_t size);
    static void deleteMemory(void* block);

    // Test support: calls of deleteMemory with a non-null block so far.
    static long deletedBlocks();

    // Every made entity starts with one reference, owned by the caller.
    // Importer and exporter: null while the toolkit is not started.
    static RynkCADImporter* createCADImporter();
    static RynkCADExporter* createCADExporter();

    // Nodes are numbered per name: `number` (0 or more) is the node's id, or null when a living node of
    // that name holds it already; -1 lets the toolkit choose the lowest free number.
    static RynkAssembly* createAssembly(const RynkString& name, int version = 0, int number = -1);
    static RynkPart* createPart(const RynkString& name, int version = 0, int number = -1);
    // An instance of `shared` (null gives none), numbered under the shared node's name.
    static RynkInstance* createInstance(RynkHierarchy* shared, int number = -1);

    // Properties of the four value kinds; the two integers are kept with the property.
    static RynkProperty* createProperty(const RynkString& key, const RynkString& value, int first,
                                        int second);
    static RynkProperty* createProperty(const RynkString& key, int value, int first, int second);
    static RynkProperty* createProperty(const RynkString& key, float value, int first, int second);
    static RynkProperty* createProperty(const RynkString& key, const RynkDateTime& value, int first,
                                        int second);

    // The identity, or the 16 elements given (each rounded to single precision).
    static RynkTransform* createTransform();
    static RynkTransform* createTransform(const double elements[16]);

    // A PMI entity of type 93 (generic), 126 (folder) or 229 (container), or a RynkPMIVisualEntity for its
    // class type id, added to the target node when one is given; null for other types.
    static RynkPMIEntity* createPMI(int type, RynkHierarchy* target);
    // An empty model view list, added to the target node when one is given.
    static RynkPMIModelViewList* createModelViewList(RynkHierarchy* target);
    // A design feature: by sub-type code (0 threaded, 1 hole, 2 to 23 as RynkFeature::getSubType
    // answers them; the feature keeps the code) or by the class type id of a feature class; null for
    // any other number.
    static RynkFeature* createFeature(int subTypeOrClass);
    // An empty tri-strip set. The bindings (3: one colour per strip) are the toolkit's; a colour given to
    // a strip (RynkShape::setColour) is kept whatever they are.
    static RynkTriStripSet* createTriStripSet(int normalBinding = 0, int colourBinding = 0,
                                              int textureBinding = 0);
    static RynkTraverser* createTraverser();
    // An empty identifier -> node map.
    static RynkReferenceMap* createReferenceMap();

    // Geometry of parts. A B-rep (the argument is its kind: -1 a wireframe of wires), a wire with its
    // identifier (-1 none), a spline of that degree and control-point count (knots and points set after),
    // an empty point set.
    static RynkBrep* createBrep(int kind);
    static RynkWire* createWire(int id);
    static RynkXYZCurve* createXYZCurve(int degree, int count);
    static RynkPointSet* createPointSet();

    // Appearance. A material starts with the inheritance given (RynkAttrib::RynkFieldInheritanceType).
    static RynkMaterial* createMaterial(int inheritance);
    // Texture images of type 2 (two-dimensional); null for any other type.
    static RynkTexImage* createTexImage(int textureType);
    // An empty description, or one holding the bytes of the image file at `location` (null when the
    // file cannot be read, is no regular file or is larger than RynkTexImageDescription::maxFileSize).
    static RynkTexImageDescription* createTexImageDescription();
    static RynkTexImageDescription* createTexImageDescription(const RynkString& location);
    static RynkCrosshatchPattern* createCrosshatchPattern(const RynkString& name);
    // A glyph of type RynkPMIPolygonGlyph::classTypeID (dimension values per vertex) or
    // RynkPMIOutlineGlyph::classTypeID, held once for the caller; null for another type.
    static RynkPMIGlyph* createGlyph(int type, int dimension);
    static RynkEntityStack* createEntityStack();
    // An empty list with room for `reserve` entities.
    static RynkEntityList* createEntityList(int reserve);

    // The process-wide layers and layer filters (never null).
    static RynkLayerManager* getLayerManager();

    static RynkTessParams* createTessParams(float a, float b, float c, float d, float e, float f, float g,
                                            int flag, const RynkString& label);
};
