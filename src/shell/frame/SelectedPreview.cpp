/*
 * Keeps one replaceable lookup function and calls it afresh for each query, so no pointer is
 * cached.
 */
#include "shell/frame/SelectedPreview.h"

namespace {
std::function<CIDevice*()>& Source() {
    static std::function<CIDevice*()> source;
    return source;
}
}  // namespace

void SetSelectedPreviewChannelSource(std::function<CIDevice*()> source) { Source() = std::move(source); }

CIDevice* SelectedPreviewChannel() { return Source() ? Source()() : nullptr; }
