#include "shell/devicelink/EventRateWatch.h"

bool EventRateWatch::Count(uint32_t source, int64_t nowMs) {
    auto [found, first] = m_rates.try_emplace(source);
    Rate& rate = found->second;
    if (rate.told) return false;
    if (first) rate.secondStartMs = nowMs;
    const int64_t elapsed = nowMs - rate.secondStartMs;
    if (elapsed >= 1000) {
        // The second that ended counts only if the next one follows it directly.
        const bool over = rate.inSecond > m_perSecond && elapsed < 2000;
        rate.secondsOver = over ? rate.secondsOver + 1 : 0;
        rate.secondStartMs = elapsed < 2000 ? rate.secondStartMs + 1000 : nowMs;
        rate.inSecond = 0;
    }
    ++rate.inSecond;
    // The current second completes the run as soon as it is over the rate itself.
    if (rate.secondsOver + 1 >= m_seconds && rate.inSecond > m_perSecond) {
        rate.told = true;
        return true;
    }
    return false;
}
