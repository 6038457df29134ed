#pragma once

// The camera side of a viewport's selection interface, answered from a View: projections, size, the eye
// plane and pick rays.  Viewports derive from it and add their mouse waits and repainting.

#include "database/SelectionViewport.h"
#include "views/View.h"

class ViewSelectionViewport : public SelectionViewport
{
public:
    const View& GetView() const { return m_View; }
    // The camera itself, to be changed in place; the line-drawing matrix follows its revision.
    View& GetView() { return m_View; }
    // Replaces the camera.
    void SetView(const View& view);

    const ViewProjection& GetProjection() const override { return m_View; }
    const BaseMatrix<double>& GetLineDrawMatrix() const override;
    int GetWidth() const override { return int(m_View.ScreenWidth); }
    int GetHeight() const override { return int(m_View.ScreenHeight); }
    bool IsInFrontOfEye(const BasePoint3D<double>& point, double margin) const override;
    void CreateScreenRay(double x, double y, BasePoint3D<double>& origin,
                         BasePoint3D<double>& direction) const override;

private:
    View m_View;
    mutable BaseMatrix<double> m_LineDraw;
    // The view revision the matrix was made for; 0 for none.
    mutable uint64_t m_LineDrawRevision = 0;
};
