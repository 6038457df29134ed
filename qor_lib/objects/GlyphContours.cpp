/*
 * Turns the outlines Qt gives for glyphs into closed kernel curves, or measures how high an
 * outline reaches. The public functions all run through CreateContours, which reads a glyph's
 * path, flips y and collects one contour at a time as line and cubic segments. Each move, and the
 * end of the path, hands the collected segments to FinishContour, which closes them, joins smooth
 * cubics into splines and fuses everything into one curve. The segments stay in font units until
 * then; the matrix is applied only as the splines are built, so the tolerances do not depend on
 * it.
 */
#include "objects/GlyphContours.h"

#include "kernel/KernelConstruction.h"
#include "kernel/KernelContext.h"
#include "objects/Curve.h"
#include "objects/CurveBlend.h"
#include "objects/CurveConstructors.h"
#include "platform/kernel/IwBSplineCurve.h"

#include <QPainterPath>
#include <QRawFont>

#include <algorithm>
#include <array>
#include <cmath>

namespace
{
using Point2 = BasePoint2D<double>;
using Point3 = BasePoint3D<double>;

// One length serves three tests: line steps this short are dropped, a closing gap below it is
// snapped shut, and cubics with a control leg this short are not joined.
constexpr double c_ShortLine = 0.01;

// One segment of a glyph contour in font units, y up: a line (the first two points) or a cubic.
struct PathGeom
{
    bool cubic = false;
    std::array<Point2, 4> points;

