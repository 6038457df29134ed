#include "platform/webkit/ScrollableContent.h"

#include <QWebElement>
#include <QWebFrame>
#include <QWebHitTestResult>
#include <QWebPage>
#include <QWebView>

namespace
{
// Walks up from the element within its own document: a list box whose options scroll, or a box whose
// content is taller than it and whose vertical overflow scrolls.  The frames that host the document are
// climbed natively: a page's script may not reach a host page of another origin (a command page of
// qor://commands inside the side pane of qor://ui), and the engine reports every such attempt.
const char* const c_ScrollableAncestorScript = R"(
(function (e) {
    for (; e; e = e.parentElement) {
        var style = e.ownerDocument.defaultView.getComputedStyle(e);
        var listBox = e.tagName === "SELECT" && (e.multiple || e.size > 1);
        var scrolls = style.overflowY === "scroll" || style.overflowY === "auto" || style.overflowY === "overlay";
        if (e.clientHeight > 0 && e.scrollHeight > e.clientHeight && (listBox || scrolls))
            return true;
    }
    return false;
})(this)
)";
} // namespace

QWidget* FindWebView(QWidget* widget)
{
    return qobject_cast<QWebView*>(widget);
}

bool IsScrollableContentAt(QWidget* widget, const QPoint& point)
{
    auto* view = qobject_cast<QWebView*>(widget);
    if (!view || !view->page() || !view->page()->mainFrame())
        return false;
    QWebFrame* mainFrame = view->page()->mainFrame();
    if (mainFrame->contentsSize().isEmpty())
        return false;
    const QWebHitTestResult hit = mainFrame->hitTestContent(point);
    if (hit.isNull())
        return false;
    // A hit on a frame's own vertical scroll bar, or on a document taller than its frame.
    for (QWebFrame* frame = hit.frame(); frame; frame = frame->parentFrame())
    {
        if (frame->scrollBarMaximum(Qt::Vertical) > 0)
            return true;
    }
    QWebElement element = hit.element();
    if (element.isNull())
        element = hit.enclosingBlockElement();
    const QString script = QString::fromUtf8(c_ScrollableAncestorScript);
    for (QWebFrame* frame = hit.frame(); frame && !element.isNull(); frame = frame->parentFrame())
    {
        if (element.evaluateJavaScript(script).toBool())
            return true;
        element = frame->ownerElement();
    }
    return false;
}
