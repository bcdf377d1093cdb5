/*
 * Builds small documents, sends them through the writer and hands the resulting toolkit entities
 * to the PMI export tests. There are two ways in: the document fixtures run a whole export and
 * collect the entities of the root node, while the kind fixtures make one entity by hand for a
 * test to pass to a single converter. Both start the entity factory before use, and on destruction
 * release what they hold, then shut the factory down and reset the toolkit environment, which also
 * clears failures a test has injected. The getters turn a refused answer into a fixed marker, so
 * that an unset value can be compared like any other.
 */
#pragma once
// An inch part whose view holds one construction geometry, exported when asked, with the PMI entities
// of its node at hand.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/StructureBuilder.h"

#include "WriterSupport.h"
#include "common/StringConversions.h"
#include "gelmorite/gk.h"
#include "pmi_writer/RYNPMIWriterNew.h"
#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkEnvironment.h"
#include "ryntk/RynkHierarchy.h"
#include "ryntk/RynkPMIEntity.h"
#include "pmi_writer/RYNPMIWriterNew.h"
#include "varnel/Result.h"

namespace pmi_export_test
{
using namespace varnel60;
using varnel_api::String;

// Goes through the host string type, so that tests can compare toolkit strings with plain
// literals.
inline std::string Utf8(const RynkString& text)
{
    String host;
    rynadapter::ToVARNELString(text, host);
    return host.ToUTF8();
}

// The PMI entities of the node, in their order.
inline std::vector<RynkPMIGenericEntity*> NodeEntities(const RynkHierarchy* node)
{
    std::vector<RynkPMIGenericEntity*> out;
    int count = 0;
    node->numAttribs(RynkPMIGenericEntity::classTypeID, count);
    for (int i = 0; i < count; ++i)
    {
        RynkAttrib* attrib = nullptr;
        node->getAttrib(RynkPMIGenericEntity::classTypeID, i, attrib);
        // The attributes were asked for by this class's type id, so the cast needs no check. The
        // pointers belong to the node and are valid as long as it is.
        out.push_back(static_cast<RynkPMIGenericEntity*>(attrib));
    }
    return out;
}

// Set up in two steps: the constructor makes the part and its geometry, the test adds what it
// needs, and then Export fills root, result and entities. Until then these are empty.
struct GeometryDocument
{
    GeometryDocument()
    {
        part = b.Part("Bracket", b.LengthUnit("inches"));
        b.Root(part);
        geometry = new ConstructionGeometry(b.doc.get());
        part->AddGeometryURI(geometry);
    }
    // A failed fatal check leaves this function but not the calling test, so tests check the
    // result or the number of entities themselves before they index.
    void Export()
    {
        double precision = 0;
        // The kernel session is shared by the whole process: the first export starts it, later
        // ones find it running, and no fixture stops it.
        if (GK_SESSION_ask_precision(&precision) == GK_ERR_not_started)
        {
            gk_session_start_o_t o{};
            o.version = 1;
            ASSERT_EQ(GK_SESSION_start(&o), GK_OK);
        }
        RynkEntityFactory::init(0, 0, nullptr);
        result = f.writer->Export(b.doc.get(), root);
        ASSERT_TRUE(root);
        entities = NodeEntities(root);
    }
    // The root goes before the factory is shut down. It is null when no export ran or none came
    // back.
    ~GeometryDocument()
    {
        if (root)
            root->unref();
        RynkEntityFactory::fini();
        RynkEnvironment::reset();
    }
    // Null for an index out of range as well as for an entity of another class.
    template <typename T> T* Entity(std::size_t i) const
    {
        return i < entities.size() ? dynamic_cast<T*>(entities[i]) : nullptr;
    }
    // The property texts of entity i, "name=value;" each.
    std::string Texts(std::size_t i) const
    {
        std::string out;
        int count = 0;
        entities[i]->numProperties(count);
        for (int k = 0; k < count; ++k)
        {
            RynkString name, value;
            int type = 0;
            entities[i]->getAttrProperty(k, name, value, type);
            out += Utf8(name) + "=" + Utf8(value) + ";";
        }
        return out;
    }
    std::string Name(std::size_t i) const
    {
        RynkString name;
        entities[i]->getName(name);
        return Utf8(name);
    }

