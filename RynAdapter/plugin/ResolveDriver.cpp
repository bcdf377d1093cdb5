#include <vector>

#include "common/LocationEscaping.h"
#include "plugin/LocationResolver.h"
#include "plugin/RYN.h"
#include "ryntk/RynkHierarchy.h"
#include "ryntk/RynkShape.h"

namespace varnel_adapter
{
using namespace varnel_api;
using namespace rynadapter;

namespace
{
const int kResolveError = 519;

void* Slot(PluginProcessData* request, int index)
{
    void* pointer = nullptr;
    request->Get(index, pointer);
    return pointer;
}

enum class Kind
{
    Part,
    Brep,
    Dov,
    Wrep,
    Prim,
    Poly,
    None
};

Kind KindNamed(const String& name)
{
    static const struct
    {
        const char* name;
        Kind kind;
    } kinds[] = {{"PART", Kind::Part}, {"BREP", Kind::Brep}, {"DOV", Kind::Dov},
                 {"WREP", Kind::Wrep}, {"PRIM", Kind::Prim}, {"POLY", Kind::Poly}};
    for (const auto& k : kinds)
        if (name == String(k.name))
            return k.kind;
    return Kind::None;
}

struct Step
{
    String name, attribute, value;
};

Step Parse(const Array<String>& steps, std::size_t i)
{
    Step step;
    Result ignored;
    ParseLocationStep(ignored, steps[i], step.name, step.attribute, step.value);
    return step;
}

// The step has one of the names (compared exactly, or without regard to letter case), the attribute
// and a value.
bool StepIs(const Step& step, std::initializer_list<const char*> names, const char* attribute,
            bool anyCase = false)
{
    if (step.attribute != String(attribute) || step.value.IsEmpty())
        return false;
    for (const char* name : names)
        if (anyCase ? step.name.LowerCase() == String(name).LowerCase() : step.name == String(name))
            return true;
    return false;
}

// What a reference asks for, once its steps were read.
struct Target
{
    Kind kind = Kind::None;
    String part;
    int steps = 0;
    String topology; // BREP: "face", "edge" or "wire"
    int first = 0;   // BREP: the id; DOV: the body; PRIM, POLY: the level
    int second = 0;  // PRIM, POLY: the shape
};

// Reads the steps after the part step into the target; false (with the error added) when one is wrong.
bool ReadKindSteps(const Array<String>& steps, Target& target, Result& errors)
{
    const std::size_t n = steps.Count();
    auto fail = [&](const char* text)
    {
        errors.AddError(kResolveError, 2, String(text));
        return false;
    };
    switch (target.kind)
    {
    case Kind::Dov:
        // The body step; what follows it is the kernel body's to resolve.
        if (n >= 3)
        {
            const Step body = Parse(steps, 2);
            if (!StepIs(body, {"body"}, "@index") || !ParseLocationNumber(body.value, target.first))
                return fail(
                    "RYN-doc can only resolve DOV to the the body[@index], after that it should pass to "
                    "DOV-doc to resolve further");
        }
        return true;
    case Kind::Brep:
        if (n == 3)
        {
            const Step entity = Parse(steps, 2);
            if (!StepIs(entity, {"face", "edge", "wire"}, "@ID"))
                return fail("RYN-doc can only resolve BREP to the the face|edge|wire[@ID]");
            if (!ParseLocationNumber(entity.value, target.first))
                return fail("RYN-doc can only resolve BREP to the the face|edge|wire[@ID='integer']");
            target.topology = entity.name;
        }
        return true;
    case Kind::Prim:
    case Kind::Poly:
        if (n >= 3)
        {
            const Step level = Parse(steps, 2);
            if (!StepIs(level, {"lod"}, "@index", true) || !ParseLocationNumber(level.value, target.first))
                return fail("RYN-doc can only resolve PRIM or POLY to the the LOD[@index]");
        }
        if (n >= 4)
        {
            const Step shape = Parse(steps, 3);
            if (!StepIs(shape, {"index", "shape"}, "@index") ||
                !ParseLocationNumber(shape.value, target.second))
                return fail("RYN-doc can only resolve PRIM or POLY to the the LOD[@index]/shape[@index]");
        }
        return true;
    default:
        return true;
    }
}

// The hit of the target in one hierarchy, or a null handle.
Handle Find(RYNLocationResolver& resolver, RynkHierarchy* root, const Target& target)
{
    RynkEntity* entity = nullptr;
    switch (target.kind)
    {
    case Kind::Part:
    {
        RynkPart* part = nullptr;
        FindPartNode(resolver, root, target.part, part);
        entity = part;
        break;
    }
    case Kind::Brep:
        if (target.steps == 2)
        {
            RynkBrep* brep = nullptr;
            FindPartBrep(resolver, root, target.part, brep);
            entity = brep;
        }
        else if (target.steps == 3)
            FindBrepTopology(resolver, root, target.part, target.topology, target.first, entity);
        break;
    case Kind::Dov:
    {
        // A kernel tag, typed as the import's own body handles are, so that nobody takes it for an entity.
        int tag = 0;
        FindDOVBody(resolver, root, target.part, target.first, tag);
        return tag ? Handle::FromTag(tag, String("DOV")) : Handle();
    }
    case Kind::Wrep:
    {
        RynkWireframe* wireframe = nullptr;
        FindWireRep(resolver, root, target.part, wireframe);
        entity = wireframe;
        break;
    }
    case Kind::Prim:
    {
        RynkPrim* prim = nullptr;
        FindPrimShape(resolver, root, target.part, target.first, target.second, prim);
        entity = prim;
        break;
    }
    case Kind::Poly:
    {
        RynkShape* shape = nullptr;
        FindPolyShape(resolver, root, target.part, target.first, target.second, shape);
        entity = shape;
        break;
    }
    case Kind::None:
        break;
    }
    return entity ? Handle(entity, String("RYN")) : Handle();
}
} // namespace

void RYN::DoResolve(RYN*, PluginProcessData* request)
{
    auto* result = static_cast<Result*>(Slot(request, SlotResult));
    auto* reference = static_cast<String*>(Slot(request, SlotReference));
    auto* inputs = static_cast<Array<Handle>*>(Slot(request, SlotHandles));
    Slot(request, SlotConfiguration);
    auto* found = static_cast<Array<Handle>*>(Slot(request, SlotResolved));
    if (!found || !inputs)
        return;

    if (!reference || reference->IsEmpty())
    {
        // Each input as it came: a handle of another type (a kernel tag) must not become a "RYN" one.
        for (const Handle& handle : *inputs)
            found->Append(handle);
        return;
    }

    // Only the RYN hierarchies among the inputs are searched.
    std::vector<RynkHierarchy*> hierarchies;
    for (const Handle& handle : *inputs)
    {
        auto* entity = static_cast<RynkEntity*>(handle.GetPointer());
        if (entity && handle.GetType() == String("RYN") &&
            entity->isOfSubType(RynkHierarchy::classTypeID) == 1)
            hierarchies.push_back(static_cast<RynkHierarchy*>(entity));
    }

    Result errors;
    Array<String> steps;
    SplitLocationSteps(errors, *reference, steps);
    Target target;
    target.steps = static_cast<int>(steps.Count());
    const Step type = Parse(steps, 0);
    target.kind =
        type.name == String("type") && type.attribute == String("@name") ? KindNamed(type.value) : Kind::None;
    if (target.kind == Kind::None)
        errors.AddError(
            kResolveError, 2,
            String("RYN-doc locationRefs must start with a type[@name='X'] where X is expected to be "
                   "one of PART BREP DOV WREP PRIM POLY"));
    else if (steps.Count() >= 2)
    {
        // A wrong part step is no error: such a reference names nothing.
        const Step part = Parse(steps, 1);
        const bool named = StepIs(part, {"part"}, "@name");
        target.part = part.value;
        if (ReadKindSteps(steps, target, errors) && named)
        {
            RYNLocationResolver resolver;
            for (RynkHierarchy* root : hierarchies)
            {
                const Handle hit = Find(resolver, root, target);
                if (!hit.IsNull())
                    found->Append(hit);
            }
        }
    }
    if (result)
        result->Merge(errors);
}

} // namespace varnel_adapter
