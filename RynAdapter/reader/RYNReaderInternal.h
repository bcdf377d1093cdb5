#pragma once
#include "reader/RYNReader.h"
#include "ryntk/RynkReference.h"
#include "ryntk/RynkShape.h"

class RynkBrep;

#include <unordered_map>
#include <unordered_set>

namespace rynadapter
{

// The reader that converts geometry into the document itself.
// Final: readers are destroyed through their own class, whose destructor is not virtual.
class RYNReaderInternal final : public RYNReader
{
public:
    RYNReaderInternal(ConfigOptionList* options, MessageLog* log);

    varnel_api::Result Read(varnel_api::Result& out, RynkHierarchy* root, RynkHierarchy* sourceRoot,
                            varnel60::Document** document) override;
    varnel_api::Result ConvertAssembly(varnel_api::Result& out, RynkHierarchy* node,
                                       varnel60::ProductRevisionView** view) override;
    varnel_api::Result
    ConvertPartRepresentations(varnel_api::Result& out, RynkPart* part,
                               varnel_api::Array<varnel60::Representation*>& reps) override;
    varnel_api::Result ConvertProductStructure(varnel_api::Result& out, RynkHierarchy* root,
                                               varnel60::InstanceGraph** graph) override;
    varnel_api::Result ConvertNode(varnel_api::Result& out, RynkHierarchy* node,
                                   varnel60::ProductRevisionView** view) override;
    varnel_api::Result ConvertPart(varnel_api::Result& out, RynkHierarchy* node,
                                   varnel60::ProductRevisionView** view) override;

    // Identifiers of the node and of what is below it (through instances of assemblies) into the map, each
    // node once however many paths lead to it.
    void AddToReferenceMap(RynkHierarchy* node, RynkReferenceMap* map, int depth = 0);
    // The map holds every node of the hierarchy, and most files have no reference to resolve: it is made
    // when the first reference asks for it.
    const RynkReferenceMap* References() override;
    static constexpr int kMaxNesting = 1000;
    // A representation "RynkAssembly" or "RynkPart" that stands for the node by a handle to it.
    varnel60::Representation* MakeNodeRepresentation(RynkHierarchy* node, varnel60::ProductRevisionView* view,
                                                     varnel_api::Result& collected);
    // Every node below the assembly stands for itself by the representation.
    void RegisterSubtree(RynkHierarchy* assembly, bool clear, varnel60::Representation* representation);

    // Part geometry. The B-rep: a "RynkBrep" reference in place of `main`, or (converted) its wires as a
    // kernel wire body in `main`; `topologyMesh` says whether the part's faces want a topology mesh.
    varnel_api::Result ConvertBrep(varnel_api::Result& out, RynkPart* part, varnel60::Representation*& main,
                                   int& topologyMesh);
    varnel_api::Result ConvertWire(varnel_api::Result& out, RynkBrep* brep, varnel60::Representation*& main,
                                   RynkPart* part);
    // One edge per curve over the parameters of its end points (3 doubles each, start then end, per curve);
    // body 0 when the kernel makes none. The caller frees the two arrays.
    static void MakeWireBody(int count, int curves[], double points[], int& body, int& edgeCount,
                             int*& edgeCurveIndices, int*& edges, int& code);
    // The parameter on a circle or ellipse where a line from its centre through the point meets it.
    static int FindConicParameter(int curve, int curveClass, const double point[3], const double interval[2],
                                  bool endPoint, double& t);
    // "DOVBrep" in `main` with a compound representation per body. The bodies stored in the part name their
    // index in it; the one body the reader made (ConvertDOVBody) has no place in the RYN file to name.
    varnel_api::Result ConvertDOVBodies(varnel_api::Result& out, varnel_api::Array<int>& tags,
                                        varnel60::Representation*& main);
    varnel_api::Result ConvertDOVBody(varnel_api::Result& out, int tag, varnel60::Representation*& main);

    // Level-of-detail representations of the decision tree, each appending what it makes.
    varnel_api::Result ConvertWireframeStep(varnel_api::Result& out, RynkPart* part,
                                            varnel_api::Array<varnel60::Representation*>& reps);
    varnel_api::Result ConvertPrimitiveStep(varnel_api::Result& out, RynkPart* source,
                                            varnel_api::Array<varnel60::Representation*>& reps);
    varnel_api::Result ConvertPointSetStep(varnel_api::Result& out, RynkPart* source,
                                           varnel60::Representation*& main);
    // `topologyMesh` from the B-rep step, `meshBodies` the kernel bodies a topology mesh can be made of.
    varnel_api::Result ConvertPolygonStep(varnel_api::Result& out, RynkPart* source, int topologyMesh,
                                          int meshBodies, varnel_api::Array<varnel60::Representation*>& reps);

