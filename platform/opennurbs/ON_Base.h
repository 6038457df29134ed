#pragma once
// Basic value types of the 3DM library: ids, strings, points, vectors,
// intervals, planes, colours and the ON namespace of enums and helpers.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct ON_UUID {
  uint32_t Data1 = 0;
  uint16_t Data2 = 0;
  uint16_t Data3 = 0;
  uint8_t Data4[8] = {};
};
bool operator==(const ON_UUID& a, const ON_UUID& b);
inline bool operator!=(const ON_UUID& a, const ON_UUID& b) { return !(a == b); }
bool operator<(const ON_UUID& a, const ON_UUID& b);
extern const ON_UUID ON_nil_uuid;
// Parses "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX" (either case); nil on error.
ON_UUID ON_UuidFromString(const char* text);
std::string ON_UuidToString(const ON_UUID& id);
bool ON_UuidIsNil(const ON_UUID& id);
// Fills id with a fresh random (version 4) id.  A program may supply its
// own generator by defining this function: the library's definition is weak
// and gives way to it.
bool ON_CreateUuid(ON_UUID& id);

// Wide string of the library; 3DM stores it as UTF-16 code units.
class ON_wString : public std::wstring {
public:
  using std::wstring::wstring;
  ON_wString() = default;
  ON_wString(const std::wstring& s) : std::wstring(s) {}
  int Length() const { return static_cast<int>(size()); }
  bool IsEmpty() const { return empty(); }
  const wchar_t* Array() const { return c_str(); }
  // Order of the two strings ignoring case: negative, 0 or positive.
  int CompareNoCase(const wchar_t* other) const;
  operator const wchar_t*() const { return c_str(); }
};

struct ON_3dVector;
struct ON_3dPoint {
  double x = 0, y = 0, z = 0;
  ON_3dPoint() = default;
  ON_3dPoint(double a, double b, double c) : x(a), y(b), z(c) {}
  double& operator[](int i) { return (&x)[i]; }
  double operator[](int i) const { return (&x)[i]; }
  bool IsValid() const;
  double DistanceTo(const ON_3dPoint& p) const;
  bool operator==(const ON_3dPoint&) const = default;
  static const ON_3dPoint Origin;
};
struct ON_3dVector {
  double x = 0, y = 0, z = 0;
  ON_3dVector() = default;
  ON_3dVector(double a, double b, double c) : x(a), y(b), z(c) {}
  double& operator[](int i) { return (&x)[i]; }
  double operator[](int i) const { return (&x)[i]; }
  double Length() const;
  bool Unitize();
  bool operator==(const ON_3dVector&) const = default;
  static const ON_3dVector XAxis, YAxis, ZAxis;
};
ON_3dVector operator-(const ON_3dPoint& a, const ON_3dPoint& b);
ON_3dPoint operator+(const ON_3dPoint& a, const ON_3dVector& v);
ON_3dPoint operator-(const ON_3dPoint& a, const ON_3dVector& v);
ON_3dVector operator+(const ON_3dVector& a, const ON_3dVector& b);
ON_3dVector operator-(const ON_3dVector& a, const ON_3dVector& b);
ON_3dVector operator*(double s, const ON_3dVector& v);
ON_3dPoint operator*(double s, const ON_3dPoint& p);
ON_3dPoint operator+(const ON_3dPoint& a, const ON_3dPoint& b);
double ON_DotProduct(const ON_3dVector& a, const ON_3dVector& b);
ON_3dVector ON_CrossProduct(const ON_3dVector& a, const ON_3dVector& b);

struct ON_4dPoint {
  double x = 0, y = 0, z = 0, w = 1;
};

struct ON_Interval {
  double m_t[2] = {0, 0};
  ON_Interval() = default;
  ON_Interval(double a, double b) { m_t[0] = a; m_t[1] = b; }
  double operator[](int i) const { return m_t[i]; }
  double& operator[](int i) { return m_t[i]; }
  double Min() const { return m_t[0] < m_t[1] ? m_t[0] : m_t[1]; }
  double Max() const { return m_t[0] < m_t[1] ? m_t[1] : m_t[0]; }
  double Length() const { return m_t[1] - m_t[0]; }
  bool IsIncreasing() const { return m_t[0] < m_t[1]; }
  double ParameterAt(double s) const { return (1 - s) * m_t[0] + s * m_t[1]; }
  double NormalizedParameterAt(double t) const;
  bool operator==(const ON_Interval&) const = default;
};

// The value files store for a number that was never set.
inline constexpr double ON_UNSET_VALUE = -1.23432101234321e+308;

