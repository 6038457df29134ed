#pragma once

// Persistent command options and command-parameter events.  The controls of a
// command's page keep their script property "value" from one run of the
// command to the next (in the command manager's option store, under the page's
// URL followed by the control's id), start from the page's "default"
// attribute, and can be preset by the parameters the command was launched
// with.  A parameter that reaches a control also sends the control's id to the
// waiting script as a UI event, in the order the parameters were given, each
// as soon as its control is shown.  Main thread only.

#include <string>

class QorVariant;
class QWebElement;
class WebKitControl;

// A command-page control whose style switch "persist" is not false.
bool IsPersistentCommandUI(WebKitControl& element);
// The page's URL followed by the element's id; false when either is empty.
bool GetCommandOptionKey(WebKitControl& element, std::wstring& key);
// The launch parameter (when not empty), else the stored value, else the
// attribute "default" (when not empty); false with none of them.
bool GetCommandOptionValue(WebKitControl& element, const std::wstring& key, QorVariant& value);
void SaveCommandOptionValue(const std::wstring& key, const QorVariant& value);
// Registers a persistent control with its key and writes its starting value.
void InitializePersistentControl(WebKitControl& element);
// Stores the element's "value" under its key; nothing without key or value.
void PersistControl(const QWebElement& element);
// The parameter for the element's id in the pending (else running) command's launch record.
bool GetCommandLineOptionValue(const QWebElement& element, bool allowEmpty, QorVariant& value);
// Applies the launch parameter of one control.
void TriggerCommandParamUIEvent(const QWebElement& element);
// Applies the pending parameters in order, stopping at the first whose control is missing or not shown.
void TriggerCommandParamsUIEvents();
// Resumes the pending parameters when the element shown is the next one.
void OnControlFirstDisplayed(WebKitControl& element);
