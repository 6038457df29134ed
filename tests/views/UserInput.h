#pragma once

// A user at the mouse of a shown viewport.  Presses and releases are the toolkit's test events, moves go
// through the real cursor (the X server warps it and sends its motion), so that code reading QCursor::pos
// sees what the events say.  The modifiers and buttons held are written into the X motion events, which
// would otherwise carry the server's empty key state.
//
// Handlers of presses wait in nested event loops, so the steps run one after another from timers: each
// step is queued before the previous one runs, and Run waits until the last one has run and every
// handler has returned.

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QCursor>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <X11/extensions/XI2proto.h>
#include <xcb/xcb.h>

#include <cstddef>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>

class UserInput : public QAbstractNativeEventFilter
{
public:
    UserInput() { QCoreApplication::instance()->installNativeEventFilter(this); }
    ~UserInput() override { QCoreApplication::instance()->removeNativeEventFilter(this); }
    UserInput(const UserInput&) = delete;
    UserInput& operator=(const UserInput&) = delete;

    UserInput& Press(QWidget* widget, Qt::MouseButton button, QPoint pos, Qt::KeyboardModifiers modifiers = {})
    {
        return Step(
            [=, this]
            {
                m_Modifiers = modifiers;
                m_Buttons |= button;
                QTest::mousePress(widget, button, modifiers, pos);
            });
    }
    UserInput& Release(QWidget* widget, Qt::MouseButton button, QPoint pos, Qt::KeyboardModifiers modifiers = {})
    {
        return Step(
            [=, this]
            {
                m_Buttons &= ~button;
                m_Modifiers = modifiers;
                QTest::mouseRelease(widget, button, modifiers, pos);
            });
    }
    // The cursor to the widget's pixel.
    UserInput& Move(QWidget* widget, QPoint pos)
    {
        return Step([=] { QCursor::setPos(widget->mapToGlobal(pos)); });
    }
    // A straight drag from the press to the release in steps of at most 10 pixels.
    UserInput& Drag(QWidget* widget, Qt::MouseButton button, QPoint from, QPoint to,
                    Qt::KeyboardModifiers modifiers = {})
    {
        Press(widget, button, from, modifiers);
        const QPoint delta = to - from;
        const int steps = std::max(1, (std::max(std::abs(delta.x()), std::abs(delta.y())) + 9) / 10);
        for (int i = 1; i <= steps; ++i)
            Move(widget, from + delta * i / steps);
        return Release(widget, button, to, modifiers);
    }
    UserInput& Key(QWidget* widget, Qt::Key key)
    {
        return Step([=] { QTest::keyClick(widget, key); });
    }
    UserInput& Wait(int ms) { return Step([] {}, ms); }
    // Any step of the test's own.
    UserInput& Step(std::function<void()> step, int delayMs = 30)
    {
        m_Steps.push_back({std::move(step), delayMs});
        return *this;
    }

    // Queues the steps; the test's own code then runs (a wait under test), and the steps come to it.
    void Start()
    {
        m_Running = true;
        Next();
    }
    // Runs every step; false when they did not all run within the time.
    bool Run(int timeoutMs = 10000)
    {
        Start();
        return Finish(timeoutMs);
    }
    bool Finish(int timeoutMs = 10000)
    {
        const bool done = QTest::qWaitFor([this] { return !m_Running; }, timeoutMs);
        QTest::qWait(30);
        return done;
    }

    bool nativeEventFilter(const QByteArray& type, void* message, long*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        auto* event = static_cast<xcb_generic_event_t*>(message);
        const uint8_t kind = event->response_type & 0x7F;
        if (kind == XCB_MOTION_NOTIFY)
            reinterpret_cast<xcb_motion_notify_event_t*>(event)->state = uint16_t(XState());
        else if (kind == XCB_GE_GENERIC)
        {
            // An input-extension device event as it came off the wire, except that the library put its
            // 4-byte full sequence number after the first 32 bytes: fields beyond them sit 4 bytes later.
            auto* bytes = reinterpret_cast<uint8_t*>(event);
            uint16_t evtype = 0;
            std::memcpy(&evtype, bytes + offsetof(xXIDeviceEvent, evtype), sizeof evtype);
            if (evtype == XI_Motion)
            {
                const uint32_t mods = XState() & 0xFF;
                std::memcpy(bytes + 4 + offsetof(xXIDeviceEvent, mods.base_mods), &mods, sizeof mods);
                std::memcpy(bytes + 4 + offsetof(xXIDeviceEvent, mods.effective_mods), &mods, sizeof mods);
            }
        }
        return false;
    }

private:
    struct Entry
    {
        std::function<void()> step;
        int delayMs;
    };

    // The X key and button masks of what the user holds (Alt is Mod1, the Super key that the toolkit
    // calls Meta is Mod4 on the virtual server's key map).
    uint32_t XState() const
    {
        uint32_t state = 0;
        if (m_Modifiers & Qt::ShiftModifier)
            state |= XCB_MOD_MASK_SHIFT;
        if (m_Modifiers & Qt::ControlModifier)
            state |= XCB_MOD_MASK_CONTROL;
        if (m_Modifiers & Qt::AltModifier)
            state |= XCB_MOD_MASK_1;
        if (m_Modifiers & Qt::MetaModifier)
            state |= XCB_MOD_MASK_4;
        if (m_Buttons & Qt::LeftButton)
            state |= XCB_BUTTON_MASK_1;
        if (m_Buttons & Qt::MiddleButton)
            state |= XCB_BUTTON_MASK_2;
        if (m_Buttons & Qt::RightButton)
            state |= XCB_BUTTON_MASK_3;
        return state;
    }

    void Next()
    {
        if (m_Steps.empty())
        {
            m_Running = false;
            return;
        }
        Entry entry = std::move(m_Steps.front());
        m_Steps.pop_front();
        QTimer::singleShot(entry.delayMs,
                           [this, step = std::move(entry.step)]
                           {
                               // The next step is queued first: this one may not return until a later
                               // step ends its wait.
                               const bool last = m_Steps.empty();
                               if (!last)
                                   Next();
                               step();
                               if (last)
                                   m_Running = false;
                           });
    }

    std::deque<Entry> m_Steps;
    bool m_Running = false;
    Qt::KeyboardModifiers m_Modifiers;
    Qt::MouseButtons m_Buttons;
};