// An axis-aligned box; the default one is empty (not valid).
struct ON_BoundingBox {
  ON_3dPoint m_min{1, 0, 0};
  ON_3dPoint m_max{-1, 0, 0};
  // Corners set (finite, not the unset value) and in order.
  bool IsValid() const;
  // Grows the box to take p in (an empty box becomes p's).
  void Set(const ON_3dPoint& p);
  void Union(const ON_BoundingBox& other);
};

struct ON_Plane {
  ON_3dPoint origin;
  ON_3dVector xaxis{1, 0, 0}, yaxis{0, 1, 0}, zaxis{0, 0, 1};
  double plane_equation[4] = {0, 0, 1, 0};
  ON_Plane() = default;
  ON_Plane(const ON_3dPoint& o, const ON_3dVector& x, const ON_3dVector& y);
  bool CreateFromFrame(const ON_3dPoint& o, const ON_3dVector& x, const ON_3dVector& y);
  ON_3dPoint PointAt(double u, double v) const { return origin + u * xaxis + v * yaxis; }
  void UpdateEquation();
  bool operator==(const ON_Plane&) const = default;
  static const ON_Plane World_xy;
};

// 0xAABBGGRR in memory order red, green, blue, alpha.
struct ON_Color {
  uint32_t m_color = 0;
  ON_Color() = default;
  explicit ON_Color(uint32_t c) : m_color(c) {}
  ON_Color(int r, int g, int b, int a = 0);
  int Red() const { return m_color & 0xFF; }
  int Green() const { return (m_color >> 8) & 0xFF; }
  int Blue() const { return (m_color >> 16) & 0xFF; }
  int Alpha() const { return (m_color >> 24) & 0xFF; }
  operator uint32_t() const { return m_color; }
};

using ON__UINT32 = uint32_t;
using ON__INT64 = int64_t;
using ON__UINT64 = uint64_t;

namespace ON {
enum class archive_mode : unsigned { unset_archive_mode = 0, read = 1, write = 2, readwrite = 3, read3dm = 5, write3dm = 6 };
constexpr archive_mode read3dm = archive_mode::read3dm;
constexpr archive_mode write3dm = archive_mode::write3dm;

enum class LengthUnitSystem : unsigned char {
  None = 0, Angstroms = 12, Nanometers = 13, Microns = 1, Millimeters = 2, Centimeters = 3,
  Decimeters = 14, Meters = 4, Dekameters = 15, Hectometers = 16, Kilometers = 5,
  Megameters = 17, Gigameters = 18, Microinches = 6, Mils = 7, Inches = 8, Feet = 9,
  Yards = 19, Miles = 10, PrinterPoints = 20, PrinterPicas = 21, NauticalMiles = 22,
  AstronomicalUnits = 23, LightYears = 24, Parsecs = 25, CustomUnits = 11,
  Unset = 255
};
using unit_system = LengthUnitSystem;
// The unit system of a stored code; codes not in the list give Unset.
LengthUnitSystem LengthUnitSystemFromUnsigned(unsigned code);
// Factor that converts a length in units a into units b (1 when either has no scale).
double UnitScale(LengthUnitSystem a, LengthUnitSystem b);

enum object_type : unsigned {
  unknown_object_type = 0, point_object = 1, pointset_object = 2, curve_object = 4,
  surface_object = 8, brep_object = 0x10, mesh_object = 0x20, layer_object = 0x40,
  material_object = 0x80, light_object = 0x100, annotation_object = 0x200,
  userdata_object = 0x400, instance_definition = 0x800, instance_reference = 0x1000,
  text_dot = 0x2000, grip_object = 0x4000, detail_object = 0x8000, hatch_object = 0x10000,
  morph_control_object = 0x20000, loop_object = 0x80000, polysrf_filter = 0x200000,
  edge_filter = 0x400000, polyedge_filter = 0x800000, meshvertex_object = 0x01000000,
  meshedge_object = 0x02000000, meshface_object = 0x04000000, cage_object = 0x08000000,
  phantom_object = 0x10000000, clipplane_object = 0x20000000, extrusion_object = 0x40000000,
  any_object = 0xFFFFFFFF
};

enum class object_mode : unsigned char { normal_object = 0, hidden_object = 1, locked_object = 2, idef_object = 3 };

// Library start and end; reading and writing need no global state, so
// these only keep the usual call pattern.
void Begin();
void End();
// Version number written into archives as the writing library's version.
unsigned int Version();
}  // namespace ON

// A function of the caller that frees memory it can spare (non-zero when it
// released something).  It is kept for callers that register it around
// reads and writes; this library never needs it, since every allocation it
// makes from a file is bounded by the bytes the file holds.
using ON_EmergencyFreeMemoryFunc = int (*)(size_t);
void ON_SetEmergencyFreeMemoryFunc(ON_EmergencyFreeMemoryFunc f);
ON_EmergencyFreeMemoryFunc ON_EmergencyFreeMemoryFunction();
