#include "platform/webkit/ScrollableContent.h"

#include <QWebElement>
#include <QWebFrame>
#include <QWebHitTestResult>
#include <QWebPage>
#include <QWebView>

namespace
{
// Walks up from the element, across the frames that host it: a list box whose options scroll, or a box
// whose content is taller than it and whose vertical overflow scrolls.
const char* const c_ScrollableAncestorScript = R"(
(function (e) {
    for (; e; ) {
        if (e.nodeType === 1) {
            var style = e.ownerDocument.defaultView.getComputedStyle(e);
            var listBox = e.tagName === "SELECT" && (e.multiple || e.size > 1);
            var scrolls = style.overflowY === "scroll" || style.overflowY === "auto" || style.overflowY === "overlay";
            if (e.clientHeight > 0 && e.scrollHeight > e.clientHeight && (listBox || scrolls))
                return true;
        }
        if (e.parentElement) {
            e = e.parentElement;
        } else {
            var view = e.ownerDocument && e.ownerDocument.defaultView;
            e = view && view.frameElement;
        }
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
    return !element.isNull() && element.evaluateJavaScript(QString::fromUtf8(c_ScrollableAncestorScript)).toBool();
}
