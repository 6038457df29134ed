/*
 * Declares two independent commands of the same shape: GetInputData says what to ask for, and
 * ProcessObjects turns the answers into objects.
 */
#pragma once

// "point" places a point object; "label" a point that carries a text label.

#include "commands/GeometryFactory.h"

class PointFactory : public GeometryFactoryBase
{
public:
    // Static, so the name can be had without an object; GetName gives the same name through a base
    // pointer.
    static const wchar_t* GetFactoryName() { return L"point"; }
    const wchar_t* GetName() const override { return GetFactoryName(); }
    void GetInputData(const InputData** table, unsigned long* count) const override;
    void ProcessObjects(ObjectVector& removed, ObjectVector& created) override;
};

class LabelPointFactory : public GeometryFactoryBase
{
public:
    static const wchar_t* GetFactoryName() { return L"label"; }
    const wchar_t* GetName() const override { return GetFactoryName(); }
    void GetInputData(const InputData** table, unsigned long* count) const override;
    void ProcessObjects(ObjectVector& removed, ObjectVector& created) override;
};
