#include "TestObjects.h"

#include "kernel/KernelAttributes.h"
#include "kernel/KernelConstruction.h"
#include "objects/KernelBackPointer.h"
#include "platform/kernel/IwBSplineCurve.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// A document object that shows one kernel curve it owns, the way curve segments and faces do.
class KernelShown : public GeomObjectBase
{
public:
    explicit KernelShown(IwAObject* kernel) : GeomObjectBase(GeomObject_CurveSegment, QUuid())
    {
        m_BackPointer.Set(kernel, this);
    }
    void Untie() { m_BackPointer.Clear(); }

private:
    KernelBackPointer m_BackPointer;
};

TEST(KernelBackPointerTest, DestroyedObjectLeavesNoBackPointer)
{
    std::unique_ptr<IwBSplineCurve> curve(NewLine({0, 0, 0}, {1, 0, 0}, 3));
    ASSERT_NE(curve, nullptr);
    auto* shown = new KernelShown(curve.get());
    CRefPtr<GeomObjectBase> holder(shown);
    EXPECT_EQ(GetQorPointer(curve.get()), shown);
    EXPECT_EQ(shown->GetKernelBackPointerCount(), 1u);
    holder.Reset();
    EXPECT_EQ(GetQorPointer(curve.get()), nullptr);
}

TEST(KernelBackPointerTest, ClearKeepsAnotherObjectsTie)
{
    std::unique_ptr<IwBSplineCurve> curve(NewLine({0, 0, 0}, {1, 0, 0}, 3));
    CRefPtr<KernelShown> first = new KernelShown(curve.get());
    CRefPtr<KernelShown> second = new KernelShown(curve.get());
    EXPECT_EQ(GetQorPointer(curve.get()), second.Get());
    first->Untie();
    EXPECT_EQ(first->GetKernelBackPointerCount(), 0u);
    EXPECT_EQ(GetQorPointer(curve.get()), second.Get());
    second.Reset();
    EXPECT_EQ(GetQorPointer(curve.get()), nullptr);
}

#ifndef NDEBUG
// A document object that sets a back pointer without a holder is caught when it is destroyed.
class ForgetfulObject : public GeomObjectBase
{
public:
    explicit ForgetfulObject(IwAObject* kernel) : GeomObjectBase(GeomObject_Face, QUuid())
    {
        m_BackPointer = std::make_unique<KernelBackPointer>();
        m_BackPointer->Set(kernel, this);
        (void)m_BackPointer.release();
    }

private:
    std::unique_ptr<KernelBackPointer> m_BackPointer;
};

TEST(KernelBackPointerDeathTest, DestroyingObjectStillNamedIsCaught)
{
    EXPECT_DEATH(
        {
            std::unique_ptr<IwBSplineCurve> curve(NewLine({0, 0, 0}, {1, 0, 0}, 3));
            CRefPtr<GeomObjectBase> object = new ForgetfulObject(curve.get());
        },
        "m_KernelBackPointers == 0");
}
#endif
} // namespace
