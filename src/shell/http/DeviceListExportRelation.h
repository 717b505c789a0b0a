#pragma once
// One DeviceAssignInfo row: which area (DevType 32) or device (DevType 4) a user may see.
struct RELATION_TABLE {
    int UserID = 0;
    int DevType = 0;
    int DevID = 0;     // AreaID of an area row, DevID of a device row
    int ParentID = 0;  // kept as read; the export does not use it
};
