#pragma once

// "separate": curves of several segments split into one curve per segment; chosen faces cut out of their
// B-reps (the faces not chosen stay together as remainder pieces); B-reps of several faces, listed whole
// or with every face chosen, broken into single-face B-reps.  After each update the remainder pieces are
// the only results left unselected.

#include "commands/GeometryFactory.h"

class SeparateFactory : public GeometryFactoryBase
{
public:
    static const wchar_t* GetFactoryName() { return L"separate"; }
    const wchar_t* GetName() const override { return GetFactoryName(); }
    void GetInputData(const InputData** table, unsigned long* count) const override;
    void ProcessObjects(ObjectVector& removed, ObjectVector& created) override;
    void SelectCreatedObjects(bool flash) override;

private:
    // The B-reps made of the faces that were not chosen, in the last calculation.
    ObjectVector remainderPieces;
};
