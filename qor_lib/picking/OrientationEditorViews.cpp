/*
 * Connects the orientation editor to the viewports through two services and a set of sprites. The
 * static initializer registers the hit test and the seam drag with the editor's service table. The
 * sprites hold no positions of their own: they read the editor's seam list when asked for
 * coordinates, so a moved seam needs no new sprite.
 */
#include "picking/OrientationEditorViews.h"

#include "commands/WaitableObject.h"
#include "database/DisplayExtras.h"
#include "database/SelectionSettings.h"
#include "objects/OrientationEditor.h"
#include "objects/PointObject.h"
#include "picking/PointPicker.h"
#include "render/HitTestMap.h"
#include "render/Textures.h"
#include "runtime/Matrix.h"
#include "views/ActiveViewport.h"
#include "views/View.h"
#include "views/Viewport.h"

#include <limits>

namespace
{
class SeamSprite : public Sprite
{
public:
    SeamSprite(const OrientationEditor& editor, size_t index)
        : Sprite(L"Point.png"), m_Editor(editor), m_Index(index)
    {
    }

    bool GetScreenCoordinates(const View& view, const BaseMatrix<double>* transform,
                              BasePoint2D<double>& screenPoint) const override
    {
        // The index is checked on each call because the editor's seam list may be shorter than the
        // number of sprites made for it. Returning false leaves the marker without a screen
        // position.
        const std::vector<BasePoint3D<double>>& seams = m_Editor.SeamPoints();
        if (m_Index >= seams.size() || m_Editor.IsSeamPointHidden(m_Index))
            return false;
        const BasePoint3D<double> seam = transform ? transform->TransformNoW(seams[m_Index]) : seams[m_Index];
        return view.ProjectPointToScreenCheckPerspective(seam, screenPoint);
    }

private:
    const OrientationEditor& m_Editor;
    size_t m_Index;
};

// The seam marker nearest to the pixel within the selection radius, else the nearest section.
OrientationHit HitTest(const OrientationEditor& editor, int viewportNumber, int x, int y)
{
    const Viewport* viewport = GetNumberedViewport(viewportNumber);
    if (!viewport)
        return {};
    const View& view = viewport->GetView();
    const double radius = GetSelectionSettings().hitTestRadius;
    OrientationHit hit;
    // Distances are compared as squares, which spares the root: a radius of 12 gives a limit of
    // 144. The comparison is strict, so of two equally near seams the lower index wins.
    double best = radius * radius;
    const std::vector<BasePoint3D<double>>& seams = editor.SeamPoints();
    for (size_t i = 0; i < seams.size(); ++i)
    {
        BasePoint2D<double> screen;
        if (editor.IsSeamPointHidden(i) || !view.ProjectPointToScreenCheckPerspective(seams[i], screen))
            continue;
        const double dx = screen.x - x, dy = screen.y - y;
        if (const double d = dx * dx + dy * dy; d < best)
        {
            best = d;
            hit = {OrientationHit::SeamPoint, i};
        }
    }
    // A seam lies on its section, so it has to be settled first; otherwise the curve beneath would
    // take the hit.
    if (hit.kind != OrientationHit::Nothing)
        return hit;
    const std::vector<CRefPtr<Curve>>& curves = editor.GetCurves();
    const GeomObjectBase* section = HitTestPointsAndCurves(viewport, {double(x), double(y)}, curves, {}, nullptr);
    for (size_t i = 0; section && i < curves.size(); ++i)
        if (curves[i].Get() == section)
            return {OrientationHit::Section, i};
    return {};
}

// The seam follows the pointer along the section until the button is released.
bool PickPointOnCurve(const Curve* curve, double& parameter, BasePoint3D<double>& point)
{
    const CRefPtr<PointPicker> picker(CreatePointPicker());
    picker->finishOnMouseUp = true;
    picker->RestrictToObject(const_cast<Curve*>(curve));
    // On a false return neither output has been written.
    if (!picker->WaitForEvent() || picker->GetEventState() != WaitableEvent_Finished)
        return false;
    point = picker->pt;
    // The parameter is derived from the picked point, so that the two outputs describe the same
    // place on the curve.
    parameter = curve->GetClosestPoint(point);
    return true;
}

[[maybe_unused]] const bool s_Installed = []
{
    OrientationEditorServices& services = GetOrientationEditorServices();
    services.hitTest = &HitTest;
    services.pickPointOnCurve = &PickPointOnCurve;
    return true;
}();
} // namespace

SeamMarkers::SeamMarkers(const OrientationEditor& editor, size_t sections)
{
    for (size_t i = 0; i < sections; ++i)
    {
        m_Sprites.push_back(std::make_shared<SeamSprite>(editor, i));
        AddSprite(m_Sprites.back());
    }
}

SeamMarkers::~SeamMarkers()
{
    // The display shares ownership of the sprites, and each refers to the editor, so they must be
    // taken out here before the editor goes away.
    for (const std::shared_ptr<Sprite>& sprite : m_Sprites)
        RemoveSprite(sprite);
}
