#pragma once

// A popup window: one HTML page of the interface in a top-level window of its
// own, a dialog or a flyout.  It owns the page's panel, the frame widget that
// holds it and the frame's window script object, through which the page and
// scripts run the window's modal loop and read its return value.  A command
// script can wait on it (it is a waitable object): the page's first showing is
// the UI event "display", closing the window ends the wait.
//
// Life: made by its manager (the manager's list holds one reference, the
// caller another) -> the page loads -> first showing (laid out off screen,
// then shown) -> open -> closed (by the user, the page, CloseAll or native
// code; the subclass leaves its manager) -> destroyed with the last reference.
// Main thread only.

#include "commands/WaitableObject.h"
#include "runtime/Document.h"
#include "script/RefCounted.h"
#include "script/Variant.h"
#include "ui/UIPanel.h"

#include <QPointer>
#include <QWebElement>

#include <list>
#include <string>
#include <vector>

class IPopupWindowObject;
class PopupWindow;
class QPaintEvent;
class QWebFrame;

class PopupWindowFrame : public QorWidget
{
public:
    PopupWindowFrame(PopupWindow* owner, QWidget* parent, Qt::WindowFlags flags);

    PopupWindow* GetOwner() const { return m_Owner; }
    void DetachOwner() { m_Owner = nullptr; }

protected:
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    PopupWindow* m_Owner;
};

class PopupWindow : public WaitableObject
{
    QOR_SCRIPTABLE_CLASS(PopupWindow)
public:
    ~PopupWindow() override;

    // "qor://..." and "<html>..." (letter case counts) are kept; anything
    // else is a page of the UI folder.
    static void ExpandPartialUrl(const std::wstring& url, std::wstring& expanded);

    UIPanel* GetUIPanel() const { return m_Panel.data(); }
    PopupWindowFrame* GetFrameWidget() const { return m_Frame.data(); }
    QWebFrame* GetFrame() const;
    QWebElement GetDocument() const;
    QWebElement GetBody() const;
    // The URL (or HTML text) last given to the panel; empty once it is gone.
    std::wstring GetUrl() const;
    IPopupWindowObject* GetWindowObject() const { return m_WindowObject; }

    QWebElement FindElement(const std::wstring& id) const;
    bool GetElementProperty(const std::wstring& id, const std::wstring& name, std::wstring& value) const;
    bool GetElementProperty(const std::wstring& id, const std::wstring& name, bool& value) const;
    bool GetElementProperty(const std::wstring& id, const std::wstring& name, double& value) const;

    // Globals set before the page has loaded are kept and given to every new
    // page of the window before its scripts run.
    void SetScriptGlobal(const std::wstring& name, const QorVariant& value);
    void GetScriptGlobal(const std::wstring& name, QorVariant& value) const;
    bool GetScriptGlobal(const std::wstring& name, std::wstring& value) const;
    bool GetScriptGlobal(const std::wstring& name, unsigned& value) const;
    bool GetScriptGlobal(const std::wstring& name, double& value) const;
    bool GetScriptGlobal(const std::wstring& name, bool& value) const;
    bool HasScriptGlobal(const std::wstring& name) const;
    QorVariant CallScriptFunction(const std::wstring& name);
    QorVariant CallScriptFunction(const std::wstring& name, const QorVariant& arg);
    QorVariant CallScriptFunction(const std::wstring& name, const QorVariant* args, size_t count);

    // Runs the window's modal loop; false when the dialog ended with -1 (an
    // integer, or a double that converts to -1), or without window object.
    bool DoModal(QorVariant& result);
    bool DoModal();
    // Ends a script's wait on the popup: "finished" when the page set a
    // return value other than -1, else a cancel "other"; the waits nested in
    // it are cancelled.
    void ExitWait();

    QorVariant get_window();
    QorVariant get_htmlWindow();
    QorVariant get_htmlDocument();

    // Frame events, told by the frame.
    void FrameClosing(QCloseEvent* event);

protected:
    PopupWindow() = default;
    void Initialize(QWidget* parent, Qt::WindowFlags flags, const std::wstring& url);

    virtual void OnBeforeInitialShowWindow() {}
    virtual void OnInitialShowWindow() {}
    virtual void OnAfterInitialShowWindow() {}
    virtual void OnWindowClosed() {}
    virtual void OnLayoutChanged() {}
    virtual void OnFrameResized(const QSize&) {}
    virtual void OnFramePaint(QPaintEvent*) {}

private:
    friend class PopupWindowFrame;
    void OnUIPanelFinishedLoading();

    QPointer<PopupWindowFrame> m_Frame;
    QPointer<UIPanel> m_Panel;
    // The frame's window object; a counted reference keeps it beyond the frame.
    IPopupWindowObject* m_WindowObject = nullptr;
    CRefPtr<QorScriptable> m_WindowObjectRef;
    // The panel's callbacks reach the popup while this is set (cleared when the window closes).
    bool m_Subscribed = false;
};

// A list of the open popups of one kind, in creation order; the list holds a
// reference to each until it closes.
template <class T> class PopupWindowManager
{
public:
    virtual ~PopupWindowManager() = default;

    void CreatePopupWindow(QWidget* parent, const std::wstring& url, const std::wstring& options, CRefPtr<T>& out)
    {
        CRefPtr<T> created(new T(parent, url, options));
        m_Popups.push_back(created);
        out = created;
    }
    void DestroyPopupWindow(T* popup)
    {
        CRefPtr<T> keep(popup);
        m_Popups.remove_if([popup](const CRefPtr<T>& p) { return p.Get() == popup; });
    }
    T* FindPopupWindow(QWidget* widget) const
    {
        if (!widget)
            return nullptr;
        for (const CRefPtr<T>& p : m_Popups)
            if (p->GetFrameWidget() == widget)
                return p.Get();
        return nullptr;
    }
    void GetPopupWindows(std::list<T*>& out) const
    {
        for (const CRefPtr<T>& p : m_Popups)
            out.push_back(p.Get());
    }
    // Each close takes its popup off the list: the copy keeps the walk whole.
    void CloseAll()
    {
        const std::list<CRefPtr<T>> copy = m_Popups;
        for (const CRefPtr<T>& p : copy)
            if (PopupWindowFrame* frame = p->GetFrameWidget())
                frame->close();
    }
    T* GetLast() const { return m_Popups.empty() ? nullptr : m_Popups.back().Get(); }

protected:
    std::list<CRefPtr<T>> m_Popups;
};

// The dialog, else the flyout, whose frame is the widget; null for null.
PopupWindow* FindPopupWindow(QWidget* widget);
// The popup whose frame is the top-level window of the focus widget.
PopupWindow* GetFocusedPopupWindow();
