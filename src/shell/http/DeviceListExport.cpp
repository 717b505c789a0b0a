/*
 * Turns the database's areas, devices and channels into numbered text blocks for one user.
 * ExportDeviceTree looks the user up, builds a Visibility from the level or the assignment rows,
 * then lets WriteAreas, WriteDevices and WriteChannels append to the same string. They share one
 * node counter, so numbers run on across the three kinds, and the device ids that WriteDevices
 * collects decide whose channels follow. Stored text passes through OneLine before AppendLine
 * formats it. A failed user look-up or an empty area or device table ends the run, keeping what
 * was already written.
 */
#include "shell/http/DeviceListExport.h"

#include "devices/VtduMgr.h"
#include "foundation/DbAccess.h"
#include "platform/CodePage.h"

#include <cstdarg>
#include <cstdio>

namespace {

constexpr int kAreaType = 32;
constexpr int kDeviceType = 4;
constexpr int kChannelType = 2;

void AppendLine(std::string* out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void AppendLine(std::string* out, const char* format, ...) {
    va_list args;
    va_start(args, format);
    // Measuring uses up a va_list, so the first pass runs on a copy and args stays fresh for the
    // real one.
    va_list sizing;
    va_copy(sizing, args);
    const int length = std::vsnprintf(nullptr, 0, format, sizing);
    va_end(sizing);
    if (length > 0) {
        const std::size_t start = out->size();
        // vsnprintf also writes a terminating NUL, so one more byte is made and then cut off:
        // "name=Hall" with CR LF has length 11, the string grows by 12 and ends 11 longer.
        out->resize(start + std::size_t(length) + 1);
        std::vsnprintf(out->data() + start, std::size_t(length) + 1, format, args);
        out->resize(start + std::size_t(length));
    }
    va_end(args);
}

int IntField(const Recordset& row, const char* column) { return VariantToInt(row.Field(QLatin1String(column))); }

// Each value is one "key=value" line of the text: a line break or other control character in
// a stored name would start lines (a "host=", a "<node>") of its own, so it becomes a blank.
std::string OneLine(std::string value) {
    // Without the cast, bytes from 0x80 up would be negative where char is signed, and the
    // non-ASCII letters of the code page would turn into blanks.
    for (char& c : value)
        if ((unsigned char)c < 0x20 || c == 0x7f) c = ' ';
    return value;
}

std::string TextField(const Recordset& row, const char* column) {
    // Cleaned after the conversion, so the check sees the very bytes that are written.
    return OneLine(WideToAnsi(VariantToString(row.Field(QLatin1String(column)))));
}

void AppendNodeLine(int* nodeCounter, std::string* out) { AppendLine(out, "<node%d>\r\n", (*nodeCounter)++); }

}  // namespace

DeviceListExport::DeviceListExport(DeviceListExportSettings settings)
    : DeviceListExport(std::move(settings), g_VtduMgr) {}

// The reference is kept, not a copy, so the cache must outlive this object.
DeviceListExport::DeviceListExport(DeviceListExportSettings settings, VtduMgr& transferServers)
    : m_settings(std::move(settings)), m_transferServers(transferServers) {}

std::string DeviceListExport::Export(const std::string& userName) const {
    int nodeCounter = 1;
    std::string text;
    ExportDeviceTree(&nodeCounter, userName, &text);
    return text;
}

void DeviceListExport::ExportDeviceTree(int* nodeCounter, const std::string& userName, std::string* out) const {
    int userId = 0;
    int userLevel = 0;
    if (GetUserIdAndLevel(userName, &userId, &userLevel) != 0) return;
    Visibility seen;
    seen.everything = userLevel == 1;
    if (!seen.everything) {
        LoadUserAssignments(userId, &seen.areas, &seen.devices);
        // Without an area row the user gets nothing, even where device rows exist.
        if (seen.areas.empty()) return;
    }
    if (!WriteAreas(seen, nodeCounter, out)) return;
    std::vector<int> devIds;
    if (!WriteDevices(seen, nodeCounter, out, &devIds)) return;
    for (const int devId : devIds) WriteChannels(devId, nodeCounter, out);
}

int DeviceListExport::GetUserIdAndLevel(const std::string& userName, int* userId, int* userLevel) {
    const Recordset rows =
        OpenRecordset(QStringLiteral("SELECT * FROM [UserList] where  UserName = ?"), {AnsiToWide(userName)});
    if (rows.IsEOF()) return -1;
    *userId = IntField(rows, "UserID");
    *userLevel = IntField(rows, "UserLevel");
    return 0;
}

void DeviceListExport::LoadUserAssignments(int userId, std::vector<RELATION_TABLE>* areas,
                                           std::vector<RELATION_TABLE>* devices) {
    Recordset rows = OpenRecordset(QStringLiteral("SELECT * FROM [DeviceAssignInfo] where UserID=? "), {userId});
    for (; !rows.IsEOF(); rows.MoveNext()) {
        const RELATION_TABLE row{IntField(rows, "UserID"), IntField(rows, "DevType"), IntField(rows, "DevID"),
                                 IntField(rows, "ParentID")};
        // One table holds both kinds; splitting them here keeps an area and a device with the same
        // number apart, since ContainsAssignedId compares DevID alone. Rows of other types are
        // dropped.
        if (row.DevType == kAreaType) areas->push_back(row);
        else if (row.DevType == kDeviceType) devices->push_back(row);
    }
}

int DeviceListExport::ContainsAssignedId(const std::vector<RELATION_TABLE>& rows, int id) {
    for (const RELATION_TABLE& row : rows)
        if (row.DevID == id) return 1;
    return 0;
}

bool DeviceListExport::WriteAreas(const Visibility& seen, int* nodeCounter, std::string* out) const {
    Recordset rows = OpenRecordset(QStringLiteral("SELECT * FROM [AreaMng] order by AreaID asc"));
    // Only a table without rows gives false; when rows exist but none is visible, the result is
    // true and the devices still follow.
    if (rows.IsEOF()) return false;
    for (; !rows.IsEOF(); rows.MoveNext()) {
        const int areaId = IntField(rows, "AreaID");
        if (!seen.everything && !ContainsAssignedId(seen.areas, areaId)) continue;
        AppendNodeLine(nodeCounter, out);
        // Area 7 under area 1 gives type-id=32-7 and parentid=32-1; the type prefix keeps equal
        // ids of different kinds distinct.
        AppendLine(out, "type-id=%d-%d\r\n", kAreaType, areaId);
        AppendLine(out, "parentid=%d-%d\r\n", kAreaType, IntField(rows, "ParentAreaID"));
        AppendLine(out, "name=%s\r\n", TextField(rows, "AreaName").c_str());
    }
    return true;
}

bool DeviceListExport::WriteDevices(const Visibility& seen, int* nodeCounter, std::string* out,
                                    std::vector<int>* devIds) const {
    Recordset rows = OpenRecordset(QStringLiteral("SELECT * FROM [DevMng]  order by DevID asc"));
    if (rows.IsEOF()) return false;
    for (; !rows.IsEOF(); rows.MoveNext()) {
        const int devId = IntField(rows, "DevID");
        if (!seen.everything && !ContainsAssignedId(seen.devices, devId)) continue;
        // Only visible devices are noted, in DevID order, and the channels later follow that
        // order.
        devIds->push_back(devId);
        WriteDeviceBlock(rows, nodeCounter, out);
    }
    return true;
}

void DeviceListExport::WriteDeviceBlock(const Recordset& row, int* nodeCounter, std::string* out) const {
    AppendNodeLine(nodeCounter, out);
    AppendLine(out, "type-id=%d-%d\r\n", IntField(row, "nType"), IntField(row, "DevID"));
    AppendLine(out, "parentid=%d-%d\r\n", kAreaType, IntField(row, "AreaID"));
    AppendLine(out, "name=%s\r\n", TextField(row, "ServerName").c_str());
    AppendLine(out, "host=%s\r\n", TextField(row, "DevIP").c_str());
    AppendLine(out, "user=%s\r\n", TextField(row, "LoginName").c_str());
    AppendLine(out, "psw=%s\r\n", TextField(row, "LoginPsw").c_str());
    AppendLine(out, "rtsp port=%d\r\n", LeadingInt(VariantToString(row.Field(QStringLiteral("DevPort")))));
    AppendLine(out, "http port=%d\r\n", IntField(row, "HttpPort"));
    const int vtduId = IntField(row, "VtduID");
    // 0 stands for no transfer server here, and the block then ends with the http port line.
    if (vtduId != 0) WriteTransferLines(vtduId, out);
}

void DeviceListExport::WriteTransferLines(int vtduId, std::string* out) const {
    VtduInfo server;
    // When Find fails, the trans_ lines are left out and the device block stays as written.
    if (m_transferServers.Find(vtduId, &server) != 0) return;
    AppendLine(out, "trans_host=%s\r\n", OneLine(server.SvrIP).c_str());
    AppendLine(out, "trans_use=%d\r\n", 0);
    AppendLine(out, "trans_usr=%s\r\n", OneLine(m_settings.transferUser).c_str());
    AppendLine(out, "trans_psw=%s\r\n", OneLine(m_settings.transferPassword).c_str());
    AppendLine(out, "trans_rtsp port=%d\r\n", server.svrPort);
    AppendLine(out, "trans_http port=%d\r\n", server.svrWebPort);
    AppendLine(out, "trans_publicNetworkIP=%s\r\n", OneLine(server.SvrPublicNetworkIP).c_str());
}

void DeviceListExport::WriteChannels(int devId, int* nodeCounter, std::string* out) const {
    Recordset rows =
        OpenRecordset(QStringLiteral("SELECT * FROM [ChannelMng] where DevID =? order by ChannelID asc"), {devId});
    // A device without channels adds nothing and uses no number.
    for (; !rows.IsEOF(); rows.MoveNext()) {
        AppendNodeLine(nodeCounter, out);
        AppendLine(out, "type-id=%d-%d\r\n", kChannelType, IntField(rows, "ChannelID"));
        // Channel 305 of device 12 gives type-id=2-305 and parentid=4-12.
        AppendLine(out, "parentid=%d-%d\r\n", kDeviceType, IntField(rows, "DevID"));
        AppendLine(out, "name=%s\r\n", TextField(rows, "ChName").c_str());
        AppendLine(out, "channel=%d\r\n", IntField(rows, "ChNo"));
        AppendLine(out, "StreamType=%d\r\n", IntField(rows, "StreamType"));
    }
}
