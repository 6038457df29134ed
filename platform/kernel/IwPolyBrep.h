#pragma once

#include "platform/kernel/IwAttribute.h"

#include <array>
#include <memory>
#include <vector>

class IwPolyBrep;

// A vertex of a polygon B-rep: its point and the tolerance it was made with.
class IwPolyVertex : public IwAObject
{
public:
    IwPolyVertex(IwPolyBrep& owner, const IwPoint3d& point, double tolerance);

    long GetType() const override { return IW_TYPE_POLY_VERTEX; }
    bool IsKindOf(long type) const override
    {
        return type == IW_TYPE_POLY_VERTEX || IwAObject::IsKindOf(type);
    }

    IwPolyBrep* GetPolyBrep() const { return m_owner; }
    const IwPoint3d& GetPoint() const { return m_point; }
    double GetTolerance() const { return m_tolerance; }

private:
    IwPolyBrep* m_owner;
    IwPoint3d m_point;
    double m_tolerance;
};

// A B-rep of flat polygons, made of the vertices it owns. The seven sizes are
// the expected numbers of its elements, used to reserve its tables; they are
// kept as given.
class IwPolyBrep : public IwAObject
{
public:
    using Sizes = std::array<long, 7>;

    IwPolyBrep(IwContext& context, double tolerance, const Sizes& sizes);
    ~IwPolyBrep() override;

    long GetType() const override { return IW_TYPE_POLY_BREP; }
    bool IsKindOf(long type) const override { return type == IW_TYPE_POLY_BREP || IwAObject::IsKindOf(type); }

    // The same vertices in the context, every attribute carried to its element's copy.
    IwPolyBrep* Copy(IwContext& context) const;

    double GetTolerance() const { return m_tolerance; }
    const Sizes& GetSizes() const { return m_sizes; }

    IwPolyVertex* CreateVertex(const IwPoint3d& point, double tolerance);
    void GetVertices(IwTArray<IwPolyVertex*>& vertices) const;

private:
    double m_tolerance;
    Sizes m_sizes;
    std::vector<std::unique_ptr<IwPolyVertex>> m_vertices;
};
