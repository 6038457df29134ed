#pragma once

// "silhouette": curves along the outline of surfaces and solids as seen from a view: on each face where its
// surface turns from facing the viewer to facing away, trimmed to the face; and, when asked, the edges along
// which one neighbouring face is seen from the front and the other from the back, and the naked edges.  The
// view is a direction (parallel) or an eye point (perspective).  The results are selected after each update.

#include "commands/GeometryFactory.h"

class SilhouetteFactory : public GeometryFactoryBase
{
public:
    static const wchar_t* GetFactoryName() { return L"silhouette"; }
    const wchar_t* GetName() const override { return GetFactoryName(); }
    void GetInputData(const InputData** table, unsigned long* count) const override;
    void ProcessObjects(ObjectVector& removed, ObjectVector& created) override;
};
