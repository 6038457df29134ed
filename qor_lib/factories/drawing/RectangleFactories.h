#pragma once

// Closed rectangles, optionally with rounded corners: "rectangle" from two opposite corners, "rectcenter"
// from the centre and a corner, "rect3pts" from two points of one side and a point towards the other.

#include "commands/GeometryFactory.h"

class BaseRectangleFactory : public GeometryFactoryBase
{
    QOR_SCRIPTABLE_CLASS(BaseRectangleFactory)
public:
    void GetInputData(const InputData** table, unsigned long* count) const override;
    void ProcessObjects(ObjectVector& removed, ObjectVector& created) override;

    // The rectangle of the inputs in the corner (mode 0) or centre (mode 1) form.
    bool GetParams(BaseParamPlane<double>& frame, double& width, double& height) const;

    QorVariant get_pointRadius();
    QorVariant squareSnap(MethodArgs& args);

protected:
    explicit BaseRectangleFactory(int mode) : m_Mode(mode) {}

private:
    const int m_Mode;
};

class RectangleFactory : public BaseRectangleFactory
{
public:
    RectangleFactory() : BaseRectangleFactory(0) {}
    static const wchar_t* GetFactoryName() { return L"rectangle"; }
    const wchar_t* GetName() const override { return GetFactoryName(); }
};

class RectCenterFactory : public BaseRectangleFactory
{
public:
    RectCenterFactory() : BaseRectangleFactory(1) {}
    static const wchar_t* GetFactoryName() { return L"rectcenter"; }
    const wchar_t* GetName() const override { return GetFactoryName(); }
};

class Rect3ptFactory : public GeometryFactoryBase
{
    QOR_SCRIPTABLE_CLASS(Rect3ptFactory)
public:
    static const wchar_t* GetFactoryName() { return L"rect3pts"; }
    const wchar_t* GetName() const override { return GetFactoryName(); }
    void GetInputData(const InputData** table, unsigned long* count) const override;
    void ProcessObjects(ObjectVector& removed, ObjectVector& created) override;

    QorVariant get_pointRadius();
    QorVariant get_rectFrame();
    QorVariant get_rectWidth();
    QorVariant get_rectHeight();
    QorVariant customSnap(MethodArgs& args);
};
