#include "platform/opennurbs/ON_Base.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cwctype>
#include <locale.h>
#include <wctype.h>
#include <random>

const ON_UUID ON_nil_uuid{};
// Letters beyond ASCII fold only under a Unicode character type; the C.UTF-8
// locale is built into the C library, whatever the process's own locale.
static wint_t foldCase(wint_t c) {
  static const locale_t unicode = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  return unicode ? towlower_l(c, unicode) : std::towlower(c);
}

int ON_wString::CompareNoCase(const wchar_t* other) const {
  const wchar_t* a = c_str();
  const wchar_t* b = other ? other : L"";
  for (;; ++a, ++b) {
    const wint_t ca = foldCase(static_cast<wint_t>(*a)), cb = foldCase(static_cast<wint_t>(*b));
    if (ca != cb) return ca < cb ? -1 : 1;
    if (ca == 0) return 0;
  }
}

const ON_3dPoint ON_3dPoint::Origin{0, 0, 0};
const ON_3dVector ON_3dVector::XAxis{1, 0, 0};
const ON_3dVector ON_3dVector::YAxis{0, 1, 0};
const ON_3dVector ON_3dVector::ZAxis{0, 0, 1};
const ON_Plane ON_Plane::World_xy{};

bool operator==(const ON_UUID& a, const ON_UUID& b) { return std::memcmp(&a, &b, sizeof(ON_UUID)) == 0; }

bool operator<(const ON_UUID& a, const ON_UUID& b) {
  if (a.Data1 != b.Data1) return a.Data1 < b.Data1;
  if (a.Data2 != b.Data2) return a.Data2 < b.Data2;
  if (a.Data3 != b.Data3) return a.Data3 < b.Data3;
  return std::memcmp(a.Data4, b.Data4, 8) < 0;
}

bool ON_UuidIsNil(const ON_UUID& id) { return id == ON_nil_uuid; }

static int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

ON_UUID ON_UuidFromString(const char* text) {
  // Digit groups 8-4-4-4-12; the text keeps the big-endian digit order of
  // the first three fields and the byte order of the last eight bytes.
  uint8_t bytes[16];
  int n = 0;
  for (const char* p = text; p && *p && n < 32; ++p) {
    if (*p == '-') continue;
    int h = hexValue(*p);
    if (h < 0) return ON_nil_uuid;
    if (n % 2 == 0) bytes[n / 2] = static_cast<uint8_t>(h << 4);
    else bytes[n / 2] |= static_cast<uint8_t>(h);
    ++n;
  }
  if (n != 32) return ON_nil_uuid;
  ON_UUID id;
  id.Data1 = (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | bytes[3];
  id.Data2 = static_cast<uint16_t>((bytes[4] << 8) | bytes[5]);
  id.Data3 = static_cast<uint16_t>((bytes[6] << 8) | bytes[7]);
  std::memcpy(id.Data4, bytes + 8, 8);
  return id;
}

std::string ON_UuidToString(const ON_UUID& id) {
  char text[40];
  std::snprintf(text, sizeof text, "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X", id.Data1, id.Data2,
                id.Data3, id.Data4[0], id.Data4[1], id.Data4[2], id.Data4[3], id.Data4[4], id.Data4[5],
                id.Data4[6], id.Data4[7]);
  return text;
}

__attribute__((weak)) bool ON_CreateUuid(ON_UUID& id) {
  static thread_local std::mt19937_64 engine{std::random_device{}()};
  uint64_t a = engine(), b = engine();
  uint8_t bytes[16];
  std::memcpy(bytes, &a, 8);
  std::memcpy(bytes + 8, &b, 8);
  std::memcpy(&id, bytes, 16);
  id.Data3 = static_cast<uint16_t>((id.Data3 & 0x0FFF) | 0x4000);
  id.Data4[0] = static_cast<uint8_t>((id.Data4[0] & 0x3F) | 0x80);
  return true;
}

bool ON_3dPoint::IsValid() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }

bool ON_BoundingBox::IsValid() const {
  for (int k = 0; k < 3; ++k) {
    // Unset corners hold ON_UNSET_VALUE or its negative.
    const double lo = m_min[k], hi = m_max[k];
    if (!std::isfinite(lo) || !std::isfinite(hi) || !(lo <= hi) || std::abs(lo) >= -ON_UNSET_VALUE ||
        std::abs(hi) >= -ON_UNSET_VALUE)
      return false;
  }
  return true;
}

void ON_BoundingBox::Set(const ON_3dPoint& p) {
  if (!p.IsValid()) return;
  if (!(m_min.x <= m_max.x)) {
    m_min = m_max = p;
    return;
  }
  for (int k = 0; k < 3; ++k) {
    m_min[k] = std::min(m_min[k], p[k]);
    m_max[k] = std::max(m_max[k], p[k]);
  }
}

void ON_BoundingBox::Union(const ON_BoundingBox& other) {
  if (!other.IsValid()) return;
  Set(other.m_min);
  Set(other.m_max);
}

