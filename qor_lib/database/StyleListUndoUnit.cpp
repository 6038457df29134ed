#include "database/GeometryDatabase.h"
#include "database/Selection.h"
#include "database/StyleLinks.h"
#include "database/Styles.h"
#include "database/UndoManager.h"
#include "database/UndoUnits.h"

void StyleListUndoUnit::Exec()
{
    AddStyleListUndoUnit();
    std::vector<CRefPtr<ObjectStyle>> styles;
    if (UnserializeObjectStyles(styles, m_Styles))
    {
        GetObjectStyleManager().GetStyles().swap(styles);
        if (GetStyleLinks().invalidateStaticFaceColors)
            GetStyleLinks().invalidateStaticFaceColors();
    }
    IncrementGeometryDatabaseRevision();
    SelectionChange();
}

void AddStyleListUndoUnit()
{
    std::vector<uint8_t> blob;
    if (SerializeObjectStyles(GetObjectStyleManager().GetStyles(), blob))
        GetUndoManager().AddUndoUnit(new StyleListUndoUnit(std::move(blob)));
}

void UndoPrepareStyleEdit()
{
    AddStyleListUndoUnit();
    AddAllObjectsStateUndoUnit();
}
