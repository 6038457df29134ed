// Archives of the first version: no tables, one chunk per layer, object
// and light.  Layers, points and curves are read; surfaces, meshes, text
// dots, arrows and curves of layouts not read are kept as their chunks
// under the class they correspond to today (they can be read again but not
// written: their layout exists only in these archives).
#include <cstring>

#include "platform/opennurbs/ON_Archives.h"
#include "platform/opennurbs/ON_CurvesV1.h"
#include "platform/opennurbs/ON_Geometry.h"
#include "platform/opennurbs/ON_Tcodes.h"
#include "platform/opennurbs/ONX_Model.h"

namespace {

namespace v1 {
constexpr unsigned LAYER = 0x00400010;
constexpr unsigned LAYER_NAME = 0x00400011;
constexpr unsigned CURVE = 0x00010008;
constexpr unsigned CURVE_DATA = 0x00010108;
constexpr unsigned SHELL = 0x00010003;
constexpr unsigned FACE = 0x00010004;
constexpr unsigned POINT = 0x00100001;
constexpr unsigned MESH = 0x00100015;
constexpr unsigned LIGHT = 0x00800001;
constexpr unsigned COLOR = 0x80400001;
// The object's layer, a short chunk leading its children.
constexpr unsigned LAYER_INDEX = 0xA0000001;
constexpr unsigned USER_STRING = 0x40000001;
}  // namespace v1

const char* const kBrep = "60B5DBC5-E660-11d3-BFE4-0010830122F0";
const char* const kMesh = "4ED7D4E4-E947-11d3-BFE5-0010830122F0";
const char* const kPolyCurve = "4ED7D4E0-E947-11d3-BFE5-0010830122F0";
const char* const kLineCurve = "4ED7D4DB-E947-11d3-BFE5-0010830122F0";
const char* const kNurbsCurve = "4ED7D4DD-E947-11d3-BFE5-0010830122F0";
const char* const kTextDot = "74198302-CDF4-4F95-9609-6D684F22AB37";
const char* const kArrow = "8BD94E1A-59E1-11d4-8018-0010830122F0";

// Properties of an object chunk's children: its layer and colour, the
// name of its user string and, for curves, the curve its spline data holds
// or, when that does not read, the class the data says.
struct ChildInfo {
  int layer = 0;
  uint32_t color = 0;
  std::string user_string;
  std::unique_ptr<ON_Curve> curve;
  const char* curve_class = nullptr;
};

const char* curveClass(const std::vector<unsigned char>& data) {
  // Dimension, rational flag and segment count lead the data, then a box,
  // then each segment in a container: several segments make a polycurve;
  // one of order 2 with two points a line.
  constexpr size_t kSegmentHeader = 4 + 48 + 8 + 8;
  if (data.size() < kSegmentHeader + 4) return nullptr;
  if (data[2] > 1) return kPolyCurve;
  const unsigned char order = data[kSegmentHeader + 2], points = data[kSegmentHeader + 3];
  return order == 2 && points == 2 ? kLineCurve : kNurbsCurve;
}

void readChildren(ON_BinaryArchive& a, ChildInfo& info) {
  while (a.BytesLeftInChunk() >= 8) {
    unsigned t = 0;
    int64_t v = 0;
    if (!a.BeginRead3dmChunk(&t, &v)) return;
    if (t == v1::LAYER_INDEX) {
      info.layer = static_cast<int>(v);
    } else if (t == v1::COLOR) {
      info.color = static_cast<uint32_t>(v);
    } else if (t == v1::USER_STRING) {
      int nameLength = 0, dataLength = 0;
      if (a.ReadInt(&nameLength) && a.ReadInt(&dataLength) && nameLength >= 0 && a.CanRead(nameLength, 1)) {
        info.user_string.resize(static_cast<size_t>(nameLength));
        if (!a.ReadByte(info.user_string.size(), info.user_string.data())) info.user_string.clear();
      }
    } else if (t == v1::CURVE_DATA) {
      std::vector<unsigned char> data(static_cast<size_t>(a.BytesLeftInChunk()));
      if (a.ReadByte(data.size(), data.data())) {
        info.curve = ON_ReadCurveV1(data.data(), data.size());
        if (!info.curve) info.curve_class = curveClass(data);
      }
    }
    if (!a.EndRead3dmChunk()) return;
  }
}

}  // namespace

