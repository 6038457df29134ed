#pragma once

// "project": puts curves and points onto targets along a direction, to the nearest place on them, or flat
// onto a plane.  Projected pieces that touch are joined; projected points become point objects.  The
// results rebuild from their history when an input changes.  The inputs can be deleted with the result;
// while the command previews they stay visible.  The results are selected after each update.

#include "commands/GeometryFactory.h"

#include <vector>

class MethodArgs;

class ProjectFactory : public GeometryFactoryBase
{
    QOR_SCRIPTABLE_CLASS(ProjectFactory)
public:
    static const wchar_t* GetFactoryName() { return L"project"; }
    const wchar_t* GetName() const override { return GetFactoryName(); }
    void GetInputData(const InputData** table, unsigned long* count) const override;
    void ProcessObjects(ObjectVector& removed, ObjectVector& created) override;
    // Deleted inputs stay in view until commit erases them.
    void HideOriginalObjects(const ObjectVector& objects) override {}
    void RestoreOriginalObjects(const ObjectVector& objects) override {}

    // The direction from the first planar base curve's plane normal, else from the first line that has a
    // construction-plane extrusion direction (the targets' box choosing its side); the inputs are left
    // alone when neither exists.
    QorVariant setDefaultDirection(MethodArgs& args);

private:
    // Everything flattened along the frame's normal onto its plane; the targets are not used.
    void ProjectOntoPlane(const BaseParamPlane<double>& frame, const std::vector<Curve*>& curves,
                          const std::vector<GeomObjectBase*>& points, bool deleteInputs, ObjectVector& created);
};
