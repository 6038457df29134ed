#pragma once

// Elements whose text comes from the string tables: qor:Text (its content is
// the text of its "textid") and qor:Title (the title of the dialog that shows
// its page).  The text manager knows those in a document and refreshes them
// when the language changes.

#include "ui/WebKitControl.h"

#include <map>

class QorText : public WebKitControl
{
public:
    // The content becomes the text of "textid" (HTML allowed); without one it stays.
    void SetText();

protected:
    void OnContentReady() override;
    void OnInsertedIntoDocument() override;
    void OnRemovedFromDocument() override;
    void OnAttributeChanged(const std::wstring& name) override;
};

class QorTitleText : public WebKitControl
{
public:
    // The dialog showing the page takes the text of "textid" as its window title.
    void SetText();

protected:
    void OnContentReady() override;
    void OnInsertedIntoDocument() override;
    void OnRemovedFromDocument() override;
};

class TextManager
{
public:
    void Register(QorText* element) { m_Texts.emplace(element, element); }
    void Unregister(QorText* element) { m_Texts.erase(element); }
    void Register(QorTitleText* element) { m_Titles.emplace(element, element); }
    void Unregister(QorTitleText* element) { m_Titles.erase(element); }
    // The texts, then the titles.
    void RefreshText();

private:
    // Registered elements stay alive while they are in a document.
    std::map<QorText*, CRefPtr<QorText>> m_Texts;
    std::map<QorTitleText*, CRefPtr<QorTitleText>> m_Titles;
};

TextManager& GetTextManager();
