#include "runtime/X11KeyState.h"

#include <QGuiApplication>
#include <QMutex>
#include <QMutexLocker>

#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace
{
class X11KeyMap
{
public:
    X11KeyMap()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            return;
        m_pDisplay = XOpenDisplay(nullptr);
        if (m_pDisplay)
            m_EscapeKeyCode = XKeysymToKeycode(m_pDisplay, XK_Escape);
    }
    ~X11KeyMap()
    {
        if (m_pDisplay)
            XCloseDisplay(m_pDisplay);
    }
    X11KeyMap(const X11KeyMap&) = delete;
    X11KeyMap& operator=(const X11KeyMap&) = delete;

    bool Available() const { return m_pDisplay && m_EscapeKeyCode != 0; }

    bool IsKeyDown(KeyCode code)
    {
        char keys[32] = {};
        {
            // One connection serves every polling thread; Xlib calls on it must not overlap.
            QMutexLocker lock(&m_Lock);
            XQueryKeymap(m_pDisplay, keys);
        }
        return (keys[code / 8] >> (code % 8)) & 1;
    }

    KeyCode EscapeKeyCode() const { return m_EscapeKeyCode; }

private:
    QMutex m_Lock;
    Display* m_pDisplay = nullptr;
    KeyCode m_EscapeKeyCode = 0;
};

X11KeyMap& GetX11KeyMap()
{
    static X11KeyMap keyMap;
    return keyMap;
}
} // namespace

bool IsX11KeyStateAvailable()
{
    return GetX11KeyMap().Available();
}

bool IsX11EscapeKeyDown()
{
    X11KeyMap& keyMap = GetX11KeyMap();
    return keyMap.Available() && keyMap.IsKeyDown(keyMap.EscapeKeyCode());
}
