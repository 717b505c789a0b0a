#include "shell/devicelink/EventRepeatFilter.h"

long long EventRepeatFilter::Admit(uint32_t device, int kind, int64_t nowMs, long long count) {
    if (count < 1) count = 1;
    auto [found, first] = m_last.try_emplace({device, kind});
    Last& last = found->second;
    if (!first && nowMs - last.passedMs < m_intervalMs) {
        last.heldBack += count;
        return 0;
    }
    const long long standsFor = last.heldBack + count;
    last = Last{nowMs, 0};
    return standsFor;
}
