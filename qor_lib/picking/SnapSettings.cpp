/*
 * Each getter reads its field through GetDrawingAids() at the call and keeps no copy, so two calls
 * can differ if the setting changes in between.
 */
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

int GetObjectSnapMarkerDisplayRadius()
{
    return GetDrawingAids().objectSnapMarkerDisplayRadius;
}

bool GetObjectSnapUseApparentIntersections()
{
    return GetDrawingAids().objectSnapUseApparentIntersections;
}

bool GetObjectSnapOn()
{
    return GetDrawingAids().objectSnapOn;
}
