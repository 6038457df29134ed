#include "database/GeometryDatabase.h"
#include "database/UndoManager.h"
#include "database/UndoUnits.h"

void UnitSystemUndoUnit::Exec()
{
    GeometryDatabase* database = GetGeometryDatabase();
    if (!database)
        return;
    AddUnitSystemUndoUnit(database->GetUnitSystem());
    database->SetUnitSystem(static_cast<UnitSystem_Type>(m_Units),
                            static_cast<DistanceDisplay_Type>(database->GetDistanceDisplay()));
}

void AddUnitSystemUndoUnit(int32_t units)
{
    GetUndoManager().AddUndoUnit(new UnitSystemUndoUnit(units));
}
