/*
 * Checks the window helpers through what Qt itself reports: window flags, transient parents,
 * visibility and whether updates are enabled. The helpers act on a widget's native window, which
 * exists here once the widget has been shown, so all tests but the first show their widgets before
 * calling them. The update guards are tested for nesting and for outliving their window.
 */
#include "runtime/NativeWindow.h"

#include "ShellTestApp.h"

#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

namespace
{
class NativeWindowTest : public ::testing::Test
{
protected:
    // A QWidget may only be constructed once a QApplication exists, so it is ensured before each
    // test body.
    void SetUp() override { EnsureTestApplication(); }
};
} // namespace

TEST_F(NativeWindowTest, WidgetWithoutNativeWindowIsLeftAlone)
{
    QWidget parent;
    QWidget child;
    EXPECT_EQ(nullptr, GetNSWindow(&child));
    CocoaAddChildWindow(&parent, &child);
    CocoaAddBottomChildWindow(&parent, &child);
    MacSetIgnoresMouseEvents(&child, true);
    CocoaSetHidesOnDeactivate(&child, true);
    EXPECT_FALSE(IsKeyWindow(&child));
    EXPECT_FALSE(IsOnActiveSpace(&child));
    MacDisableWindowUpdate guard;
    guard.Start(&child);
    EXPECT_TRUE(child.updatesEnabled());
    // Asked again at the end to show that none of the calls above created a native window as a
    // side effect.
    EXPECT_EQ(nullptr, GetNSWindow(&child));
}

TEST_F(NativeWindowTest, DialogFloatsAndIsAttachedOnlyToAFloatingParent)
{
    for (bool floatingParent : {false, true})
    {
        QWidget parent(nullptr, floatingParent ? Qt::WindowStaysOnTopHint : Qt::WindowFlags());
        QWidget dialog;
        parent.show();
        dialog.show();
        CocoaAddChildWindow(&parent, &dialog);
        EXPECT_TRUE(GetNSWindow(&dialog)->flags().testFlag(Qt::WindowStaysOnTopHint)) << floatingParent;
        // The dialog floats in both rounds, but it gets a transient parent only when that parent
        // floats too.
        EXPECT_EQ(floatingParent ? GetNSWindow(&parent) : nullptr, GetNSWindow(&dialog)->transientParent());

        QWidget bar;
        bar.show();
        CocoaAddBottomChildWindow(&parent, &bar);
        // A bottom child takes over the parent's floating state instead, and is attached in both
        // rounds.
        EXPECT_EQ(floatingParent, GetNSWindow(&bar)->flags().testFlag(Qt::WindowStaysOnTopHint));
        EXPECT_EQ(GetNSWindow(&parent), GetNSWindow(&bar)->transientParent());
    }
}

TEST_F(NativeWindowTest, FlaggedWindowsHideWhileTheApplicationIsInactive)
{
    QWidget tool;
    QWidget main;
    tool.show();
    main.show();
    CocoaSetHidesOnDeactivate(&tool, true);
    // The signal is emitted by hand, so the test does not depend on the window system really
    // deactivating the application.
    emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_FALSE(tool.isVisible());
    EXPECT_TRUE(main.isVisible());
    emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_TRUE(tool.isVisible());

    CocoaSetHidesOnDeactivate(&tool, false);
    emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_TRUE(tool.isVisible());
    // Ends on the active state, so listeners are not left believing that the application is
    // inactive.
    emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
}

TEST_F(NativeWindowTest, MouseCanBeLetThrough)
{
    QWidget sizer;
    sizer.show();
    MacSetIgnoresMouseEvents(&sizer, true);
    EXPECT_TRUE(GetNSWindow(&sizer)->flags().testFlag(Qt::WindowTransparentForInput));
    MacSetIgnoresMouseEvents(&sizer, false);
    EXPECT_FALSE(GetNSWindow(&sizer)->flags().testFlag(Qt::WindowTransparentForInput));
}

TEST_F(NativeWindowTest, OnlyTheOutermostUpdateGuardEnablesUpdatesAgain)
{
    QWidget window;
    window.show();
    MacDisableWindowUpdate outer;
    outer.Start(&window);
    EXPECT_FALSE(window.updatesEnabled());
    {
        MacDisableWindowUpdate inner;
        inner.Start(&window);
    }
    // The inner guard has gone out of scope, but the outer one still holds the window.
    EXPECT_FALSE(window.updatesEnabled());
    outer.Finish();
    EXPECT_TRUE(window.updatesEnabled());
}

TEST_F(NativeWindowTest, GuardOfADestroyedWindowDoesNothing)
{
    // The second window is made where the first one lay, as the allocator often does: a guard that still
    // held the destroyed window's address would re-enable the newcomer's updates.
    alignas(QWidget) unsigned char storage[sizeof(QWidget)];
    // Placement new puts both widgets at the same address for certain, which is also why their
    // destructors are called by hand.
    auto* first = new (storage) QWidget;
    first->show();
    MacDisableWindowUpdate guard;
    guard.Start(first);
    ASSERT_FALSE(first->updatesEnabled()) << "the guard holds the window back";
    first->~QWidget();

    auto* second = new (storage) QWidget;
    second->show();
    // Switched off directly, without a guard, so that a stray re-enable by the old guard would
    // show.
    second->setUpdatesEnabled(false);
    guard.Finish();
    EXPECT_FALSE(second->updatesEnabled()) << "the guard touched a window it never held";
    second->~QWidget();
}