bool ONX_Model::ReadV1(ON_BinaryArchive& a) {
  m_settings.m_ModelUnitsAndTolerances.m_unit_system = ON::LengthUnitSystem::None;
  m_light_table.m_3dm_version = 1;
  for (;;) {
    unsigned t = 0;
    int64_t v = 0;
    if (!a.PeekAt3dmChunkType(&t, &v) || t == ON_Tcode::ENDOFFILE || t == ON_Tcode::ENDOFFILE_GOO) break;
    const uint64_t start = a.CurrentPosition();
    if (!a.BeginRead3dmChunk(&t, &v)) break;
    if (t == v1::LAYER) {
      auto* layer = new ON_Layer();
      layer->SetLayerIndex(static_cast<int>(m_layer_table.size()));
      while (a.BytesLeftInChunk() >= 8) {
        unsigned c = 0;
        int64_t cv = 0;
        if (!a.BeginRead3dmChunk(&c, &cv)) break;
        std::string name;
        if (c == v1::LAYER_NAME && a.ReadString(name)) layer->m_name = ON_wString(name.begin(), name.end());
        if (!a.EndRead3dmChunk()) break;
      }
      m_layer_table.emplace_back(layer);
    } else if (t == v1::LIGHT) {
      ON_3dmRawRecord r;
      r.typecode = t;
      a.ReadChunkRemainderVerbatim(r.body);
      m_light_table.m_records.push_back(std::move(r));
    } else if (t == v1::CURVE || t == v1::SHELL || t == v1::FACE || t == v1::POINT || t == v1::MESH) {
      ONX_Model_Object mo;
      ON_CreateUuid(mo.m_attributes.m_uuid);
      ON_3dPoint point;
      const bool isPoint = t == v1::POINT;
      if (isPoint && !a.ReadPoint(point)) {
        a.EndRead3dmChunk();
        break;
      }
      ChildInfo info;
      readChildren(a, info);
      mo.m_attributes.m_layer_index = info.layer;
      mo.m_attributes.m_color = ON_Color(info.color);
      const char* keptClass = t == v1::CURVE ? info.curve_class : t == v1::MESH ? kMesh : isPoint ? nullptr : kBrep;
      if (isPoint && info.user_string.rfind("RhAnnotateDot", 0) == 0) keptClass = kTextDot;
      else if (isPoint && info.user_string.rfind("RhAnnotateArrow", 0) == 0) keptClass = kArrow;
      if (info.curve) {
        mo.m_object = std::move(info.curve);
      } else if (isPoint && !keptClass) {
        mo.m_object = std::make_unique<ON_Point>(point);
      } else if (keptClass) {
        auto raw = std::make_unique<ON_UnknownObject>();
        raw->m_class_uuid = ON_UuidFromString(keptClass);
        raw->m_object_type = t == v1::CURVE ? ON::curve_object : t == v1::MESH ? ON::mesh_object
                             : t == v1::POINT ? (keptClass == kTextDot ? ON::text_dot : ON::annotation_object)
                                              : ON::brep_object;
        raw->m_3dm_version = 1;
        if (a.SeekFromStart(start + 8)) a.ReadChunkRemainderVerbatim(raw->m_data);
        mo.m_object = std::move(raw);
      } else {
        ++m_damaged_object_count;
      }
      if (mo.m_object) m_object_table.push_back(std::move(mo));
    }
    if (!a.EndRead3dmChunk()) break;
  }
  m_crc_error_count = a.BadCRCCount();
  return true;
}
