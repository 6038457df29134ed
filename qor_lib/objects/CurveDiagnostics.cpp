/*
 * Puts curves, lines and frames into the document through one helper, which hands the object to
 * the document service when that service is installed. Copies are made on the main thread: a copy
 * request from another thread posts itself there and returns. Kernel curves are wrapped in a curve
 * object first, and a frame is drawn as three lines.
 */
#include "objects/CurveDiagnostics.h"

#include "kernel/KernelConstruction.h"
#include "objects/Curve.h"
#include "objects/CurveConstructors.h"
#include "objects/CurveNurbs.h"
#include "objects/ObjectServices.h"
#include "platform/kernel/IwBSplineCurve.h"
#include "runtime/Thread.h"

namespace
{
void AddToDocument(Curve* curve)
{
    // Holds a reference during the call, so a new curve with count 0 is released on return if the
    // document did not keep it.
    CRefPtr<Curve> held(curve);
    if (curve && GetObjectServices().addObjectToDocument)
        GetObjectServices().addObjectToDocument(curve);
}

// A copy of the curve's segments as they are, carrying its properties.
Curve* CopyCurveAsGiven(const Curve* curve)
{
    IwTArray<IwBSplineCurve*> copies;
    curve->CopySegments(copies);
    std::vector<IwBSplineCurve*> parts(copies.begin(), copies.end());
    Curve::CreateOptions options;
    options.propertiesSource = const_cast<Curve*>(curve);
    options.keepCurvesAsGiven = true;
    return Curve::Create(parts, options);
}
} // namespace

void AddCurve(Curve* curve)
{
    AddToDocument(curve);
}

void AddCurveCopy(const Curve* curve)
{
    if (!curve)
        return;
    if (!IsMainThread())
    {
        RunOnMainThreadImpl(true, [curve] { AddCurveCopy(curve); });
        return;
    }
    AddToDocument(CopyCurveAsGiven(curve));
}

void AddLine(const BasePoint3D<double>& start, const BasePoint3D<double>& end)
{
    AddToDocument(CreateLineCurve(start, end));
}

void AddLine(const BaseLine3D<double>& line)
{
    AddLine(line.start, line.end);
}

void AddFrame(const BaseParamPlane<double>& frame)
{
    AddLine(frame.origin, frame.origin + frame.xaxis);
    AddLine(frame.origin, frame.origin + frame.yaxis);
    AddLine(frame.origin, frame.origin + frame.zaxis);
}

void AddCurve(IwBSplineCurve* curve)
{
    if (!curve)
        return;
    if (curve->GetDim() == 2)
    {
        CurveNurbs data;
        IwBSplineCurve* flat = curve;
        // The points are read in homogeneous form, so raising the dimension to 3 is enough to
        // build a 3D curve. The flat one is owned here and is deleted whether or not that works.
        curve = ReadCurveNurbs(flat, data) ? (data.dimension = 3, NewCurveFromNurbs(data)) : nullptr;
        delete flat;
        if (!curve)
            return;
    }
    AddToDocument(CreateCurve(curve));
}

void AddCurveCopy(const IwBSplineCurve* curve)
{
    if (!curve)
        return;
    if (!IsMainThread())
    {
        RunOnMainThreadImpl(true, [curve] { AddCurveCopy(curve); });
        return;
    }
    AddCurve(CopyIwBSplineCurve(curve));
}
