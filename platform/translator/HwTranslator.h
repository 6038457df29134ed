#pragma once

// The translator kit: IGES, STEP and SAT (ACIS text) files read into kernel objects and kernel objects
// written as IGES, STEP and SAT files, carrying names, colours, levels and blanked states in the attributes of HwAttributes.h.
// Every call answers HW_SUCCESS (1000); a writer that cannot write its file answers HW_FILE_NOT_WRITTEN
// (2004); a progress tracker that answers HW_STOP (2319) stops a read.

#include "platform/kernel/IwAttribute.h"
#include "platform/kernel/IwBase.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class IwBSplineCurve;
class IwBrep;
class IwContext;

constexpr long HW_SUCCESS = 1000;
constexpr long HW_FAILURE = 1001;
constexpr long HW_FILE_NOT_WRITTEN = 2004;
constexpr long HW_STOP = 2319;

// The kit's unit codes.
enum HwUnits : int
{
    HwUnits_Inches = 0,
    HwUnits_Millimeters = 1,
    HwUnits_Feet = 2,
    HwUnits_Miles = 3,
    HwUnits_Meters = 4,
    HwUnits_Kilometers = 5,
    HwUnits_Mils = 6,
    HwUnits_Micrometers = 7,
    HwUnits_Centimeters = 8,
    HwUnits_Microinches = 9,
    HwUnits_NotSpecified = 10,
};

// How many `to` make one `from`; 1 when either is not specified.
double ConversionFactor(HwUnits from, HwUnits to);

// A point that carries the kit's attributes.
class HwPoint : public IwAObject
{
public:
    HwPoint(IwContext& context, const IwPoint3d& point) : IwAObject(context), m_point(point) {}
    ~HwPoint() override { ReleaseAttributes(); }
    long GetType() const override { return IW_TYPE_HWPOINT; }
    bool IsKindOf(long type) const override { return type == IW_TYPE_HWPOINT || IwAObject::IsKindOf(type); }
    static constexpr long IW_TYPE_HWPOINT = 12960;
    IwPoint3d m_point;
};

// Polled while a file is read; HW_STOP stops the read.
class HwProgressTrackerInterface
{
public:
    virtual ~HwProgressTrackerInterface() = default;
    virtual long Heartbeat() = 0;
};

// One object of a file: its kind and the kernel objects it became, each with its attributes (the
// inherited ones of its assembly merged with its own) and placed by its instance's transform.
struct HwReadObject
{
    enum Kind
    {
        Point = 0,
        Curves = 2,
        Brep = 4,
    };
    Kind kind = Point;
    HwPoint* point = nullptr;
    std::vector<IwBSplineCurve*> curves;
    IwBrep* brep = nullptr;
};

struct HwReadResult
{
    // The file's length unit (not specified when the file names none) and the unit the objects came in.
    HwUnits fileUnits = HwUnits_NotSpecified;
    HwUnits objectUnits = HwUnits_NotSpecified;
    // Made in the context given to the reader; the caller owns them.
    std::vector<HwReadObject> objects;
};

// Chooses, from the file's unit, the unit the objects are wanted in (not specified: the file's).
using HwUnitsChoice = std::function<HwUnits(HwUnits fileUnits)>;

struct HwImportOptions
{
    // The least tolerance of the B-reps made (the model tolerance).
    double tolerance = 0.001;
    // Turns the file's +Y into +Z: (x, y, z) becomes (x, -z, y).
    bool yUpToZUp = false;
};

long HwTSLibIgesRead(const std::string& path, const HwImportOptions& options, HwProgressTrackerInterface* tracker,
                     IwContext& context, const HwUnitsChoice& units, HwReadResult& out);
long HwTSLibStepRead(const std::string& path, const HwImportOptions& options, HwProgressTrackerInterface* tracker,
                     IwContext& context, const HwUnitsChoice& units, HwReadResult& out);
// B-reps of the bodies, with the names and colours the file gives them; the header's unit is the file's.
long HwTSLibSatRead(const std::string& path, const HwImportOptions& options, HwProgressTrackerInterface* tracker,
                    IwContext& context, const HwUnitsChoice& units, HwReadResult& out);

struct HwExportOptions
{
    double tolerance = 0.001;
    // Solids written as IGES manifold solids (type 186) rather than as their faces.
    bool igesSolids = true;
    // Turns +Z into +Y: (x, y, z) becomes (x, z, -y).
    bool zUpToYUp = false;
    // B-spline edges that are lines or circles, and faces that are planes, cylinders, cones, spheres or
    // tori, within the tolerance, are written as those; otherwise as B-splines (IGES and STEP).
    bool analyticCurves = false;
    bool analyticSurfaces = false;
    // Assemblies written as their parts side by side.  Every object goes as a top-level shape of its own
    // already, so there is no assembly to flatten.
    bool flattenAssemblies = false;
};

// Objects in the given units (not specified: millimetres in the file). Sheets are open B-reps, solids
// closed ones; IGES writes each face of a sheet as a surface of its own.
long HwTSLibIgesWrite(const std::string& path, const HwExportOptions& options, HwUnits units,
                      const std::vector<HwPoint*>& points, const std::vector<IwBSplineCurve*>& curves,
                      const std::vector<IwBrep*>& sheets, const std::vector<IwBrep*>& solids);
long HwTSLibStepWrite(const std::string& path, const HwExportOptions& options, HwUnits units,
                      const std::vector<HwPoint*>& points, const std::vector<IwBSplineCurve*>& curves,
                      const std::vector<IwBrep*>& sheets, const std::vector<IwBrep*>& solids);
// Each B-rep (sheet or solid) a body of exact B-spline faces with its name and colour; points and curves
// are not written.
long HwTSLibSatWrite(const std::string& path, const HwExportOptions& options, HwUnits units,
                     const std::vector<HwPoint*>& points, const std::vector<IwBSplineCurve*>& curves,
                     const std::vector<IwBrep*>& sheets, const std::vector<IwBrep*>& solids);

enum class HwFileFormat
{
    Iges,
    Step,
    Sat,
};

// One object of a file as the child process hands it back: its record in the kernel's stored form.
struct HwStoredObject
{
    std::vector<std::uint8_t> record;
};

struct HwStoredReadResult
{
    HwUnits fileUnits = HwUnits_NotSpecified;
    HwUnits objectUnits = HwUnits_NotSpecified;
    std::vector<HwStoredObject> objects;
};

// The same reads in a child process of their own: OCCT's parsers can crash on damaged files, and a crash
// there (or in the shapes made from a damaged SAT file) must not take the program with it. The child reads
// the file and hands the objects back in the kernel's stored form, one record an object, so that each can
// be made in the context of the thread that converts it; a child that crashes or hands back data that does
// not split into records gives HW_FAILURE. Cancelling (HW_STOP from the tracker, polled while the child
// runs) ends the child, also one that hangs.
long HwTSLibReadIsolatedStored(HwFileFormat format, const std::string& path, const HwImportOptions& options,
                               HwProgressTrackerInterface* tracker, const HwUnitsChoice& units,
                               HwStoredReadResult& out);
// The record's objects made in the context; false, with nothing made, when it does not read whole.
bool HwDecodeStoredObject(const HwStoredObject& stored, IwContext& context, HwReadObject& out);
// Both at once: every object made in the context; HW_FAILURE, with nothing made, when one does not read.
long HwTSLibReadIsolated(HwFileFormat format, const std::string& path, const HwImportOptions& options,
                         HwProgressTrackerInterface* tracker, IwContext& context, const HwUnitsChoice& units,
                         HwReadResult& out);
