#include "runtime/ActiveCPlane.h"

#include <atomic>

namespace
{

std::atomic<ActiveCPlaneProvider> s_Provider{nullptr};

} // namespace

void SetActiveCPlaneProvider(ActiveCPlaneProvider provider)
{
    s_Provider.store(provider);
}

BaseParamPlane<double> GetActiveCPlane()
{
    const ActiveCPlaneProvider provider = s_Provider.load();
    return provider ? provider() : c_WorldPlane;
}
