#pragma once

#include "platform/kernel/IwBase.h"

#include <memory>

class IwBrep;
class OcctTraceMeasures;

// Whether the B-reps the calling thread converts to OCCT shapes hold their trims as a file stored them.
// A trim that OCCT's checker finds off its edge's pace is then brought onto it along its own path,
// cheaper than OCCT's reparametrisation and closer to the file's trim. B-reps made by the kernel's own
// operations keep OCCT's reparametrisation, which the results of later operations on them are measured
// against.
class IwFileTrimsScope
{
public:
    IwFileTrimsScope();
    ~IwFileTrimsScope();
    IwFileTrimsScope(const IwFileTrimsScope&) = delete;
    IwFileTrimsScope& operator=(const IwFileTrimsScope&) = delete;

private:
    bool m_outer;
    std::unique_ptr<OcctTraceMeasures> m_measures;
};

bool IwTrimsAsFileStored();

// The B-rep takes the trims its OCCT shape was made with where some were brought onto their edges'
// pace, so that it keeps what was checked: a later conversion would meet the file's trims again, and
// OCCT's reparametrisation may refuse them. IW_EMPTY_RESULT when no trim was paced.
IwStatus IwKeepPacedTrims(IwBrep& brep);
