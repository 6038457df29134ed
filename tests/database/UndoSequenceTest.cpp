#include "UndoFixture.h"

#include "database/SelectionCommands.h"
#include "objects/BRep.h"
#include "objects/PointObject.h"
#include "objects/Primitives.h"
#include "runtime/Units.h"

#include <cstdlib>
#include <new>
#include <random>

// Large allocations (the undo record's stream pages) fail while armed, as when memory runs out in the
// middle of recording a step.
namespace
{
int s_FailLargeAllocations = 0;
constexpr size_t c_LargeAllocation = 100000;
} // namespace

void* operator new[](size_t size)
{
    if (s_FailLargeAllocations > 0 && size >= c_LargeAllocation)
    {
        --s_FailLargeAllocations;
        throw std::bad_alloc();
    }
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p, size_t) noexcept
{
    std::free(p);
}

namespace
{
class UndoSequenceTest : public UndoTest
{
protected:
    UndoSequenceTest() : m_Random(0) { m_Database->SetUnitSystem(UnitSystem_Millimeters, DistanceDisplay_Decimal); }

    size_t Pick(size_t count) { return std::uniform_int_distribution<size_t>(0, count - 1)(m_Random); }
    double Coordinate() { return std::uniform_real_distribution<double>(-50, 50)(m_Random); }

    GeomObjectBase* AnyObject()
    {
        auto it = m_Database->GetObjects().begin();
        std::advance(it, Pick(m_Database->GetObjectCount()));
        return it->Get();
    }

    void AddSomething()
    {
        CRefPtr<GeomObjectBase> object;
        switch (Pick(3))
        {
        case 0:
            object = CreatePointObject({Coordinate(), Coordinate(), Coordinate()});
            break;
        case 1:
            object = MakeTestCurve(1 + int(Pick(3)));
            break;
        default:
            object = CreateBox({}, 1 + Pick(4), 2, 3);
            break;
        }
        m_Database->AddObject(object);
    }

    void Transform(GeomObjectBase* object)
    {
        BaseMatrix<double> shift;
        shift.m[3][0] = Coordinate();
        shift.m[3][1] = Coordinate();
        CRefPtr<GeomObjectBase> moved;
        object->Transform(shift, shift, 0, moved);
        if (!moved) // kinds without a transform of their own get a new shape in the new place
        {
            BaseParamPlane<double> frame;
            frame.origin = {shift.m[3][0], shift.m[3][1], 0};
            moved = CreateBox(frame, 1, 2, 3);
        }
        moved->CopySelectionFrom(object);
        m_Database->RemoveObject(object);
        m_Database->AddObject(moved);
        Manager().RelateGeometry(object, moved);
    }

    // One user action that changes the document's image and files one undo step; false for a selection,
    // which only the one-step selection undo takes back.
    bool Step()
    {
        const size_t kind = m_Database->IsEmpty() ? 0 : Pick(9);
        if (kind == 7)
        {
            switch (Pick(3))
            {
            case 0:
                SelectAll();
                break;
            case 1:
                DeselectAll();
                break;
            default:
                AnyObject()->SetSelected(true);
            }
            return false;
        }
        if (kind == 8)
        {
            const UnitSystem_Type units[] = {UnitSystem_Millimeters, UnitSystem_Centimeters, UnitSystem_Meters,
                                             UnitSystem_Inches};
            const auto from = static_cast<UnitSystem_Type>(m_Database->GetUnitSystem());
            UnitSystem_Type to = units[Pick(4)];
            if (to == from)
                to = from == UnitSystem_Inches ? UnitSystem_Millimeters : UnitSystem_Inches;
            UnitSystemChange(from, to);
            return true;
        }
        RunAsUndoableCommand(L"step",
                             [&]
                             {
                                 switch (kind)
                                 {
                                 case 0:
                                     AddSomething();
                                     break;
                                 case 1:
                                     m_Database->RemoveObject(AnyObject());
                                     break;
                                 case 2:
                                 {
                                     std::vector<GeomObjectBase*> selected;
                                     for (const CRefPtr<GeomObjectBase>& object : m_Database->GetObjects())
                                         if (object->IsSelected())
                                             selected.push_back(object.Get());
                                     if (selected.empty())
                                         selected.push_back(AnyObject());
                                     for (GeomObjectBase* object : selected)
                                         Transform(object);
                                     break;
                                 }
                                 case 3:
                                 {
                                     GeomObjectBase* object = AnyObject();
                                     AddObjectPropertyUndoUnit(object, L"name");
                                     QorVariant name(L"n" + std::to_wstring(++m_Names));
                                     object->PutProperty(L"name", name);
                                     break;
                                 }
                                 case 4:
                                 {
                                     GeomObjectBase* object = AnyObject();
                                     AddObjectStateUndoUnit({object});
                                     object->SetStyleIndex(uint32_t(Pick(GetObjectStyleManager().GetStyles().size())),
                                                           true);
                                     object->SetFlagBits(ObjectFlags::Hidden, Pick(2) == 0);
                                     break;
                                 }
                                 case 5:
                                     GetObjectStyleManager().GetStyles()[Pick(GetObjectStyleManager().GetStyles().size())]
                                         ->SetColor(uint32_t(++m_Names * 7919));
                                     break;
                                 default:
                                     if (GetObjectStyleManager().GetStyles().size() > 2 && Pick(2) == 0)
                                         GetObjectStyleManager().RemoveStyle(
                                             1 + uint32_t(Pick(GetObjectStyleManager().GetStyles().size() - 1)));
                                     else
                                         AddStyle();
                                     break;
                                 }
                             });
        return true;
    }

