// The style list takes its place behind the geometry database's script style members when the library
// loads.
#include "database/DatabaseScriptLinks.h"
#include "database/Styles.h"
#include "script/List.h"

namespace
{
const bool s_Installed = []
{
    DatabaseScriptLinks& links = GetDatabaseScriptLinks();
    links.getObjectStyles = []() -> QorScriptable* { return GetObjectStyles(); };
    links.addStyle = []() -> QorScriptable* { return AddStyle(); };
    links.findStyle = [](const std::wstring& name, bool create) -> QorScriptable*
    { return FindStyle(name, create); };
    links.setActiveStyle = [](uint32_t index) { GetObjectStyleManager().SetActiveStyle(index); };
    links.styleEditorOpened = &StyleEditorOpened;
    links.styleEditorClosed = &StyleEditorClosed;
    links.addDefaultStyles = &AddDefaultStyles;
    return true;
}();
} // namespace
