/*
 * Chooses and sets up the deformer for a flow, then runs the selection through it.
 * TransformObjects reads the base and target inputs, uses two curves when both are there and
 * otherwise a base face with a target face or B-rep, and writes orientation values worked out from
 * the clicks back to the inputs. The deformer then either goes to DeformOriginals or, in rigid
 * mode, gives PlaceRigidly one local map for each object. Update settles how the originals are
 * shown before the base class does its work.
 */
#include "factories/deform/FlowFactory.h"

#include "factories/deform/FlowCurveSpaceDeformer.h"
#include "factories/deform/FlowSurfaceSpaceDeformer.h"
#include "objects/BRep.h"
#include "objects/Curve.h"
#include "objects/CurveOrientation.h"
#include "objects/Face.h"
#include "runtime/BoundingBox.h"
#include "runtime/ParamPlane.h"

#include <memory>
#include <vector>

namespace
{
// For an open curve, whether it was picked nearer its end (it is then used reversed).
CurveOrientationData ClickOrientation(const Curve& curve)
{
    CurveOrientationData record;
    // A closed curve is never flipped here, whichever part of it was clicked.
    record.flipped = !curve.IsClosed() && curve.IsClickSelectedNearEnd();
    return record;
}

BasePoint3D<double> Unit(const IwVector3d& v)
{
    // A zero vector stays zero instead of being divided by its length.
    BasePoint3D<double> p = ToPoint(v);
    if (p.Length() > 0)
        p.Normalize();
    return p;
}
} // namespace

bool PlaceRigidly(GeomObjectBase* object, IwSpaceDeformer& deformer, CRefPtr<GeomObjectBase>& result)
{
    BoundingBox box;
    if (!object || !deformer.CanDeformPointDer() || !object->GetAccurateTightBoundingBox(box, c_WorldPlane) ||
        !box.valid)
        return false;
    // The deformer is evaluated only here, at the box centre, and that one result places the whole
    // object. A box from (0, 0, 0) to (2, 4, 6) gives c = (1, 2, 3).
    const BasePoint3D<double> c = (box.min + box.max) * 0.5;
    IwVector3d q, dx, dy, dz;
    deformer.DeformPointDer(ToIwVector(c), q, dx, dy, dz);
    const BasePoint3D<double> x = Unit(dx);
    const BasePoint3D<double> z = Unit(dz);
    // dy is not used. Taking z cross x keeps the frame right-handed even where the deformer's own
    // map mirrors.
    BasePoint3D<double> y = z.Cross(x);
    if (y.Length() > 0)
        y.Normalize();
    // p goes to q + (p - c)_x x' + (p - c)_y y' + (p - c)_z z'.
    BaseMatrix<double> M;
    const BasePoint3D<double> rows[3] = {x, y, z};
    for (int i = 0; i < 3; ++i)
    {
        M.m[i][0] = rows[i].x, M.m[i][1] = rows[i].y, M.m[i][2] = rows[i].z, M.m[i][3] = 0;
    }
    const BasePoint3D<double> moved = ToPoint(q);
    // Points are row vectors, so the translation sits in the last row. It is chosen so that c
    // lands on q: with unturned axes, c = (1, 2, 3) and q = (11, 2, 3) give a shift of (10, 0, 0).
    const BasePoint3D<double> shift = moved - (c.x * x + c.y * y + c.z * z);
    M.m[3][0] = shift.x, M.m[3][1] = shift.y, M.m[3][2] = shift.z, M.m[3][3] = 1;
    object->Transform(M, Transposed(M), 0, result);
    return static_cast<bool>(result);
}

FlowFactory::FlowFactory()
{
    originalsDisplay = OriginalsDisplay_Normal;
    makeCopies = false;
}

bool FlowFactory::GetMakeCopies()
{
    // Starts as false, so copies are made when the read leaves it alone.
    bool deleteInputs = false;
    GetBoolInput(3, deleteInputs);
    return !deleteInputs;
}

