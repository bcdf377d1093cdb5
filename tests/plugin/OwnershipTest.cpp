#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "TestEntities.h"
#include "common/EntityKeepAliveList.h"
#include "common/RynkEntityRef.h"
#include "common/scoped_ptr.h"
#include "ryntk/RynkEntityFactory.h"

using rynadapter::EntityKeepAliveList;
using rynadapter::KeepEntityAlive;
using rynadapter::ReleaseEntity;

namespace
{
std::vector<RynkEntity*> Listed()
{
    return {EntityKeepAliveList.begin(), EntityKeepAliveList.end()};
}
} // namespace

TEST(EntityKeepAliveList, OneElementAndOneReferencePerHandOver)
{
    EntityKeepAliveList.Clear();
    int destroyed = 0;
    auto* a = new CountedEntity(&destroyed);
    auto* b = new CountedEntity(&destroyed);

    KeepEntityAlive(a);
    KeepEntityAlive(b);
    KeepEntityAlive(a);
    EXPECT_EQ(Listed(), (std::vector<RynkEntity*>{a, b, a}));
    EXPECT_EQ(a->refCount(), 3);

    // The first listing goes; the later ones move up in order.
    ReleaseEntity(a);
    EXPECT_EQ(Listed(), (std::vector<RynkEntity*>{b, a}));
    EXPECT_EQ(a->refCount(), 2);
    ReleaseEntity(a);
    ReleaseEntity(a); // more often than kept: nothing more is dropped
    ReleaseEntity(nullptr);
    EXPECT_EQ(Listed(), (std::vector<RynkEntity*>{b}));
    EXPECT_EQ(a->refCount(), 1);

    ReleaseEntity(b);
    EXPECT_TRUE(EntityKeepAliveList.IsEmpty());
    EXPECT_EQ(destroyed, 0) << "the creators' references are untouched";
    a->unref();
    b->unref();
    EXPECT_EQ(destroyed, 2);
}

// Many listings of a few entities, released in an order that takes listings from the front, the middle and
// the back: what stays is always what a plain list that drops the first equal element keeps.
TEST(EntityKeepAliveList, ManyReleasesKeepTheOrderOfWhatStays)
{
    EntityKeepAliveList.Clear();
    CountedEntity* entities[7];
    for (CountedEntity*& e : entities)
        e = new CountedEntity();
    std::vector<RynkEntity*> model;
    for (int i = 0; i < 3000; ++i)
    {
        RynkEntity* e = entities[(i * i + 3 * i) % 7];
        KeepEntityAlive(e);
        model.push_back(e);
    }
    for (int i = 0; i < 2500; ++i)
    {
        RynkEntity* e = entities[(5 * i + i / 7) % 7];
        ReleaseEntity(e);
        auto first = std::find(model.begin(), model.end(), e);
        if (first != model.end())
            model.erase(first);
        if (i % 250 == 0)
        {
            ASSERT_EQ(Listed(), model) << "after " << i + 1 << " releases";
            KeepEntityAlive(entities[i % 7]); // a hand-over while gaps are open goes to the end
            model.push_back(entities[i % 7]);
        }
    }
    EXPECT_EQ(Listed(), model);
    EXPECT_EQ(EntityKeepAliveList.Count(), model.size());
    for (CountedEntity* e : entities)
    {
        const long listed = std::count(model.begin(), model.end(), e);
        EXPECT_EQ(e->refCount(), 1 + listed);
        EXPECT_EQ(EntityKeepAliveList.IndexOf(e), listed ? std::find(model.begin(), model.end(), e) - model.begin() : -1);
    }
    while (!EntityKeepAliveList.IsEmpty())
        ReleaseEntity(EntityKeepAliveList[0]);
    for (CountedEntity* e : entities)
    {
        EXPECT_EQ(e->refCount(), 1);
        e->unref();
    }
}

TEST(EntityKeepAliveList, IgnoresEntitiesOutsideTheCountedSubType)
{
    EntityKeepAliveList.Clear();
    PlainEntity plain;
    KeepEntityAlive(&plain);
    KeepEntityAlive(nullptr);
    EXPECT_TRUE(EntityKeepAliveList.IsEmpty());
    ReleaseEntity(&plain);
    EXPECT_EQ(plain.sentinel, 1000);
}

