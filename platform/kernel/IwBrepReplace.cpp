#include "platform/kernel/IwBrep.h"

#include "platform/kernel/IwCurve.h"
#include "platform/kernel/IwSurface.h"
#include "platform/kernel/occt/OcctConvert.h"
#include "platform/kernel/occt/OcctLentShape.h"

void IwBrep::ReplaceContents(IwBrep& other)
{
    if (&other == this)
        return;
    // A shape still current for the other B-rep's records stands for them here too: an operation that
    // checked its result does not convert it again. Its geometry revision stays, so that geometry
    // changed since is still found.
    // What a copy's original knew of the edges' curves follows the records the same way, and so do the
    // continuities the records were made with, and what a copy's original lent it.
    std::shared_ptr<const IwOcctShape> shape;
    std::shared_ptr<const IwEdgesAsGiven> asGiven;
    std::shared_ptr<const IwEdgeContinuities> continuities;
    std::shared_ptr<const IwOcctLender> lender;
    {
        std::lock_guard<std::mutex> lock(other.m_shapeLock);
        if (other.m_shape && other.m_shape->revision == other.m_revision)
            shape = std::move(other.m_shape);
        if (other.m_edgesAsGiven && other.m_edgesAsGiven->revision == other.m_revision)
            asGiven = std::move(other.m_edgesAsGiven);
        if (other.m_continuities && other.m_continuities->revision == other.m_revision)
            continuities = std::move(other.m_continuities);
        if (other.m_lender && other.m_lender->revision == other.m_revision)
            lender = std::move(other.m_lender);
        other.m_shape.reset();
        other.m_edgesAsGiven.reset();
        other.m_continuities.reset();
        other.m_lender.reset();
    }
    // Uses go before what they use, as in the destructor.
    while (!m_records.empty())
        m_records.pop_back();
    m_surfaces.clear();
    m_curves.clear();

    // Every record of this B-rep has ended, so its arena can go; the moved records keep theirs. The other
    // B-rep is left its one region in a block of that region's size: the arena's usual first block is a
    // large request, which makes the allocator first gather up every small piece freed since the last one.
    m_arena = std::move(other.m_arena);
    m_arenaBytes = other.m_arenaBytes;
    other.m_arena = std::make_unique<std::pmr::monotonic_buffer_resource>(sizeof(IwRegion));
    other.m_arenaBytes = 0;
    m_records = std::move(other.m_records);
    m_surfaces = std::move(other.m_surfaces);
    m_curves = std::move(other.m_curves);
    m_regions = std::move(other.m_regions);
    m_faces = std::move(other.m_faces);
    m_edges = std::move(other.m_edges);
    m_vertices = std::move(other.m_vertices);
    m_cfaces = std::move(other.m_cfaces);
    for (const Record& record : m_records)
        record->m_brep = this;
    for (const auto& surface : m_surfaces)
        surface->m_adoptedBy = this;
    for (const auto& curve : m_curves)
        curve->m_adoptedBy = this;
    Changed();
    {
        std::lock_guard<std::mutex> lock(m_shapeLock);
        m_shape = std::move(shape);
        if (m_shape)
            m_shape->revision = m_revision;
        m_edgesAsGiven = std::move(asGiven);
        if (m_edgesAsGiven)
            m_edgesAsGiven->revision = m_revision;
        m_continuities = std::move(continuities);
        if (m_continuities)
            m_continuities->revision = m_revision;
        m_lender = std::move(lender);
        if (m_lender)
            m_lender->revision = m_revision;
    }

    other.m_records.clear();
    other.m_surfaces.clear();
    other.m_curves.clear();
    other.m_regions.clear();
    other.m_faces.clear();
    other.m_edges.clear();
    other.m_vertices.clear();
    other.m_cfaces.clear();
    other.m_regions.push_back(other.Make<IwRegion>(true, false));
}
