#include "views/CommandProcessorCPlane.h"

#include "runtime/ActiveCPlane.h"

namespace
{
// Written and read on the processor's one calculating thread.
BaseParamPlane<double> s_CommandProcessorActiveCPlane;

BaseParamPlane<double> CommandProcessorActiveCPlane()
{
    return s_CommandProcessorActiveCPlane;
}
} // namespace

void SetCommandProcessorActiveCPlane(const BaseParamPlane<double>& plane)
{
    s_CommandProcessorActiveCPlane = plane;
    SetActiveCPlaneProvider(&CommandProcessorActiveCPlane);
}
