#pragma once

// The display mesh settings: a few process-wide values behind one mutex, copied
// whole at the start of every face so that a face never sees a mixed set.

struct MeshSettings
{
    // Angle limit for linearising trim curves.
    double trimAngleDegrees = 10;
    // Angle limit for the turning of the surface within one cell.
    double srfAngleDegrees = 10;
    // Also split cells whose boundary control polygons show an inflection.
    bool doDetailedInflections = false;
    // Coarsen surfaces with very many control points.
    bool degradeLargeSurfaces = true;
};

// cos 10°: ears with an angle closer than this to 0° or 180° are slivers.
inline constexpr double c_Cos10Degrees = 0.984807753012208;

// The view settings' form: both angles and the inflection flag; large surfaces
// are always coarsened afterwards.
void SetMeshSettings(double trimAngleDegrees, double srfAngleDegrees, bool doDetailedInflections);
// The record form (settings received with a command-processor request).
void SetMeshSettings(const MeshSettings& settings);
void GetMeshSettings(MeshSettings& settings);
