#include "commands/FactoryRegistry.h"
#include "commands/FactoryText.h"

#include "CommandsFixture.h"
#include "TestFactory.h"
#include "database/ObjectList.h"
#include "objects/PointObject.h"

#include <algorithm>

namespace
{
CRefPtr<PointObject> PointInput(GeometryFactoryBase* factory, size_t index)
{
    CRefPtr<GeomObjectBase> object;
    factory->GetObjectInput(index, object);
    return CRefPtr<PointObject>(dynamic_cast<PointObject*>(object.Get()));
}

// Replaces its point by the point moved along x (relation 3), or makes a moved copy (relation 4).
class HistMove : public GeometryFactoryBase
{
public:
    static constexpr InputData c_Inputs[] = {{FactoryInput_Object, L"Object"},
                                             {FactoryInput_Double, L"Offset"},
                                             {FactoryInput_Bool, L"Copy"}};
    const wchar_t* GetName() const override { return L"histmove"; }
    void GetInputData(const InputData** table, unsigned long* count) const override
    {
        *table = c_Inputs;
        *count = std::size(c_Inputs);
    }
    void ProcessObjects(ObjectVector& removed, ObjectVector& created) override
    {
        CRefPtr<PointObject> point = PointInput(this, 0);
        double offset = 0;
        bool copy = false;
        GetBoolInput(2, copy);
        if (!point || !GetDoubleInput(1, offset))
            return;
        CRefPtr<PointObject> moved(CreatePointObject(point->GetPoint() + BasePoint3D<double>{offset, 0, 0}));
        if (!copy)
            removed.emplace_back(point.Get());
        created.emplace_back(moved.Get());
        RelateObjects(point.Get(), moved.Get(), copy ? Relation_Copies : Relation_Replaces);
    }
};

// Makes a point one unit above its input and keeps it up to date with history.
class HistRaise : public GeometryFactoryBase
{
public:
    static constexpr InputData c_Inputs[] = {{FactoryInput_Object, L"Source"}};
    const wchar_t* GetName() const override { return L"histraise"; }
    void GetInputData(const InputData** table, unsigned long* count) const override
    {
        *table = c_Inputs;
        *count = std::size(c_Inputs);
    }
    void ProcessObjects(ObjectVector&, ObjectVector& created) override
    {
        ++s_Calculations;
        CRefPtr<PointObject> point = PointInput(this, 0);
        if (!point)
            return;
        CRefPtr<PointObject> raised(CreatePointObject(point->GetPoint() + BasePoint3D<double>{0, 0, 1}));
        raised->SetFlagBits(ObjectFlags::UpdateWithHistory, true);
        created.emplace_back(raised.Get());
        RelateObjects(point.Get(), raised.Get(), Relation_MadeFrom);
    }
    static inline int s_Calculations = 0;
};

// Makes the given number of points and records no relationships.
class HistMany : public GeometryFactoryBase
{
public:
    static constexpr InputData c_Inputs[] = {{FactoryInput_Int, L"Count"}};
    const wchar_t* GetName() const override { return L"histmany"; }
    void GetInputData(const InputData** table, unsigned long* count) const override
    {
        *table = c_Inputs;
        *count = std::size(c_Inputs);
    }
    void ProcessObjects(ObjectVector&, ObjectVector& created) override
    {
        int32_t count = 0;
        GetIntInput(0, count);
        for (int32_t i = 0; i < count; ++i)
            created.emplace_back(CreatePointObject({double(i), 0, 0}));
    }
};

class HistoryTest : public CommandsTest
{
protected:
    HistoryTest()
    {
        RegisterFactoryClass(L"histmove", &FactoryCreator<HistMove>);
        RegisterFactoryClass(L"histraise", &FactoryCreator<HistRaise>);
        RegisterFactoryClass(L"histmany", &FactoryCreator<HistMany>);
        a = CreatePointObject({0, 0, 0});
        m_Database->AddObject(a);
        b = Raise(a);
        c = Raise(b);
    }

    CRefPtr<GeometryFactoryBase> Make(const wchar_t* name)
    {
        CRefPtr<GeometryFactoryBase> factory(CreateFactory(name, nullptr));
        AddFactoryToActiveList(factory);
        return factory;
    }

    // The committed raised point of the source.
    CRefPtr<PointObject> Raise(GeomObjectBase* source)
    {
        CRefPtr<GeometryFactoryBase> raise = Make(L"histraise");
        raise->SetInput(0, static_cast<QorScriptable*>(source));
        raise->Commit();
        EXPECT_EQ(raise->GetState(), GeometryFactoryBase::State_Committed);
        return CRefPtr<PointObject>(dynamic_cast<PointObject*>(Latest()));
    }

