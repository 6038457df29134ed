#pragma once

// Transform proxies: objects shown moved while a transform command previews, without creating them.  The
// document keeps a list of B-rep proxies and one of curve proxies; adding raises the revision and invalidates
// the dynamic visible-object cache.  Main thread only.

#include "objects/GeomObjectBase.h"
#include "runtime/Matrix.h"

#include <vector>

class BRep;
class Curve;

struct TransformProxyObject
{
    CRefPtr<GeomObjectBase> object;
    // The transform.
    BaseMatrix<double> matrix;
    // For B-reps the matrix their display meshes move their normals by; for curves the transform again.
    BaseMatrix<double> normalMatrix;
    // Room for the renderer; the database neither sets nor reads them.
    BaseMatrix<double> spare[2];
    // Drawn in the selection colour.
    bool selected = false;
};

const std::vector<TransformProxyObject>& GetBRepTransformProxies();
const std::vector<TransformProxyObject>& GetCurveTransformProxies();
void AddTransformProxy(BRep* brep, const BaseMatrix<double>& matrix, const BaseMatrix<double>& normals,
                       bool selected);
void AddTransformProxy(Curve* curve, const BaseMatrix<double>& matrix, bool selected);
// Empties both lists; true when either held any.
bool ClearTransformProxyObjects();
