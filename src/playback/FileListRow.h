#pragma once
// The nine column texts of one file-list row, from the entry a search listed.
#include "sdk/brevon/NvrProtocol.h"

#include <QtCore/QStringList>
#include <functional>

namespace quaylet {

// text: the playback language table's lookup (GetPlaybackText in the program).
QStringList FileListRowTexts(const nvr::RemoteFileEntry& entry, const std::function<QString(int)>& text);

}  // namespace quaylet
