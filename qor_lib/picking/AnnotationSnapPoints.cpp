#include "picking/AnnotationSnapPoints.h"

#include "objects/GeomObjectBase.h"

const AnnotationSnapPoints* GetAnnotationSnapPoints(const GeomObjectBase* object)
{
    return dynamic_cast<const AnnotationSnapPoints*>(object);
}
