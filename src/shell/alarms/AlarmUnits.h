#pragma once
// Pending alarm units: an alarm that a device reports as still active is kept under its
// device identifier and queued again every second until the device reports its end or its link
// drops. The alarm-handling part keeps them; the device-event part adds and removes them
// through this interface (found among the frame's parts).
struct _tagALARM_UINT;

class AlarmUnits {
public:
    virtual ~AlarmUnits() = default;
    // Keeps a copy under the key; a key already present keeps its first copy.
    virtual void AddAlarmUnit(const _tagALARM_UINT& alarm, int key) = 0;
    // Drops the copy under the key; nothing when there is none.
    virtual void RemoveAlarmUnit(int key) = 0;
};
