/*
 * Checks the base of all scriptable objects: looking up members by name in a table for each class,
 * inheriting and overriding entries, function objects made from methods, and reference counting.
 * Small classes register members through the same macros as real ones, and the tests read, write
 * and call them by name. Deletion counters show when the last reference went, and two tests use
 * several threads to check the reference count and the one-time building of a table.
 */
#include "script/Scriptable.h"
#include "script/MethodArgs.h"
#include "script/Variant.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{

// Counts deletions so tests can see when the last reference went.
struct Counted : QorScriptableBase
{
    explicit Counted(int* deleted = nullptr) : m_Deleted(deleted) {}
    ~Counted() override
    {
        if (m_Deleted)
            ++*m_Deleted;
    }
    int* m_Deleted;
};

class Shape : public QorScriptableBase
{
    QOR_SCRIPTABLE_CLASS(Shape)
public:
    // Virtual, so the table entry registered for Shape runs the override in a derived class
    // without a new entry.
    virtual QorVariant get_numPoints() { return QorVariant(int32_t(4)); }
    QorVariant get_name() { return QorVariant(m_Name); }
    void put_name(QorVariant& value) { m_Name = value.ToString(); }
    QorVariant get_area() { return QorVariant(1.0); }
    QorVariant describe(MethodArgs& args) { return QorVariant(L"shape " + std::to_wstring(args.GetCount())); }
    QorVariant fail(MethodArgs&) { return ThrowOperationFailed(); }

    std::wstring m_Name = L"box";
};

QOR_SCRIPTABLE_MEMBERS(Shape, QorScriptableBase)
{
    table.Getter(L"numPoints", &Shape::get_numPoints);
    table.Property(L"name", &Shape::get_name, &Shape::put_name);
    table.Getter(L"area", &Shape::get_area);
    table.Method(L"describe", &Shape::describe);
    table.Method(L"fail", &Shape::fail);
}

class Square : public Shape
{
    QOR_SCRIPTABLE_CLASS(Square)
public:
    QorVariant get_name() { return QorVariant(L"square"); }
    QorVariant area(MethodArgs&) { return QorVariant(2.0); }
    QorVariant get_numPoints() override { return QorVariant(int32_t(5)); }
};

QOR_SCRIPTABLE_MEMBERS(Square, Shape)
{
    // Spelled differently from the base entry on purpose, as names must match in any letter case.
    // "Area" is a method here while the base has a getter of that name, and get_numPoints has no
    // entry because it is a plain virtual override.
    table.Getter(L"NAME", &Square::get_name);
    table.Method(L"Area", &Square::area);
}

QorVariant Get(QorScriptable& object, const std::wstring& name)
{
    QorVariant value;
    // A failed lookup is reported with the name but does not stop the test. Copying character by
    // character is enough for the plain ASCII names used here.
    EXPECT_TRUE(object.GetProperty(name, value)) << std::string(name.begin(), name.end());
    return value;
}

TEST(Scriptable, NamesMatchInAnyLetterCase)
{
    CRefPtr<Shape> shape(new Shape);
    for (const wchar_t* name : {L"numPoints", L"NUMPOINTS", L"numpoints"})
    {
        EXPECT_TRUE(shape->HasProperty(name));
        EXPECT_EQ(Get(*shape, name).ToInt32(), 4);
    }
    QorVariant result;
    EXPECT_TRUE(shape->CallMethod(L"DESCRIBE", 0, nullptr, result));
    EXPECT_EQ(result.ToString(), L"shape 0");
    // The depth must be back at zero once a call has returned.
    EXPECT_EQ(shape->GetCallDepth(), 0);
}

TEST(Scriptable, DerivedClassOverridesAndKeepsBaseMembers)
{
    CRefPtr<Square> square(new Square);
    // Own getter in other letter case replaces the base getter; the base setter stays.
    EXPECT_EQ(Get(*square, L"name").ToString(), L"square");
    QorVariant renamed(L"other");
    EXPECT_TRUE(square->PutProperty(L"Name", renamed));
    // The write went through the inherited setter into the base field, although reading the name
    // still gives "square".
    EXPECT_EQ(square->m_Name, L"other");
    // A base getter and a derived method of one name both stay; reads give the getter.
    EXPECT_EQ(Get(*square, L"area").ToDouble(), 1.0);
    QorVariant result;
    // Reads and calls use separate maps, which is why the getter gives 1 and the call gives 2 for
    // the same name.
    EXPECT_TRUE(square->CallMethod(L"area", 0, nullptr, result));
    EXPECT_EQ(result.ToDouble(), 2.0);
    // A table entry naming a virtual accessor runs the override.
    EXPECT_EQ(Get(*square, L"numPoints").ToInt32(), 5);
    // The base class's table is unchanged.
    CRefPtr<Shape> shape(new Shape);
    EXPECT_EQ(Get(*shape, L"name").ToString(), L"box");
}

TEST(Scriptable, UnhandledNamesAndWrongKinds)
{
    CRefPtr<Shape> shape(new Shape);
    QorVariant value(1.0);
    EXPECT_FALSE(shape->HasProperty(L"missing"));
    EXPECT_FALSE(shape->GetProperty(L"missing", value));
    // A name that is not handled leaves the caller's value alone.
    EXPECT_EQ(value.ToDouble(), 1.0);
    EXPECT_FALSE(shape->HasProperty(L"0"));
    // Getter without setter is not writable; a getter is not a method.
    EXPECT_FALSE(shape->PutProperty(L"area", value));
    EXPECT_FALSE(shape->CallMethod(L"area", 0, nullptr, value));
    // A method that fails hands back an exception value.
    EXPECT_TRUE(shape->CallMethod(L"fail", 0, nullptr, value));
    EXPECT_TRUE(value.IsException());
    EXPECT_EQ(value.GetText(), L"Operation failed");
}

