/*
 * Builds a chain that takes over raw curve pointers and deletes the curves when it ends.
 */
#include "platform/kernel/IwCompositeCurve.h"

#include "platform/kernel/IwCurve.h"

IwCompositeCurve::IwCompositeCurve(IwContext& context, long dimension, const IwTArray<IwCurve*>& curves,
                                   bool closed, std::vector<long> flags, std::vector<double> parameters)
    : IwObject(context), m_dimension(dimension), m_closed(closed), m_flags(std::move(flags)),
      m_parameters(std::move(parameters))
{
    for (std::size_t i = 0; i < curves.GetSize(); ++i)
        m_curves.emplace_back(curves[i]);
}

// Defaulted here because deleting the curves needs IwCurve complete, and the header only
// forward-declares it.
IwCompositeCurve::~IwCompositeCurve() = default;
