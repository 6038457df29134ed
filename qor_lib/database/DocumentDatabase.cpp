// The document's one geometry database: made by the root script object while the document is built and
// released when the document is taken down.  The database also serves the document objects below it
// (revision, lookup by id) and the library's AddPoint entry.

#include "database/GeometryDatabase.h"
#include "database/Selection.h"
#include "database/Styles.h"
#include "database/VisibleObjectCaches.h"
#include "objects/ObjectServices.h"
#include "objects/PointObject.h"
#include "runtime/AddPoint.h"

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
    // Revisions count afresh in a new database: a static revision left from an earlier one would take the
    // new document's first objects for static ones.
    SetStaticObjectRevisionValue(0);
    GetStaticObjectCache().Invalidate();
    GetDynamicObjectCache().Invalidate();
    // Points come from outside the library only while there is a document to add them to.
    SetAddPointHandler(&AddPointToDocument);
    SetUnitSystemHost(&GetDocumentUnitSystemHost());
    // A new document starts with the default styles.
    SetDefaultStyles(true);
    ConnectDocumentStyles(true);
    return s_DocumentDatabase.Get();
}

void ShutdownDocumentGeometryDatabase()
{
    if (GeometryDatabase* database = GetGeometryDatabase())
        database->Shutdown();
    ShutdownSelection();
    ReleaseDocumentGeometryDatabase();
}

void ReleaseDocumentGeometryDatabase()
{
    SetAddPointHandler(nullptr);
    SetUnitSystemHost(nullptr);
    ConnectDocumentStyles(false);
    s_DocumentDatabase.Reset();
}
