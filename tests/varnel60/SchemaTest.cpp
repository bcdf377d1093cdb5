/*
 * Exercises the varnel60 object model: typed fields, ownership of children, references, ids,
 * lookups, memory counts, and the conversion of numbers and enumeration values to and from text.
 * Objects are made through an owner's Add methods or with new, and an owner deletes what it holds,
 * so a test deletes by hand those that are free or that it wants to take out of their owner.
 * Deletions are seen through references, which then resolve to null, or through the allocator's
 * live counts. The number tests use std::from_chars and std::to_chars as their reference, and
 * fixed random seeds make failures repeatable.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "varnel/Xml.h"
#include "varnel60/Schema.h"

using namespace varnel60;
using varnel_api::Array;
using varnel_api::Handle;
using varnel_api::String;
using varnel_api::Vector;

TEST(SchemaFields, ScalarFamilyHasGetSetUnset)
{
    Colour colour;
    EXPECT_FALSE(colour.HasAlpha());
    // The getter that returns the value gives 0.0 for an unset field. A caller that must tell this
    // from a stored 0 needs HasAlpha or the form that returns a result.
    EXPECT_EQ(0.0, colour.GetAlpha());
    double alpha = -1;
    EXPECT_FALSE(colour.GetAlpha(alpha).Ok());
    EXPECT_EQ(-1, alpha); // untouched when unset
    EXPECT_TRUE(colour.SetAlpha(0.25).Ok());
    EXPECT_TRUE(colour.HasAlpha());
    EXPECT_TRUE(colour.GetAlpha(alpha).Ok());
    EXPECT_EQ(0.25, alpha);
    EXPECT_TRUE(colour.SetDiffuse({0.1, 0.2, 0.3}).Ok());
    EXPECT_EQ(3u, colour.GetDiffuse().Count());
    EXPECT_EQ(0.2, colour.GetDiffuse()[1]);
    EXPECT_TRUE(colour.UnsetAlpha().Ok());
    EXPECT_FALSE(colour.HasAlpha());
    // Unsetting a field that holds nothing is reported as a failure, so a repeated call does not
    // give the same result as the first.
    EXPECT_FALSE(colour.UnsetAlpha().Ok());

    // Inherited fields through a virtual base.
    EXPECT_TRUE(colour.SetName("red").Ok());
    // The name is set through the derived class and read through the base pointer, which shows
    // that both reach the same base object.
    DescriptionObject* described = &colour;
    EXPECT_EQ(String("red"), described->GetName());

    Line line;
    EXPECT_TRUE(line.SetOrigin(Vector(1, 2, 3)).Ok());
    Vector origin;
    EXPECT_TRUE(line.GetOrigin(origin).Ok());
    EXPECT_EQ(Vector(1, 2, 3), origin);
}

TEST(SchemaFields, TextsComeBackAsTheyWereGiven)
{
    // Short and long (past what a pooled block holds), ASCII and not, through the setter, the attribute
    // text and an XML round trip.
    const std::u16string longText = std::u16string(300, u'x') + u"\u00e9";
    // U+1D11E takes two UTF-16 units but a single four-byte sequence in UTF-8, so the XML round
    // trip has to join the pair and split it again.
    const String texts[] = {String(), String("a"), String("RYNAdapter"), String(u"\u00d8 12 \u00b10.1"),
                            String(u"\u65e5\u672c \U0001d11e"), String(longText)};
    for (const String& text : texts)
    {
        Document doc;
        ProductRevisionView* part = doc.AddProductDef()->AddInstanceGraph()->AddPart();
        EXPECT_TRUE(part->SetName(text).Ok());
        EXPECT_EQ(text, part->GetName());
        String got;
        EXPECT_TRUE(part->GetAttributeValue(String("name"), got));
        EXPECT_EQ(text, got);
        EXPECT_TRUE(part->SetAttributeValue(String("name"), text).Ok());
        EXPECT_EQ(text, part->GetName());
        varnel_api::Result result;
        std::unique_ptr<Object> back(varnel_api::XmlReader::ReadString(varnel_api::XmlWriter::WriteString(doc), result));
        ASSERT_TRUE(back);
        const Object* read = back->ResolveId(part->GetId());
        ASSERT_TRUE(read);
        EXPECT_EQ(text, ProductRevisionView::Cast(read)->GetName()) << text.ToUTF8();
    }
    // A text with a null unit in it is kept whole in memory.
    Colour colour;
    // The length is passed because a constructor that looks for the terminator would stop after
    // "a".
    const String withNull(u"a\0b", 3);
    EXPECT_TRUE(colour.SetName(withNull).Ok());
    EXPECT_EQ(3u, colour.GetName().Length());
    EXPECT_EQ(withNull, colour.GetName());
}

TEST(SchemaFields, EnumFieldFromValueAndText)
{
    ProductRevisionView view;
    EXPECT_EQ(ePartTypeUnset, view.GetType());
    EXPECT_TRUE(view.SetType(ePartTypeAssembly).Ok());
    EXPECT_TRUE(view.IsAssembly());
    EXPECT_TRUE(view.SetType(String("solid")).Ok());
    EXPECT_EQ(ePartTypeSolid, view.GetType());
    EXPECT_FALSE(view.SetType(String("Solid")).Ok()); // texts are exact
    // A refused text leaves the value set before it in place.
    EXPECT_EQ(ePartTypeSolid, view.GetType());
}

// References to an object resolve to nothing once it is deleted, which shows what an owner deleted.
struct Watch
{
    // The folder refers to the watched objects without owning them, so watching an object changes
    // neither its owner nor its lifetime.
    Folder folder;
    // Gives the index of the new entry: the first object gets 0, the second 1. Entries are not
    // removed here, so an index stays good after its object is deleted.
    std::size_t Add(Object* o)
    {
        folder.AddFolderContentURI(o);
        return folder.NumberOfFolderContentURIs() - 1;
    }
    bool Alive(std::size_t i) const { return folder.ResolveFolderContentURI(i) != nullptr; }
};

TEST(SchemaFields, ChildAndListFamiliesOwnTheirObjects)
{
    // Declared outside the inner block, as are the indexes, so that it can still be asked after
    // the owner is gone.
    Watch watch;
    std::size_t firstList, otherList, firstValue, secondValue;
    {
        UserData data;
        UserValue* first = data.AddUserValue();
        ASSERT_NE(nullptr, first);
        first->SetTitle("RynId");
        // Passing the object to AddUserValue hands it over: from then on data deletes it, and the
        // test must not.
        UserValue* second = new UserValue();
        EXPECT_TRUE(data.AddUserValue(second).Ok());
        EXPECT_EQ(2u, data.NumberOfUserValues());
        EXPECT_EQ(first, data.GetUserValue(0));
        EXPECT_EQ(second, data.GetUserValue(1));
        EXPECT_EQ(nullptr, data.GetUserValue(2));
        EXPECT_EQ(&data, second->GetOwner());
        EXPECT_EQ(2u, data.GetUserValues().Count());
        firstValue = watch.Add(first);
        secondValue = watch.Add(second);

        // A single child is replaced, and the old one deleted.
        UserList* list = first->AddUserList();
        EXPECT_EQ(list, first->GetUserList());
        firstList = watch.Add(list);
        UserList* other = first->AddUserList();
        EXPECT_EQ(other, first->GetUserList());
        EXPECT_FALSE(watch.Alive(firstList));
        otherList = watch.Add(other);
        EXPECT_TRUE(first->DeleteUserList().Ok());
        EXPECT_FALSE(first->HasUserList());
        EXPECT_FALSE(watch.Alive(otherList));

        // A bare 0 is also a null pointer constant, so the cast makes plain that an index is
        // meant. The values behind the deleted one move up, which puts second at index 0.
        EXPECT_TRUE(data.DeleteUserValue(std::size_t(0)).Ok());
        EXPECT_FALSE(watch.Alive(firstValue));
        EXPECT_EQ(second, data.GetUserValue(0));
        // One value is left, so index 5 is out of range. The call fails and deletes nothing, as
        // the next check shows.
        EXPECT_FALSE(data.DeleteUserValue(std::size_t(5)).Ok());
        EXPECT_TRUE(watch.Alive(secondValue));
    }
    EXPECT_FALSE(watch.Alive(secondValue)); // the owner deleted its children
}

TEST(SchemaFields, ReferencesResolveAndNeverDangle)
{
    Document doc;
    ProductDef* def = doc.AddProductDef();
    InstanceGraph* graph = def->AddInstanceGraph();
    ProductRevisionView* part = graph->AddPart();
    Instance* instance = graph->AddInstance();

    EXPECT_FALSE(instance->HasPartURI());
    EXPECT_EQ(nullptr, instance->ResolvePartURI());
    EXPECT_TRUE(instance->SetPartURI(varnel_api::ObjectHandle(part)).Ok());
    EXPECT_EQ(static_cast<Object*>(part), instance->ResolvePartURI());
    EXPECT_EQ(static_cast<Object*>(part), varnel_api::HandleObject(instance->GetPartURI()));
    String text;
    EXPECT_TRUE(instance->GetPartURI(text).Ok());
    // As text, a reference to an object in the document is "#" followed by the object's id.
    EXPECT_EQ(String("#") + part->GetId(), text);
    Handle handle;
    EXPECT_TRUE(instance->ResolveInstancedURI(handle).Ok() == false);

    // Lists, and a text reference that is no object.
    part->AddInstanceRef(instance);
    // The same instance is linked once by pointer and once by text; both entries are kept, since
    // the list does not drop duplicates.
    part->AddInstanceRef(String("#") + instance->GetId());
    // The blank does not split the text into two entries: the count becomes 3, and the text comes
    // back unchanged.
    part->AddInstanceRef(String("other.xml#x y"));
    EXPECT_EQ(3u, part->NumberOfInstanceRefs());
    EXPECT_EQ(static_cast<Object*>(instance), part->ResolveInstanceRef(0));
    EXPECT_EQ(static_cast<Object*>(instance), part->ResolveInstanceRef(1));
    EXPECT_EQ(nullptr, part->ResolveInstanceRef(2));
    EXPECT_TRUE(part->GetInstanceRef(2, text).Ok());
    EXPECT_EQ(String("other.xml#x y"), text);
    EXPECT_EQ(nullptr, part->ResolveInstanceRef(3));
    EXPECT_TRUE(part->DeleteInstanceRef(2).Ok());
    EXPECT_EQ(2u, part->NumberOfInstanceRefs());

    graph->AddRootRef(instance);
    // Without an index the first root is resolved; index 1 is past the end and gives null.
    EXPECT_EQ(instance, graph->ResolveRootInstanceRef());
    EXPECT_EQ(nullptr, graph->ResolveRootInstanceRef(1));
    // The leader belongs to no document, so its reference to an object inside doc cannot depend on
    // a lookup from a common root.
    Ann3DLeader leader;
    GDEReference* target = new GDEReference(&doc);
    EXPECT_EQ(String(), leader.GetReferenceId());
    leader.SetReferenceRef(target);
    EXPECT_EQ(target->GetId(), leader.GetReferenceId());

    // A deleted target resolves to nothing, and the link still names the id it had.
    delete instance;
    EXPECT_EQ(nullptr, part->ResolveInstanceRef(0));
    EXPECT_TRUE(part->GetInstanceRef(0).IsNull());
    // Copied before the delete, because the target cannot be asked for its id afterwards.
    const String targetId = target->GetId();
    delete target;
    EXPECT_EQ(targetId, leader.GetReferenceId());
}

TEST(SchemaObjects, OwnershipAndPlacement)
{
    Watch watch;
    // Made on the heap so that the test can delete the whole tree itself and then ask the watch,
    // which is not part of it.
    Document* doc = new Document();
    // Naming an owner in the constructor both hands the object over and files it in the owner's
    // field for its class, here as product definition 0.
    ProductDef* def = new ProductDef(doc);
    EXPECT_EQ(doc, def->GetOwner());
    EXPECT_EQ(def, doc->GetProductDef(0));
    EXPECT_EQ(doc, def->GetDocument());
    InstanceGraph* graph = def->AddInstanceGraph();
    EXPECT_EQ(static_cast<Object*>(doc), graph->GetRoot());

    // Made free, then owned; AddAttribOwner leaves an owned object where it is.
    Material* material = new Material();
    EXPECT_EQ(nullptr, material->GetDocument());
    EXPECT_TRUE(material->SetOwner(doc).Ok());
    EXPECT_EQ(material, doc->GetMaterial(0));
    EXPECT_TRUE(doc->AddAttribOwner(graph).Ok());
    EXPECT_EQ(def, graph->GetOwner());

    // Detach, then delete the unattached object.
    EXPECT_TRUE(graph->SetOwner(nullptr).Ok());
    EXPECT_EQ(0u, def->NumberOfInstanceGraphs());
    EXPECT_EQ(nullptr, graph->GetOwner());
    delete graph;

    // No cycles.
    EXPECT_FALSE(def->AddElement(doc).Ok());
    EXPECT_FALSE(def->AddElement(def).Ok());

    // An object in no field of the owner is a plain element; a taken single field is not replaced.
    Instance* instance = new Instance(doc);
    EXPECT_EQ(nullptr, instance->GetOwnerField());
    // The three are def, material and instance. The graph was a child of def, not of the document,
    // and has been detached since.
    EXPECT_EQ(3u, doc->NumberOfElements());
    Curve* curve = new Line(nullptr);
    ReferencePoint* start = new ReferencePoint(curve);
    // The start point is taken, so this point becomes a plain element; the free end point is not
    // tried for it. SetEndPoint then moves it into the named field under the same owner.
    ReferencePoint* extra = new ReferencePoint(curve);
    EXPECT_EQ(start, curve->GetStartPoint());
    EXPECT_EQ(nullptr, extra->GetOwnerField());
    EXPECT_TRUE(curve->SetEndPoint(extra).Ok());
    EXPECT_EQ(extra, curve->GetEndPoint());
    EXPECT_FALSE(curve->AddElement(nullptr).Ok());
    // The curve was made without an owner. From here the document owns it and its points, so that
    // deleting the document reaches extra through the curve.
    EXPECT_TRUE(doc->AddElement(curve).Ok());
    // Deleting an owned object takes it out of its owner.
    delete material;
    EXPECT_EQ(0u, doc->NumberOfMaterials());
    // These cover a child in a field, a plain element and a grandchild, so the delete is checked
    // for each way of being held.
    std::size_t watched[] = {watch.Add(def), watch.Add(instance), watch.Add(extra)};

    delete doc;
    for (std::size_t i : watched)
        EXPECT_FALSE(watch.Alive(i));
}

TEST(SchemaObjects, AChildIsHeldOnlyInAChildFieldOfItsOwnersClassThatTakesItsClass)
{
    // A field takes a child if it is a child field of the owner's class or of a base, and if it
    // accepts the child's class. The first two cases meet both conditions; the other three break
    // one each.
    struct Case
    {
        const char* what;
        // Plain function pointers that make new objects on each call, so the table itself owns
        // nothing and no case shares an object with another.
        Object* (*owner)();
        Object* (*child)();
        const varnel_api::FieldInfo* field;
        bool held;
    } cases[] = {
        {"a base's field", [] { return static_cast<Object*>(new Instance()); },
         [] { return static_cast<Object*>(new Transform()); }, &StructureUsage::f_Transform, true},
        {"the class's own list", [] { return static_cast<Object*>(new InstanceGraph()); },
         [] { return static_cast<Object*>(new Instance()); }, &InstanceGraph::f_Instance, true},
        {"another class's field", [] { return static_cast<Object*>(new ProductRevisionView()); },
         [] { return static_cast<Object*>(new Transform()); }, &StructureUsage::f_Transform, false},
        {"a child of another class", [] { return static_cast<Object*>(new Instance()); },
         [] { return static_cast<Object*>(new Instance()); }, &StructureUsage::f_Transform, false},
        {"no child field", [] { return static_cast<Object*>(new Instance()); },
         [] { return static_cast<Object*>(new Transform()); }, &StructureUsage::f_PartURI, false},
    };
    for (const Case& c : cases)
    {
        std::unique_ptr<Object> owner(c.owner());
        Object* child = c.child();
        const varnel_api::Result attached = owner->Attach(child, c.field);
        EXPECT_EQ(c.held, attached.Ok()) << c.what;
        EXPECT_EQ(c.held ? owner.get() : nullptr, child->GetOwner()) << c.what;
        if (!c.held)
        {
            ASSERT_EQ(1u, attached.NumberOfErrors()) << c.what;
            EXPECT_NE(std::string::npos, attached.GetError(0).text.ToUTF8().find("cannot be held as")) << c.what;
            // A refused child stays with the caller and has to be freed here. One that was taken
            // goes with its owner when the unique_ptr does.
            delete child;
        }
    }
}

TEST(SchemaObjects, AnObjectMovesBetweenOwnersInOneCall)
{
    Document doc;
    auto* symbol = new UserDefinedSymbol(&doc);
    Line* line = symbol->AddLine();
    Circle* arc = symbol->AddArc();
    Ann3DDisplay* display = doc.AddAnn3DDisplay();
    ConstructionGeometry* geometry = display->AddGeometry();
    EXPECT_EQ(display, geometry->GetOwner());

    // Added to another list, an object leaves the one it was in.
    EXPECT_TRUE(geometry->AddCurve(arc).Ok());
    EXPECT_EQ(geometry, arc->GetOwner());
    EXPECT_FALSE(symbol->HasArcs());
    // Made with an owner, it stands in the owner's field for its class.
    auto* made = new PolyLine(geometry);
    EXPECT_EQ(made, geometry->GetCurve(1));
    // SetOwner to an object and AddCurve end alike; SetOwner(null) hands it to the caller.
    EXPECT_TRUE(line->SetOwner(geometry).Ok());
    EXPECT_EQ(line, geometry->GetCurve(2));
    EXPECT_EQ(0u, symbol->NumberOfLines());
    EXPECT_TRUE(line->SetOwner(nullptr).Ok());
    // Of the three curves the arc and the polyline remain, and the released line must be deleted
    // by hand.
    EXPECT_EQ(2u, geometry->NumberOfCurves());
    EXPECT_EQ(nullptr, line->GetOwner());
    delete line;
}

TEST(SchemaObjects, ManyChildrenInSeveralFieldsKeepTheirOrderAsTheyComeAndGo)
{
    // Past the point where children are also kept by field, and through several growths of the list:
    // each field's i-th child and the element order stay those of a plain model at every step.
    InstanceGraph graph;
    // Lists the graph's children in element order without owning them. Each change to the graph
    // below is repeated here by hand, so the two must be edited together.
    std::vector<Object*> model;
    // Splits the model by class, because the i-th child of a field has to be the i-th object of
    // that class in element order. The ASSERT checks return from this lambda alone, so the test
    // goes on after one fails.
    auto check = [&](const char* when)
    {
        ASSERT_EQ(model.size(), graph.NumberOfElements()) << when;
        std::vector<Object*> instances, transforms;
        for (std::size_t i = 0; i < model.size(); ++i)
        {
            EXPECT_EQ(model[i], graph.GetElements()[i]) << when << " " << i;
            (Instance::Cast(model[i]) ? instances : transforms).push_back(model[i]);
        }
        ASSERT_EQ(instances.size(), graph.NumberOfInstances()) << when;
        ASSERT_EQ(transforms.size(), graph.NumberOfTransforms()) << when;
        for (std::size_t i = 0; i < instances.size(); ++i)
            EXPECT_EQ(instances[i], graph.GetInstance(i)) << when << " " << i;
        for (std::size_t i = 0; i < transforms.size(); ++i)
            EXPECT_EQ(transforms[i], graph.GetTransform(i)) << when << " " << i;
    };
    for (int i = 0; i < 40; ++i)
    {
        // Multiples of 3 become transforms: 0, 3, and so on up to 39 make 14 of them, mixed with
        // 26 instances. The checks below see the list at 11, 18 and 40 children.
        model.push_back(i % 3 ? static_cast<Object*>(graph.AddInstance()) : graph.AddTransform());
        if (i == 10 || i == 17 || i == 39)
            check("added");
    }
    // From the middle, from the end, and moved to another owner.
    delete model[20];
    model.erase(model.begin() + 20);
    delete model.back();
    model.pop_back();
    check("deleted");
    InstanceGraph other;
    // Number 1 is an instance, so the cast gives a pointer. The object now belongs to other, which
    // deletes it when the test ends.
    EXPECT_TRUE(other.AddInstance(Instance::Cast(model[1])).Ok());
    model.erase(model.begin() + 1);
    check("moved");
    // The pointer is fetched while the transform still exists, because its position in the model
    // has to be found after it is gone. It is compared there and not followed.
    Object* third = graph.GetTransform(2);
    EXPECT_TRUE(graph.DeleteTransform(2).Ok());
    model.erase(std::find(model.begin(), model.end(), third));
    check("deleted by field");
}

TEST(SchemaObjects, ManyObjectsOfMixedSizesComeAndGoInAnyOrder)
{
    // Enough objects of three sizes to fill many blocks of memory, freed in a shuffled order while more
    // are made: none may overlap another or outlive its delete in the counts.
    const long blocks = varnel_api::Allocator::LiveBlocks();
    const long bytes = varnel_api::Allocator::LiveBytes();
    std::vector<Object*> live;
    std::mt19937 random(11);
    int made = 0;
    auto make = [&]
    {
        // The counter is not set back when objects are deleted, so no two objects of the whole
        // test are given the same id.
        const int i = made++;
        Object* o = i % 3 == 0   ? static_cast<Object*>(new Instance())
                    : i % 3 == 1 ? static_cast<Object*>(new ProductRevisionView())
                                 : static_cast<Object*>(new Transform());
        ASSERT_NE(nullptr, o);
        EXPECT_TRUE(o->SetId(String::Format("m%d", i)));
        live.push_back(o);
    };
    for (int i = 0; i < 20000; ++i)
        make();
    // Half the objects go and 5000 new ones come in each round: 20000 becomes 15000, then 12500,
    // then 11250. New objects can thus land in memory that was just freed.
    for (int round = 0; round < 3; ++round)
    {
        std::shuffle(live.begin(), live.end(), random);
        for (std::size_t i = 0; i < live.size() / 2; ++i)
            delete live[i];
        live.erase(live.begin(), live.begin() + static_cast<long>(live.size() / 2));
        for (int i = 0; i < 5000; ++i)
            make();
    }
    // Objects that shared memory would overwrite each other's id, and the set would then hold
    // fewer ids than there are objects.
    std::set<std::string> ids;
    for (Object* o : live)
        ids.insert(o->GetId().ToUTF8());
    EXPECT_EQ(live.size(), ids.size());
    // One block is expected for each object, so the ids must not count as blocks of their own.
    EXPECT_EQ(blocks + static_cast<long>(live.size()), varnel_api::Allocator::LiveBlocks());
    for (Object* o : live)
        delete o;
    EXPECT_EQ(blocks, varnel_api::Allocator::LiveBlocks());
    EXPECT_EQ(bytes, varnel_api::Allocator::LiveBytes());

    // A failed allocation gives null and counts nothing.
    varnel_api::Allocator::FailNext(1);
    EXPECT_EQ(nullptr, new Transform());
    EXPECT_EQ(blocks, varnel_api::Allocator::LiveBlocks());
}

TEST(SchemaObjects, ObjectsMadeOnSomeThreadsAndFreedOnOthersKeepApartAndCount)
{
    // Objects and their values made on several threads at once, and freed on others after their makers
    // have ended, must neither share memory nor leave the counts.
    const long blocks = varnel_api::Allocator::LiveBlocks();
    const long bytes = varnel_api::Allocator::LiveBytes();
    constexpr int kThreads = 4;
    constexpr int kEach = 3000;
    // Takes no lock: it writes to the vector it is given, and the threads must therefore each be
    // given a different one.
    auto makeAll = [](int t, std::vector<Object*>& into)
    {
        for (int i = 0; i < kEach; ++i)
        {
            Object* o = i % 3 == 0   ? static_cast<Object*>(new Instance())
                        : i % 3 == 1 ? static_cast<Object*>(new ProductRevisionView())
                                     : static_cast<Object*>(new Transform());
            o->SetId(String::Format("t%d_%d", t, i));
            if (i % 3 == 2)
            {
                // Every third object also carries 16 numbers, with its index as the last of them,
                // so that memory held by values crosses the threads too.
                Array<double> values;
                values.Resize(16);
                values[15] = i;
                o->SetContent(values);
            }
            into.push_back(o);
        }
    };
    // Called from the main thread after the joins. It compares id and content with what makeAll
    // wrote for the same t and i, so a block used twice shows up as a wrong value.
    auto check = [](int t, const std::vector<Object*>& objects)
    {
        for (int i = 0; i < kEach; ++i)
        {
            ASSERT_EQ(String::Format("t%d_%d", t, i), objects[i]->GetId());
            Array<double> values;
            if (i % 3 == 2)
            {
                ASSERT_TRUE(objects[i]->GetContent(values).Ok() && values[15] == double(i)) << i;
            }
        }
    };
    // Both get their full size before a thread starts, because the threads hold references to the
    // inner vectors and growth would move these.
    std::vector<std::vector<Object*>> made(kThreads), again(kThreads);
    std::vector<std::thread> threads;
    // std::thread copies its arguments, so without std::ref the objects would not end up in made.
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(makeAll, t, std::ref(made[t]));
    for (std::thread& thread : threads)
        thread.join();
    // Four threads with 3000 objects each give 12000 blocks. The arrays of numbers are not
    // expected to add to that.
    EXPECT_EQ(blocks + kThreads * kEach, varnel_api::Allocator::LiveBlocks());
    for (int t = 0; t < kThreads; ++t)
        check(t, made[t]);
    // Each thread frees what another made, then makes as many again, partly in the blocks it freed.
    threads.clear();
    // Thread 0 frees the list of thread 1, and thread 3 wraps round to that of thread 0. Each list
    // is thus freed exactly once, and not by the thread with the number that made it.
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [&, t]
            {
                for (Object* o : made[(t + 1) % kThreads])
                    delete o;
                makeAll(t, again[t]);
            });
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
    {
        check(t, again[t]);
        for (Object* o : again[t])
            delete o;
    }
    EXPECT_EQ(blocks, varnel_api::Allocator::LiveBlocks());
    EXPECT_EQ(bytes, varnel_api::Allocator::LiveBytes());
}

TEST(SchemaObjects, AnIdKeepsItsTextWhateverItsForm)
{
    // Ids that look like made ones but are not written as a counter writes them, and numbers too long
    // for a word, must stay the text they were given and stay apart from each other.
    const char* const texts[] = {"id7", "id007", "id0", "id00", "id", "arc", "a.b-c_D",
                                 "id123456789012345678", "id1234567890123456789", "id99999999999999999999"};
    Document doc;
    InstanceGraph* graph = doc.AddProductDef()->AddInstanceGraph();
    std::vector<Object*> made;
    for (const char* text : texts)
    {
        Object* o = graph->AddPart();
        ASSERT_TRUE(o->SetId(String(text))) << text;
        made.push_back(o);
    }
    Instance* link = graph->AddInstance();
    for (std::size_t i = 0; i < made.size(); ++i)
    {
        const String text(texts[i]);
        EXPECT_EQ(text, made[i]->GetId());
        String attribute;
        EXPECT_TRUE(made[i]->GetAttributeValue(String("id"), attribute));
        EXPECT_EQ(text, attribute);
        // Looking up by text must lead back to this very object, which fails if two of the ids
        // fall together.
        EXPECT_EQ(made[i], doc.ResolveId(String("#") + text)) << texts[i];
        EXPECT_TRUE(link->SetPartURI(String("#") + text).Ok());
        EXPECT_EQ(made[i], link->ResolvePartURI()) << texts[i];
    }

    // A link names the id its target had once the target is gone.
    link->SetPartURI(made.back());
    delete made.back();
    String named;
    EXPECT_TRUE(link->GetPartURI(named).Ok());
    EXPECT_EQ(String("#") + String(texts[made.size() - 1]), named);

    // Texts that are no id are refused and leave the id as it was.
    for (const char* bad : {"", "7a", "id 7", "id#", "\u00efd"})
    {
        EXPECT_FALSE(made[0]->SetId(String(bad))) << bad;
        EXPECT_EQ(nullptr, doc.ResolveId(String(bad)));
    }
    EXPECT_EQ(String("id7"), made[0]->GetId());

    // Made ids stay clear of those given.
    Instance fresh;
    EXPECT_EQ(nullptr, doc.ResolveId(fresh.GetId()));
}

TEST(SchemaObjects, ClassTestsAndLookups)
{
    Document doc;
    ProductDef* def = doc.AddProductDef();
    InstanceGraph* graph = def->AddInstanceGraph();
    ProductRevisionView* part = graph->AddPart();
    graph->AddPart();
    ValidationLength* length = new ValidationLength();
    part->AddPropertyGroup()->AddProperty(length);

    EXPECT_TRUE(doc.Is(varnelClassDocument));
    EXPECT_TRUE(part->Is(varnelClassPart));
    // Is asks for the exact class, while IsSubClass accepts the bases too. The part is therefore a
    // StructureRevisionView by the second test but not by the first.
    EXPECT_FALSE(part->Is(varnelClassStructureRevisionView));
    EXPECT_TRUE(part->IsSubClass(varnelClassStructureRevisionView));
    EXPECT_TRUE(part->IsSubClass(varnelClassEntity3D));
    EXPECT_TRUE(part->IsSubClass(varnelClassAttribOwner));
    EXPECT_FALSE(part->IsSubClass(varnelClassProperty));
    EXPECT_TRUE(length->IsSubClass(String("Property")));
    EXPECT_EQ(String("ValidationLength"), length->GetClassName());

    Object* object = part;
    EXPECT_EQ(part, ProductRevisionView::Cast(object));
    EXPECT_EQ(nullptr, Instance::Cast(object));
    EXPECT_EQ(part, StructureDef::Cast(def)->GetPart(0));
    Representation* rep = graph->GetPart(1)->AddRepresentation();
    // The representation hangs on a part two levels down, so the definition has to gather it from
    // the parts in its graph.
    ASSERT_EQ(1u, def->GetRepresentations().Count());
    EXPECT_EQ(rep, def->GetRepresentations()[0]);
    varnel_api::Result result;
    rep->SetExternalRefURI(String("elsewhere.ryn"));
    // The text names something outside the document, so there is no object to return. The result,
    // passed by pointer, receives error 1 to tell this from an unset reference.
    EXPECT_EQ(nullptr, rep->ResolveExternalRef(&result));
    EXPECT_TRUE(result.HasError(1));
    rep->SetExternalRefURI(part);
    EXPECT_EQ(static_cast<Object*>(part), rep->ResolveExternalRef());

    EXPECT_EQ(static_cast<Object*>(part), length->ResolveId(part->GetId()));
    EXPECT_EQ(static_cast<Object*>(part), doc.ResolveId(String("#") + part->GetId()));
    EXPECT_EQ(nullptr, doc.ResolveId(String("nothing")));
    EXPECT_EQ(2u, doc.GetElementsByClass(String("ProductRevisionView")).Count());
    // The search takes in derived classes: the one hit is the ValidationLength made above.
    EXPECT_EQ(1u, doc.GetElementsByClass(String("Property")).Count());
    // More classes in turn than the search keeps answers for: each property is found, and nothing else.
    Document many;
    InstanceGraph* parts = many.AddProductDef()->AddInstanceGraph();
    for (int i = 0; i < 3; ++i)
    {
        PropertyGroup* group = parts->AddPart()->AddPropertyGroup();
        group->AddProperty(new Colour());
        group->AddProperty(new Volume());
        group->AddProperty(new MassProperty());
        group->AddProperty(new CentreOfMass());
        group->AddProperty(new DisplayPreferences());
    }
    // Three parts with five properties each give 15. Asked for by its own class, Volume gives one
    // per part.
    EXPECT_EQ(15u, many.GetElementsByClass(String("Property")).Count());
    EXPECT_EQ(3u, many.GetElementsByClass(String("Volume")).Count());
    EXPECT_EQ(2u, doc.SelectElements(String("//ProductRevisionView")).Count());
    EXPECT_EQ(2u,
              doc.SelectElements(String("/Document/ProductDef/InstanceGraph/ProductRevisionView")).Count());
    // Relative to def the graph is a direct child. The plain name below finds nothing from the
    // document, as the graph stands one level further down; "//" would search at any depth.
    EXPECT_EQ(1u, def->GetChildElements(String("InstanceGraph")).Count());
    EXPECT_EQ(0u, doc.SelectElements(String("InstanceGraph")).Count());
}

TEST(SchemaObjects, AttributeValuesByXmlName)
{
    Document doc;
    doc.SetAuthor("RYN Adapter");
    ProductRevisionView* part = new ProductRevisionView(&doc);
    Instance* instance = new Instance(&doc);
    instance->SetPartURI(part);
    String text;
    EXPECT_TRUE(doc.GetAttributeValue(String("author"), text));
    EXPECT_EQ(String("RYN Adapter"), text);
    EXPECT_TRUE(instance->HasField(String("partRef")));
    // HasField asks whether the field holds something, not whether the class has it: the part can
    // have instance references but has none yet.
    EXPECT_FALSE(part->HasField(String("instanceRefs")));
    EXPECT_TRUE(instance->GetAttributeValue(String("partRef"), text));
    EXPECT_EQ(String("#") + part->GetId(), text);

    EXPECT_TRUE(part->SetAttributeValue(String("type"), String("assembly")).Ok());
    EXPECT_TRUE(part->IsAssembly());
    EXPECT_FALSE(part->SetAttributeValue(String("type"), String("bogus")).Ok());
    // A name that is no field of the class fails just as a bad value does, and no new attribute is
    // made.
    EXPECT_FALSE(part->SetAttributeValue(String("colour"), String("1")).Ok());
    varnel_api::Map<String, String> values = part->GetAttributeValues();
    EXPECT_EQ(2u, values.Count()); // id and type
    // The refused "bogus" above has not replaced the value.
    EXPECT_EQ(String("assembly"), *values.Find(String("type")));

    Representation* rep = new Representation(part);
    rep->AddHandle(Handle(&doc, String("RYN")));
    // Read into a Reference, the location keeps its handles with pointer and type, which a text
    // could not carry.
    varnel_api::Reference reference;
    EXPECT_TRUE(rep->GetAttributeValue(String("location"), reference));
    EXPECT_EQ(1u, reference.GetHandles().Count());
    EXPECT_EQ(String("RYN"), reference.GetHandles()[0].GetType());

    Transform* transform = new Transform(&doc);
    EXPECT_FALSE(transform->SetContent(String("text")).Ok());
    // The 5 stands at index 3 and would move to index 12 if the matrix were transposed on the way,
    // so the check below also proves the order.
    Array<double> matrix{1, 0, 0, 5, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    EXPECT_TRUE(transform->SetContent(matrix).Ok());
    Array<double> back;
    EXPECT_TRUE(transform->GetContent(back).Ok());
    EXPECT_EQ(16u, back.Count());
    EXPECT_EQ(5.0, back[3]);
}

// Numbers read as the standard parser reads them, to the bit, and refused where it refuses them: plain
// decimals take a shorter way than other numbers.
TEST(SchemaValues, NumbersReadToTheBitAsTheStandardParserReadsThem)
{
    using varnel_api::FieldKind;
    using varnel_api::FieldValue;
    // The words include integers at the edge of what a double holds: 9007199254740993 is 2 to the
    // power of 53 plus 1 and rounds to 9007199254740992. Others test the grammar, such as ".5",
    // "5.", "+1" and, last, a digit outside ASCII.
    std::vector<std::string> words = {"0", "-0", "1", "-1", "007", "0.5", "-0.000", "0.1", "0.3", "2.675",
                                      "9007199254740992", "9007199254740993", "-9007199254740993.5",
                                      "123456789012345678901234567890", "18446744073709551616",
                                      "1844674407370955161", "1.0000000000000000000001",
                                      "1.00000000000000000000001", "0.0000000000000000000000001", "4.35",
                                      "1e5", "1E-3", ".5", "5.", "+1", "-", ".", "", "1.2.3", "--1", "0x10",
                                      "inf", "nan", "1,5", "\xd9\xa1"};
    std::mt19937_64 random(11);
    for (int i = 0; i < 2000; ++i)
    {
        // Integers of up to 17 digits with up to 23 of them after the point.
        const std::uint64_t digits = random() % 100000000000000000ULL;
        std::string text = std::to_string(digits);
        const std::size_t decimals = random() % 24;
        // For the digits 42 with 5 decimals, four zeros go in front to give 000042, and the point
        // goes in at position 1 to give 0.00042. The padding leaves at least one digit before the
        // point.
        if (decimals > 0)
        {
            if (text.size() <= decimals)
                text.insert(0, decimals - text.size() + 1, '0');
            text.insert(text.size() - decimals, ".");
        }
        words.push_back(i % 2 ? "-" + text : text);
    }
    // Each alone, and in a list after a number and before another, parted by different blanks.
    std::string list;
    std::vector<double> listed;
    for (const std::string& word : words)
    {
        double expected = 0;
        const auto r = std::from_chars(word.data(), word.data() + word.size(), expected);
        // from_chars stops at the first character it cannot use and still reports success, so for
        // "1.2.3" the end position has to be compared as well.
        const bool accepted = r.ec == std::errc() && r.ptr == word.data() + word.size() && !word.empty();
        FieldValue value;
        String error;
        ASSERT_EQ(accepted, varnel_api::Schema::ParseValueUTF8(FieldKind::Real, nullptr, word, value, error))
            << "'" << word << "'";
        FieldValue inList;
        // An empty word would vanish among the blanks and leave a valid list of two numbers, so it
        // is tested alone.
        if (!word.empty())
        {
            EXPECT_EQ(accepted, varnel_api::Schema::ParseValueUTF8(FieldKind::Reals, nullptr,
                                                                   "0.5\t" + word + "\r\n2", inList, error))
                << "'" << word << "'";
        }
        if (!accepted)
            continue;
        const double got = std::get<double>(value);
        // Compares bits, not values, because -0.0 equals 0.0 and a NaN does not even equal itself.
        EXPECT_EQ(0, std::memcmp(&expected, &got, sizeof got)) << word;
        // Words are parted by a single blank or by a newline and a blank, the latter before every
        // third word and the first.
        list += (listed.size() % 3 ? " " : "\n ") + word;
        listed.push_back(expected);
    }
    FieldValue value;
    String error;
    ASSERT_TRUE(varnel_api::Schema::ParseValueUTF8(FieldKind::Reals, nullptr, list, value, error));
    const Array<double>& got = std::get<Array<double>>(value);
    // Must come before the comparison of memory, which would read past the shorter array if the
    // counts differed.
    ASSERT_EQ(listed.size(), got.Count());
    EXPECT_EQ(0, std::memcmp(listed.data(), got.Data(), listed.size() * sizeof(double)));
    // A word that is no number is refused however far down a long list it stands.
    for (const char* bad : {"x", "1.2.3", "--1"})
        for (std::size_t at : {31, 32, 33, 64, 100})
        {
            std::string text;
            // The other words are single digits from 0 to 9, so the bad word is the sole reason to
            // refuse the list.
            for (std::size_t i = 0; i < 120; ++i)
                text += (i ? " " : "") + (i == at ? std::string(bad) : std::to_string(i % 10));
            EXPECT_FALSE(varnel_api::Schema::ParseValueUTF8(FieldKind::Reals, nullptr, text, value, error))
                << bad << " at " << at;
        }
}

// Numbers are written in the shortest form that reads back to the bit, as the standard writer gives it:
// short decimals take a shorter way than other numbers, and below 1 the exponent form may be the shorter.
TEST(SchemaValues, NumbersAreWrittenAsTheStandardWriterWritesThem)
{
    using varnel_api::FieldKind;
    using varnel_api::FieldValue;
    // On equal length the plain form is used: 0.001 and 1e-03 both take five characters, so 0.001
    // stays. 0.0001 takes six against five for 1e-04 and changes form, while 0.00012 ties again at
    // seven.
    std::vector<double> values = {0.001, 0.0001, 0.00012, 0.0012, 0.00099, 0.000123, 1e-8, 1.5e-8, 0.1, 0.3,
                                  -0.091, 2.675, 99999.99999999, 99999.5, -99999.00000001, 100000.5, 1e5,
                                  0.7071067811865476, 1.0 / 3, -0.0, 0.0, 1e-300, 5e-324};
    std::mt19937_64 random(7);
    for (int i = 0; i < 20000; ++i)
    {
        // Decimals of up to 13 digits with up to 12 after the point, their neighbours, and any bits at all.
        std::uint64_t range = 10;
        for (std::uint64_t d = random() % 13; d > 0; --d)
            range *= 10;
        double scale = 1;
        for (std::uint64_t d = random() % 13; d > 0; --d)
            scale *= 10;
        const double decimal = static_cast<double>(random() % range) / scale * (i % 2 ? -1 : 1);
        std::uint64_t bits = random();
        double any = 0;
        std::memcpy(&any, &bits, sizeof any);
        // The nearest doubles on both sides of a short decimal tend to need many more digits,
        // which catches a short way that rounds them to the decimal. Random bits can be infinite
        // or NaN, and these are left out.
        for (double v : {decimal, std::nextafter(decimal, 1e300), std::nextafter(decimal, -1e300), any})
            if (std::isfinite(v))
                values.push_back(v);
    }
    std::string expectedList, list;
    Array<double> all;
    for (double v : values)
    {
        char standard[64];
        // to_chars writes no terminator, so the string is built from the start of the buffer to
        // the end pointer it returns.
        const std::string expected(standard, std::to_chars(standard, standard + sizeof standard, v).ptr);
        // Made new for each value, because AppendValueUTF8 adds to the text it is given.
        std::string text;
        varnel_api::Schema::AppendValueUTF8(FieldKind::Real, nullptr, FieldValue(v), text);
        EXPECT_EQ(expected, text) << std::hexfloat << v;
        // A list takes the same way, shown on a short one.
        if (all.Count() < 100)
        {
            expectedList += (expectedList.empty() ? "" : " ") + expected;
            all.Append(v);
        }
    }
    varnel_api::Schema::AppendValueUTF8(FieldKind::Reals, nullptr, FieldValue(all), list);
    EXPECT_EQ(expectedList, list);
}

// A text run keeps its "underline" and "symbol" as written, in place of the text style's enumeration.
TEST(SchemaObjects, ARunsOwnFieldTakesThePlaceOfTheBasesField)
{
    Document doc;
    // The note is made with the document as its owner, so it must not be deleted here although it
    // comes from new.
    Ann3DText* text = (new Note(&doc))->AddText();
    Ann3DTextItem* item = text->AddItem();
    EXPECT_TRUE(item->SetAttributeValue(String("underline"), String("borderBegin")).Ok());
    EXPECT_TRUE(item->SetAttributeValue(String("symbol"), String("diameter")).Ok());
    EXPECT_EQ(String("borderBegin"), item->GetUnderline());
    EXPECT_EQ(String("diameter"), item->GetSymbol());
    varnel_api::Map<String, String> values = item->GetAttributeValues();
    EXPECT_EQ(3u, values.Count()); // id, underline and symbol, each once
    // The free text is a matter of the item alone: the text above it still reads "underline" as an
    // enumeration, which has no such value.
    EXPECT_FALSE(text->SetAttributeValue(String("underline"), String("borderBegin")).Ok());
    EXPECT_TRUE(text->SetAttributeValue(String("underline"), String("under")).Ok());
    EXPECT_EQ(eTextUnderlineTypeUnder, text->GetUnderline());
}

// Every class keeps its accessor and attribute names apart from those of its bases and of Object (whose
// members a field of the same name would hide), and every child and reference field names a known class.
TEST(SchemaTable, NamesAreUniqueWithinEveryClass)
{
    ASSERT_GT(varnel_api::Schema::NumberOfClasses(), 100u);
    for (std::size_t i = 0; i < varnel_api::Schema::NumberOfClasses(); ++i)
    {
        const varnel_api::ClassInfo& cls = varnel_api::Schema::ClassAt(i);
        // The stems that Object's own accessors use: a field called Owner, for instance, would get
        // a GetOwner that hides Object's. A new accessor in Object needs its stem added here.
        std::set<std::string> stems{"Id",          "Owner",          "Class",           "ClassName",
                                    "ClassId",     "Root",           "Document",        "ElementName",
                                    "OwnerField",  "Element",        "Elements",        "Content",
                                    "ContentText", "AttributeValue", "AttributeValues", "Field",
                                    "Link",        "Links",          "Children",        "Child"};
        std::set<std::string> xml{"id", "ownerField"};
        for (const varnel_api::FieldInfo* f : varnel_api::Schema::Fields(cls))
        {
            // insert reports false in second when the name is already there, which is how a clash
            // is found.
            EXPECT_TRUE(stems.insert(f->name).second) << cls.name << "::" << f->name;
            EXPECT_TRUE(xml.insert(varnel_api::Schema::XmlName(*f).ToUTF8()).second)
                << cls.name << "::" << f->name;
            if (f->plural)
            {
                // Plurals go into the same set as the singular names, so the plural of one field
                // cannot equal the name of another either.
                EXPECT_TRUE(stems.insert(f->plural).second) << cls.name << "::" << f->plural;
            }
            if (f->element)
            {
                EXPECT_NE(nullptr, varnel_api::Schema::FindClass(String(f->element->name))) << f->name;
            }
        }
        // Compares addresses: if two classes shared a name or an id, the lookup would return the
        // same entry for both and fail for one of them.
        EXPECT_EQ(&cls, varnel_api::Schema::FindClass(String(cls.name)));
        EXPECT_EQ(&cls, varnel_api::Schema::FindClass(cls.id));
    }
}

TEST(SchemaEnums, TextForms)
{
    // Most texts cannot simply be taken from the constant's name: HUpper and HLower differ just in
    // the case of "H" and "h", and UpperLimit2 is written "+limit2".
    struct Case
    {
        varnel_api::EnumBase value;
        const char* text;
    } cases[] = {
        {eAnn3DNoteDisplayEnumFlatToScreen, "flatToScreen"},
        {eAnn3DDimensionCurveLength, "curveLength"},
        {eTextUnderlineTypeOver, "over"},
        {eAnn3DDimensionTextPositionBefore, "before"},
        {eUnitPrefixTypeMilli, "milli"},
        {eAnn3DFCFModifierLMC, "LMC"},
        {eAnn3DDimensionStandardTypeASME2009, "ASME2009"},
        {eAnn3DSurfaceFinishStandardTypeISO_1302_2002, "ISO_1302_2002"},
        {eAnn3DLocatorHoleTypeHUpper, "H"},
        {eAnn3DLocatorHoleTypeHLower, "h"},
        {eAnn3DDimensionToleranceUpperLimit2, "+limit2"},
        {eGDERelationshipTypeAttached, "attached"},
        {eValidationCountEnumUnset, "unset"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(String(c.text), c.value.ToString()) << c.text;

    eAnn3DDimensionTolerance tolerance;
    EXPECT_EQ(eAnn3DDimensionToleranceUnset, tolerance);
    // Set returns 1 or 0 here and no Result. On 0 the value stays what it was.
    EXPECT_EQ(1, tolerance.Set(String("bilateral")));
    EXPECT_EQ(eAnn3DDimensionToleranceBilateral, tolerance);
    EXPECT_EQ(0, tolerance.Set(String("nonsense")));
    EXPECT_EQ(eAnn3DDimensionToleranceBilateral, tolerance);
    eAnn3DDimensionTolerance copy = tolerance;
    EXPECT_EQ(tolerance, copy);
    EXPECT_EQ(eAnn3DDimensionToleranceLowerLimit2, eAnn3DDimensionTolerance(String("-limit2")));
    // Values of different enumerations never compare equal.
    EXPECT_NE(varnel_api::EnumBase(eValidationLengthEnumPolyline),
              varnel_api::EnumBase(eValidationCentroidEnumPolyline));
}

// Every value of every enumeration reads back from its own text.
TEST(SchemaEnums, EveryValueRoundTrips)
{
    int checked = 0;
    auto check = [&checked](const varnel_api::EnumBase& value, const char* name)
    {
        // Starts from the same enumeration with the value -1, so a Set that reports success
        // without storing anything fails the comparison.
        varnel_api::EnumBase back(value.GetInfo(), -1);
        EXPECT_EQ(1, back.Set(value.ToString())) << name;
        EXPECT_EQ(value, back) << name;
        // The name is the identifier from the definition file and may differ from the text, so the
        // two are checked separately.
        EXPECT_EQ(String(name), value.GetName());
        ++checked;
    };
// The definition file is included inside the function body, so that each of its entries turns into
// one call of check. The macros must be defined before the include. TEXT_VALUE leaves T unused,
// because the text comes from the value itself.
#define VALUE(E, N) check(E##N, #N);
#define TEXT_VALUE(E, N, T) check(E##N, #N);
#include "varnel60/Schema.def"
    // Without this the test would pass even if the include produced no checks.
    EXPECT_GT(checked, 500);
}
