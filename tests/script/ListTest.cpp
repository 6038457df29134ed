/*
 * Checks lists and dictionaries from both the script and the native side: index errors, calls
 * passed on to items, extraction of bools, and names that ignore letter case. The list fixture
 * puts two helper functions in front of each script and offers the list and two probes as globals,
 * so what one run adds is there for the next run of the same test. Scripts return text, which lets
 * one comparison cover values and thrown errors alike.
 */
#include "script/List.h"

#include "RunScript.h"
#include "ScriptTestObjects.h"
#include "script/Dictionary.h"

#include <gtest/gtest.h>

namespace
{

class ListTest : public ::testing::Test
{
protected:
    std::wstring Run(const std::wstring& script)
    {
        return RunScript(
            L"function e(f) { try { return f(); } catch (x) { return 'throws ' + x; } }"
            L"function all(l) { var t = []; for (var i = 0; i < l.length; ++i) t.push(l[i]); "
            L"return t.join(','); }" +
                script,
            {{L"list", QorVariant(list.Get())}, {L"a", QorVariant(a.Get())}, {L"b", QorVariant(b.Get())}});
    }

    CRefPtr<QorList> list{CreateList()};
    CRefPtr<Probe> a{new Probe};
    CRefPtr<Probe> b{new Probe};
};

TEST_F(ListTest, IndicesAreCheckedByMethodsAndIndexing)
{
    EXPECT_EQ(Run(L"list.length + ' ' + e(function() { return list.item(0); })"),
              L"0 throws Invalid index: 0   length = 0");
    EXPECT_EQ(Run(L"e(function() { return list.item(-1); })"), L"throws Invalid index: -1   length = 0");
    EXPECT_EQ(Run(L"e(function() { return list.item(); })"),
              L"throws Required function argument 1 (integer) missing.");
    // add takes one item and ignores the extra 9. The list is then 1, 2, 'three', and removing
    // index 1 leaves "1,three".
    EXPECT_EQ(
        Run(L"list.add(1); list.add(2, 9); list.add('three'); list.remove(1); all(list) + ' ' + list.length"),
        L"1,three 2");
    // Unlike a script array, the list does not grow when written beyond its end.
    EXPECT_EQ(Run(L"list[1] = 3; e(function() { list[5] = 1; }) + ' ' + all(list) + ' ' + list.item(1)"),
              L"throws Invalid index: 5   length = 2 1,3 3");
    // A read beyond the end reports the error as the value (the engine asks whether the index exists first).
    QorVariant beyond;
    EXPECT_FALSE(list->HasIndexedProperty(2));
    EXPECT_TRUE(list->GetIndexedProperty(2, beyond));
    EXPECT_EQ(beyond.GetText(), L"Invalid index: 2   length = 2");
    EXPECT_EQ(Run(L"e(function() { list.add(); }) + ' ' + e(function() { list.remove(2); })"),
              L"throws Required function argument 1 (variant) missing. throws Invalid index: 2   length = 2");
    EXPECT_EQ(Run(L"list.clear(); list.length"), L"0");
}

TEST_F(ListTest, CallMethodReachesEveryObjectItem)
{
    int pings = 0;
    a->m_OnPing = [&] { ++pings; };
    b->m_OnPing = [&]
    {
        ++pings;
        // Items may change the list while it calls them.
        list->Items().clear();
    };
    // The number, the text and the null are passed over, and the object whose ping throws does not
    // end the round. b empties the list, yet a is still called, so the calls do not depend on the
    // list staying as it was.
    EXPECT_EQ(
        Run(L"list.add(1); list.add('text'); list.add(b); list.add({ping: function() { throw 'broken'; }});"
            L"list.add(null); list.add(a); typeof list.callMethod('ping', 1, 2)"),
        L"undefined");
    EXPECT_EQ(pings, 2);
    EXPECT_EQ(Run(L"e(function() { list.callMethod(); })"),
              L"throws Required function argument 1 (string) missing.");
}

TEST_F(ListTest, BoolListTakesOnlyBools)
{
    Run(L"list.add(true); list.add(1); list.add(false); list.add('true')");
    // The old values matter: the number at index 1 leaves the true standing there, while the text
    // at index 3 falls on a newly added false.
    std::vector<bool> flags{false, true, true};
    GetBoolList(list, flags);
    EXPECT_EQ(flags, (std::vector<bool>{true, true, false, false}));
    // A null list leaves the flags as they are, still four of them.
    GetBoolList(nullptr, flags);
    EXPECT_EQ(flags.size(), 4u);
}

TEST(DictionaryObject, NamesIgnoreLetterCase)
{
    CRefPtr<DictionaryObject> bag(new DictionaryObject);
    bag->AddProperty(L"Width", QorVariant(2.0));
    const ScriptGlobals globals{{L"bag", QorVariant(bag.Get())}};
    // A name that was never added reads as undefined and does not throw.
    EXPECT_EQ(
        RunScript(L"bag.width + ' ' + bag.WIDTH + ' ' + ('width' in bag) + ' ' + typeof bag.height", globals),
        L"2 2 true undefined");
    // An index is a name like any other, so bag[0] and bag['0'] reach the same entry.
    EXPECT_EQ(RunScript(L"bag.Height = 'tall'; bag[0] = 'zero'; bag.height + ' ' + bag['0']", globals),
              L"tall zero");
    QorVariant out;
    EXPECT_TRUE(bag->GetProperty(L"HEIGHT", out));
    EXPECT_EQ(out.ToString(), L"tall");
    // A third spelling of the name; removal has to find the entry that the script stored as
    // Height.
    bag->RemoveProperty(L"heiGHT");
    EXPECT_FALSE(bag->GetProperty(L"height", out));
    EXPECT_FALSE(bag->HasProperty(L"height"));
    EXPECT_TRUE(bag->HasProperty(L"0"));
}

} // namespace
