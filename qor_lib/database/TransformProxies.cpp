#include "database/TransformProxies.h"

#include "database/DatabaseServices.h"
#include "database/GeometryDatabase.h"
#include "database/Selection.h"
#include "database/VisibleObjectCaches.h"
#include "objects/BRep.h"
#include "objects/Curve.h"

namespace
{
std::vector<TransformProxyObject> s_BRepProxies;
std::vector<TransformProxyObject> s_CurveProxies;

void Add(std::vector<TransformProxyObject>& list, GeomObjectBase* object, const BaseMatrix<double>& matrix,
         const BaseMatrix<double>& normals, bool selected)
{
    TransformProxyObject proxy;
    proxy.object = object;
    proxy.matrix = matrix;
    proxy.normalMatrix = normals;
    proxy.selected = selected;
    list.push_back(std::move(proxy));
    IncrementGeometryDatabaseRevision();
    InvalidateDynamicVisibleCache();
    if (selected)
        SelectionChange();
}

const bool s_Installed = []
{
    GetDatabaseServices().clearTransformProxyObjects = &ClearTransformProxyObjects;
    return true;
}();
} // namespace

const std::vector<TransformProxyObject>& GetBRepTransformProxies()
{
    return s_BRepProxies;
}

const std::vector<TransformProxyObject>& GetCurveTransformProxies()
{
    return s_CurveProxies;
}

void AddTransformProxy(BRep* brep, const BaseMatrix<double>& matrix, const BaseMatrix<double>& normals,
                       bool selected)
{
    if (brep)
        Add(s_BRepProxies, brep, matrix, normals, selected);
}

void AddTransformProxy(Curve* curve, const BaseMatrix<double>& matrix, bool selected)
{
    if (curve)
        Add(s_CurveProxies, curve, matrix, matrix, selected);
}

bool ClearTransformProxyObjects()
{
    const bool any = !s_BRepProxies.empty() || !s_CurveProxies.empty();
    s_BRepProxies.clear();
    s_CurveProxies.clear();
    return any;
}
