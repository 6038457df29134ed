/*
 * Turns a subclass's cross sections into one skinned B-spline surface. CreateRailSweep checks the
 * rail parameters, gets the sections from SweepProfile, copies them into NLib records, makes the
 * records compatible and skins them over the parameters. The records live in a workspace that must
 * be opened before the first one is made and stay open until the surface record has been
 * converted.
 */
#include "platform/kernel/IwSurfaceSweeper.h"

#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwBSplineSurface.h"
#include "platform/kernel/NLib.h"

#include <algorithm>
#include <functional>
#include <memory>

namespace
{
// Clamped knots across the sections by averaging their parameters.
std::vector<double> AveragedKnots(const std::vector<double>& parameters, long degree)
{
    const long count = static_cast<long>(parameters.size());
    std::vector<double> knots(degree + 1, parameters.front());
    // With parameters 0, 1, 2, 3, 4 and degree 3 the single inner knot is (1 + 2 + 3) / 3 = 2,
    // giving 0 0 0 0 2 4 4 4 4: nine knots, the count 5 + 3 + 1 that five sections need.
    for (long j = 1; j < count - degree; ++j)
    {
        double sum = 0;
        for (long i = j; i < j + degree; ++i)
            sum += parameters[i];
        knots.push_back(sum / degree);
    }
    knots.insert(knots.end(), degree + 1, parameters.back());
    return knots;
}
} // namespace

IwStatus IwSurfaceSweeper::CreateRailSweep(IwContext& context, IwBSplineSurface*& surface)
{
    surface = nullptr;
    if (m_parameters.size() < 2 ||
        std::adjacent_find(m_parameters.begin(), m_parameters.end(), std::greater_equal<double>()) != m_parameters.end())
        return IW_ERR_GENERAL;
    std::vector<IwBSplineCurve*> made;
    const IwStatus status = SweepProfile(context, m_parameters, made);
    // Ownership is taken before the status is looked at, so sections handed over by a failed call
    // are deleted too.
    std::vector<std::unique_ptr<IwBSplineCurve>> sections(made.begin(), made.end());
    if (status != IW_SUCCESS || sections.size() != m_parameters.size() ||
        std::any_of(sections.begin(), sections.end(), [](const auto& s) { return !s; }))
        return IW_ERR_GENERAL;
    const IwExtent1d interval = sections.front()->GetNaturalInterval();
    for (const auto& section : sections)
        if (section->GetNaturalInterval() != interval)
            return IW_ERR_GENERAL;

    NLibWorkspace workspace;
    N_inurbs(workspace);
    // Closes the workspace on every return below, early failures included.
    struct End
    {
        NLibWorkspace& workspace;
        ~End() { N_enurbs(workspace); }
    } end{workspace};
    std::vector<NLibCurve*> compatible;
    for (const auto& section : sections)
    {
        IwTArray<double> knots;
        section->GetKnots(knots);
        NLibCurve* record = S_getcur(workspace, section->GetControlPointCount(), section->GetDegree(),
                                     static_cast<long>(knots.GetSize()));
        if (!record || U_curcop(*section, *record) != 0)
            return IW_ERR_GENERAL;
        compatible.push_back(record);
    }
    if (N_tooacc(workspace, compatible, 0) != 0)
        return IW_ERR_GENERAL;
    // Two sections give degree 1 and three give degree 2, as a degree needs at least one section
    // more than itself.
    const long degree = std::min<long>(3, static_cast<long>(m_parameters.size()) - 1);
    NLibSurface* record = nullptr;
    if (N_ascgsu(workspace, std::vector<const NLibCurve*>(compatible.begin(), compatible.end()), m_parameters,
                 AveragedKnots(m_parameters, degree), degree, 2, record) != 0 ||
        !record)
        return IW_ERR_GENERAL;
    surface = IwBSplineSurface::CreateFromRecord(context, *record);
    return surface ? IW_SUCCESS : IW_ERR_GENERAL;
}
