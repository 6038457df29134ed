#pragma once

// Command sets: a side-pane button that opens a small palette (the set's page, in a new table row just
// before the button's row) from which the user picks one of related commands; the set remembers the
// command used last.  Also the registry of command buttons whose CSS class "active" shows the command and
// set in use.  Main thread only.

#include "runtime/Settings.h"

#include <QWebElement>

#include <map>
#include <string>
#include <vector>

struct CommandInfo;

struct CommandSetInfo
{
    std::wstring name;
    std::wstring uiFileName; // name + ".htm"
    std::vector<CommandInfo*> commands;
    CommandInfo* lastUsed = nullptr;
};

// The command texts of a set file: the text of each child element "command" (any case) of the root, in
// order; empty texts skipped.  False when the file cannot be read or parsed.
bool ReadCommandSetFile(const std::wstring& path, std::vector<std::wstring>& commands);

enum CommandSet_t
{
    CommandSet_Loading = 0,
    CommandSet_Open = 1,
};

// Removes the open or the loading palette: its frame, its row when the row was made for it, and the
// "CommandSetOpen" class of its button.
void RemoveCommandSet(CommandSet_t which);
// Starts loading the set's page into a new hidden row before the first button of the set.
void LoadCommandSetPalette(const CommandSetInfo& set);
bool IsCommandSetPaletteLoading();
bool IsCommandSetPaletteLoaded();
// The loading palette replaces the open one (or the open one goes when the set no longer wants it).
void SwapInCommandSetPalette(const CommandSetInfo* set, bool keepOpen);
QWebElement GetOpenCommandSetFrame();
QWebElement GetCommandSetButton();

using CommandButtonMap = std::map<std::wstring, std::vector<QWebElement>, CaseInsensitiveLess>;
// Buttons by their attribute "command", and by "commandset".
CommandButtonMap& GetCommandButtons();
CommandButtonMap& GetCommandSetButtons();
void RegisterCommandButton(const QWebElement& element);
void UnregisterCommandButton(const QWebElement& element);
void SetCommandButtonActive(QWebElement element, bool active);
void SetCommandButtonsActive(const CommandButtonMap& map, const std::wstring& key, bool active);
// Releases the buttons and palette references.
void ClearCommandSetData();

// Whether the frame element's page has finished loading (a failed load counts as finished).
bool IsDocFrameFinishedLoading(const QWebElement& frame);
