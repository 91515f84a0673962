/*
 * Tests a pool that keeps a list of parked copies for each template, hands them out again and
 * creates a new copy when the list is empty. The template pointer is the key, so GetObj and
 * PushObj must be given the same one for a copy to come back. The pool is a single shared
 * instance, which is why the fixture clears it before and after a test.
 */
#include <gtest/gtest.h>

#include "engine/assets/Template.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "services/PoolManager.h"

namespace {

class PoolManagerTest : public ::testing::Test {
protected:
    void SetUp() override { pool.Clear(); }
    void TearDown() override { pool.Clear(); }
    Engine engine;
    PoolManager& pool = PoolManager::Instance();
    std::unique_ptr<Template> cell = Template::Parse("Cell", R"({"rect": {"sizeDelta": [80, 80]}})");
};

TEST_F(PoolManagerTest, ReusesParkedCopiesOldestFirst) {
    GameObject* a = pool.GetObj(cell.get());
    GameObject* b = pool.GetObj(cell.get());
    ASSERT_NE(a, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->name(), "Cell");
    EXPECT_TRUE(a->activeInHierarchy());
    EXPECT_EQ(a->parent(), nullptr);

    pool.PushObj(cell.get(), a);
    pool.PushObj(cell.get(), b);
    EXPECT_EQ(pool.GetObj(cell.get()), a);
    EXPECT_EQ(pool.GetObj(cell.get()), b);
    // Both parked copies are out again, so the list is empty and a new one is created.
    GameObject* c = pool.GetObj(cell.get());
    EXPECT_NE(c, a);
    EXPECT_NE(c, b);
    EXPECT_TRUE(a->activeInHierarchy());
    EXPECT_EQ(a->parent(), nullptr);
}

TEST_F(PoolManagerTest, ParksInactiveUnderTheRootInAChildNamedLikeTheTemplate) {
    GameObject* holder = GameObject::Create("holder");
    // A scale other than 1 would show up in the copy if parking kept its world size instead of its
    // local settings.
    holder->transform().SetLocalScale({2, 2, 1});
    GameObject* a = pool.GetObj(cell.get());
    a->SetParent(holder, false);
    a->transform().SetAnchoredPosition({5, 6});

    pool.PushObj(cell.get(), a);
    EXPECT_FALSE(a->activeSelf());
    GameObject* root = pool.root();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->name(), "[PoolManager]");
    EXPECT_TRUE(root->survivesSceneLoads());
    EXPECT_EQ(a->parent(), root->Find("Cell"));
    EXPECT_EQ(a->transform().anchoredPosition(), Vector2(5, 6));  // local settings kept
    EXPECT_EQ(a->transform().localScale(), Vector3(1, 1, 1));

    // Parked copies outlive scene loads and are handed out afterwards.
    engine.ReplaceScenes("Next");
    EXPECT_EQ(pool.GetObj(cell.get()), a);
}

TEST_F(PoolManagerTest, TemplatesWithTheSameNameShareTheFolderButNotTheList) {
    // A second template object with the same name: the name picks the folder, the pointer picks
    // the list.
    auto other = Template::Parse("Cell", R"({"name": "Cell"})");
    GameObject* a = pool.GetObj(cell.get());
    GameObject* b = pool.GetObj(other.get());
    pool.PushObj(cell.get(), a);
    pool.PushObj(other.get(), b);
    EXPECT_EQ(pool.root()->childCount(), 1);
    EXPECT_EQ(a->parent(), b->parent());
    EXPECT_EQ(pool.GetObj(other.get()), b);
    EXPECT_EQ(pool.GetObj(cell.get()), a);
}

TEST_F(PoolManagerTest, ClearDestroysParkedCopiesAndDestroyedOnesAreSkipped) {
    GameObject* a = pool.GetObj(cell.get());
    GameObject* b = pool.GetObj(cell.get());
    pool.PushObj(cell.get(), a);
    pool.PushObj(cell.get(), b);
    // Destroys the oldest entry while it is parked, so the next request has to pass over it and
    // return b.
    GameObject::Destroy(a);
    EXPECT_EQ(pool.GetObj(cell.get()), b);

    pool.PushObj(cell.get(), b);
    // A Ref reads as null once its object is destroyed, which a raw pointer could not show.
    Ref<GameObject> parked = b;
    pool.Clear();
    EXPECT_EQ(parked.get(), nullptr);
    EXPECT_EQ(pool.root()->childCount(), 0);
    GameObject* fresh = pool.GetObj(cell.get());
    EXPECT_NE(fresh, nullptr);
    EXPECT_EQ(pool.GetObj(nullptr), nullptr);
}

}  // namespace