    std::mt19937 m_Random;
    int m_Names = 0;
};

TEST_F(UndoSequenceTest, RandomActionsUndoAndRedoThroughEveryRecordedImage)
{
    for (unsigned seed : {1u, 2u, 3u})
    {
        m_Random.seed(seed);
        ClearUndoHistory();
        std::vector<std::vector<uint8_t>> images{Image()};
        for (int i = 0; i < 40; ++i)
            if (Step())
                images.push_back(Image());
        const size_t steps = images.size() - 1;
        ASSERT_EQ(Manager().GetUndoCount(), steps) << "seed " << seed;

        if (IsSelectionUndoAvailable())
        {
            Manager().Undo();
            EXPECT_EQ(Image(), images.back()) << "a selection undo leaves the image alone";
        }
        for (size_t k = steps; k-- > 0;)
        {
            Manager().Undo();
            ASSERT_EQ(Image(), images[k]) << "seed " << seed << ", undo to step " << k;
        }
        EXPECT_EQ(Manager().GetRedoCount(), steps);
        for (size_t k = 1; k <= steps; ++k)
        {
            Manager().Redo();
            ASSERT_EQ(Image(), images[k]) << "seed " << seed << ", redo to step " << k;
        }
        EXPECT_EQ(Manager().GetUndoCount(), steps);
        EXPECT_EQ(Manager().GetRedoCount(), 0u);
    }
}

TEST_F(UndoSequenceTest, OutOfMemoryWhileRecordingLeavesNoHalfRecordedStep)
{
    CRefPtr<PointObject> kept(CreatePointObject({1, 1, 1}));
    RunAsUndoableCommand(L"add", [&] { m_Database->AddObject(kept); });
    const std::vector<uint8_t> before = Image();
    ASSERT_EQ(Manager().GetUndoCount(), 1u);

    // A step with a value change and a replacement whose record cannot be written.
    Manager().OnCommandStart();
    AddObjectPropertyUndoUnit(kept, L"name");
    kept->SetName(L"changed");
    Transform(kept);
    s_FailLargeAllocations = 1000;
    Manager().OnCommandEnd(L"move");
    s_FailLargeAllocations = 0;

    EXPECT_EQ(m_MemoryWarnings, 1);
    EXPECT_EQ(Image(), before) << "the step is taken back";
    EXPECT_TRUE(kept->IsInDatabase());
    EXPECT_FALSE(Manager().IsParentOpen());
    EXPECT_EQ(Manager().GetUndoCount(), 1u);
    EXPECT_EQ(Manager().GetRedoCount(), 0u);

    // The history still works: undo takes back the step before it.
    Manager().Undo();
    EXPECT_TRUE(m_Database->IsEmpty());
    Manager().Redo();
    EXPECT_EQ(Image(), before);
}
} // namespace