TEST(Scriptable, IsIndex)
{
    struct Case
    {
        const wchar_t* name;
        bool isIndex;
        uint32_t index;
    };
    // Leading zeros are allowed, so "007" is 7. 4294967295 is the largest 32-bit value and still
    // an index; one more must be refused and not wrap to 0. Empty text, signs, blanks and letters
    // are refused too.
    const Case cases[] = {
        {L"0", true, 0},           {L"007", true, 7},          {L"4294967295", true, 4294967295u},
        {L"4294967296", false, 0}, {L"99999999999", false, 0}, {L"", false, 0},
        {L"1a", false, 0},         {L"-1", false, 0},          {L" 1", false, 0}};
    for (const Case& c : cases)
    {
        uint32_t index = 12345;
        EXPECT_EQ(IsIndex(c.name, index), c.isIndex) << std::string(c.name, c.name + wcslen(c.name));
        // The index is compared only on success; nothing is expected of it otherwise.
        if (c.isIndex)
        {
            EXPECT_EQ(index, c.index);
        }
    }
}

TEST(Scriptable, MethodReadsGiveNewFunctionObjectsThatKeepTheOwner)
{
    // Declared outside the block so that the function objects outlive the test's own reference to
    // the shape. The calls below work only because each of them keeps its owner alive.
    QorVariant first, second;
    {
        CRefPtr<Shape> shape(new Shape);
        first = Get(*shape, L"describe");
        second = Get(*shape, L"Describe");
    }
    ASSERT_TRUE(first.IsObject());
    // Each read makes a new function object, so identity cannot be used to compare methods
    // natively.
    EXPECT_NE(first.ToObject(), second.ToObject());
    const QorVariant args[] = {QorVariant(1.0), QorVariant(2.0)};
    EXPECT_EQ(first.ToObject()->CallFunctionObject(2, args).ToString(), L"shape 2");
    EXPECT_EQ(second.ToObject()->CallFunctionObject(0, nullptr).ToString(), L"shape 0");
}

TEST(Scriptable, FunctionObjectReleasesItsOwner)
{
    struct Owner : Shape
    {
        explicit Owner(int& deleted) : m_Deleted(deleted) {}
        ~Owner() override { ++m_Deleted; }
        int& m_Deleted;
    };
    int deleted = 0;
    QorVariant function;
    {
        CRefPtr<Shape> shape(new Owner(deleted));
        function = Get(*shape, L"describe");
    }
    EXPECT_EQ(deleted, 0);
    // The function object held the last reference to its owner, so clearing it destroys both.
    function.Clear();
    EXPECT_EQ(deleted, 1);
}

TEST(RefPtr, CountsAndSelfAssignment)
{
    int deleted = 0;
    Counted* object = new Counted(&deleted);
    // Objects start at zero and the first CRefPtr takes the first reference, so one that is never
    // put in a holder is not deleted by counting.
    EXPECT_EQ(object->GetRefCount(), 0);
    {
        CRefPtr<Counted> a(object);
        CRefPtr<Counted> b(a);
        EXPECT_EQ(object->GetRefCount(), 2);
        a = a;
        EXPECT_EQ(object->GetRefCount(), 2);
        // Leaves a as the only holder. An assignment that released the old pointer before taking
        // the new one would now destroy the object.
        b.Reset();
        // Assigning the only holder from a pointer to the same object keeps it alive.
        a = object;
        EXPECT_EQ(object->GetRefCount(), 1);
        EXPECT_EQ(deleted, 0);
    }
    EXPECT_EQ(deleted, 1);
}

TEST(RefPtr, ReferencesFromManyThreads)
{
    int deleted = 0;
    // This reference lasts through all the threads, so the count cannot reach zero while they copy
    // and drop theirs.
    CRefPtr<Counted> holder(new Counted(&deleted));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(
            [&]
            {
                for (int i = 0; i < 10000; ++i)
                    CRefPtr<Counted> copy(holder);
            });
    for (std::thread& thread : threads)
        thread.join();
    // After 40000 copies made and dropped, a count that was not atomic could have lost updates and
    // would end at some other number.
    EXPECT_EQ(holder->GetRefCount(), 1);
    holder.Reset();
    EXPECT_EQ(deleted, 1);
}

class RaceShape : public Shape
{
    QOR_SCRIPTABLE_CLASS(RaceShape)
public:
    QorVariant get_extra() { return QorVariant(true); }
};

// Atomic because the table may be built on any of the competing threads.
std::atomic<int> s_RaceShapeBuilds{0};

QOR_SCRIPTABLE_MEMBERS(RaceShape, Shape)
{
    // Runs each time the member list is executed, so a table built twice would show up as 2.
    ++s_RaceShapeBuilds;
    table.Getter(L"extra", &RaceShape::get_extra);
}

TEST(Scriptable, TablesBuiltOnceUnderConcurrentLookups)
{
    std::atomic<bool> go{false};
    std::atomic<int> complete{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back(
            [&]
            {
                RaceShape shape;
                // The threads wait here so that their first lookups fall together. RaceShape is
                // used nowhere else in these tests, so its table has not been built yet.
                while (!go)
                    std::this_thread::yield();
                const QorScriptable::FuncData& data = shape.ScriptableGetFuncData();
                // Looks for the class's own getter, an inherited getter and an inherited method,
                // so a thread that saw a half-filled table would not count. The keys are in lower
                // case: "numPoints" is found as "numpoints".
                if (data.getters.count(L"extra") && data.getters.count(L"numpoints") &&
                    data.methods.count(L"fail"))
                    ++complete;
            });
    go = true;
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(complete, 8);
    EXPECT_EQ(s_RaceShapeBuilds, 1);
}

} // namespace
