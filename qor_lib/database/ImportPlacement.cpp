#include "database/ImportPlacement.h"

#include "database/GeometryDatabase.h"

ImportPlacementServices& GetImportPlacementServices()
{
    static ImportPlacementServices* services = new ImportPlacementServices;
    return *services;
}

bool OrientImportedObjects(size_t styleCountBefore, ObjectRefList& objects,
                           const BaseParamPlane<double>& sourceFrame)
{
    const ImportPlacementServices& services = GetImportPlacementServices();
    auto dropNewStyles = [&]
    {
        if (services.truncateStyles)
            services.truncateStyles(styleCountBefore);
    };
    if (objects.empty())
    {
        dropNewStyles();
        return false;
    }

    std::vector<GeomObjectBase*> given;
    for (const CRefPtr<GeomObjectBase>& object : objects)
        if (object)
            given.push_back(object);
    const PlacementOutcome outcome =
        services.placeObjects ? services.placeObjects(given, sourceFrame) : PlacementOutcome::NotAvailable;
    if (outcome == PlacementOutcome::DoneBeforePick && services.untickCommandRepeat)
        services.untickCommandRepeat();

    // The originals go in every case: on success the placed copies stand for them.
    if (GeometryDatabase* database = GetGeometryDatabase())
        for (GeomObjectBase* object : given)
            if (object->GetObjectDatabaseState() == ObjectDatabaseState_InDatabase)
                database->RemoveObject(object);

    const bool placed = outcome == PlacementOutcome::Placed;
    if (!placed)
        dropNewStyles();
    return placed;
}
