#pragma once

// A curve made of curves joined end to end, each keeping its own identity and
// parameterization. It owns its curves. The operations on the whole (offsets
// with trimmed corners) arrive with the commands that call them.

#include "platform/kernel/IwObject.h"
#include "platform/kernel/IwTArray.h"

#include <memory>
#include <vector>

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

private:
    long m_dimension;
    std::vector<std::unique_ptr<IwCurve>> m_curves;
    bool m_closed;
    std::vector<long> m_flags;
    std::vector<double> m_parameters;
};
