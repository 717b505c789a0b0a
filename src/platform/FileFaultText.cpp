/*
 * Sorts a file error into a cause, whose code fetches the wording from the caller's lookup. The
 * folder or the system's own text then fills the placeholder. Both longer messages put their own
 * lead before that cause sentence.
 */
#include "platform/FileFaultText.h"

#include "platform/AtomicFile.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

namespace {

QString Native(const QString& path) { return QDir::toNativeSeparators(path); }

QString Seconds(double seconds) { return QString::number(seconds, 'f', 1); }

}  // namespace

// ui-text-ids: 12480 12481 12482 12483 12484
// playback-text-ids: 12480 12481 12482 12483 12484
QString FileFaultSentence(const QString& path, int error, const TextLookup& text) {
    const QString folder = Native(QFileInfo(path).absolutePath());
    switch (FileFaultOf(error)) {
    case FileFault::None: return QString();
    case FileFault::DiskFull: return text(12480).arg(folder);
    case FileFault::FolderMissing: return text(12481).arg(folder);
    case FileFault::ReadOnly: return text(12482).arg(folder);
    case FileFault::NotPermitted: return text(12483).arg(folder);
    case FileFault::Other: break;
    }
    // Causes without wording of their own end here, with the system's text for the error in place
    // of the folder.
    return text(12484).arg(SystemErrorText(error));
}

namespace {

// An empty cause leaves the lead without a trailing space.
QString Joined(const QString& lead, const QString& cause) { return cause.isEmpty() ? lead : lead + ' ' + cause; }

}  // namespace

// ui-text-ids: 12485
// playback-text-ids: 12485
QString FileNotSavedText(const QString& path, int error, const TextLookup& text) {
    return Joined(text(12485).arg(Native(path)), FileFaultSentence(path, error, text));
}

// ui-text-ids: 12486 12487
// playback-text-ids: 12486 12487
QString ClipCutShortText(const QString& path, double keptSeconds, double askedSeconds, int error,
                         const TextLookup& text) {
    // Any length above zero counts as kept: 12.34 of 60 gives "12.3" and "60.0". One arg call
    // fills all three, so a "%2" inside the path is not taken for a placeholder.
    const QString lead = keptSeconds > 0 ? text(12486).arg(Native(path), Seconds(keptSeconds), Seconds(askedSeconds))
                                         : text(12487).arg(Native(path), Seconds(askedSeconds));
    return Joined(lead, FileFaultSentence(path, error, text));
}