void FlowFactory::Update()
{
    originalsDisplay = GetMakeCopies() ? OriginalsDisplay_Normal : OriginalsDisplay_Wireframe;
    DeformFactoryBase::Update();
}

bool FlowFactory::TransformObjects(const ObjectVector& originals, ObjectVector& created)
{
    createdToOriginal.clear();
    BeginPass();
    CRefPtr<Curve> baseCurve, targetCurve;
    CRefPtr<Face> baseFace, targetFace;
    CRefPtr<BRep> targetBRep;
    // The same two inputs are read as several kinds of object, and the pointers that come back set
    // decide the mode below.
    GetCurveInput(1, baseCurve);
    GetCurveInput(2, targetCurve);
    GetFaceInput(1, baseFace);
    GetFaceInput(2, targetFace);
    GetBRepInput(2, targetBRep);
    bool rigid = false;
    GetBoolInput(5, rigid);

    std::unique_ptr<IwSpaceDeformer> deformer;
    if (baseCurve && targetCurve)
    {
        std::vector<CurveOrientationData> records;
        // Only a list of exactly two records is used as it stands. Otherwise the clicks decide,
        // and the stored list then keeps later updates from depending on them.
        if (!GetOrientationListInput(6, records) || records.size() != 2)
        {
            records = {ClickOrientation(*baseCurve), ClickOrientation(*targetCurve)};
            SetOrientationListInput(6, records);
            GetOrientationListInput(6, records);
        }
        const bool reverseBase = records.size() == 2 && records[0].flipped;
        const bool reverseTarget = records.size() == 2 && records[1].flipped;
        bool stretch = false;
        GetBoolInput(4, stretch);
        auto curveFlow = std::make_unique<FlowCurveSpaceDeformer>();
        if (curveFlow->Initialize(baseCurve, targetCurve, stretch, reverseBase, reverseTarget))
            deformer = std::move(curveFlow);
    }
    else
    {
        if (!baseFace || (!targetFace && !targetBRep))
            return false;
        bool projective = false;
        GetBoolInput(11, projective);
        auto surfaceFlow = std::make_unique<FlowSurfaceSpaceDeformer>();
        bool ready = false;
        if (projective)
            ready = targetBRep && surfaceFlow->InitializeProjective(baseFace, targetBRep);
        else if (targetFace && surfaceFlow->Initialize(baseFace, targetFace))
        {
            ready = true;
            bool* flags[3] = {&surfaceFlow->swapUV, &surfaceFlow->flipU, &surfaceFlow->flipV};
            bool complete = true;
            // Stops at the first missing flag. CalculateUVAlign resets all three, so flags already
            // read never mix with computed ones.
            for (size_t i = 0; i < 3 && complete; ++i)
                complete = GetBoolInput(7 + i, *flags[i]);
            // Worked out once from the clicks and written back, so that the page shows them and later
            // updates keep them.
            if (!complete)
            {
                surfaceFlow->CalculateUVAlign();
                for (size_t i = 0; i < 3; ++i)
                    SetBoolInput(7 + i, *flags[i]);
            }
            // Not part of the click alignment, so it is only read and never written back.
            GetBoolInput(10, surfaceFlow->flipNormal);
        }
        if (ready)
        {
            GetBoolInput(12, surfaceFlow->straight);
            deformer = std::move(surfaceFlow);
        }
    }
    // Reached without a deformer when the chosen setup failed; nothing has been added to the
    // created objects yet.
    if (!deformer)
        return false;

    if (!rigid)
        DeformOriginals(originals, *deformer, created);
    else
        for (const CRefPtr<GeomObjectBase>& original : originals)
        {
            CRefPtr<GeomObjectBase> result;
            if (PlaceRigidly(original, *deformer, result))
                AddOutcome(original, DeformOutcome_Deformed, result, created);
        }
    ReportFailures();
    return true;
}