    static PathGeom Line(const Point2& a, const Point2& b) { return {false, {a, b, {}, {}}}; }
    // A cubic whose handles of no length are given a little, so that its ends keep a tangent.
    static PathGeom Cubic(const Point2& p0, Point2 p1, Point2 p2, const Point2& p3)
    {
        // The second handle is corrected from the first as it was given, which keeps the result
        // symmetric. With both handles on their ends at x = 0 and x = 10, they move to 0.5 and
        // 9.5; using the moved first handle would give 9.525.
        const Point2 unmoved = p1;
        if ((p1 - p0).Length() < 1e-12)
            p1 = p1 + (p2 - p0) * 0.05;
        if ((p3 - p2).Length() < 1e-12)
            p2 = p2 + (unmoved - p3) * 0.05;
        return {true, {p0, p1, p2, p3}};
    }
    const Point2& Start() const { return points[0]; }
    Point2& End() { return points[cubic ? 3 : 1]; }
};

// Whether the two cubics continue each other smoothly enough to be one spline.
bool Continues(const PathGeom& a, const PathGeom& b)
{
    if (!a.cubic || !b.cubic)
        return false;
    // Every leg of both control polygons must have real length, since the direction of a nearly
    // zero leg means little.
    for (const PathGeom* c : {&a, &b})
        for (int i = 0; i < 3; ++i)
            if ((c->points[i + 1] - c->points[i]).Length() <= c_ShortLine)
                return false;
    const Point2 in = a.points[3] - a.points[2], out = b.points[1] - b.points[0];
    // BezierRun gives each piece the same knot span, so legs of equal length and direction give
    // equal speed across the joint. Aligned legs of 5 and 5 pass; aligned legs of 5 and 6 do not.
    // The dot product compares the cosine of the angle between them with the constant, so legs
    // pointing opposite ways fail.
    return std::abs(in.Length() - out.Length()) < 0.001 &&
           in.Dot(out) > 0.9998476951563913 * in.Length() * out.Length();
}

// The point is a row vector with z = 0: row 3 of the matrix holds the translation, row 2 never
// contributes, and there is no perspective divide.
Point3 Apply(const BaseMatrix<double>& m, const Point2& p)
{
    return {p.x * m.m[0][0] + p.y * m.m[1][0] + m.m[3][0], p.x * m.m[0][1] + p.y * m.m[1][1] + m.m[3][1],
            p.x * m.m[0][2] + p.y * m.m[1][2] + m.m[3][2]};
}

// One cubic B-spline through a run of Bezier pieces meeting end to end (3n + 1 poles), each piece kept
// exactly: the knots at the joints are triple.
IwBSplineCurve* BezierRun(const std::vector<Point3>& poles)
{
    // Seven poles make two pieces with knots 0 0 0 0 1 1 1 2 2 2 2, which is 11 knots: the poles
    // plus the degree plus one. The caller must pass at least four poles.
    const std::size_t pieces = (poles.size() - 1) / 3;
    IwTArray<double> knots;
    for (int k = 0; k < 4; ++k)
        knots.Add(0);
    for (std::size_t j = 1; j < pieces; ++j)
        for (int k = 0; k < 3; ++k)
            knots.Add(static_cast<double>(j));
    for (int k = 0; k < 4; ++k)
        knots.Add(static_cast<double>(pieces));
    IwTArray<IwPoint3d> points;
    for (const Point3& p : poles)
        points.Add({p.x, p.y, p.z});
    IwBSplineCurve* curve = nullptr;
    IwBSplineCurve::CreateFromData(*GetIwContext(), 3, 3, knots, points, {}, curve);
    return curve;
}

// The contour's segments as one curve appended to the list; with a top, only the highest point is measured.
void FinishContour(std::vector<PathGeom>& segments, const BaseMatrix<double>& matrix,
                   std::vector<CRefPtr<Curve>>& curves, std::optional<double>* top)
{
    // This is the normal case for the first move of a path and for a glyph without an outline,
    // such as a space.
    if (segments.empty())
        return;
    if (top)
    {
        // The first point seeds the maximum, so an outline wholly below the baseline keeps its
        // negative top: -5 and -2 give -2, not 0. All four points of a cubic count, handles
        // included.
        for (const PathGeom& s : segments)
            for (int i = 0; i < (s.cubic ? 4 : 2); ++i)
                *top = std::max(top->value_or(s.points[i].y), s.points[i].y);
        segments.clear();
        return;
    }
    const Point2 start = segments.front().Start();
    // A gap of 0.004 is closed by moving the last end exactly onto the start; a gap of 3 gets a
    // closing line. Either way the contour ends on the very coordinates it began with.
    if ((segments.back().End() - start).Length() < c_ShortLine)
        segments.back().End() = start;
    else
        segments.push_back(PathGeom::Line(segments.back().End(), start));

    std::vector<IwBSplineCurve*> splines;
    std::vector<Point3> run;
    for (std::size_t i = 0; i < segments.size(); ++i)
    {
        const PathGeom& s = segments[i];
        if (!s.cubic)
        {
            if (IwBSplineCurve* line = NewLine(Apply(matrix, s.points[0]), Apply(matrix, s.points[1]), 3))
                splines.push_back(line);
            continue;
        }
        // Only the first cubic of a run adds its start, because each later one starts at the pole
        // already stored: one piece gives 4 poles, two give 7.
        if (run.empty())
            run.push_back(Apply(matrix, s.points[0]));
        for (int k = 1; k < 4; ++k)
            run.push_back(Apply(matrix, s.points[k]));
        // The run stays open while the next segment continues this one. The last segment is not
        // compared with the first, so the point where the contour starts always separates two
        // splines.
        if (i + 1 < segments.size() && Continues(s, segments[i + 1]))
            continue;
        if (IwBSplineCurve* spline = BezierRun(run))
            splines.push_back(spline);
        run.clear();
    }
    segments.clear();
    if (Curve* curve = CreateCurveFuseG1(splines))
        curves.emplace_back(curve);
}

// The contours of a character (or of a glyph index), every outline point (x, -y) taken through the matrix;
// the glyphs' advances are added to `advance`. With a top, only the outline's highest point is measured.
void CreateContours(unsigned int code, const QRawFont& font, const BaseMatrix<double>& matrix,
                    double& advance, std::vector<CRefPtr<Curve>>& curves, std::optional<double>* top,
                    bool isGlyphIndex)
{
    QVector<quint32> glyphs;
    if (isGlyphIndex)
        glyphs.push_back(code);
    else
    {
        // The code is a full code point, so characters beyond 16 bits work too. The font may
        // answer with several glyphs, and all of them are outlined.
        const char32_t text[] = {static_cast<char32_t>(code)};
        glyphs = font.glyphIndexesForString(QString::fromUcs4(text, 1));
    }
    for (quint32 glyph : glyphs)
    {
        const QPainterPath path = font.pathForGlyph(glyph);
        std::vector<PathGeom> segments;
        Point2 last;
        for (int i = 0; i < path.elementCount(); ++i)
        {
            const QPainterPath::Element e = path.elementAt(i);
            const Point2 p{e.x, -e.y};
            switch (e.type)
            {
            case QPainterPath::MoveToElement:
                FinishContour(segments, matrix, curves, top);
                last = p;
                break;
            case QPainterPath::LineToElement:
                // When a short step is dropped, last stays where it was, so no gap opens: from 0,
                // a step to 0.006 is skipped and the next point at 0.012 gives a line from 0 to
                // 0.012.
                if ((p - last).Length() > c_ShortLine)
                {
                    segments.push_back(PathGeom::Line(last, p));
                    last = p;
                }
                break;
            case QPainterPath::CurveToElement:
                // Qt stores a cubic as three elements: the first handle here, then the second
                // handle and the end point as data elements. All three must be present before the
                // next two are read.
                if (i + 2 < path.elementCount() &&
                    path.elementAt(i + 1).type == QPainterPath::CurveToDataElement &&
                    path.elementAt(i + 2).type == QPainterPath::CurveToDataElement)
                {
                    const Point2 c2{path.elementAt(i + 1).x, -path.elementAt(i + 1).y};
                    const Point2 end{path.elementAt(i + 2).x, -path.elementAt(i + 2).y};
                    segments.push_back(PathGeom::Cubic(last, p, c2, end));
                    last = end;
                    i += 2;
                }
                break;
            default:
                break;
            }
        }
        // No move follows the last contour, so it has to be finished here.
        FinishContour(segments, matrix, curves, top);
    }
    // Advances are added to the caller's running value, even for glyphs without an outline. They
    // do not shift the outlines; placement comes from the matrix alone.
    for (const QPointF& a : font.advancesForGlyphIndexes(glyphs))
        advance += a.x();
}
} // namespace

void CreateFontContours(unsigned int code, const QRawFont& font, const BaseMatrix<double>& matrix,
                        double& advance, std::vector<CRefPtr<Curve>>& curves, bool isGlyphIndex)
{
    CreateContours(code, font, matrix, advance, curves, nullptr, isGlyphIndex);
}

std::optional<double> GetCharacterOutlineTop(char32_t code, const QRawFont& font)
{
    BaseMatrix<double> identity;
    identity.SetIdentity();
    double advance = 0;
    std::vector<CRefPtr<Curve>> none;
    std::optional<double> top;
    CreateContours(code, font, identity, advance, none, &top, false);
    return top;
}

void CreateGlyphContours(unsigned int glyphIndex, const QRawFont& font, std::vector<CRefPtr<Curve>>& curves)
{
    BaseMatrix<double> flip;
    flip.SetIdentity();
    // This undoes the sign change in CreateContours: a path y of 12 becomes -12 there and 12 again
    // through the matrix.
    flip.m[1][1] = -1;
    flip.m[2][2] = 0;
    double advance = 0;
    CreateContours(glyphIndex, font, flip, advance, curves, nullptr, true);
}
