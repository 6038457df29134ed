/*
 * Sets copies of a gem in rows along curves and at single points, upright on a surface if one is
 * given. The gem's circular outline supplies the reference frame and the radius, and
 * GetGemTargetFrame() builds the frame each copy is moved to. Along a curve the next position is
 * first estimated by arc length and then solved with ArrayGemIteratorFunc until the gap between
 * neighbouring outlines matches the spacing. Each gem depends on the frame of the one before it,
 * so a row has to be built in order.
 */
#include "factories/arrays/ArrayGemFactory.h"

#include "database/ObjectList.h"
#include "factories/arrays/ArrayCopies.h"
#include "factories/arrays/SurfaceNormal.h"
#include "factories/drawing/DrawingFactory.h"
#include "factories/editing/TransformFactoryBase.h"
#include "objects/BRep.h"
#include "objects/Curve.h"
#include "objects/CurveConstructors.h"
#include "objects/PointObject.h"
#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwCurveAbscissa.h"
#include "runtime/Units.h"

#include <limits>

namespace
{
constexpr GeometryFactoryBase::InputData c_Inputs[] = {{FactoryInput_ObjectList, L"Objects"},
                                                         {FactoryInput_ObjectList, L"Path curves and surface"},
                                                         {FactoryInput_Double, L"Spacing"}};

const bool c_Registered = RegisterDrawingFactory<ArrayGemFactory>();

using ObjectVector = GeometryFactoryBase::ObjectVector;

bool PointAndUnitTangent(const IwBSplineCurve& curve, double t, BasePoint3D<double>& point,
                         BasePoint3D<double>& tangent)
{
    IwPoint3d p;
    IwVector3d d;
    if (curve.Evaluate(t, p, d) != IW_SUCCESS)
        return false;
    point = {p.x, p.y, p.z};
    tangent = BasePoint3D<double>{d.x, d.y, d.z}.Normalized();
    return true;
}

// The rim point of a gem's outline nearest the other gem: its centre plus its radius toward the other's
// centre laid into its plane.  False when the two centres coincide or the other lies on the axis.
bool NearestRimPoint(const BaseParamPlane<double>& gem, double radius, const BasePoint3D<double>& other,
                     BasePoint3D<double>& rim)
{
    // The two cross products remove the part of d along the axis. With the axis along z and d
    // along x, w is -y and z cross w is x again, so the rim point lies one radius along x.
    BasePoint3D<double> d = other - gem.origin;
    if (d.LengthSq() < 1e-24)
        return false;
    d.Normalize();
    const BasePoint3D<double> w = d.Cross(gem.zaxis);
    if (w.LengthSq() < 1e-24)
        return false;
    rim = gem.origin + gem.zaxis.Cross(w).Normalized() * radius;
    return true;
}

// Transforms the objects for real even during a preview; unlike ArrayCopies there are no proxies
// here. Objects that give no result are left out.
void ApplyGemTransform(const BaseParamPlane<double>& from, const BaseParamPlane<double>& to,
                       const ObjectVector& objects, ObjectVector& created)
{
    BaseMatrix<double> matrix;
    matrix.FrameToFrame(from, to);
    const BaseMatrix<double> normal = Transposed(matrix);
    for (const CRefPtr<GeomObjectBase>& object : objects)
    {
        CRefPtr<GeomObjectBase> result;
        object->Transform(matrix, normal, 1, result);
        if (result)
            created.push_back(result);
    }
}
} // namespace

bool GetGemTargetFrame(const BasePoint3D<double>& point, const BasePoint3D<double>& tangent, BRep* surface,
                       const BaseParamPlane<double>& reference, BaseParamPlane<double>& frame)
{
    // Without a surface each gem keeps the axis direction of the original. With one, a point where
    // the surface gives no normal has no frame, and frame is left untouched.
    BasePoint3D<double> normal = reference.zaxis;
    if (surface && !GetSurfaceNormal(surface, point, normal))
        return false;
    BasePoint3D<double> y = normal.Cross(tangent);
    // The tangent is zero or parallel to the normal, so it cannot fix a rotation about the axis
    // and the plane is built from the normal alone.
    if (y.LengthSq() < 1e-24)
    {
        frame = BaseParamPlane<double>(point, normal);
        return true;
    }
    y.Normalize();
    // The x axis is the tangent flattened into the gem's plane: normal z and tangent x give y as
    // the y axis and x as the x axis.
    frame = {point, y.Cross(normal).Normalized(), y, normal};
    return true;
}

// The error the solver drives to zero: how far the gap between the facing rim points is from the
// wanted spacing. Two outlines of radius 1 in one plane with centres 3 apart have a gap of 1, so a
// spacing of 0.5 gives an error of 0.5. A parameter without a point or frame returns the largest
// double, so it can never count as finished.
double ArrayGemIteratorFunc::Evaluate(const std::vector<IwBSplineCurve*>& curves, const std::vector<double>& params)
{
    BasePoint3D<double> point, tangent;
    BaseParamPlane<double> candidate;
    if (curves.empty() || params.empty() || !PointAndUnitTangent(*curves.front(), params.front(), point, tangent) ||
        !GetGemTargetFrame(point, tangent, m_Surface, m_Previous, candidate))
        return std::numeric_limits<double>::max();
    BasePoint3D<double> a, b;
    double rim = 0;
    // If either rim point is undefined, for instance when the centres coincide, the gap counts as
    // 0.
    if (NearestRimPoint(m_Previous, m_PreviousRadius, candidate.origin, a) &&
        NearestRimPoint(candidate, m_NextRadius, m_Previous.origin, b))
        rim = (a - b).Length();
    return std::abs(m_Spacing - rim);
}

