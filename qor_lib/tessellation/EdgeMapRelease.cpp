#include "tessellation/EdgeMapRelease.h"

#include <condition_variable>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace
{
// From this many edges the records go to the releasing thread: each holds a dozen lists filled on the threads
// that meshed its faces, and freeing a few hundred of them after the last face takes about as long as meshing
// a small face, while a hand-over costs one wake-up.
constexpr size_t c_EdgesReleasedAside = 256;

// One thread for the process, started on first use, freeing the maps handed to it one batch after another.
class Releaser
{
public:
    Releaser() { std::thread([this] { Run(); }).detach(); }

    void Hand(TessEdgeMap&& edgeMap)
    {
        {
            const std::lock_guard<std::mutex> guard(m_lock);
            m_maps.push_back(std::move(edgeMap));
        }
        m_handed.notify_one();
    }

private:
    // The thread lives as long as the program: maps may be handed over until its very end.
    [[noreturn]] void Run()
    {
        std::vector<TessEdgeMap> freeing;
        std::unique_lock<std::mutex> guard(m_lock);
        for (;;)
        {
            m_handed.wait(guard, [this] { return !m_maps.empty(); });
            freeing.swap(m_maps);
            guard.unlock();
            freeing.clear();
            guard.lock();
        }
    }

    std::mutex m_lock;
    std::condition_variable m_handed;
    std::vector<TessEdgeMap> m_maps;
};
} // namespace

void ReleaseEdgeMap(TessEdgeMap&& edgeMap)
{
    if (edgeMap.size() < c_EdgesReleasedAside)
        return;
    try
    {
        // Never destroyed: its thread may be freeing when the program ends.
        static Releaser* const releaser = new Releaser;
        releaser->Hand(std::move(edgeMap));
    }
    catch (const std::bad_alloc&)
    {
        // No room to hand the records over: the caller frees them.
    }
    catch (const std::system_error&)
    {
        // No thread to be had: the caller frees them.
    }
}
