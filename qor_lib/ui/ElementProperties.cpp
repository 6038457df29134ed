/*
 * Reads and writes script properties of page elements, and turns page objects held by native code
 * back into elements or frames. Plain reads and writes use the wrapper from GetJSObject, while the
 * text and number reads convert inside the page through ReadConverted. Objects cross between page
 * and native code through one global slot of the frame's window, which is filled, read once and
 * deleted. Those steps must stay together, as the next crossing overwrites the slot.
 */
#include "ui/ElementProperties.h"

#include "script/PageObjectWrapper.h"
#include "script/PageScript.h"
#include "script/Variant.h"

#include "platform/webkit/PageScriptChannel.h"

#include <QWebFrame>

#include <cmath>

namespace
{

// Where a page object waits for the one script that looks at it.
const wchar_t* const c_Slot = L"__qorNativeArgument";

QString Quoted(const std::wstring& name)
{
    return QuoteForPageScript(QString::fromStdWString(name));
}

// The element's own property read as page scripts read it, converted in the page.
QVariant ReadConverted(const QWebElement& element, const std::wstring& name, const char* conversion)
{
    if (element.isNull())
        return QVariant();
    // Only undefined turns into null here. A property that holds null still goes through the
    // conversion: String gives the text "null" and Number gives 0. The const_cast is there because
    // evaluateJavaScript is not a const method.
    return const_cast<QWebElement&>(element).evaluateJavaScript(
        QStringLiteral("(function (e, n) { var v = e[n]; return v === undefined ? null : %1(v); })(this, %2)")
            .arg(QLatin1String(conversion), Quoted(name)));
}

// CSS selectors need the colon of "qor:" tags (and anything else unusual) escaped.
QString TagSelector(const std::wstring& tag)
{
    QString selector;
    for (const QChar ch : QString::fromStdWString(tag))
    {
        // "qor:Button" becomes "qor\:Button"; without the backslash CSS would read ":Button" as a
        // pseudo-class.
        if (!ch.isLetterOrNumber() && ch != QLatin1Char('-') && ch != QLatin1Char('_'))
            selector += QLatin1Char('\\');
        selector += ch;
    }
    return selector;
}

// The page frame of a page object, with the object waiting in the frame's slot.
QWebFrame* PlaceInPage(QorScriptable* object)
{
    auto* pageObject = dynamic_cast<PageObjectWrapper*>(object);
    if (!pageObject || !pageObject->IsCurrent())
        return nullptr;
    const std::shared_ptr<PageScriptChannel> channel = pageObject->GetChannel();
    QWebFrame* frame = channel ? channel->GetFrame() : nullptr;
    // The object is still in the slot when this returns, so the caller's script has to delete it
    // as it reads it.
    if (frame)
        SetGlobal(frame, c_Slot, QorVariant(object));
    return frame;
}

} // namespace

bool HasProperty(const QWebElement& element, const std::wstring& name)
{
    if (element.isNull())
        return false;
    // The in operator also finds inherited properties and ones that hold undefined, so true here
    // does not promise that GetElementProperty gives a value.
    return const_cast<QWebElement&>(element)
        .evaluateJavaScript(QStringLiteral("%1 in this").arg(Quoted(name)))
        .toBool();
}

QorVariant GetElementProperty(const QWebElement& element, const std::wstring& name)
{
    QorVariant value;
    if (const CRefPtr<QorScriptable> object = GetJSObject(element))
        object->GetProperty(name, value);
    return value;
}

bool GetElementProperty(const QWebElement& element, const std::wstring& name, QorVariant& value)
{
    // The caller's value changes only on success, so a default put there beforehand survives a
    // missing property.
    QorVariant read = GetElementProperty(element, name);
    if (read.IsUndefined())
        return false;
    value = std::move(read);
    return true;
}

bool GetElementProperty(const QWebElement& element, const std::wstring& name, std::wstring& value)
{
    const QVariant read = ReadConverted(element, name, "String");
    if (read.isNull() || !read.isValid())
        return false;
    value = read.toString().toStdWString();
    return true;
}

bool GetElementProperty(const QWebElement& element, const std::wstring& name, bool& value)
{
    const QorVariant read = GetElementProperty(element, name);
    if (read.IsUndefined())
        return false;
    value = read.ToBool();
    return true;
}

