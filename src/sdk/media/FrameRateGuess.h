#pragma once
// The frame rate of a stream that does not declare one, from the times of its
// pictures: the median distance of the latest ones, so late or bunched arrivals
// and a lost picture do not move it.
#include <deque>

namespace media {

class FrameRateGuess {
public:
    void addPictureTime(double seconds);
    // Whole frames a second, 0 while too few pictures were seen.
    int fps() const;
    void reset() {
        m_gaps.clear();
        m_hasLast = false;
    }

private:
    std::deque<double> m_gaps;
    double m_last = 0;
    bool m_hasLast = false;
};

}  // namespace media
