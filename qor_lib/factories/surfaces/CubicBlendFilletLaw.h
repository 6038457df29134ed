#pragma once

// A fillet radius that runs through radius stations along an edge, changing between neighbouring stations
// along a smooth cubic step (3l² − 2l³), so that it is flat at every station.

#include "platform/kernel/IwFilletDefinitions.h"

#include <vector>

// A radius at a parameter from 0 at the edge's start to 1 at its end.  Stations are ordered by parameter alone.
struct RadiusStation
{
    double parameter = 0;
    double radius = 0;
    bool operator<(const RadiusStation& other) const { return parameter < other.parameter; }
};

class CubicBlendFilletLaw : public IwFilletLaw
{
public:
    CubicBlendFilletLaw(IwContext& context, std::vector<RadiusStation> stations)
        : IwFilletLaw(context), m_Stations(std::move(stations))
    {
    }
    IwStatus Evaluate(double t, const IwExtent1d& interval, bool reversed, double out[3]) const override;
    const std::vector<RadiusStation>& GetStations() const { return m_Stations; }

private:
    std::vector<RadiusStation> m_Stations;
};
