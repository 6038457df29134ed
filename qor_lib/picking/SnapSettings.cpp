#include "picking/SnapSettings.h"

#include "picking/DrawingAids.h"

int GetObjectSnapRadius()
{
    return GetDrawingAids().objectSnapRadius;
}

bool GetSnapToLockedObjects()
{
    return GetDrawingAids().snapToLockedObjects;
}
