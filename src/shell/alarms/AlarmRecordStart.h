#pragma once
// The alarm recording that an alarm-linkage plan asks for: a file of its own in the device's
// Alarm folder on the current record disk, recorded for the plan's length beside any normal
// recording of the channel. A repeat of the alarm while that recording runs lets it run to
// its end: starting anew would close the file short of the length the plan asked for.
#include <QtCore/QString>
#include <cstdint>

class CDlgInfo;

// Starts the channel's alarm recording for `seconds`. 1 when a start was tried (whatever the
// device layer answered) or an alarm recording of the channel still runs, 0 when the registry does not know the channel or no record disk had
// room (that is logged and shown in the notification window `info`, when there is one).
int StartAlarmRecord(uint32_t channelUniqueId, int seconds, CDlgInfo* info);
