/*
 * Holds one replaceable callback for the speed index and turns its value into a speed at each
 * call.
 */
#include "Style/PtzPanelSpeed.h"

namespace {

constexpr int kPanelStartIndex = 1;

std::function<int()>& SpeedIndexSource() {
    static std::function<int()> source;
    return source;
}

}  // namespace

void SetPtzSpeedIndexSource(std::function<int()> source) { SpeedIndexSource() = std::move(source); }

int PtzPanelSpeed() {
    const auto& source = SpeedIndexSource();
    // Index 1, used while no source is set, gives (1 + 1) x 10 = 20.
    return ((source ? source() : kPanelStartIndex) + 1) * 10;
}
