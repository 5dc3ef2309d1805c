/*
 * Typed tests for the intrusive list VxList, run once with the list item as the only base and once
 * as a second base behind a polymorphic payload. Both node types write their value into gDeaths
 * when destroyed, and the fixture points gDeaths at its own vector only between SetUp and
 * TearDown, so each test sees just the deaths it caused. contents() walks a list front to back and
 * checks every item's prev and list pointers and the list's count against the walk. The cases
 * cover adding at either end, moving items between lists, deleting linked items and destroying a
 * list.
 */
#include "engine/kernel/VxList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Null outside a test, so nodes destroyed then record nothing.
std::vector<int>* gDeaths = nullptr;

// The list item as the only base.
struct PlainNode : public VxListItem<PlainNode> {
    explicit PlainNode(int value_) : value(value_) {}
    ~PlainNode() { if (gDeaths) gDeaths->push_back(value); }
    int value;
};

// The list item as a second base, so that the links must be adjusted
// between the item and its list part.
struct Payload {
    virtual ~Payload() = default;
    // The vtable pointer plus these bytes put the list part at a nonzero offset inside
    // SecondBaseNode.
    char padding[24] = {};
};
struct SecondBaseNode : public Payload, public VxListItem<SecondBaseNode> {
    explicit SecondBaseNode(int value_) : value(value_) {}
    ~SecondBaseNode() override { if (gDeaths) gDeaths->push_back(value); }
    int value;
};

// The values front to back; fails the test when the links, the list pointers
// or the count disagree with the walk.
template <typename T>
std::vector<int> contents(const VxList<T>& list)
{
    std::vector<int> values;
    const T* previous = nullptr;
    for (const T* item = list.first; item; item = item->next) {
        EXPECT_EQ(item->prev, previous) << "at value " << item->value;
        EXPECT_EQ(item->list, &list) << "at value " << item->value;
        values.push_back(item->value);
        previous = item;
        // A cycle in the next links would otherwise loop forever; no list in these tests holds
        // more than a few items.
        if (values.size() > 1000) {
            ADD_FAILURE() << "list does not end";
            break;
        }
    }
    EXPECT_EQ(list.count, values.size());
    return values;
}

template <typename T>
class VxListTest : public ::testing::Test {
protected:
    void SetUp() override { gDeaths = &deaths; }
    void TearDown() override { gDeaths = nullptr; }
    std::vector<int> deaths;
};

using NodeTypes = ::testing::Types<PlainNode, SecondBaseNode>;
TYPED_TEST_SUITE(VxListTest, NodeTypes);

TYPED_TEST(VxListTest, AddFirstPutsNewestFirstAndAddLastOldestFirst)
{
    VxList<TypeParam> front;
    VxList<TypeParam> back;
    for (int i = 1; i <= 3; ++i) {
        front.addFirst(new TypeParam(i));
        back.addLast(new TypeParam(i));
    }
    EXPECT_EQ(contents(front), (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(contents(back), (std::vector<int>{1, 2, 3}));
}

TYPED_TEST(VxListTest, MovesBetweenListsKeepBothCountsExact)
{
    VxList<TypeParam> a;
    VxList<TypeParam> b;
    TypeParam* items[4];
    for (int i = 0; i < 4; ++i) {
        items[i] = new TypeParam(i);
        a.addLast(items[i]);
    }
    struct Step {
        const char* name;
        bool toB;       // else to a
        bool atFront;   // addFirst, else addLast
        int item;
        std::vector<int> a;
        std::vector<int> b;
    };
    // Each row starts from the lists the previous row left, and adding an item that is already in
    // a list moves it, so both lists can change; re-adding the first item of a to the front of a
    // changes nothing.
    const Step steps[] = {
        {"middle item to the front of b", true, true, 1, {0, 2, 3}, {1}},
        {"first item to the end of b", true, false, 0, {2, 3}, {1, 0}},
        {"last item to the front of b", true, true, 3, {2}, {3, 1, 0}},
        {"middle of b back to the end of a", false, false, 1, {2, 1}, {3, 0}},
        {"last of b to the front of b", true, true, 0, {2, 1}, {0, 3}},
        {"first of b to the end of b", true, false, 0, {2, 1}, {3, 0}},
        {"only item of a's front to the front of a", false, true, 2, {2, 1}, {3, 0}},
        {"all of a into b", true, false, 2, {1}, {3, 0, 2}},
        {"last of a into b", true, true, 1, {}, {1, 3, 0, 2}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        VxList<TypeParam>& target = step.toB ? b : a;
        if (step.atFront) {
            target.addFirst(items[step.item]);
        } else {
            target.addLast(items[step.item]);
        }
        EXPECT_EQ(contents(a), step.a);
        EXPECT_EQ(contents(b), step.b);
    }
    EXPECT_EQ(a.first, nullptr);
    // Moves never destroy an item; the four still in b are deleted when b leaves scope.
    EXPECT_TRUE(this->deaths.empty());
}

TYPED_TEST(VxListTest, DeletingAnItemUnlinksIt)
{
    const struct {
        int victim;
        std::vector<int> left;
    } rows[] = {{0, {1, 2}}, {1, {0, 2}}, {2, {0, 1}}};
    for (const auto& row : rows) {
        SCOPED_TRACE("delete item " + std::to_string(row.victim));
        VxList<TypeParam> list;
        TypeParam* items[3];
        for (int i = 0; i < 3; ++i) {
            items[i] = new TypeParam(i);
            list.addLast(items[i]);
        }
        // Deleting a linked item removes it from its list through its destructor; the rows cover
        // the first, middle and last item.
        delete items[row.victim];
        EXPECT_EQ(contents(list), row.left);
    }
}

TYPED_TEST(VxListTest, DestroyingAListDeletesWhatItHoldsFirstItemFirst)
{
    VxList<TypeParam> survivors;
    TypeParam* moved = new TypeParam(99);
    {
        VxList<TypeParam> list;
        // After the loop the list holds 3, 2, 1, 99; moving 99 to survivors leaves 3, 2, 1 for the
        // list's destructor.
        list.addFirst(moved);
        for (int i = 1; i <= 3; ++i) {
            list.addFirst(new TypeParam(i));
        }
        // Taken out before the list goes: it must survive it.
        survivors.addFirst(moved);
        EXPECT_EQ(contents(list), (std::vector<int>{3, 2, 1}));
    }
    EXPECT_EQ(this->deaths, (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(contents(survivors), (std::vector<int>{99}));
}

TYPED_TEST(VxListTest, ItemInNoListUnlinksHarmlessly)
{
    TypeParam* item = new TypeParam(7);
    // An item in no list has a null list pointer, and unlink leaves it that way.
    item->unlink();
    EXPECT_EQ(item->list, nullptr);
    delete item;
    EXPECT_EQ(this->deaths, (std::vector<int>{7}));
}

} // namespace
