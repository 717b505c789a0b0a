#include "liveview/LiveViewHooks.h"

#include "foundation/EventTextTable.h"
#include "platform/ProgramDir.h"

namespace {
LiveViewHooks DefaultHooks() {
    LiveViewHooks hooks;
    hooks.userRight = [] { return 0u; };
    hooks.previewMode = [] { return 1; };
    hooks.captureFolder = [] { return QString(); };
    hooks.windowCountSetting = [] { return 4; };
    hooks.layoutVariantSetting = [] { return 0; };
    hooks.saveLayoutSetting = [] { return false; };
    hooks.rememberWindowCount = [](int) {};
    hooks.rememberShowCaption = [](int) {};
    hooks.notify = [](int, const QString&, const QString&) {};
    hooks.toggleChannelRecord = [](CIDevice*) {};
    hooks.tourState = [] { return TourMenuState(); };
    hooks.toggleTourPause = [] {};
    hooks.switchTourGroup = [](int) {};
    hooks.mainStreamOnDbClick = [] { return false; };
    hooks.showPicture = [] { return false; };
    hooks.popupPicture = [](const QString&) {};
    return hooks;
}
}  // namespace

LiveViewHooks& GetLiveViewHooks() {
    static LiveViewHooks hooks = DefaultHooks();
    return hooks;
}

void ResetLiveViewHooks() { GetLiveViewHooks() = DefaultHooks(); }

bool LiveViewUserHasRight(unsigned right) {
    const auto& hook = GetLiveViewHooks().userRight;
    return hook && (hook() & right) != 0;
}

int LiveViewPreviewMode() {
    const auto& hook = GetLiveViewHooks().previewMode;
    return hook ? hook() : 1;
}

QString LiveViewCaptureFolder() {
    const auto& hook = GetLiveViewHooks().captureFolder;
    const QString folder = hook ? hook() : QString();
    // An empty setting would put the pictures at the root of the file system.
    return folder.trimmed().isEmpty() ? GetProgramDir() + QStringLiteral("Capture") : folder;
}

void LiveViewNotify(int kind, const QString& text, const QString& extra) {
    if (const auto& hook = GetLiveViewHooks().notify) hook(kind, text, extra);
}

bool LiveViewMainStreamOnDbClick() {
    const auto& hook = GetLiveViewHooks().mainStreamOnDbClick;
    return hook && hook();
}

bool LiveViewShowPicture() {
    const auto& hook = GetLiveViewHooks().showPicture;
    return hook && hook();
}

void LiveViewPopupPicture(const QString& path) {
    if (const auto& hook = GetLiveViewHooks().popupPicture) hook(path);
}

QString LiveViewEventText(int code) {
    std::string text;
    g_EventTextTable.GetText(code, text);
    return QString::fromStdString(text);
}
