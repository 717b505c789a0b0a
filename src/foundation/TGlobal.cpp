/*
 * Holds process-wide pointers that their setters overwrite without taking ownership, and passes
 * alarms to the live list through a registered function.
 */
#include "foundation/TGlobal.h"

#include "platform/Trace.h"

#include <QtCore/QtGlobal>
#include <atomic>

CVideoMngDlg* g_pVideoMngDlg = nullptr;
TVelTree* g_pDeviceTree = nullptr;
TDeviceCache* g_pDeviceCache = nullptr;
TKeyBoard* g_pKeyBoard = nullptr;
CGroupTreeDlg* g_pGroupTreeDlg = nullptr;
TAlarmRecordDlg* g_pAlarmRecordDlg = nullptr;

namespace {
AlarmListAdder g_alarmListAdder = nullptr;
// Identifiers start after 1; atomic so a stray caller off the UI thread cannot get a duplicate.
std::atomic<int> g_sequence{1};
}  // namespace

void SetGlobalVideoMng(CVideoMngDlg* grid) {
    Q_ASSERT(grid);
    g_pVideoMngDlg = grid;
}

void SetGlobalDeviceTree(TVelTree* tree) { g_pDeviceTree = tree; }

void SetGlobalDeviceCache(TDeviceCache* cache) { g_pDeviceCache = cache; }
void SetGlobalKeyBoard(TKeyBoard* keyBoard) { g_pKeyBoard = keyBoard; }
void SetGlobalGroupTree(CGroupTreeDlg* groupTree) { g_pGroupTreeDlg = groupTree; }
void SetGlobalAlarmList(TAlarmRecordDlg* alarmList) { g_pAlarmRecordDlg = alarmList; }
void SetAlarmListAdder(AlarmListAdder adder) { g_alarmListAdder = adder; }

void AddAlarmToList(const _tagALARM_UINT& alarm) {
    // Both the list and its add function are needed, and they may be registered in either order;
    // alarms arriving earlier are traced and dropped.
    if (!g_pAlarmRecordDlg || !g_alarmListAdder) {
        VTRACE("AddAlarmToList: no live alarm list yet\n");
        return;
    }
    g_alarmListAdder(g_pAlarmRecordDlg, alarm);
}

// The atomic increment returns the new value, so concurrent callers get different numbers.
int NextSequenceId() { return ++g_sequence; }
