#pragma once

// "arctangent": the circle tangent to picked curves that "circletangent" makes, cut to the arc between its
// tangent points that the side point chooses; without a side point, the whole circle.

#include "commands/GeometryFactory.h"

#include <vector>

class ArcTangentFactory : public GeometryFactoryBase
{
    QOR_SCRIPTABLE_CLASS(ArcTangentFactory)
public:
    // One candidate arc: the angles (degrees) within which the side point chooses it, and its own angles.
    struct SectorEntry
    {
        double low, high;
        double start, end;
    };

    static const wchar_t* GetFactoryName() { return L"arctangent"; }
    const wchar_t* GetName() const override { return GetFactoryName(); }
    void GetInputData(const InputData** table, unsigned long* count) const override;
    void ProcessObjects(ObjectVector& removed, ObjectVector& created) override;

    // The candidates for two or three tangent points' angles, in the order they are tried.
    static std::vector<SectorEntry> GetSectors(const std::vector<double>& tangentAngles);
    // The first candidate whose range holds the angle; null for none.
    static const SectorEntry* FindSector(const std::vector<SectorEntry>& sectors, double angle);

    double GetLastRadius() const { return m_LastRadius; }
    QorVariant get_frame();
    QorVariant get_lastRadius();

private:
    std::vector<double> m_Remembered;
    double m_LastRadius = 0;
};
