#pragma once

// Boxes from a base rectangle and a height: "box" with the base from corner to corner, "boxcenter" with the
// base from its centre.  While the height is missing the base rectangle shows.  The editing commands derive
// from this base for its rectangle and box reading and its calculation.

#include "commands/GeometryFactory.h"

class BoxFactoryBase : public GeometryFactoryBase
{
    QOR_SCRIPTABLE_CLASS(BoxFactoryBase)
public:
    void GetInputData(const InputData** table, unsigned long* count) const override;
    void ProcessObjects(ObjectVector& removed, ObjectVector& created) override;

    // The base rectangle ("Base pt", "Corner pt", "Width", "Height"), in the centre form when the centre flag
    // is set (its origin then moved to the first corner).
    bool GetRectParams(BaseParamPlane<double>& frame, double& width, double& height) const;
    // The base rectangle and the height along its z axis: typed ("Extrusion") or measured to "Extrusion pt".
    bool GetBoxParams(BaseParamPlane<double>& frame, double& width, double& height, double& extrusion) const;

    QorVariant setupBoxSnaps(MethodArgs& args);
    QorVariant get_extrusionBasePt();
    QorVariant get_rectFrame();
    QorVariant squareSnap(MethodArgs& args);

protected:
    explicit BoxFactoryBase(bool centre) : m_Centre(centre) {}

private:
    const bool m_Centre;
};

class BoxFactory : public BoxFactoryBase
{
public:
    BoxFactory() : BoxFactoryBase(false) {}
    static const wchar_t* GetFactoryName() { return L"box"; }
    const wchar_t* GetName() const override { return GetFactoryName(); }
};

class BoxCenterFactory : public BoxFactoryBase
{
public:
    BoxCenterFactory() : BoxFactoryBase(true) {}
    static const wchar_t* GetFactoryName() { return L"boxcenter"; }
    const wchar_t* GetName() const override { return GetFactoryName(); }
};

// "box3pts": the base rectangle from two points of one side and a point towards the other.
class Box3ptFactory : public GeometryFactoryBase
{
    QOR_SCRIPTABLE_CLASS(Box3ptFactory)
public:
    static const wchar_t* GetFactoryName() { return L"box3pts"; }
    const wchar_t* GetName() const override { return GetFactoryName(); }
    void GetInputData(const InputData** table, unsigned long* count) const override;
    void ProcessObjects(ObjectVector& removed, ObjectVector& created) override;

    QorVariant get_rectFrame();
    QorVariant get_rectWidth();
    QorVariant get_rectHeight();
    QorVariant customSnap(MethodArgs& args);
    QorVariant setupBoxSnaps(MethodArgs& args);
    QorVariant get_extrusionBasePt();
};

// The heights above and below the far corner of the base at which the box becomes a cube (one value, square
// base) or gets a square side (two values), and the label of such a snap.
struct BoxSnapHeights
{
    std::vector<double> heights;
    const wchar_t* label;
};
BoxSnapHeights GetBoxSnapHeights(double width, double height);
