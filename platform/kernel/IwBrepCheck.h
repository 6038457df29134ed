#pragma once

#include "platform/kernel/IwBrep.h"

#include <atomic>
#include <future>
#include <memory>
#include <string>

// IwBrep::CheckTopology that also says, on failure, what OCCT's checker found
// first (sub-shapes before the shapes they make up), in words.
IwStatus CheckTopology(const IwBrep& brep, std::string& problem);

// IwBrep::CheckTopology started beside the caller's own work: the links are checked now, the shape is made
// and OCCT's checker runs on other threads (a face with many holes in parts, occt/OcctShapeCheck), and the
// verdict comes from the future. The B-rep may be read meanwhile (meshed, say) but not changed, and must
// last until the verdict is taken.
std::future<IwStatus> StartTopologyCheck(const IwBrep& brep);

// CheckTopology of the B-rep as it stands when this is made, for a caller that goes on to change it and may need
// the verdict on how it stood (a split that may be refused). The links are checked and the shape is made now,
// on the caller; where the calling thread's kernel parallelism allows more than one thread, OCCT's checker runs
// on a thread of its own with that parallelism meanwhile, else on the caller when the verdict is asked for. A
// verdict not asked for is dropped when this ends: faces not yet begun are left unchecked.
class IwTopologyCheck
{
public:
    explicit IwTopologyCheck(const IwBrep& brep);
    ~IwTopologyCheck();
    IwTopologyCheck(const IwTopologyCheck&) = delete;
    IwTopologyCheck& operator=(const IwTopologyCheck&) = delete;

    IwStatus Verdict(std::string& problem);

private:
    struct Run;
    std::shared_ptr<Run> m_run;
    std::future<void> m_beside;
};
