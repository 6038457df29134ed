#pragma once

// The camera side of a viewport's selection interface, answered from a View: projections, size, the eye
// plane and pick rays.  Viewports derive from it and add their mouse waits and repainting.

#include "database/SelectionViewport.h"
#include "views/View.h"

class ViewSelectionViewport : public SelectionViewport
{
public:
    const View& GetView() const { return m_View; }
    // Replaces the camera; the line-drawing matrix follows it.
    void SetView(const View& view);

    const ViewProjection& GetProjection() const override { return m_View; }
    const BaseMatrix<double>& GetLineDrawMatrix() const override { return m_LineDraw; }
    int GetWidth() const override { return int(m_View.ScreenWidth); }
    int GetHeight() const override { return int(m_View.ScreenHeight); }
    bool IsInFrontOfEye(const BasePoint3D<double>& point, double margin) const override;
    void CreateScreenRay(double x, double y, BasePoint3D<double>& origin,
                         BasePoint3D<double>& direction) const override;

private:
    View m_View;
    BaseMatrix<double> m_LineDraw;
};