    GeomObjectBase* Latest() const { return m_Database->GetObjects().back(); }

    bool InDatabase(GeomObjectBase* object) const
    {
        const auto& objects = m_Database->GetObjects();
        return std::find(objects.begin(), objects.end(), CRefPtr<GeomObjectBase>(object)) != objects.end();
    }

    // The shown point objects at the position.
    std::vector<PointObject*> ShownAt(const BasePoint3D<double>& position) const
    {
        std::vector<PointObject*> found;
        for (const CRefPtr<GeomObjectBase>& object : m_Database->GetObjects())
            if (auto* point = dynamic_cast<PointObject*>(object.Get()))
                if (!point->IsHidden() && point->GetPoint() == position)
                    found.push_back(point);
        return found;
    }

    CRefPtr<GeometryFactoryBase> Move(GeomObjectBase* object, double offset, bool copy = false)
    {
        CRefPtr<GeometryFactoryBase> move = Make(L"histmove");
        move->SetInput(0, static_cast<QorScriptable*>(object));
        move->SetDoubleInput(1, offset);
        move->SetBoolInput(2, copy);
        move->Update();
        return move;
    }

    CRefPtr<PointObject> a, b, c;
};
} // namespace

TEST_F(HistoryTest, CommittedObjectsKeepTheTextOfTheirFactory)
{
    ASSERT_TRUE(b && c);
    EXPECT_TRUE(b->HasHistory());
    EXPECT_EQ(b->GetHistoryInputs(), (std::set<QUuid>{a->GetId()}));
    EXPECT_EQ(b->GetHistory().rfind(L"9 histraise V1\n1\n", 0), 0u);
}

TEST_F(HistoryTest, NewObjectsTakeTheStyleOfTheirFirstInputWhenSet)
{
    a->SetStyleIndex(2, false);
    for (bool inherit : {true, false})
    {
        m_Database->SetGeneratedObjectsInheritStyle(inherit);
        // Without the setting the object has no style and the document gives it its active one.
        EXPECT_EQ(Raise(a)->GetRawStyleIndex(), inherit ? 2u : 0u) << inherit;
    }
}

// The rule changed while a command previews: the preview is made again under it at once.
TEST_F(HistoryTest, APreviewFollowsTheStyleRuleChangedWhileItShows)
{
    a->SetStyleIndex(2, false);
    m_Database->SetGeneratedObjectsInheritStyle(true);
    CRefPtr<GeometryFactoryBase> raise = Make(L"histraise");
    raise->SetInput(0, static_cast<QorScriptable*>(a.Get()));
    raise->Update();
    ASSERT_EQ(Latest()->GetRawStyleIndex(), 2u);
    m_Database->SetGeneratedObjectsInheritStyle(false);
    EXPECT_EQ(Latest()->GetRawStyleIndex(), 0u);
    m_Database->SetGeneratedObjectsInheritStyle(true);
    EXPECT_EQ(Latest()->GetRawStyleIndex(), 2u);
    raise->Cancel();
}

TEST_F(HistoryTest, ReplacingAnInputRebuildsItsDependentsInOrder)
{
    for (bool commit : {false, true})
    {
        SCOPED_TRACE(commit);
        CRefPtr<GeometryFactoryBase> move = Move(a, 5);
        // c waits for b's replacement whatever the order of the two in memory.
        const auto newB = ShownAt({5, 0, 1});
        const auto newC = ShownAt({5, 0, 2});
        ASSERT_EQ(newB.size(), 1u);
        ASSERT_EQ(newC.size(), 1u);
        EXPECT_TRUE(b->IsHidden());
        EXPECT_TRUE(c->IsHidden());
        EXPECT_EQ(newC[0]->GetHistoryInputs(), (std::set<QUuid>{newB[0]->GetId()}));
        EXPECT_TRUE(newC[0]->HasFlag(ObjectFlags::UpdateWithHistory | ObjectFlags::NotHitTestable));
        ASSERT_EQ(move->GetHistoryCreatedObjects().size(), 2u);

        // A second update replaces the previous run's objects.
        move->SetDoubleInput(1, 7);
        move->Update();
        EXPECT_TRUE(ShownAt({5, 0, 2}).empty());
        EXPECT_EQ(ShownAt({7, 0, 2}).size(), 1u);
        // An update that replaces something else takes the rebuilt objects back.
        CRefPtr<PointObject> unrelated(CreatePointObject({50, 0, 0}));
        m_Database->AddObject(unrelated);
        move->SetInput(0, static_cast<QorScriptable*>(unrelated.Get()));
        move->Update();
        EXPECT_TRUE(ShownAt({7, 0, 2}).empty());
        EXPECT_FALSE(b->IsHidden() || c->IsHidden());
        move->SetInput(0, static_cast<QorScriptable*>(a.Get()));
        move->Update();
        EXPECT_EQ(ShownAt({7, 0, 2}).size(), 1u);

        if (!commit)
        {
            move->Cancel();
            EXPECT_TRUE(InDatabase(b) && !b->IsHidden());
            EXPECT_TRUE(InDatabase(c) && !c->IsHidden());
            EXPECT_TRUE(ShownAt({7, 0, 2}).empty());
            continue;
        }
        move->Commit();
        EXPECT_FALSE(InDatabase(b));
        EXPECT_FALSE(InDatabase(c));
        const auto kept = ShownAt({7, 0, 2});
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_FALSE(kept[0]->HasFlag(ObjectFlags::NotHitTestable));
        EXPECT_TRUE(kept[0]->HasHistory());
    }
}