    // Levels of detail. Shapes and primitive sets come with the index they have in their level of the file
    // (`indices`); a shape of a topology mesh, which the file does not hold, has -1 and gets no location
    // reference. Each conversion makes its representation only when something goes into it.
    varnel_api::Result ConvertWireframe(varnel_api::Result& out, RynkWireframe* wireframe,
                                        varnel60::Representation*& representation);
    varnel_api::Result ConvertPrimSets(varnel_api::Result& out, int level, varnel_api::Array<RynkPrim*>& sets,
                                       const varnel_api::Array<int>& indices,
                                       varnel60::Representation*& representation);
    varnel_api::Result ConvertShapes(varnel_api::Result& out, int level, varnel_api::Array<RynkShape*>& shapes,
                                     const varnel_api::Array<int>& indices,
                                     varnel60::Representation*& representation);
    varnel_api::Result MakeShapeRepresentation(varnel_api::Result& out, int level,
                                               varnel60::Representation*& representation);
    // The part's B-rep (or kernel B-rep) tessellated with the parameters of the level; no mesh when it
    // cannot be made.
    varnel_api::Result GenerateTopomesh(varnel_api::Result& out, RynkPart* part, RynkEntityList*& mesh,
                                        int level);
    // The point sets of level 0 (at their indices) as kernel point bodies in `main`.
    varnel_api::Result ConvertPointSets(varnel_api::Result& out, varnel_api::Array<RynkShape*>& shapes,
                                        const varnel_api::Array<int>& indices, varnel60::Representation*& main);
    varnel_api::Result ConvertPointSet(varnel_api::Result& out, RynkShape* shape, int count,
                                       varnel60::Representation*& main, int shapeIndex);
    // A kernel point body of the shape's vertices: the first makes the body, the others join it. Points
    // with a coordinate that is not finite are left out with an error; body 0 when no point is left.
    varnel_api::Result MakePointBody(varnel_api::Result& out, RynkShape* shape, int count, int shapeIndex,
                                     int& body);
    // Kinds whose conversion is not built: each warns, and the caller keeps the item as a reference.
    varnel_api::Result ConvertBoxSet(varnel_api::Result& out, RynkPrim* set);
    varnel_api::Result ConvertCylinderSet(varnel_api::Result& out, RynkPrim* set);
    varnel_api::Result ConvertPyramidSet(varnel_api::Result& out, RynkPrim* set);
    varnel_api::Result ConvertSphereSet(varnel_api::Result& out, RynkPrim* set);
    varnel_api::Result ConvertTriPrismSet(varnel_api::Result& out, RynkPrim* set);
    varnel_api::Result ConvertLineStripSet(varnel_api::Result& out, RynkShape* set);
    varnel_api::Result ConvertPolygonSet(varnel_api::Result& out, RynkShape* set);

    // "adapters/RYN/import/IncludeRepresentations": FILE (node files for parts and sub-assemblies) wins
    // over PART (toolkit node references for parts).
    int FileRepresentations = 0;
    int PartRepresentations = 0;

private:
    // Point sets of this Read's own hierarchy whose points went into a body (at the unit factor) and left
    // the toolkit: a node converted again in another context makes its body from that one.
    struct HandedPointSet
    {
        int body = 0;
        double factor = 1.0;
    };
    std::unordered_map<RynkShape*, HandedPointSet> m_handedPointSets;
    // The root the reference map is made from when first asked for, until then.
    RynkEntityRef m_referenceRoot;
    // Nodes whose identifiers, and assemblies whose children, are in the reference map.
    std::unordered_set<RynkHierarchy*> m_mappedNodes;
    std::unordered_set<RynkHierarchy*> m_mappedChildren;
    // "RynFileName" (and "RynFileContext") of a node with a file of its own, and its file representation.
    varnel_api::Result AddFileName(varnel_api::Result& out, RynkHierarchy* node,
                                   varnel60::ProductRevisionView* view, const varnel_api::String& fileName);
    // The node's units become the current units, with their unit transform; the units in force come back.
    RynkUnits ApplyNodeUnits(varnel_api::Result& out, RynkHierarchy* node);
    // The part's representations, converted and added to the view.
    varnel_api::Result AddPartRepresentations(varnel_api::Result& out, RynkHierarchy* part,
                                              varnel60::ProductRevisionView* view,
                                              varnel_api::Array<varnel60::Representation*>& representations);
    // A sub-node part whose representations go onto its assembly's view in place of an instance.
    varnel_api::Result MergeSubNodePart(varnel_api::Result& out, RynkHierarchy* child,
                                        varnel60::ProductRevisionView* view);
    // The "source" data set of the first view: the RYN file the document came from.
    void AttachSource(RynkHierarchy* root, varnel60::ProductRevisionView* view);
};

} // namespace rynadapter
