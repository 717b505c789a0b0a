/*
 * Remembers the answer for each disk letter, absent disks included.
 */
#include "devices/DisksSeen.h"

#include "platform/Drives.h"

bool DisksSeen::There(QChar letter) {
    const auto seen = m_there.find(letter);
    if (seen != m_there.end()) return seen->second;
    return m_there.emplace(letter, DriveFolderPresent(letter)).first->second;
}
