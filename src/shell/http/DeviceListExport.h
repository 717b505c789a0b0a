#pragma once
// The plain-text list of the areas, devices and channels one user may see, as numbered
// blocks of "key=value" lines ended by CR LF: all areas first, then the devices, then the
// channels grouped by device. A user of level 1 sees everything; any other user the areas
// and devices DeviceAssignInfo gives him, and every channel of each device seen.
// Reads the database and the transfer-server cache only; safe on any thread.
#include "shell/http/DeviceListExportRelation.h"
#include "shell/http/DeviceListExportSettings.h"

#include <string>
#include <vector>

class Recordset;
class VtduMgr;

class DeviceListExport {
public:
    explicit DeviceListExport(DeviceListExportSettings settings);
    // Transfer servers from another cache than the program's (tests).
    DeviceListExport(DeviceListExportSettings settings, VtduMgr& transferServers);

    // Appends the user's blocks to out, numbering them from *nodeCounter on and leaving the
    // counter after the last number used. An unknown user adds nothing.
    void ExportDeviceTree(int* nodeCounter, const std::string& userName, std::string* out) const;
    // The whole text for a user, numbered from 1.
    std::string Export(const std::string& userName) const;

    // 0 with the first matching row's UserID and UserLevel; -1 (outputs untouched) when the
    // name is not in UserList or the read fails. The name is 8-bit text, system code page.
    static int GetUserIdAndLevel(const std::string& userName, int* userId, int* userLevel);
    static void LoadUserAssignments(int userId, std::vector<RELATION_TABLE>* areas,
                                    std::vector<RELATION_TABLE>* devices);
    static int ContainsAssignedId(const std::vector<RELATION_TABLE>& rows, int id);

private:
    struct Visibility {
        bool everything = false;
        std::vector<RELATION_TABLE> areas;
        std::vector<RELATION_TABLE> devices;
    };

    // Each returns false when its table is empty, which ends the export.
    bool WriteAreas(const Visibility& seen, int* nodeCounter, std::string* out) const;
    bool WriteDevices(const Visibility& seen, int* nodeCounter, std::string* out, std::vector<int>* devIds) const;
    void WriteDeviceBlock(const Recordset& row, int* nodeCounter, std::string* out) const;
    void WriteTransferLines(int vtduId, std::string* out) const;
    void WriteChannels(int devId, int* nodeCounter, std::string* out) const;

    DeviceListExportSettings m_settings;
    VtduMgr& m_transferServers;
};
