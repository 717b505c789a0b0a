#pragma once
// Record files a crash or a lost disk left without their index and sizes are repaired where they
// are met: by the disk server after its first check, and by the record search. Only a file no
// recorder of this run writes is touched: one not marked in use and last written before `since`.
// A recording cut before its first picture holds nothing to keep and is removed (HeldNothing).
#include "sdk/media/AviRepair.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>

// AlreadyWhole also for a file that is not one to touch, or is gone.
media::AviRepairResult RepairRecordFileLeftCut(const QString& nativePath, const QDateTime& since,
                                               const media::AviRepairOptions& options = {});
