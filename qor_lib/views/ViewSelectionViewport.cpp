/*
 * Answers camera queries from the stored view, converting its line data to a matrix only when the
 * view's revision has moved on.
 */
#include "views/ViewSelectionViewport.h"

void ViewSelectionViewport::SetView(const View& view)
{
    m_View = view;
    // The new view may carry the old one's revision number, so the cached matrix is disowned here.
    m_LineDrawRevision = 0;
}

const BaseMatrix<double>& ViewSelectionViewport::GetLineDrawMatrix() const
{
    if (m_LineDrawRevision != m_View.Revision)
    {
        m_LineDraw = m_View.LineData.ToMatrix();
        m_LineDrawRevision = m_View.Revision;
    }
    return m_LineDraw;
}

bool ViewSelectionViewport::IsInFrontOfEye(const BasePoint3D<double>& point, double margin) const
{
    return !m_View.Perspective || (point - m_View.Camera).Dot(m_View.Direction) > margin;
}

void ViewSelectionViewport::CreateScreenRay(double x, double y, BasePoint3D<double>& origin,
                                            BasePoint3D<double>& direction) const
{
    m_View.CreateScreenRay(x, y, origin, direction);
}
