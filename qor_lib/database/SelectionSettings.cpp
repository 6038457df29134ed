#include "database/SelectionSettings.h"

SelectionSettings& GetSelectionSettings()
{
    static SelectionSettings settings;
    return settings;
}
