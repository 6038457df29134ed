/*
 * After Initialize, the picker's callback drives the label: each call reads the picker's snaps and
 * either moves and shows the label point or hides it. The point object is created at the first
 * show and kept while hidden; RemoveLabel, which the destructor runs, takes it out of the
 * database.
 */
#include "picking/DragLabel.h"

#include "database/GeometryDatabase.h"
#include "objects/PointObject.h"
#include "picking/PointPicker.h"

DragLabel::~DragLabel()
{
    RemoveLabel();
    m_Callback.Reset();
    m_Picker.Reset();
}

void DragLabel::Initialize(const std::wstring& text, PointPicker* picker)
{
    if (!picker || text.empty())
        return;
    m_Text = text;
    m_Picker = picker;
    m_Callback = new Thunk(this, m_LifeToken, &DragLabel::CallbackFunc);
    picker->BindFunc(m_Callback.Get());
}

void DragLabel::CallbackFunc(PointPicker* picker)
{
    const std::vector<OsnapPoint>& snaps = picker->osnaps;
    const bool alongStraightSnap =
        picker->singleOnSnapStraight && snaps.size() == 1 && IsOnObjectSnapType(snaps.front().kind);
    // An active snapOffStraightLine shows the label whatever the snap list holds.
    if (picker->snapOffStraightLine || alongStraightSnap || snaps.empty())
        ShowLabel(picker->pt);
    else
        HideLabel();
}

void DragLabel::ShowLabel(const BasePoint3D<double>& point)
{
    if (m_LabelPoint)
    {
        m_LabelPoint->SetPoint(point);
        m_LabelPoint->SetHidden(false);
        return;
    }
    // With no database nothing is created, so the next show tries again.
    GeometryDatabase* database = GetGeometryDatabase();
    if (!database)
        return;
    m_LabelPoint = CreateLabelPointObject(point, m_Text);
    // Never picked or snapped to.
    m_LabelPoint->SetHitTest(false);
    m_LabelPoint->SetLabel(m_Text, c_LabelCode);
    database->AddObject(m_LabelPoint.Get());
}

void DragLabel::HideLabel()
{
    if (m_LabelPoint)
        m_LabelPoint->SetHidden(true);
}

void DragLabel::RemoveLabel()
{
    if (!m_LabelPoint)
        return;
    if (GeometryDatabase* database = GetGeometryDatabase())
        database->RemoveObject(m_LabelPoint.Get());
    m_LabelPoint.Reset();
}