    structure_test::StructureBuilder b;
    writer_test::WriterFixture f{{{"adapters/RYN/general/PMIOption", "PART_AND_ASM"}}};
    ProductRevisionView* part;
    ConstructionGeometry* geometry;
    RynkUnitHierarchy* root = nullptr;
    varnel_api::Result result;
    std::vector<RynkPMIGenericEntity*> entities;
};

// A millimetre writer and one toolkit entity of the given PMI type, for the kinds' converters.
struct KindFixture
{
    explicit KindFixture(int type)
    {
        RynkEntityFactory::init(0, 0, nullptr);
        // Sets the units directly, as no export runs here to take them from a document: 0.001 m is
        // read back as 1.
        f.writer->SetUnits(2, 2);
        entity = static_cast<RynkPMIEntity*>(RynkEntityFactory::createPMI(type, nullptr));
    }
    ~KindFixture()
    {
        entity->unref();
        RynkEntityFactory::fini();
        RynkEnvironment::reset();
    }
    rynadapter::RYNPMIWriterNew& W() { return *f.writer->GetPMIWriter(); }
    // An unchecked cast: the class must fit the type number given to the constructor.
    template <typename T> T* As() const { return static_cast<T*>(entity); }

    writer_test::WriterFixture f;
    Document doc;
    RynkPMIEntity* entity = nullptr;
};

// A toolkit getter's value, or -99 / "-" / nothing when it answers 0.
template <typename Get> int IntOf(Get get)
{
    int value = 0;
    return get(value) ? value : -99;
}
template <typename Get> std::string TextOf(Get get)
{
    RynkString s;
    return get(s) ? Utf8(s) : "-";
}
template <typename Get> std::vector<double> VecOf(Get get)
{
    double v[3] = {0, 0, 0};
    return get(v) ? std::vector<double>{v[0], v[1], v[2]} : std::vector<double>{};
}

// Wants severity 1 and is content with a part of the text; the function below compares the whole
// text and takes any severity.
inline bool HasWarningWith(const varnel_api::Result& result, const char* part)
{
    for (std::size_t i = 0; i < result.NumberOfErrors(); ++i)
        if (result.GetError(i).severity == 1 && result.GetError(i).text.ToUTF8().find(part) != std::string::npos)
            return true;
    return false;
}

inline bool HasError(const varnel_api::Result& result, const char* text)
{
    for (std::size_t i = 0; i < result.NumberOfErrors(); ++i)
        if (result.GetError(i).text == String(text))
            return true;
    return false;
}

// The same with product views of usage ModelView, each showing the part.
struct ViewDocument : GeometryDocument
{
    // The part's occurrence is added first, so it is occurrence 0 of the view; whatever a test
    // adds comes after it.
    ProductView* View(const char* name)
    {
        ProductView* view = b.definition->AddProductView();
        view->SetUsage(String("ModelView"));
        view->SetName(String(name));
        view->AddOccurrence()->SetPartURI(part);
        return view;
    }
    // Makes a new control at each call and points the view at it, so keep the returned pointer to
    // add more to the same control.
    ViewControl* Control(ProductView* view)
    {
        auto* control = new ViewControl(b.doc.get());
        view->SetViewControlRef(control);
        return control;
    }
    // Keeps the order of the entities, and is empty before the export.
    std::vector<RynkPMIModelView*> Views() const
    {
        std::vector<RynkPMIModelView*> out;
        for (RynkPMIGenericEntity* e : entities)
            if (auto* mv = dynamic_cast<RynkPMIModelView*>(e))
                out.push_back(mv);
        return out;
    }
};

constexpr int kUnset = -99;

// The kind fixture with an annotation, its display and the entity as the kind's toolkit class.
template <typename A, typename D, typename E> struct AnnotationFixture : KindFixture
{
    explicit AnnotationFixture(int type) : KindFixture(type) {}
    template <typename T> int Int(int (T::*get)(int&) const) const
    {
        int value = kUnset;
        return (entity->*get)(value) ? value : kUnset;
    }
    template <typename T> double Real(int (T::*get)(double&) const) const
    {
        double value = kUnset;
        return (entity->*get)(value) ? value : kUnset;
    }
    template <typename T> std::string Text(int (T::*get)(RynkString&) const) const
    {
        RynkString value;
        // The marker differs from the "-" that TextOf gives, so expected values cannot be moved
        // between the two.
        return (entity->*get)(value) ? Utf8(value) : "<unset>";
    }
    std::string Properties() const
    {
        std::string out;
        int count = 0;
        entity->numProperties(count);
        for (int i = 0; i < count; ++i)
        {
            RynkString name, value;
            int kind = -1;
            entity->getAttrProperty(i, name, value, kind);
            out += Utf8(name) + "=" + Utf8(value) + ";";
        }
        return out;
    }

    A* annotation = new A(&doc);
    // Built after the base, so the document it is given already exists.
    D* display = new D(&doc);
    // The base's entity, as the kind's class.
    E* entity = static_cast<E*>(KindFixture::entity);
};

// One value set on a fixture and the code the toolkit then holds (kUnset: nothing written).
template <typename F, typename T> struct CodeCase
{
    const char* what;
    std::function<void(F&)> set;
    // T may be a base of the entity's class, for getters that several kinds inherit.
    int (T::*get)(int&) const;
    int code;
};
} // namespace pmi_export_test
