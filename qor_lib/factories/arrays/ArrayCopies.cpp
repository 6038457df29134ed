/*
 * Carries the objects of an array to one copy position after another. The constructor sorts them
 * once into proxy B-reps and objects to transform, so each Add() only applies matrices to these
 * two sets. The curve and direction arrays ask WithinArrayCopyLimit() before their first Add().
 */
#include "factories/arrays/ArrayCopies.h"

#include "factories/editing/TransformFactoryBase.h"
#include "runtime/Log.h"

ArrayCopies::ArrayCopies(GeometryFactoryBase& factory, const GeometryFactoryBase::ObjectVector& objects)
    : m_Factory(factory)
{
    // Commit, the script's calculate and history recalculations make real copies.
    if (factory.IsPreviewing() && !factory.IsNonInteractiveCalculation())
        GatherBRepsForProxyGeneration(objects, m_ProxyBReps, m_Objects);
    else
        CreateTemporaryBRepsForFaces(objects, m_Objects);
}

void ArrayCopies::Add(const BaseMatrix<double>& matrix, const BaseMatrix<double>& normal,
                      const BaseMatrix<double>& proxy, GeometryFactoryBase::ObjectVector& created)
{
    for (const CRefPtr<GeomObjectBase>& object : m_Objects)
    {
        CRefPtr<GeomObjectBase> result;
        object->Transform(matrix, normal, 1, result);
        if (result)
            created.push_back(result);
    }
    for (BRep* brep : m_ProxyBReps)
        m_Factory.AddTransformProxy(brep, matrix, proxy, false);
}

bool WithinArrayCopyLimit(const GeometryFactoryBase& factory, double copies)
{
    // A NaN fails this comparison as well, so it is refused just like a count that is too large.
    if (copies <= c_MaxArrayCopies)
        return true;
    QOR_LOG("\"" << QString::fromWCharArray(factory.GetName()).toStdString() << "\" refused " << copies
                 << " copies: an array makes at most " << c_MaxArrayCopies);
    return false;
}
