#pragma once
// The installation a first start finds when its registration step runs: one area with one device
// and its channels, stored as the device dialogs store them, then the registration dialog's row
// for the first user. The trees read the database only after that step, so these rows stand
// where an operator's earlier work in the dialogs would.
#include "shell/startup/CVantrelApp.h"

#include <QtCore/QString>
#include <QtCore/QVariant>

#include <functional>
#include <utility>
#include <vector>

// A row's columns with their values.
using ColumnValues = std::vector<std::pair<QString, QVariant>>;

struct FirstStartDevice {
    QString area;                        // a top-level area of this name
    ColumnValues device;                 // the device's row but its area
    std::vector<ColumnValues> channels;  // each channel's row but its device
};

struct EnteredDeviceIds {
    qint64 area = 0;
    qint64 device = 0;
    std::vector<qint64> channels;
};

// The device's row in an area that exists, and its channels' rows; their ids.
EnteredDeviceIds InsertDeviceRows(qint64 areaId, const ColumnValues& device, const std::vector<ColumnValues>& channels);

// Rows a case adds once the device's are in (maps, pins, schedules), before the trees read them.
using AlsoWriteRows = std::function<void(const EnteredDeviceIds&)>;

// The first start's registration step enters the area, the device and its channels, the first
// user, and what `alsoWrite` adds, then registers as it would have.
void EnterAtFirstRegistration(AppSeams& seams, FirstStartDevice device, AlsoWriteRows alsoWrite = {});

// Schedule `scheduleId` records every quarter hour of every day of the week: a channel in its
// plan records from the moment it is ticked. False when the row could not be written.
bool RecordWholeWeek(int scheduleId);

class CIDevice;
// The channel of the started program's registry that is named `name`; null when none is.
CIDevice* ChannelNamed(const QString& name);
