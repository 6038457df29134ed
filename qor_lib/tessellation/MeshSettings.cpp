#include "tessellation/MeshSettings.h"

#include <mutex>

namespace
{
std::mutex s_MeshSettingsMutex;
double s_TrimAngleDegrees = 10;
double s_SrfAngleDegrees = 10;
bool s_DoDetailedInflections = false;
bool s_DegradeLargeSurfaces = true;
} // namespace

void SetMeshSettings(double trimAngleDegrees, double srfAngleDegrees, bool doDetailedInflections)
{
    std::lock_guard lock(s_MeshSettingsMutex);
    s_TrimAngleDegrees = trimAngleDegrees;
    s_SrfAngleDegrees = srfAngleDegrees;
    s_DoDetailedInflections = doDetailedInflections;
    s_DegradeLargeSurfaces = true;
}

void SetMeshSettings(const MeshSettings& settings)
{
    std::lock_guard lock(s_MeshSettingsMutex);
    s_TrimAngleDegrees = settings.trimAngleDegrees;
    s_SrfAngleDegrees = settings.srfAngleDegrees;
    s_DoDetailedInflections = settings.doDetailedInflections;
    s_DegradeLargeSurfaces = settings.degradeLargeSurfaces;
}

void GetMeshSettings(MeshSettings& settings)
{
    std::lock_guard lock(s_MeshSettingsMutex);
    settings.trimAngleDegrees = s_TrimAngleDegrees;
    settings.srfAngleDegrees = s_SrfAngleDegrees;
    settings.doDetailedInflections = s_DoDetailedInflections;
    settings.degradeLargeSurfaces = s_DegradeLargeSurfaces;
}
