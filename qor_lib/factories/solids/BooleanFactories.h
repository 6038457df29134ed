#pragma once

// The four boolean commands: "booleandifference" cuts the cutting objects out of the base objects,
// "booleanunion" joins objects into one, "booleanintersection" keeps what the bases and the intersectors
// share, "booleanmerge" fuses objects into one body whose pieces meet along their intersections. Each works
// on closed solids, open surfaces, mixtures and picked faces; every merge is retried at the four tolerance
// levels.

#include "commands/GeometryFactory.h"

class BooleanDifferenceFactory : public GeometryFactoryBase
{
public:
    static const wchar_t* GetFactoryName() { return L"booleandifference"; }
    const wchar_t* GetName() const override { return GetFactoryName(); }
    void GetInputData(const InputData** table, unsigned long* count) const override;
    void ProcessObjects(ObjectVector& removed, ObjectVector& created) override;
};

class BooleanUnionFactory : public GeometryFactoryBase
{
public:
    static const wchar_t* GetFactoryName() { return L"booleanunion"; }
    const wchar_t* GetName() const override { return GetFactoryName(); }
    void GetInputData(const InputData** table, unsigned long* count) const override;
    void ProcessObjects(ObjectVector& removed, ObjectVector& created) override;
};

class BooleanIntersectionFactory : public GeometryFactoryBase
{
public:
    static const wchar_t* GetFactoryName() { return L"booleanintersection"; }
    const wchar_t* GetName() const override { return GetFactoryName(); }
    void GetInputData(const InputData** table, unsigned long* count) const override;
    void ProcessObjects(ObjectVector& removed, ObjectVector& created) override;
};

class BooleanMergeFactory : public GeometryFactoryBase
{
public:
    static const wchar_t* GetFactoryName() { return L"booleanmerge"; }
    const wchar_t* GetName() const override { return GetFactoryName(); }
    void GetInputData(const InputData** table, unsigned long* count) const override;
    void ProcessObjects(ObjectVector& removed, ObjectVector& created) override;
};
