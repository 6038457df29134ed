#pragma once

// The document singleton of a window process. Its construction fixes the order in which the application's
// components come into being, its destruction the order in which they go (see DocumentComponents.h).
// Main thread only.

#include "runtime/DocumentComponents.h"

#include <QCursor>
#include <QWidget>

#include <memory>
#include <vector>

class UIPanel;
class ViewPanel;

class QorDocument
{
public:
    // Builds the document when none exists; returns whether it is fully built.
    static bool Init(const std::wstring& fileToOpen, const std::wstring& startupScript, bool showWindow);
    // Takes the document down when one exists. From then on GetQorDocument gives null.
    static void Destroy();

    // The document when one exists; unlike GetQorDocument never builds one.
    static QorDocument* Current();

    bool IsInitialized() const { return m_bInitialized; }

    void SetCursor(QWidget* widget);
    void UpdateCursor();
    // Marks long operations that wait for worker threads; the cursor itself is not changed.
    void SetBusyCursor(bool busy);
    bool IsBusy() const { return m_bBusy; }

    // Live top-level widgets, HTML panels and view panels; each registers itself.
    std::vector<QorWidget*>& GetWidgets() { return m_Widgets; }
    std::vector<UIPanel*>& GetHTMLPanels() { return m_HTMLPanels; }
    std::vector<ViewPanel*>& GetViewPanels() { return m_ViewPanels; }

private:
    explicit QorDocument(const QorDocumentStartInfo& startInfo);
    ~QorDocument();
    QorDocument(const QorDocument&) = delete;
    QorDocument& operator=(const QorDocument&) = delete;

    bool Build(const QorDocumentStartInfo& startInfo);

    std::vector<QorWidget*> m_Widgets;
    std::vector<UIPanel*> m_HTMLPanels;
    std::vector<ViewPanel*> m_ViewPanels;
    bool m_bInitialized = false;
    QCursor m_Cursor{Qt::ArrowCursor};
    bool m_bBusy = false;
};

// The document. Before start-up built one, the first call builds an empty one; once shutdown has taken it
// down, null.
QorDocument* GetQorDocument();

// The base of the application's top-level widgets: registered with the document while it lives, holding its
// window script object.
class QorWidget : public QWidget
{
public:
    explicit QorWidget(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~QorWidget() override;

    // The window script object as made by the object model, or null.
    template <typename T> T* GetWindowObject() const { return static_cast<T*>(m_WindowObject.get()); }

private:
    std::shared_ptr<void> m_WindowObject;
};
