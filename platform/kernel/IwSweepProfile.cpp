/*
 * Builds a profile's two rail stretches as ascending intervals: with previous 0, own 5 and next 3,
 * the second becomes [3, 5] and an error is reported, but construction goes on.
 */
#include "platform/kernel/IwSweepProfile.h"

#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwErrors.h"

#include <utility>

namespace
{
IwExtent1d AscendingStretch(double from, double to)
{
    if (from > to)
    {
        iwos_ErrorMessage(IW_ERR_GENERAL, __FILE__, __LINE__, "sweep profile stretch reversed; ends swapped");
        std::swap(from, to);
    }
    return {from, to};
}
} // namespace

IwSweepProfile::IwSweepProfile(IwContext& context, IwBSplineCurve* curve, double previous, double own, double next)
    : IwObject(context), m_curve(curve), m_parameter(own), m_before(AscendingStretch(previous, own)),
      m_after(AscendingStretch(own, next))
{
}

// Defined here because the unique_ptr member needs the complete curve type to delete it.
IwSweepProfile::~IwSweepProfile() = default;
