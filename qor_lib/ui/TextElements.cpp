#include "ui/TextElements.h"

#include "ui/ElementRegistry.h"
#include "ui/StringTables.h"
#include "ui/TextLinks.h"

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
    for (const auto& group : m_Groups)
    {
        // A copy: a refresh may insert or remove elements.
        const auto elements = group;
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
    std::wstring key;
    if (!GetAttribute(L"textid", key) || key.empty())
        return;
    QWebElement element = GetWebElement();
    element.setInnerXml(QString::fromStdWString(GetText(key)));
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
