/*
 * Copies orientation values between script objects and plain records in both directions, and
 * registers the two script properties. No object keeps a link to the record it came from.
 */
#include "objects/CurveOrientationScript.h"

QOR_SCRIPTABLE_MEMBERS(CurveOrientation, QorScriptableBase)
{
    table.Property(L"flipped", &CurveOrientation::get_flipped, &CurveOrientation::put_flipped);
    table.Property(L"seam", &CurveOrientation::get_seam, &CurveOrientation::put_seam);
}

void GetOrientationList(QorList* list, std::vector<CurveOrientationData>& records)
{
    if (!list)
        return;
    // Elements of another type are skipped, so record i need not belong to element i. Three
    // elements with a foreign object in the middle give two records, and handing those two back to
    // SetOrientationList changes nothing, since 3 != 2.
    for (const QorVariant& item : list->Items())
        if (auto* orientation = dynamic_cast<CurveOrientation*>(item.ToObject()))
            records.push_back(orientation->GetData());
}

void SetOrientationList(QorList* list, const std::vector<CurveOrientationData>& records)
{
    if (!list || list->Items().empty() || list->Items().size() != records.size())
        return;
    for (size_t i = 0; i < records.size(); ++i)
        if (auto* orientation = dynamic_cast<CurveOrientation*>(list->Items()[i].ToObject()))
            orientation->SetData(records[i]);
}

QorList* CreateOrientationList(const std::vector<CurveOrientationData>& records)
{
    QorList* list = CreateList();
    for (const CurveOrientationData& record : records)
        list->Items().emplace_back(static_cast<QorScriptable*>(new CurveOrientation(record)));
    return list;
}

void CreateOrientationList(const std::vector<CurveOrientationData>& records, CRefPtr<QorList>& list)
{
    list = CreateOrientationList(records);
}
