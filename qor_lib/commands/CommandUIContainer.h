#pragma once

// The command area of the side pane over the web engine: each command page is a hidden frame created inside
// the container element, shown in place of the page below once it has loaded and its plain form inputs
// have become the system's custom controls.  Pages can be stacked (a sub-step of a command) and taken off
// again.  A page that fails to load counts as loaded, so a launch never stays pending for it; the failure
// is shown to the user.  Main thread only.

#include "commands/CommandUILink.h"
#include "script/Variant.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWebElement>

#include <memory>
#include <vector>

class QWebFrame;

class CommandUIContainer : public CommandUIContainerInterface
{
public:
    // The element ("qor:CommandUIContainer") that receives the page frames.
    explicit CommandUIContainer(const QWebElement& containerElement);
    ~CommandUIContainer() override;
    CommandUIContainer(const CommandUIContainer&) = delete;
    CommandUIContainer& operator=(const CommandUIContainer&) = delete;

    void LoadUI(const std::wstring& url) override;
    bool IsFinishedLoading() const override;
    void FinishLoading() override;
    bool HasLoadingDoc() const override { return !m_Loading.isNull(); }
    void ClearLoadingDoc() override;
    void ClearUI() override;
    size_t GetUIStackSize() const override { return m_Stack.size(); }
    void PersistControls() override;
    bool IsElementDisplayed(const std::wstring& id) const override;
    bool GetElementProperty(const std::wstring& id, const std::wstring& name, QorVariant& value) override;
    void SetElementProperty(const std::wstring& id, const std::wstring& name, const QorVariant& value) override;
    void SetElementDisplay(const std::wstring& id, const std::wstring& display) override;

    // Waits for the page in a nested event loop.
    void PushUI(const std::wstring& url) override;
    void PopUI() override;

    // The element with that id in the top page; null when there is none.
    QWebElement FindElement(const std::wstring& id) const;
    QWebFrame* GetTopFrame() const;
    const QWebElement& GetContainerElement() const { return m_Element; }
    // The frame element of the page still loading; null when none is.
    const QWebElement& GetLoadingElement() const { return m_Loading; }

private:
    void OnFrameLoaded(QWebFrame* frame, bool ok);
    void PushUIFinishedLoading();

    QWebElement m_Element;
    QWebElement m_Loading;
    QString m_LoadingUrl;
    bool m_LoadingFinished = false;
    // While the page's frame is being inserted: the engine sends events meanwhile, after which a command
    // waiting for its page would start before the frame is known.
    bool m_InsertingFrame = false;
    std::vector<QWebElement> m_Stack;
    std::unique_ptr<QObject> m_Receiver; // connections die with the container
};

// Script properties and the display of page elements, for the command area and the side pane.
QString QuotedJson(const QString& text);
QString JsonOf(const QorVariant& value);
QorVariant VariantOf(const QVariant& value);
// An empty display gives the style sheets' value back.
void SetDisplay(QWebElement& element, const QString& display);

// The frame a frame element shows; null for any other element.
QWebFrame* GetDocFrameContainedFrame(const QWebElement& element);
// Replaces the plain inputs of a loaded page by the custom controls their classes ask for, and moves
// misplaced options back into their select boxes.
void UpgradePageElements(QWebFrame* frame);
