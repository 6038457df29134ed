#pragma once

// "circletangent": a full circle tangent to two picked curves and a third curve or through a third point.

#include "commands/GeometryFactory.h"

#include <vector>

class CircleTangentFactory : public GeometryFactoryBase
{
    QOR_SCRIPTABLE_CLASS(CircleTangentFactory)
public:
    static const wchar_t* GetFactoryName() { return L"circletangent"; }
    const wchar_t* GetName() const override { return GetFactoryName(); }
    void GetInputData(const InputData** table, unsigned long* count) const override;
    void ProcessObjects(ObjectVector& removed, ObjectVector& created) override;

    double GetLastRadius() const { return m_LastRadius; }
    QorVariant get_frame();
    QorVariant get_lastRadius();

private:
    // The curve parameters of the last solution through a point, where the next solve starts while the
    // third pick moves from a point onto a curve.
    std::vector<double> m_Remembered;
    double m_LastRadius = 0;
};
