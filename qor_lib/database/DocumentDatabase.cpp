// The document's one geometry database: made while the document is built, in the place of the root script
// object that owns it, and released when the document is taken down.  The database also serves the document
// objects below it (revision, lookup by id) and the library's AddPoint entry.

#include "database/GeometryDatabase.h"
#include "database/Selection.h"
#include "database/Styles.h"
#include "objects/ObjectServices.h"
#include "objects/PointObject.h"
#include "runtime/AddPoint.h"
#include "runtime/DocumentComponents.h"

namespace
{
CRefPtr<GeometryDatabase> s_DocumentDatabase;

GeomObjectBase* FindInDocument(const QUuid& id)
{
    GeometryDatabase* database = GetGeometryDatabase();
    return database ? database->FindObject(id) : nullptr;
}

// A call handed over from another thread may arrive after the document went.
void AddPointToDocument(const BasePoint3D<double>& position)
{
    if (GeometryDatabase* database = GetGeometryDatabase())
        database->AddObject(CreatePointObject(position));
}

// The root script object will own the database and write its settings with its own; until it exists the
// document's build step makes the database directly.
bool BuildDocumentDatabase(const QorDocumentStartInfo&)
{
    CreateDocumentGeometryDatabase();
    const DocumentTeardownFunction saveOthers = GetDocumentTeardownStep(DocumentTeardownStep::SaveSettings);
    SetDocumentTeardownStep(DocumentTeardownStep::SaveSettings,
                            [saveOthers]
                            {
                                if (saveOthers)
                                    saveOthers();
                                if (GeometryDatabase* database = GetGeometryDatabase())
                                    database->SaveSettings();
                            });
    return true;
}

void TearDownDocumentDatabase()
{
    if (GeometryDatabase* database = GetGeometryDatabase())
        database->Shutdown();
    ShutdownSelection();
    ReleaseDocumentGeometryDatabase();
}

const bool s_Installed = []
{
    ObjectServices& services = GetObjectServices();
    services.incrementRevision = &IncrementGeometryDatabaseRevision;
    services.findObject = &FindInDocument;
    services.addObjectToDocument = [](GeomObjectBase* object)
    {
        GeometryDatabase* database = GetGeometryDatabase();
        if (!database || !object)
            return false;
        database->AddObject(object);
        return true;
    };
    SetDocumentBuildStep(DocumentBuildStep::ObjectModel, &BuildDocumentDatabase);
    SetDocumentTeardownStep(DocumentTeardownStep::ObjectModel, &TearDownDocumentDatabase);
    return true;
}();
} // namespace

GeometryDatabase* GetGeometryDatabase()
{
    return s_DocumentDatabase.Get();
}

GeometryDatabase* CreateDocumentGeometryDatabase()
{
    s_DocumentDatabase = new GeometryDatabase();
    // Points come from outside the library only while there is a document to add them to.
    SetAddPointHandler(&AddPointToDocument);
    SetUnitSystemHost(&GetDocumentUnitSystemHost());
    // A new document starts with the default styles.
    SetDefaultStyles(true);
    ConnectDocumentStyles(true);
    return s_DocumentDatabase.Get();
}

void ReleaseDocumentGeometryDatabase()
{
    SetAddPointHandler(nullptr);
    SetUnitSystemHost(nullptr);
    ConnectDocumentStyles(false);
    s_DocumentDatabase.Reset();
}
