#pragma once

// The grid object, seen by scripts as "qor.grid": the home of the construction-plane grid preferences
// (section "Grid"): whether it shows, its spacing, extent and snap spacing, the look of its ordinary and
// accented lines and of its axes.  The viewports build their grid lines from the grid settings this object
// fills, the renderer draws them with the grid's drawing settings, the point picker snaps to the snap
// spacing.  Every change through a script property makes all viewports rebuild their grids.  Read at
// construction, written at shutdown, never in between.  Main thread only.

#include "script/Scriptable.h"

#include <string>

class GridObjectModel : public QorScriptableBase
{
    QOR_SCRIPTABLE_CLASS(GridObjectModel)
public:
    // After the settings file has been read.
    GridObjectModel();
    ~GridObjectModel() override;

    void SetDefaults();
    // The defaults, the grids rebuilt, then one notice with an empty name.
    void RestoreDefaults();
    void SaveSettings();

    // The properties are described by one table, not by a member function each.
    bool HasDynamicMembers() override { return true; }
    bool HasProperty(const std::wstring& name) override;
    bool GetProperty(const std::wstring& name, QorVariant& out) override;
    bool PutProperty(const std::wstring& name, QorVariant& value) override;
    std::vector<std::wstring> GetDynamicPropertyNames() override;
};

// Every viewport of the document drops its grid lines, to build them anew when it next draws.
void RegenGrids();
