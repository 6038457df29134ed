#pragma once

// A curve made of curves joined end to end, each keeping its own identity and
// parameterization. It owns its curves. The operations on the whole (offsets
// with trimmed corners) arrive with the commands that call them.

#include "platform/kernel/IwObject.h"
#include "platform/kernel/IwTArray.h"

#include <memory>
#include <vector>

class IwBSplineCurve;
class IwCurve;

class IwCompositeCurve : public IwObject
{
public:
    // Takes the curves over; the optional per-curve integers and parameters are
    // kept as given (empty for none).
    IwCompositeCurve(IwContext& context, long dimension, const IwTArray<IwCurve*>& curves, bool closed,
                     std::vector<long> flags = {}, std::vector<double> parameters = {});
    ~IwCompositeCurve() override;

    long GetDim() const { return m_dimension; }
    bool IsClosed() const { return m_closed; }
    std::size_t GetCurveCount() const { return m_curves.size(); }
    IwCurve* GetCurve(std::size_t index) const { return m_curves[index].get(); }
    const std::vector<long>& GetFlags() const { return m_flags; }
    const std::vector<double>& GetParameters() const { return m_parameters; }

    // The chain, lying in a plane across `normal`, offset in that plane by the distance to one side:
    // side 0 to the right of its direction looking against the normal (along direction × normal), side
    // 1 to the left; corners sharp (cornerType 0, neighbouring offsets extended to meet) or round (1,
    // arcs about the corner). With trim the offsets are trimmed where they meet and the loops where they
    // cross are cut away; without, each smooth piece keeps its whole offset, the gaps outside corners are
    // filled as above and the ends inside corners joined by lines, so the loops stay. A closed chain
    // gives closed outlines, an open chain open ones. The pieces are appended to `result` (the caller owns them);
    // 1001 when the chain does not lie in such a plane or the offset fails. Implemented in
    // IwCompositeCurveOffsets.cpp.
    IwStatus CreateTrimmedOffsets(IwContext& context, double tolerance, const IwVector3d& normal, long cornerType,
                                  long side, bool trim, double distance, IwTArray<IwBSplineCurve*>& result) const;

private:
    long m_dimension;
    std::vector<std::unique_ptr<IwCurve>> m_curves;
    bool m_closed;
    std::vector<long> m_flags;
    std::vector<double> m_parameters;
};
