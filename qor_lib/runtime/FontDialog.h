#pragma once

// The font chooser, shown as the toolkit's own dialog (never the platform's native panel).

#include <string>

class QFont;

// Shows the chooser starting at font; true when the user accepted it, font then holds the choice. When
// cleared is given, a clear button is offered and *cleared tells whether it was used (a clear also
// accepts). The dialog's size is remembered under "ChooseFontDialog".
bool ChooseFontDialog(QFont& font, bool* cleared);

// The clear button's action; nothing when no chooser is open.
void OnFontClearButtonClicked();

// Name of a weight class on the toolkit's 0 to 99 scale.
std::wstring FontWeightToString(int weight);