// g++ -O3 sees the holders' destructors as a possible delete of the entity and rejects reading its count
// afterwards; the count is the point of the test.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuse-after-free"
#endif
TEST(RynkEntityRef, CopiesHoldTheirOwnReferences)
{
    int destroyed = 0;
    auto* e = new CountedEntity(&destroyed);
    {
        RynkEntityRef held(e);
        EXPECT_EQ(e->refCount(), 2);
        RynkEntityRef copy(held);
        RynkEntityRef assigned;
        assigned = copy;
        RynkEntityRef& same = assigned;
        assigned = same; // self-assignment keeps the count
        EXPECT_EQ(e->refCount(), 4);
        copy.release();
        EXPECT_EQ(copy.get(), nullptr);
        EXPECT_EQ(e->refCount(), 3);
        copy.release(); // empty: nothing
    }
    EXPECT_EQ(e->refCount(), 1);
    {
        RynkEntityRef last(e);
        e->unref(); // the holder now owns the only reference
    }
    EXPECT_EQ(destroyed, 1);
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

TEST(RynkEntityRef, ResetAdoptsAndDetachHandsOver)
{
    int destroyed = 0;
    auto* first = new CountedEntity(&destroyed);
    auto* second = new CountedEntity(&destroyed); // its creator's reference is handed to the holder
    RynkEntityRef r(first);
    first->unref();

    r.reset(second);
    EXPECT_EQ(destroyed, 1) << "the old entity loses the holder's reference";
    EXPECT_EQ(second->refCount(), 1) << "no reference is taken on the adopted entity";

    RynkEntity* out = r.detach();
    EXPECT_EQ(out, second);
    EXPECT_EQ(r.get(), nullptr);
    r.reset(nullptr);
    EXPECT_EQ(second->refCount(), 1);
    second->unref();
    EXPECT_EQ(destroyed, 2);
}

TEST(RynkEntityRef, NeverCountsAPlainEntity)
{
    auto plain = std::make_unique<PlainEntity>();
    {
        RynkEntityRef r(plain.get());
        RynkEntityRef copy(r);
        RynkEntityRef::ref(plain.get());
        EXPECT_EQ(plain->sentinel, 1000);
        r.reset(plain.get());
        copy.release();
        EXPECT_EQ(r.get(), plain.get());
        EXPECT_EQ(plain->sentinel, 1000);
    }
    EXPECT_EQ(plain->sentinel, 1000);
}

namespace
{
float* ToolkitFloats(int n)
{
    return static_cast<float*>(RynkEntityFactory::allocateMemory(sizeof(float) * n));
}
} // namespace

TEST(ScopedPtr, FreesWhatItOwnsOnce)
{
    const long before = RynkEntityFactory::deletedBlocks();
    {
        scoped_ptr<float> p(ToolkitFloats(4));
        p[3] = 2.5f;
        EXPECT_EQ(p[3], 2.5f);
        p.reset(ToolkitFloats(2));
        EXPECT_EQ(RynkEntityFactory::deletedBlocks(), before + 1);
        p.reset();
        EXPECT_EQ(RynkEntityFactory::deletedBlocks(), before + 2);
        EXPECT_FALSE(p);
        scoped_ptr<const char> text(static_cast<const char*>(RynkEntityFactory::allocateMemory(1)));
    }
    EXPECT_EQ(RynkEntityFactory::deletedBlocks(), before + 3);
}

namespace
{
// A toolkit getter: writes a fresh array unless told to fail. It records what its owner held while
// it ran, which must still be the old memory.
struct Getter
{
    scoped_ptr<float>* owner;
    bool fail = false;
    float* ownerDuringCall = nullptr;
    long deletedDuringCall = -1;

    int operator()(float** out)
    {
        ownerDuringCall = owner->get();
        deletedDuringCall = RynkEntityFactory::deletedBlocks();
        if (fail)
            return 0;
        *out = ToolkitFloats(3);
        (*out)[0] = 7.0f;
        return 1;
    }
};
} // namespace

TEST(ScopedPtr, ProxyReplacesThePreviousMemoryWhenItEnds)
{
    const long before = RynkEntityFactory::deletedBlocks();
    scoped_ptr<float> p(ToolkitFloats(1));
    float* old = p.get();
    Getter get{&p};
    EXPECT_EQ(get(p.out()), 1);
    EXPECT_EQ(get.ownerDuringCall, old);
    EXPECT_EQ(get.deletedDuringCall, before);
    EXPECT_EQ(RynkEntityFactory::deletedBlocks(), before + 1) << "the previous memory is freed exactly once";
    ASSERT_NE(p.get(), old);
    EXPECT_EQ(*p, 7.0f);

    // Filling an empty owner frees nothing.
    scoped_ptr<float> empty;
    Getter fill{&empty};
    fill(empty.out());
    EXPECT_EQ(RynkEntityFactory::deletedBlocks(), before + 1);
    EXPECT_NE(empty.get(), nullptr);

    // A getter that writes nothing still empties the owner.
    get.fail = true;
    EXPECT_EQ(get(p.out()), 0);
    EXPECT_EQ(p.get(), nullptr);
    EXPECT_EQ(RynkEntityFactory::deletedBlocks(), before + 2);
}

#ifndef NDEBUG
TEST(ScopedPtrDeathTest, AssertsAgainstMisuse)
{
    EXPECT_DEATH(
        {
            scoped_ptr<float> empty;
            *empty = 1.0f;
        },
        "get\\(\\) != NULL");
    EXPECT_DEATH(
        {
            scoped_ptr<float> p;
            auto proxy = p.out();
            float** slot = proxy;
            *slot = ToolkitFloats(1);
            float** again = proxy;
            (void)again;
        },
        "tmp_ == NULL");
}
#endif