TEST_F(HistoryTest, OnlyFlaggedObjectsOfReplacementsAreRebuilt)
{
    const int before = HistRaise::s_Calculations;
    CRefPtr<GeometryFactoryBase> copy = Move(a, 5, true);
    EXPECT_EQ(HistRaise::s_Calculations, before);
    EXPECT_FALSE(b->IsHidden());
    copy->Cancel();

    c->SetFlagBits(ObjectFlags::UpdateWithHistory, false);
    CRefPtr<GeometryFactoryBase> move = Move(a, 5);
    EXPECT_EQ(HistRaise::s_Calculations, before + 1); // b only
    EXPECT_FALSE(c->IsHidden());
    move->Cancel();

    // A history text that cannot be read leaves its object as it was.
    b->SetHistory(L"9 histraise V1\n1\n99 broken");
    move = Move(a, 5);
    EXPECT_FALSE(b->IsHidden());
    EXPECT_TRUE(move->GetHistoryCreatedObjects().empty());
    move->Cancel();
}

TEST_F(HistoryTest, PlainHistoryStopsAtAHundredObjects)
{
    for (int32_t count : {99, 100})
    {
        CRefPtr<GeometryFactoryBase> many = Make(L"histmany");
        many->SetIntInput(0, count);
        many->Commit();
        EXPECT_EQ(Latest()->HasHistory(), count == 99) << count;
    }
    CRefPtr<GeometryFactoryBase> none = Make(L"histmany");
    none->SetSavesNoHistory(true);
    none->SetIntInput(0, 1);
    none->Commit();
    EXPECT_FALSE(Latest()->HasHistory());
}

// A preview updated again and again, and one-off calculations of the script, hold only what is shown: the
// results of earlier calculations are freed at once, and commit stores the history of the shown result.
TEST_F(HistoryTest, OnlyTheShownResultIsHeldAcrossRecalculations)
{
    CRefPtr<GeometryFactoryBase> move = Move(a, 1);
    const auto heldOnlyHere = [](const std::vector<CRefPtr<GeomObjectBase>>& objects) {
        return std::all_of(objects.begin(), objects.end(),
                           [](const CRefPtr<GeomObjectBase>& object) { return object->GetRefCount() == 1; });
    };
    std::vector<CRefPtr<GeomObjectBase>> earlier{move->GetCreatedObjects().front()};
    for (double offset : {2.0, 3.0, 7.0})
    {
        move->SetDoubleInput(1, offset);
        move->Update();
        earlier.push_back(move->GetCreatedObjects().front());
    }
    const CRefPtr<GeomObjectBase> shown = earlier.back();
    earlier.pop_back();
    EXPECT_TRUE(heldOnlyHere(earlier)) << "earlier previews";

    for (double offset : {8.0, 9.0, 10.0})
    {
        move->SetDoubleInput(1, offset);
        QorVariant result;
        ASSERT_TRUE(move->CallMethod(L"calculate", 0, nullptr, result));
        CRefPtr<ObjectList> list(CastToObjectList(result.ToObject()));
        ASSERT_TRUE(list && list->GetItems().size() == 1u);
        earlier.push_back(list->GetItems().front());
    }
    EXPECT_TRUE(heldOnlyHere(earlier)) << "one-off results";
    const auto& records = move->GetRelationshipRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].relation, Relation_Replaces);
    EXPECT_EQ(records[0].inputs.front().Get(), a.Get());
    EXPECT_EQ(records[0].outputs.front().Get(), shown.Get());

    // The input as the shown preview had it, so that its history text names the same offset.
    move->SetDoubleInput(1, 7);
    move->Commit();
    EXPECT_TRUE(shown->HasHistory());
    EXPECT_EQ(shown->GetHistoryInputs(), (std::set<QUuid>{a->GetId()}));
    EXPECT_TRUE(std::none_of(earlier.begin(), earlier.end(),
                             [](const CRefPtr<GeomObjectBase>& object) { return object->HasHistory(); }));

}
