#include "ui/TextElements.h"

#include "script/Variant.h"
#include "ui/ElementHost.h"
#include "ui/ElementRegistry.h"
#include "ui/StringTables.h"
#include "ui/TextLinks.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QWidget>

namespace
{

[[maybe_unused]] const bool s_Registered =
    (RegisterElementConstructor(L"qor:Text", &RegisterElementHelper<QorText>::Construct),
     RegisterElementConstructor(L"qor:Title", &RegisterElementHelper<QorTitleText>::Construct), true);

} // namespace

TextManager& GetTextManager()
{
    static TextManager manager;
    return manager;
}

void TextManager::RefreshText()
{
    // Copies: a refresh may insert or remove elements.
    const auto texts = m_Groups[0];
    std::map<ElementHost*, std::vector<QorText*>> byPage;
    for (const auto& [element, kept] : texts)
        if (ElementHost* host = element->GetHost())
            byPage[host].push_back(static_cast<QorText*>(element));
    for (const auto& [host, elements] : byPage)
        QorText::SetTexts(*host, elements);
    for (const int group : {1, 2})
    {
        const auto elements = m_Groups[group];
        for (const auto& [element, kept] : elements)
            kept->SetText();
    }
}

void TableTextElement::OnContentReady()
{
    GetTextManager().Register(this);
    SetText();
}

void TableTextElement::OnInsertedIntoDocument()
{
    GetTextManager().Register(this);
    SetText();
}

void TableTextElement::OnRemovedFromDocument()
{
    GetTextManager().Unregister(this);
}

void QorText::SetText()
{
    if (ElementHost* host = GetHost())
        SetTexts(*host, {this});
}

void QorText::SetTexts(ElementHost& host, const std::vector<QorText*>& elements)
{
    QJsonArray ids;
    for (const QorText* element : elements)
        ids.append(element->GetElementId());
    const QorVariant args[] = {QorVariant(QString::fromUtf8(QJsonDocument(ids).toJson(QJsonDocument::Compact)).toStdWString()),
                               QorVariant(L"textid")};
    const QJsonArray keys =
        QJsonDocument::fromJson(QString::fromStdWString(host.CallHelper(L"attributeOfAll", 2, args).ToString()).toUtf8())
            .array();
    // Elements without a key keep their content.
    QJsonArray contents;
    for (int i = 0; i < ids.size() && i < keys.size(); ++i)
    {
        const std::wstring key = keys.at(i).toString().toStdWString();
        if (!key.empty())
            contents.append(QJsonArray{ids.at(i), QString::fromStdWString(GetText(key))});
    }
    if (contents.isEmpty())
        return;
    const QorVariant list(QString::fromUtf8(QJsonDocument(contents).toJson(QJsonDocument::Compact)).toStdWString());
    host.CallHelper(L"setContents", 1, &list);
}

void QorText::OnAttributeChanged(const std::wstring& name)
{
    if (name == L"textid")
        SetText();
}

void QorTitleText::SetText()
{
    std::wstring key;
    if (!GetAttribute(L"textid", key) || key.empty() || !GetTextLinks().getDialogWindow)
        return;
    if (QWidget* dialog = GetTextLinks().getDialogWindow(*this))
        dialog->setWindowTitle(QString::fromStdWString(GetText(key)));
}
