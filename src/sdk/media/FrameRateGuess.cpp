#include "FrameRateGuess.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace media {

namespace {
constexpr std::size_t kGapsKept = 15;
constexpr std::size_t kGapsNeeded = 5;
}  // namespace

void FrameRateGuess::addPictureTime(double seconds) {
    if (m_hasLast) {
        const double gap = seconds - m_last;
        if (gap > 0 && gap < 2.0) {
            m_gaps.push_back(gap);
            if (m_gaps.size() > kGapsKept) m_gaps.pop_front();
        }
    }
    m_last = seconds;
    m_hasLast = true;
}

int FrameRateGuess::fps() const {
    if (m_gaps.size() < kGapsNeeded) return 0;
    std::vector<double> sorted(m_gaps.begin(), m_gaps.end());
    std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
    const double median = sorted[sorted.size() / 2];
    return median > 0 ? int(std::lround(1.0 / median)) : 0;
}

}  // namespace media
