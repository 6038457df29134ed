/*
 * Holds two per-thread values, a flag and a pointer to trace measures, which nested scopes set and
 * restore, and writes a shape's paced trims back into its B-rep. The outermost scope owns the
 * measures and inner ones share them. Outside a scope the readers give false and null.
 */
#include "platform/kernel/IwFileTrims.h"

#include "platform/kernel/IwBrep.h"
#include "platform/kernel/occt/OcctConvert.h"
#include "platform/kernel/occt/OcctOperation.h"
#include "platform/kernel/occt/OcctTraceMeasures.h"

#include <memory>

namespace
{
thread_local bool t_trimsAsFileStored = false;
thread_local OcctTraceMeasures* t_measures = nullptr;
} // namespace

IwFileTrimsScope::IwFileTrimsScope() : m_outer(t_trimsAsFileStored)
{
    t_trimsAsFileStored = true;
    if (!m_outer)
    {
        m_measures = std::make_unique<OcctTraceMeasures>();
        t_measures = m_measures.get();
    }
}

IwFileTrimsScope::~IwFileTrimsScope()
{
    // An inner scope puts back true, the outermost false, so scopes must end in reverse order of
    // their construction.
    t_trimsAsFileStored = m_outer;
    if (m_measures)
        t_measures = nullptr;
}

bool IwTrimsAsFileStored()
{
    return t_trimsAsFileStored;
}

OcctTraceMeasures* KeptTraceMeasures()
{
    return t_measures;
}

IwStatus IwKeepPacedTrims(IwBrep& brep)
{
    if (!CachedOcctShape(brep)->pacedTrims)
        return IW_EMPTY_RESULT;
    // The shape comes back as it is, its elements carrying their attributes to their new records.
    IwBrep* result = nullptr;
    const IwStatus status = RunOcctOperation(
        *brep.GetContext(), {&brep}, brep.GetTolerance(),
        [](const std::vector<TopoDS_Shape>& shapes, const IwShapeMap&, const Message_ProgressRange&) {
            return IwOcctRun{shapes.front(), {}};
        },
        result);
    // An empty result becomes an error here, because callers read IW_EMPTY_RESULT as no trim
    // paced.
    if (status != IW_SUCCESS)
        return status == IW_EMPTY_RESULT ? IW_ERR_GENERAL : status;
    std::unique_ptr<IwBrep> owned(result);
    brep.ReplaceContents(*result);
    return IW_SUCCESS;
}
