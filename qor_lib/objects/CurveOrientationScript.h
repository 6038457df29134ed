#pragma once

// The script form of one section's orientation record, and the conversions between script lists of
// such objects (as surface factories keep them in an input) and records.  Main thread, like all script
// objects.

#include "objects/CurveOrientation.h"
#include "script/List.h"

class CurveOrientation : public QorScriptableBase
{
    QOR_SCRIPTABLE_CLASS(CurveOrientation)
public:
    explicit CurveOrientation(const CurveOrientationData& data = {}) : m_Data(data) {}

    const CurveOrientationData& GetData() const { return m_Data; }
    void SetData(const CurveOrientationData& data) { m_Data = data; }

    QorVariant get_flipped() { return m_Data.flipped; }
    void put_flipped(QorVariant& value) { m_Data.flipped = value.ToBool(); }
    QorVariant get_seam() { return m_Data.seam; }
    void put_seam(QorVariant& value) { m_Data.seam = value.ToDouble(); }

private:
    CurveOrientationData m_Data;
};

// Appends the record of every element that is a CurveOrientation; nothing for a null list.
void GetOrientationList(QorList* list, std::vector<CurveOrientationData>& records);
// Element i (when a CurveOrientation) takes record i, only when the list is exactly as long as the records.
void SetOrientationList(QorList* list, const std::vector<CurveOrientationData>& records);
// A new list (count 0) with a new CurveOrientation per record.
QorList* CreateOrientationList(const std::vector<CurveOrientationData>& records);
// The same, held by the reference (its previous list released).
void CreateOrientationList(const std::vector<CurveOrientationData>& records, CRefPtr<QorList>& list);
