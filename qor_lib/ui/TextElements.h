#pragma once

// Elements whose text comes from the string tables: qor:Text (its content is
// the text of its "textid"), qor:Title (the title of the dialog that shows
// its page) and the qor:Option elements of a qor:Select.  The text manager knows those in a document and refreshes them
// when the language changes.

#include "ui/WebKitControl.h"

#include <map>
#include <vector>

// An element the text manager refreshes while it is in a document.
class TableTextElement : public WebKitControl
{
public:
    // Shows the text of the element's "textid"; without one nothing changes.
    virtual void SetText() = 0;
    // Refreshes go through the texts first, then the titles, then the options of select boxes.
    virtual int GetRefreshGroup() const = 0;

protected:
    void OnContentReady() override;
    void OnInsertedIntoDocument() override;
    void OnRemovedFromDocument() override;
};

class QorText : public TableTextElement
{
public:
    // The content becomes the text (HTML allowed).
    void SetText() override;
    // The same for many elements of one page: two calls of the page in all.
    static void SetTexts(ElementHost& host, const std::vector<QorText*>& elements);
    int GetRefreshGroup() const override { return 0; }

protected:
    void OnAttributeChanged(const std::wstring& name) override;
};

class QorTitleText : public TableTextElement
{
public:
    // The dialog showing the page takes the text as its window title.
    void SetText() override;
    int GetRefreshGroup() const override { return 1; }
};

class TextManager
{
public:
    void Register(TableTextElement* element) { m_Groups[element->GetRefreshGroup()].emplace(element, element); }
    void Unregister(TableTextElement* element) { m_Groups[element->GetRefreshGroup()].erase(element); }
    void RefreshText();

private:
    // Registered elements stay alive while they are in a document.
    std::map<TableTextElement*, CRefPtr<TableTextElement>> m_Groups[3];
};

TextManager& GetTextManager();
