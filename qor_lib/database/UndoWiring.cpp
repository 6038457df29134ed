// The undo manager takes its place behind the database's, the styles', the selection's and the document
// files' undo entries when the library loads.
#include "database/DatabaseServices.h"
#include "database/DocumentFileServices.h"
#include "database/SelectionServices.h"
#include "database/StyleLinks.h"
#include "database/UndoManager.h"
#include "database/UndoUnits.h"

namespace
{
const bool s_Installed = []
{
    DatabaseServices& database = GetDatabaseServices();
    database.addedGeometry = [](GeomObjectBase* object) { GetUndoManager().AddedGeometry(object); };
    database.removedGeometry = [](GeomObjectBase* object) { GetUndoManager().RemovedGeometry(object); };
    database.shutdownUndo = [] { GetUndoManager().Shutdown(); };
    database.relateGeometry = [](GeomObjectBase* before, GeomObjectBase* after)
    { GetUndoManager().RelateGeometry(before, after); };
    database.recordUnitSystemChange = [](int32_t before, int32_t) { AddUnitSystemUndoUnit(before); };

    StyleLinks& styles = GetStyleLinks();
    styles.addStyleListUndoUnit = &AddStyleListUndoUnit;
    styles.undoPrepareStyleEdit = &UndoPrepareStyleEdit;
    styles.openUndoParent = [](const std::wstring& description) { GetUndoManager().OpenParent(description); };
    styles.closeUndoParent = [] { GetUndoManager().CloseParent(); };

    SelectionServices& selection = GetSelectionServices();
    selection.beginUndoStep = [] { GetUndoManager().OnCommandStart(); };
    selection.endUndoStep = [](const std::wstring& name) { GetUndoManager().OnCommandEnd(name); };

    GetDocumentFileServices().clearUndoHistory = [] { ClearUndoHistory(); };
    GetDocumentFileServices().keepCommandChanges = [] { return GetUndoManager().KeepCommandTrackingLists(); };
    return true;
}();
} // namespace