double ON_3dPoint::DistanceTo(const ON_3dPoint& p) const { return (p - *this).Length(); }
double ON_3dVector::Length() const { return std::sqrt(x * x + y * y + z * z); }
bool ON_3dVector::Unitize() {
  double l = Length();
  if (!(l > 0) || !std::isfinite(l)) return false;
  x /= l; y /= l; z /= l;
  return true;
}
ON_3dVector operator-(const ON_3dPoint& a, const ON_3dPoint& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
ON_3dPoint operator+(const ON_3dPoint& a, const ON_3dVector& v) { return {a.x + v.x, a.y + v.y, a.z + v.z}; }
ON_3dPoint operator-(const ON_3dPoint& a, const ON_3dVector& v) { return {a.x - v.x, a.y - v.y, a.z - v.z}; }
ON_3dVector operator+(const ON_3dVector& a, const ON_3dVector& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
ON_3dVector operator-(const ON_3dVector& a, const ON_3dVector& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
ON_3dVector operator*(double s, const ON_3dVector& v) { return {s * v.x, s * v.y, s * v.z}; }
ON_3dPoint operator*(double s, const ON_3dPoint& p) { return {s * p.x, s * p.y, s * p.z}; }
ON_3dPoint operator+(const ON_3dPoint& a, const ON_3dPoint& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
double ON_DotProduct(const ON_3dVector& a, const ON_3dVector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
ON_3dVector ON_CrossProduct(const ON_3dVector& a, const ON_3dVector& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

double ON_Interval::NormalizedParameterAt(double t) const {
  double l = Length();
  return l != 0 ? (t - m_t[0]) / l : 0.0;
}

ON_Plane::ON_Plane(const ON_3dPoint& o, const ON_3dVector& x, const ON_3dVector& y) { CreateFromFrame(o, x, y); }

bool ON_Plane::CreateFromFrame(const ON_3dPoint& o, const ON_3dVector& x, const ON_3dVector& y) {
  origin = o;
  xaxis = x;
  if (!xaxis.Unitize()) return false;
  // Make y orthogonal to x before normalising.
  yaxis = y - ON_DotProduct(y, xaxis) * xaxis;
  if (!yaxis.Unitize()) return false;
  zaxis = ON_CrossProduct(xaxis, yaxis);
  zaxis.Unitize();
  UpdateEquation();
  return true;
}

void ON_Plane::UpdateEquation() {
  plane_equation[0] = zaxis.x;
  plane_equation[1] = zaxis.y;
  plane_equation[2] = zaxis.z;
  plane_equation[3] = -(zaxis.x * origin.x + zaxis.y * origin.y + zaxis.z * origin.z);
}

ON_Color::ON_Color(int r, int g, int b, int a)
    : m_color(uint32_t(r & 0xFF) | (uint32_t(g & 0xFF) << 8) | (uint32_t(b & 0xFF) << 16) |
              (uint32_t(a & 0xFF) << 24)) {}

namespace ON {

LengthUnitSystem LengthUnitSystemFromUnsigned(unsigned code) {
  if (code <= 25) return static_cast<LengthUnitSystem>(code);
  return LengthUnitSystem::Unset;
}

// Metres per unit; 0 for systems without a fixed length.
static double metersPerUnit(LengthUnitSystem u) {
  switch (u) {
    case LengthUnitSystem::Angstroms: return 1e-10;
    case LengthUnitSystem::Nanometers: return 1e-9;
    case LengthUnitSystem::Microns: return 1e-6;
    case LengthUnitSystem::Millimeters: return 1e-3;
    case LengthUnitSystem::Centimeters: return 1e-2;
    case LengthUnitSystem::Decimeters: return 1e-1;
    case LengthUnitSystem::Meters: return 1.0;
    case LengthUnitSystem::Dekameters: return 10.0;
    case LengthUnitSystem::Hectometers: return 100.0;
    case LengthUnitSystem::Kilometers: return 1000.0;
    case LengthUnitSystem::Megameters: return 1e6;
    case LengthUnitSystem::Gigameters: return 1e9;
    case LengthUnitSystem::Microinches: return 0.0254e-6;
    case LengthUnitSystem::Mils: return 0.0254e-3;
    case LengthUnitSystem::Inches: return 0.0254;
    case LengthUnitSystem::Feet: return 0.3048;
    case LengthUnitSystem::Yards: return 0.9144;
    case LengthUnitSystem::Miles: return 1609.344;
    case LengthUnitSystem::PrinterPoints: return 0.0254 / 72.0;
    case LengthUnitSystem::PrinterPicas: return 0.0254 / 6.0;
    case LengthUnitSystem::NauticalMiles: return 1852.0;
    case LengthUnitSystem::AstronomicalUnits: return 1.495978707e11;
    case LengthUnitSystem::LightYears: return 9.4607304725808e15;
    case LengthUnitSystem::Parsecs: return 3.08567758149137e16;
    default: return 0.0;
  }
}

double UnitScale(LengthUnitSystem a, LengthUnitSystem b) {
  double ma = metersPerUnit(a), mb = metersPerUnit(b);
  if (ma == 0 || mb == 0 || a == b) return 1.0;
  return ma / mb;
}

void Begin() {}
void End() {}
// A build number in the date form the format uses (yyyymmddn).
unsigned int Version() { return 201312185u; }

}  // namespace ON

static std::atomic<ON_EmergencyFreeMemoryFunc> s_emergencyFree{nullptr};
void ON_SetEmergencyFreeMemoryFunc(ON_EmergencyFreeMemoryFunc f) { s_emergencyFree.store(f); }
ON_EmergencyFreeMemoryFunc ON_EmergencyFreeMemoryFunction() { return s_emergencyFree.load(); }
