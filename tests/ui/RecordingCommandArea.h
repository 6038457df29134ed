/*
 * Implements the command area in memory, with a vector as the page stack and maps for element
 * state. What the setters store is what the getters later return, and loading calls do nothing
 * because the area reports itself as loaded from the start. The containers are public, so a test
 * can fill in values beforehand and inspect them afterwards.
 */
#pragma once

// The command area as a test sees it: the pages pushed and the element values and displays it was told to
// show, with no page behind them.

#include "commands/CommandUILink.h"
#include "script/Variant.h"

#include <map>
#include <string>
#include <vector>

class RecordingCommandArea : public CommandUIContainerInterface
{
public:
    void LoadUI(const std::wstring&) override {}
    bool IsFinishedLoading() const override { return true; }
    void FinishLoading() override {}
    bool HasLoadingDoc() const override { return false; }
    void ClearLoadingDoc() override {}
    // Clears the pages only; recorded values and displays stay.
    void ClearUI() override { pages.clear(); }
    size_t GetUIStackSize() const override { return pages.size(); }
    void PersistControls() override {}
    // An id that was never given a display counts as hidden. The count comes first because at()
    // throws for a missing key.
    bool IsElementDisplayed(const std::wstring& id) const override { return displays.count(id) && displays.at(id) != L"none"; }
    bool GetElementProperty(const std::wstring& id, const std::wstring& name, QorVariant& value) override
    {
        // Id and name form one key, such as "width.value". Without an entry the caller's value is
        // left untouched.
        const auto found = values.find(id + L"." + name);
        if (found == values.end())
            return false;
        value = found->second;
        return true;
    }
    void SetElementProperty(const std::wstring& id, const std::wstring& name, const QorVariant& value) override
    {
        values[id + L"." + name] = value;
    }
    void SetElementDisplay(const std::wstring& id, const std::wstring& display) override { displays[id] = display; }
    void PushUI(const std::wstring& url) override { pages.push_back(url); }
    void PopUI() override
    {
        if (!pages.empty())
            pages.pop_back();
    }

    std::vector<std::wstring> pages;
    std::map<std::wstring, QorVariant> values;
    std::map<std::wstring, std::wstring> displays;
};
