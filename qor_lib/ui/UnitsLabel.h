#pragma once

// "qor:UnitsLabel": the label of the document's unit system ("mm") after a
// distance or point field.  It hides itself while the unit system has no
// label.  Every label follows a change of the unit system.  Main thread only.

#include "ui/WebKitControl.h"

#include <string>

class UnitsLabel : public WebKitControl
{
public:
    UnitsLabel();
    ~UnitsLabel() override;

    void SetLabel();

protected:
    void OnContentReady() override;

private:
    // The element's own inline "display", given back when a label shows.
    std::wstring m_Display;
};

// Refreshes every units label.
void UpdateUnitsLabels();
// Puts a units label right after the field.
void InsertUnitsLabel(WebKitControl& field);
