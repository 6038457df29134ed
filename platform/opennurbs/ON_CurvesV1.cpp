#include "platform/opennurbs/ON_CurvesV1.h"

#include <vector>

#include "platform/opennurbs/ON_Archives.h"

namespace {

constexpr unsigned kSegmentContainer = 0x00010009;
constexpr unsigned kSegmentData = 0x00010109;
// Longest order read (evaluation refuses longer ones anyway).
constexpr int kMaxOrder = 128;

std::unique_ptr<ON_Curve> readSegment(ON_BinaryArchive& a) {
  unsigned char h[7];
  if (!a.ReadByte(sizeof h, h)) return nullptr;
  const int dim = h[0], order = h[2], count = h[3];
  const bool rational = h[1] != 0;
  // h[5] is 1 on closed segments and 2 on periodic ones, which store the
  // whole knot vector.
  const bool periodic = h[5] == 2;
  if (dim != 3 || order < 2 || order > kMaxOrder || count < order || h[5] > 2) return nullptr;
  unsigned char skipped[48 + 1];
  // The box, and for orders above 2 one more byte before the knots.
  if (!a.ReadByte(48 + (order > 2 ? 1 : 0), skipped)) return nullptr;
  const int ends = periodic ? 0 : order - 2;
  const int stored = count + order - 2 - 2 * ends, cvSize = dim + (rational ? 1 : 0);
  if (!a.CanRead(static_cast<uint64_t>(stored) + static_cast<uint64_t>(count) * cvSize, 8)) return nullptr;
  std::vector<double> knots(static_cast<size_t>(stored));
  std::vector<double> cvs(static_cast<size_t>(count) * cvSize);
  if (!a.ReadDouble(knots.size(), knots.data()) || !a.ReadDouble(cvs.size(), cvs.data())) return nullptr;
  // Two bytes end the segment.
  if (a.BytesLeftInChunk() != 2) return nullptr;
  for (size_t i = 1; i < knots.size(); ++i)
    if (!(knots[i - 1] <= knots[i])) return nullptr;
  if (!(knots[static_cast<size_t>(order - 2 - ends)] < knots[static_cast<size_t>(stored - 1 - (order - 2 - ends))]))
    return nullptr;
  if (order == 2 && count == 2 && !rational) {
    auto line = std::make_unique<ON_LineCurve>(ON_3dPoint(cvs[0], cvs[1], cvs[2]), ON_3dPoint(cvs[3], cvs[4], cvs[5]));
    line->m_t = ON_Interval(knots.front(), knots.back());
    return line;
  }
  auto curve = std::make_unique<ON_NurbsCurve>(dim, rational, order, count);
  // The end knots are stored once; the full vector repeats them.
  int k = 0;
  for (int i = 0; i < ends; ++i) curve->SetKnot(k++, knots.front());
  for (double knot : knots) curve->SetKnot(k++, knot);
  for (int i = 0; i < ends; ++i) curve->SetKnot(k++, knots.back());
  for (int i = 0; i < count; ++i) {
    const double* p = cvs.data() + static_cast<size_t>(i) * cvSize;
    if (!rational) {
      curve->SetCV(i, ON_3dPoint(p[0], p[1], p[2]));
    } else {
      const double w = p[3];
      if (!(w > 0)) return nullptr;
      curve->SetCV(i, ON_4dPoint{p[0] * w, p[1] * w, p[2] * w, w});
    }
  }
  return curve;
}

}  // namespace

std::unique_ptr<ON_Curve> ON_ReadCurveV1(const unsigned char* data, size_t size) {
  ON_ReadOnlyMemoryFile a(data, size);
  a.SetArchive3dmVersion(1);
  unsigned char head[4];
  unsigned char box[48];
  if (!a.ReadByte(sizeof head, head) || !a.ReadByte(sizeof box, box)) return nullptr;
  const int segments = head[2];
  if (head[0] != 3 || segments < 1) return nullptr;
  std::vector<std::unique_ptr<ON_Curve>> parts;
  for (int i = 0; i < segments; ++i) {
    unsigned t = 0;
    int64_t v = 0;
    if (!a.BeginRead3dmChunk(&t, &v)) return nullptr;
    std::unique_ptr<ON_Curve> part;
    if (t == kSegmentContainer && a.BeginRead3dmChunk(&t, &v)) {
      if (t == kSegmentData) part = readSegment(a);
      a.EndRead3dmChunk();
    }
    a.EndRead3dmChunk();
    if (!part) return nullptr;
    parts.push_back(std::move(part));
  }
  if (parts.size() == 1) return std::move(parts.front());
  auto poly = std::make_unique<ON_PolyCurve>();
  for (auto& part : parts) {
    ON_Curve* segment = part.release();
    if (!poly->Append(segment)) {
      delete segment;
      return nullptr;
    }
  }
  return poly;
}