bool ArrayGemIteratorFunc::IsFinished(const std::vector<IwBSplineCurve*>& curves, const std::vector<double>& params)
{
    return Evaluate(curves, params) < 10 * GetTolerance();
}

void ArrayGemFactory::GetInputData(const InputData** table, unsigned long* count) const
{
    AnswerInputTable(c_Inputs, table, count);
}

void ArrayGemFactory::ProcessObjects(ObjectVector&, ObjectVector& created)
{
    CRefPtr<ObjectList> objects;
    if (!GetObjectListInput(0, objects))
        return;
    BaseParamPlane<double> reference;
    double radius = 0;
    bool haveCircle = false;
    ObjectVector gem;
    for (const CRefPtr<GeomObjectBase>& object : objects->GetItems())
    {
        // The first circle is taken as the outline and is not copied itself; further circles
        // belong to the gem like any other object.
        if (!haveCircle && object->GetType() == GeomObject_Curve &&
            static_cast<Curve&>(*object).IsCircle(&reference, &radius))
            haveCircle = true;
        else
            gem.push_back(object);
    }
    // A radius near zero would leave the rows without a usable outline width to step by.
    if (!haveCircle || gem.empty() || radius < 1e-12)
        return;

    std::vector<CRefPtr<Curve>> paths;
    BRep* surface = nullptr;
    std::vector<BasePoint3D<double>> points;
    CRefPtr<ObjectList> targets;
    if (GetObjectListInput(1, targets))
        for (const CRefPtr<GeomObjectBase>& object : targets->GetItems())
        {
            if (object->GetType() == GeomObject_Curve)
            {
                // The row starts at the end the curve was picked nearer to.
                const Curve& curve = static_cast<Curve&>(*object);
                paths.emplace_back(curve.IsClickSelectedNearEnd() ? CreateReversedCurve(&curve)
                                                                  : static_cast<Curve*>(object.Get()));
            }
            else if (object->GetType() == GeomObject_BRep && !surface)
                surface = static_cast<BRep*>(object.Get());
            else if (object->GetType() == GeomObject_PointObject)
                points.push_back(static_cast<PointObject&>(*object).GetPoint());
        }

    double spacing = 0;
    int64_t placed = 0;
    // A missing or negative spacing skips the rows, but the single points below are still served.
    if (GetDoubleInput(2, spacing) && spacing >= 0)
        for (const CRefPtr<Curve>& path : paths)
        {
            if (!path)
                continue;
            const IwExtent1d domain = path->GetDomain();
            // Each gem is placed on the curve its spacing was solved on: a trimmed curve keeps its interval
            // but not always the parametrization of the curve it came from.
            CRefPtr<Curve> current = path;
            double u = domain.min;
            // Holds the frame of the latest gem, from which the next gap is measured.
            BaseParamPlane<double> last = reference;
            while (placed < c_MaxArrayCopies)
            {
                IwBSplineCurve* spline = current->GetJoinedSpline();
                BasePoint3D<double> point, tangent;
                if (!spline)
                    break;
                if (PointAndUnitTangent(*spline, u, point, tangent) &&
                    GetGemTargetFrame(point, tangent, surface, reference, last))
                {
                    ApplyGemTransform(reference, last, gem, created);
                    ++placed;
                }
                // The next gem is first looked for an outline's width and the spacing further on; the path
                // is done when it ends before that.
                double start = 0;
                // With radius 1 and spacing 0.5 the search starts 2.5 further along the curve. On
                // a bend or a curved surface the true gap differs from that, hence the solving
                // below.
                if (IwFindEndParameterByLength(*spline, u, 2 * radius + spacing, GetTolerance() / 20, start) !=
                    IW_SUCCESS)
                    break;
                // The solver gets only the part of the path after the current gem, so it works on
                // the stretch ahead.
                const CRefPtr<Curve> rest(CreateTrimmedCurve(current, {u, domain.max}));
                IwBSplineCurve* restSpline = rest ? rest->GetJoinedSpline() : nullptr;
                if (!restSpline)
                    break;
                std::vector<double> solved = {start};
                ArrayGemIteratorFunc measure(last, radius, radius, spacing, surface);
                // A start that already fits (outlines in one plane along a straight path) is taken as it is.
                if ((!measure.IsFinished({restSpline}, solved) && !IterativeCurveSolve({restSpline}, solved, measure)) ||
                    solved.front() <= u + 1e-12)
                    break;
                // The parameter and its curve have to change together, since u was solved on the
                // trimmed curve.
                u = solved.front();
                current = rest;
            }
        }

    for (const BasePoint3D<double>& point : points)
    {
        BaseParamPlane<double> frame;
        // A point has no direction, so the zero tangent selects the frame built from the normal
        // alone. The limit is shared with the rows: points get only what the rows have left of it.
        if (placed < c_MaxArrayCopies && GetGemTargetFrame(point, {0, 0, 0}, surface, reference, frame))
        {
            ApplyGemTransform(reference, frame, gem, created);
            ++placed;
        }
    }
}
