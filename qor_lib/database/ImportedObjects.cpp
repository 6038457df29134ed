#include "database/ImportedObjects.h"

#include "database/DocumentFileServices.h"
#include "database/GeometryDatabase.h"

void PostProcessImportedObjects(LoadMethod_Type method, ObjectRefList& objects, ObjectRefList* out,
                                const UnitSystem_Type* fileUnits)
{
    GeometryDatabase* database = GetGeometryDatabase();
    if (!database)
        return;
    const bool open = method == LoadMethod_Open;
    if (fileUnits && open)
    {
        const bool feetAndInches = (*fileUnits == UnitSystem_Inches || *fileUnits == UnitSystem_Feet) &&
                                   database->GetDefaultDistanceDisplay() == DistanceDisplay_FeetAndInches;
        database->SetUnitSystem(*fileUnits,
                                feetAndInches ? DistanceDisplay_FeetAndInches : DistanceDisplay_Decimal);
    }
    else if (fileUnits && database->GetScaleOnImportDifferentUnits() &&
             database->GetUnitSystem() != UnitSystem_None)
    {
        const double factor = GetUnitSystemChangeScaleFactor(
            *fileUnits, static_cast<UnitSystem_Type>(database->GetUnitSystem()));
        if (factor != 1)
        {
            BaseMatrix<double> scale, inverse;
            for (int i = 0; i < 3; ++i)
            {
                scale.m[i][i] = factor;
                inverse.m[i][i] = 1 / factor;
            }
            for (CRefPtr<GeomObjectBase>& object : objects)
            {
                CRefPtr<GeomObjectBase> scaled;
                if (object)
                    object->Transform(scale, inverse, 0, scaled);
                object = scaled;
            }
        }
    }
    for (const CRefPtr<GeomObjectBase>& object : objects)
    {
        if (!object)
            continue;
        if (method == LoadMethod_Import)
            object->SetSelected(true);
        database->AddObject(object);
    }
    if (open && GetDocumentFileServices().fitViewsToGeometry)
        GetDocumentFileServices().fitViewsToGeometry();
    if (out)
        out->swap(objects);
}
