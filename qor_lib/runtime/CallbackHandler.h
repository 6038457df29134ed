#pragma once

// An ordered list of subscribed functions that are all called with the same
// arguments. Each subscription gets a token from a counter shared by every
// handler of the same signature.

#include <atomic>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

template <typename Signature> class CallbackHandler;

template <typename... Args> class CallbackHandler<void(Args...)>
{
public:
    using Function = std::function<void(Args...)>;

    std::uint32_t Subscribe(const Function& function)
    {
        const std::uint32_t token = GetNextToken();
        m_Subscribers.emplace_back(token, function);
        return token;
    }

    // Walks a copy of the list, so that a callback may subscribe or destroy
    // the handler's owner without disturbing this call.
    void DoCallback(Args... args) const
    {
        const std::vector<std::pair<std::uint32_t, Function>> subscribers = m_Subscribers;
        for (const auto& subscriber : subscribers)
        {
            if (subscriber.second)
                subscriber.second(args...);
        }
    }

private:
    static std::uint32_t GetNextToken()
    {
        static std::atomic<std::uint32_t> s_NextToken{1};
        return s_NextToken++;
    }

    std::vector<std::pair<std::uint32_t, Function>> m_Subscribers;
};
