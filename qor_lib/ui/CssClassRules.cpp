#include "ui/CssClassRules.h"

#include "runtime/Colors.h"

#include "platform/webkit/PageScriptChannel.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>
#include <QWebFrame>
#include <QWebPage>
#include <QWebSettings>

namespace
{

// Finds the rule in the page's sheets, else in the user sheet's text (the
// toolkit lists no user rules), parsed in a document of its own so that it
// never applies to the page.  A page without a doctype matches class names
// in any letter case, and its sheets keep them in lower case.  The
// declarations come back as JSON, or "" when there is no rule.
const char* const c_FindClassRuleScript = R"JS(
(function (selector, userSheet) {
    var quirks = document.compatMode === 'BackCompat';
    function find(rules) {
        for (var i = 0; rules && i < rules.length; ++i) {
            var rule = rules[i];
            if (rule.type === CSSRule.STYLE_RULE &&
                (quirks ? rule.selectorText.toLowerCase() === selector.toLowerCase() : rule.selectorText === selector))
                return rule;
            if (rule.type === CSSRule.MEDIA_RULE && window.matchMedia(rule.media.mediaText).matches) {
                var inner = find(rule.cssRules);
                if (inner) return inner;
            }
        }
        return null;
    }
    function rulesOf(sheet) {
        try { return sheet.disabled ? null : sheet.cssRules; } catch (e) { return null; }
    }
    var found = null;
    for (var i = 0; !found && i < document.styleSheets.length; ++i) found = find(rulesOf(document.styleSheets[i]));
    if (!found && userSheet) {
        var own = document.implementation.createHTMLDocument('');
        var style = own.createElement('style');
        style.textContent = userSheet;
        own.head.appendChild(style);
        found = find(style.sheet && style.sheet.cssRules);
    }
    if (!found) return '';
    var list = [];
    for (var j = 0; j < found.style.length; ++j)
        list.push([found.style[j], found.style.getPropertyValue(found.style[j]).trim()]);
    return JSON.stringify(list);
})(%1, %2)
)JS";

// The text of the page's user style sheet, which the panels give as a data: URL.
QString UserStyleSheetText(QWebFrame* frame)
{
    const QUrl url = frame->page()->settings()->userStyleSheetUrl();
    if (url.scheme() != QLatin1String("data"))
        return QString();
    const QString path = url.path();
    const int comma = path.indexOf(QLatin1Char(','));
    if (comma < 0)
        return QString();
    const QString header = path.left(comma);
    const QByteArray data = path.mid(comma + 1).toUtf8();
    return QString::fromUtf8(header.endsWith(QLatin1String(";base64")) ? QByteArray::fromBase64(data)
                                                                         : QByteArray::fromPercentEncoding(data));
}

} // namespace

bool GetCSSClass(QWebFrame* frame, const std::wstring& className, CssProperties& properties)
{
    if (!frame || className.empty())
        return false;
    const QString selector = QLatin1Char('.') + QString::fromStdWString(className);
    const QVariant result = frame->evaluateJavaScript(QString::fromLatin1(c_FindClassRuleScript)
                                                          .arg(QuoteForPageScript(selector),
                                                               QuoteForPageScript(UserStyleSheetText(frame))));
    if (result.toString().isEmpty())
        return false;
    properties.clear();
    for (const QJsonValue& entry : QJsonDocument::fromJson(result.toString().toUtf8()).array())
    {
        const QJsonArray pair = entry.toArray();
        properties.emplace_back(pair.at(0).toString().toStdWString(), pair.at(1).toString().toStdWString());
    }
    return true;
}

std::wstring GetCssPropertyValue(const CssProperties& properties, const std::wstring& name)
{
    for (const std::wstring& wanted : {L"--" + name, name})
        for (const auto& [known, value] : properties)
            if (known == wanted && !value.empty())
                return value;
    return std::wstring();
}

bool GetCSSClassColorProperty(QWebFrame* frame, const std::wstring& className, const std::wstring& property,
                              unsigned& color)
{
    CssProperties properties;
    if (!GetCSSClass(frame, className, properties))
        return false;
    uint32_t parsed = 0;
    if (!ParseCSSColor(GetCssPropertyValue(properties, property), parsed))
        return false;
    color = parsed & 0xFFFFFFu;
    return true;
}