bool GetElementProperty(const QWebElement& element, const std::wstring& name, double& value)
{
    const QVariant read = ReadConverted(element, name, "Number");
    if (read.isNull() || !read.isValid())
        return false;
    const double number = read.toDouble();
    // Text such as "12px" converts to NaN and fails, while "12" gives 12.
    if (std::isnan(number))
        return false;
    value = number;
    return true;
}

void SetElementProperty(const QWebElement& element, const std::wstring& name, const QorVariant& value)
{
    if (const CRefPtr<QorScriptable> object = GetJSObject(element))
    {
        QorVariant written = value;
        object->PutProperty(name, written);
    }
}

void SetElementProperty(const QWebElement& element, const std::wstring& name, const std::wstring& value)
{
    SetElementProperty(element, name, QorVariant(value));
}

// Text has to arrive as a std::wstring: a bare wide literal is a pointer, which C++ converts to
// bool before it considers a class, so it would land here as true.
void SetElementProperty(const QWebElement& element, const std::wstring& name, bool value)
{
    SetElementProperty(element, name, QorVariant(value));
}

void GetTags(const QWebElement& element, const std::wstring& tag, std::vector<QWebElement>& out)
{
    if (element.isNull() || tag.empty())
        return;
    // Matches are added behind what out already holds; it is not emptied first.
    for (const QWebElement& found : element.findAll(TagSelector(tag)))
        out.push_back(found);
}

void GetTags(QWebFrame* frame, const std::wstring& tag, std::vector<QWebElement>& out)
{
    if (!frame || tag.empty())
        return;
    for (const QWebElement& found : frame->findAllElements(TagSelector(tag)))
        out.push_back(found);
}

CRefPtr<QorScriptable> GetJSObject(const QWebElement& element)
{
    QWebFrame* frame = element.webFrame();
    if (!frame)
        return CRefPtr<QorScriptable>();
    // The script ends in true so that its result is a plain boolean and not the element, which
    // would otherwise be converted for nothing.
    const_cast<QWebElement&>(element).evaluateJavaScript(
        QStringLiteral("window[%1] = this, true").arg(Quoted(c_Slot)));
    QorVariant value;
    GetGlobal(frame, c_Slot, value);
    DeleteGlobal(frame, c_Slot);
    return CRefPtr<QorScriptable>(value.ToObject());
}

CRefPtr<QorScriptable> GetGlobalObject(const QWebElement& element)
{
    return CRefPtr<QorScriptable>(CreateQorScriptableWrapper(element.webFrame()));
}

QWebElement ElementFromScript(QWebFrame* frame, const QString& expression)
{
    if (!frame)
        return QWebElement();
    // The element carries a mark for the moment the toolkit looks it up.
    const bool isElement =
        frame->evaluateJavaScript(QStringLiteral("(function (e) { if (!(e instanceof Element && document.contains(e))) return false;"
                                                 " e.setAttribute('qor-find', ''); return true; })(%1)")
                                      .arg(expression))
            .toBool();
    if (!isElement)
        return QWebElement();
    // The lookup searches only the document, hence the document.contains test above. The mark
    // comes off at once, since one left behind could be found in place of a later element.
    QWebElement element = frame->findFirstElement(QStringLiteral("[qor-find]"));
    element.removeAttribute(QStringLiteral("qor-find"));
    return element;
}

QWebElement IsHTMLElement(QorScriptable* object)
{
    // The inner script empties the slot before it tests the object. For anything but an HTML
    // element it gives false, which ElementFromScript answers with a null element, as it does a
    // null frame.
    return ElementFromScript(
        PlaceInPage(object),
        QStringLiteral("(function (s) { var e = window[s]; delete window[s]; return e instanceof HTMLElement && e; })(%1)")
            .arg(Quoted(c_Slot)));
}

QWebFrame* IsDOMWindow(QorScriptable* object)
{
    QWebFrame* frame = PlaceInPage(object);
    if (!frame)
        return nullptr;
    const bool isWindow =
        frame
            ->evaluateJavaScript(QStringLiteral("(function (s) { var w = window[s]; delete window[s];"
                                                " return w === window; })(%1)")
                                     .arg(Quoted(c_Slot)))
            .toBool();
    return isWindow ? frame : nullptr;
}
