#pragma once

// The native object behind a page's element shim: makes the controllers of the
// page's qor: tags and passes the shim's steps on to them (see
// platform/webkit/ElementShim.h for the order).  One per page, given to the
// interface's own pages only.

#include "script/RefCounted.h"
#include "script/Scriptable.h"

#include <map>
#include <memory>
#include <vector>

class PageScriptChannel;
class QJsonObject;
class QWebElement;
class QWebFrame;
class WebKitControl;

class ElementHost : public QorScriptableBase
{
    QOR_SCRIPTABLE_CLASS(ElementHost)
public:
    explicit ElementHost(const std::shared_ptr<PageScriptChannel>& channel);
    ~ElementHost() override;

    // Gives the frame's new page its element shim.
    static void InstallInPage(QWebFrame* frame);

    QWebFrame* GetFrame() const;
    // The controller of a custom element of any page; null for a plain element or a page without a host.
    static WebKitControl* ControlOf(const QWebElement& element);
    // Calls the shim's page function of that name; undefined once the page is gone.
    QorVariant CallHelper(const wchar_t* name, size_t count, const QorVariant* args);
    bool IsDocumentReady() const { return m_DocumentReady; }

    QorVariant create(MethodArgs& args);
    QorVariant finished(MethodArgs& args);
    QorVariant attach(MethodArgs& args);
    QorVariant documentReady(MethodArgs& args);
    QorVariant get(MethodArgs& args);
    QorVariant set(MethodArgs& args);
    QorVariant invoke(MethodArgs& args);
    QorVariant mouse(MethodArgs& args);
    QorVariant removed(MethodArgs& args);
    QorVariant inserted(MethodArgs& args);
    QorVariant displayed(MethodArgs& args);
    QorVariant attributeChanged(MethodArgs& args);
    QorVariant focus(MethodArgs& args);
    QorVariant watch(MethodArgs& args);

private:
    // The controller whose id is the first argument; null for an unknown id.
    WebKitControl* ControlArg(MethodArgs& args);
    // The page's key of the controller's class; its members go with the first use.
    int ClassOf(WebKitControl& control, QJsonObject& made);

    std::weak_ptr<PageScriptChannel> m_Channel;
    CRefPtr<QorScriptable> m_Helpers;
    // Every controller of the page, by id, for as long as the page lives.
    std::map<int, CRefPtr<WebKitControl>> m_Controls;
    std::map<const QorScriptable::FuncData*, int> m_Classes;
    // Elements whose content is in place, waiting for the document to be ready.
    std::vector<CRefPtr<WebKitControl>> m_WaitingForReady;
    bool m_DocumentReady = false;
};
