#include "curves/cedge_seg_alone.h"

#include <atomic>
#include <cstddef>
#include <cstring>

cedge cedge_seg_alone(const cedge* s)
{
    cedge one;
    auto* dst = reinterpret_cast<char*>(&one);
    const auto* src = reinterpret_cast<const char*>(s);
    const auto span = [&](size_t from, size_t to) { std::memcpy(dst + from, src + from, to - from); };
    span(0, offsetof(cedge, arclen));
    span(offsetof(cedge, data), offsetof(cedge, param_len));
    span(offsetof(cedge, last), offsetof(cedge, arclen_panels));
    span(offsetof(cedge, type), sizeof(cedge));
    one.arclen = std::atomic_ref<const double>(s->arclen).load(std::memory_order_relaxed);
    one.param_len = std::atomic_ref<const double>(s->param_len).load(std::memory_order_relaxed);
    one.arclen_panels = std::atomic_ref<const int32_t>(s->arclen_panels).load(std::memory_order_relaxed);
    one.last = one.idx = 0;
    return one;
}
