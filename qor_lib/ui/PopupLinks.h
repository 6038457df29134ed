#pragma once

// The popups' entries in the links of the parts built before them (the
// keyboard handling, the panels, the texts and the document's components)
// are installed when the library loads; these two are called at start.

struct DialogServices;

// The document's dialog and flyout managers, when there are none yet.
void CreatePopupManagers();
// The HTML message box, the remembered dialog sizes and the modal dialog's window.
void AddPopupDialogServices(DialogServices& services);
