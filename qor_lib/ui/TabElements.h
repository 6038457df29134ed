#pragma once

// Tabs: a container "qor:TabContainer" whose direct children include tab
// buttons "qor:TabButton", each named by its id.  A press on a tab button
// (on mouse-down) makes its tab the active one; the container keeps the
// active and the previous tab, which scripts read and set, and fires
// "tabchange" after each change.  Tab buttons with the ids "top", "front"
// and "right" and both text ids are the view tabs of their window's view
// panel.  Main thread only.

#include "ui/WebKitControl.h"

class TabButton : public WebKitControl
{
    QOR_SCRIPTABLE_CLASS(TabButton)
public:
    TabButton();
    ~TabButton() override;

    bool IsActive() const { return m_Active; }
    // A change shows as the class "active" and is announced as "active".
    void SetActive(bool active);

    QorVariant get_active();
    void put_active(QorVariant& value);

protected:
    void OnMouseDown(const ElementMouseEvent& event) override;
    void OnContentReady() override;

private:
    bool m_Active = false;
};

class TabContainer : public WebKitControl
{
    QOR_SCRIPTABLE_CLASS(TabContainer)
public:
    TabContainer();
    ~TabContainer() override;

    const std::wstring& GetActiveTab() const { return m_ActiveTab; }
    const std::wstring& GetPreviousActiveTab() const { return m_PreviousActiveTab; }
    // The same tab again does nothing, unless "--autodeactivate: true" makes it leave no tab active.
    void OnTabClicked(const std::wstring& name);
    // A name that matches no tab button still becomes the active tab.
    void SetActiveTab(const std::wstring& name);
    // Every direct child tab button with that id (exactly) becomes active or not.
    void SetTab(const std::wstring& name, bool active);

    QorVariant get_activeTab();
    void put_activeTab(QorVariant& value);
    QorVariant get_previousActiveTab();

protected:
    void OnContentReady() override;
    void OnAfterDocumentReady() override;

private:
    std::wstring m_ActiveTab;
    std::wstring m_PreviousActiveTab;
};
