#pragma once

// The verdict of an operation's check of its own result while the check still runs on other threads: an
// operation that hands its result over before its check ends lets the caller turn the result into what it
// keeps meanwhile, and the caller keeps nothing of it until the check has passed. An empty one has nothing
// to wait for and passes. Going out of scope waits for the check (its thread reads the operation's shapes).

#include <future>
#include <optional>

class IwPendingCheck
{
public:
    IwPendingCheck() = default;
    explicit IwPendingCheck(std::future<bool> verdict) : m_verdict(std::move(verdict)) {}

    // Waits for the check; the verdict is kept, so that asking again does not wait.
    bool Passed()
    {
        if (!m_passed)
            m_passed = !m_verdict.valid() || m_verdict.get();
        return *m_passed;
    }

private:
    std::future<bool> m_verdict;
    std::optional<bool> m_passed;
};
