/*
 * Draws a viewport's grid lines and axes in two stages. DrawGrid, reached through the pass links,
 * sets the line state and submits DrawGridCallback, which does the real work when the renderer
 * calls it. The callback takes its viewport from the frame state and its options from the frame
 * settings, has ProjectGrid refresh the float line buffers the viewport holds, and draws those.
 * The axes go last into the same batch and are projected afresh on each call, so they need no
 * cached state.
 */
#include "render/GridPass.h"

#include "platform/renderer/Renderer.h"
#include "render/FramePassLinks.h"
#include "render/FrameSettings.h"
#include "render/FrameState.h"
#include "render/LineDrawing.h"
#include "render/LineProjection.h"
#include "render/LineStyles.h"
#include "render/RenderBatchKinds.h"
#include "render/ShaderPrograms.h"
#include "views/ConstructionPlanes.h"
#include "views/ViewSettings.h"
#include "views/Viewport.h"

#include <cmath>
#include <vector>

namespace
{
using P3 = BasePoint3D<double>;

constexpr uint32_t c_AxisGrey = 0xB5BABF;
// The viewport's grid pass state: the projected minor and accented line counts and the camera revision
// they were projected at.
constexpr int c_MinorCount = 0, c_AccentedCount = 1, c_Revision = 2;

FrameState& Frame()
{
    return GetFrameState();
}

// Grid colours are opaque, in the vertex order.
uint32_t Opaque(uint32_t rgb)
{
    // The mask drops whatever is in the top byte, so 0x80112233 and 0x00112233 give the same
    // opaque colour.
    return SwapRedBlue(rgb & 0xFFFFFF) | 0xFF000000;
}

LineTextureCoordinates Style(float width, int style)
{
    LineTextureCoordinates coordinates;
    GetLineTextureCoordinates(width, style, coordinates);
    return coordinates;
}

void ProjectGrid(Viewport& viewport, const View& world)
{
    uint64_t* state = viewport.GetGridPassState();
    // The float lines hold for one camera revision. DrawGridCallback resets the stored revision to
    // 0 after creating a grid, which makes this test fail and the new lines get projected.
    if (state[c_Revision] == world.Revision)
        return;
    const std::vector<BaseLine3D<double>>& minor = viewport.GetGridLines();
    const std::vector<BaseLine3D<double>>& accented = viewport.GetAccentedGridLines();
    std::vector<BaseLine3D<float>>& minorOut = viewport.GetGridLinesFloat();
    std::vector<BaseLine3D<float>>& accentedOut = viewport.GetAccentedGridLinesFloat();
    // Sized for the case that every line survives; the projection reports through the state how
    // many entries it filled, and only that many are drawn.
    minorOut.resize(minor.size());
    accentedOut.resize(accented.size());
    ProjectLinesToPixelClipSpaceBackPlane(world, BackPlane_Back, minor.size(), minor.data(), minorOut.data(),
                                          state[c_MinorCount]);
    ProjectLinesToPixelClipSpaceBackPlane(world, BackPlane_Back, accented.size(), accented.data(),
                                          accentedOut.data(), state[c_AccentedCount]);
    // Stored last, once both counts and both buffers belong to this revision.
    state[c_Revision] = world.Revision;
}

void DrawGridCallback()
{
    const GridDrawSettings& settings = GetFrameSettings().grid;
    Viewport* viewport = Frame().renderViewport;
    if (!viewport || (!settings.showGrid && !settings.showGridAxes))
        return;
    const bool is3D = viewport->GetType() == Viewport_3D;
    if (settings.showGridInOrthoViewsOnly && is3D)
        return;
    // The grid lines are world coordinates: a copy of the world view projects them, leaving the frame's own
    // as the other passes expect it.
    View world = Frame().originalView;
    // Needed on every call, not just when the grid is reprojected, because the axes and the
    // drawing calls use this view too.
    world.CalculatePixelClipSpaceMatrix(0);
    if (viewport->GetGridLines().empty() && viewport->GetAccentedGridLines().empty())
    {
        viewport->CreateGrid();
        viewport->GetGridPassState()[c_Revision] = 0;
    }
    ProjectGrid(*viewport, world);

    LineRenderBatch batch(-1);
    if (settings.showGrid)
    {
        const uint64_t* state = viewport->GetGridPassState();
        DrawPixelClipSpaceLines(state[c_MinorCount], viewport->GetGridLinesFloat().data(), settings.lineWidth,
                                Opaque(settings.lineColor), Style(settings.lineWidth, settings.lineStyle), world,
                                batch);
        DrawPixelClipSpaceLines(state[c_AccentedCount], viewport->GetAccentedGridLinesFloat().data(),
                                settings.accentedLineWidth, Opaque(settings.accentedLineColor),
                                Style(settings.accentedLineWidth, settings.accentedLineStyle), world, batch);
    }
    if (!settings.showGridAxes)
        return;
    const GridSettings& grid = GetGridSettings();
    // The section count is capped before it is multiplied: 70 sections of size 2 reach 140 units
    // from the origin if the cap is at least 70.
    const double reach = std::min(grid.numSections, GridSettings::c_MaxNumSections) * grid.gridSize;
    const BaseParamPlane<double>& plane = viewport->GetCPlane();
    std::vector<BaseLine3D<double>> axes = {{plane.origin, plane.origin + plane.xaxis * reach},
                                            {plane.origin, plane.origin + plane.yaxis * reach}};
    // The old colour style has colours for two axes only, so it never gets a z axis.
    const bool zAxis = is3D && settings.showGridZAxisIn3DView && !settings.useOldStyleGridAxisColors;
    if (zAxis)
        axes.push_back({plane.origin, plane.origin + plane.zaxis * reach});
    const BaseParamPlane<double> global = GetGlobalCPlaneForViewport(viewport);
    const LineTextureCoordinates style = Style(settings.accentedLineWidth, settings.accentedLineStyle);
    for (size_t i = 0; i < axes.size(); ++i)
    {
        BaseLine3D<float> projected;
        uint64_t count = 0;
        ProjectLinesToPixelClipSpaceBackPlane(world, BackPlane_Back, 1, &axes[i], &projected, count);
        // Nothing of this axis is left after projection, so there is no line to draw.
        if (count == 0)
            continue;
        // The old style colours by position in the list, so x must stay first. The other style
        // colours by direction: a construction plane whose x axis runs along the global y axis
        // shows it in the y colour.
        const uint32_t colour = settings.useOldStyleGridAxisColors
                                    ? (i == 0 ? settings.xAxisColor : settings.yAxisColor)
                                    : GetGridAxisColor(global, axes[i].end - axes[i].start, settings);
        DrawPixelClipSpaceLines(1, &projected, settings.accentedLineWidth, Opaque(colour), style, world, batch);
    }
}

// Initialising this constant is what installs the pass; the value itself carries nothing.
const bool s_Installed = []
{
    GetFramePassLinks().drawGrid = &DrawGrid;
    return true;
}();
} // namespace

// The absolute dot product makes opposite directions match the same axis. For unit plane axes, a
// direction 0.5 degrees off gives about 0.99996 and takes the axis colour, while one 2 degrees off
// gives about 0.9994 and falls through to grey.
uint32_t GetGridAxisColor(const BaseParamPlane<double>& globalPlane, const BasePoint3D<double>& direction,
                          const GridDrawSettings& settings)
{
    const P3 unit = direction.Normalized();
    const std::pair<const P3*, uint32_t> axes[] = {{&globalPlane.xaxis, settings.xAxisColor},
                                                   {&globalPlane.yaxis, settings.yAxisColor},
                                                   {&globalPlane.zaxis, settings.zAxisColor}};
    for (const auto& [axis, colour] : axes)
        if (std::abs(unit.Dot(*axis)) > c_CosOneDegree)
            return colour;
    return c_AxisGrey;
}

void DrawGrid()
{
    LineRenderBatch::SetRenderState(0);
    const float params[4] = {GetFrameSettings().useThinAntiAliasing ? 2.0f : 1.2f, 0, 0, 0};
    bgfx::setUniform(GetLineParamsUniform(), params);
    bgfx::submitDrawCallback(Frame().viewId, GetLineProgram(), &DrawGridCallback, false);
}
