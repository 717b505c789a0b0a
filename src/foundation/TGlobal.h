#pragma once
// The few objects that windows and services of every subsystem reach without a chain of owners,
// each as one process-wide pointer set once by its owner, plus the run-time identifier counter.
// Nothing here owns or frees the objects.
class CVideoMngDlg;
class TVelTree;
class TDeviceCache;
class TKeyBoard;
class CGroupTreeDlg;
class TAlarmRecordDlg;
struct _tagALARM_UINT;

extern CVideoMngDlg* g_pVideoMngDlg;        // the preview grid, set by the main view
extern TVelTree* g_pDeviceTree;             // the live device tree, set by the device panel
extern TDeviceCache* g_pDeviceCache;        // the device registry, set by the application
extern TKeyBoard* g_pKeyBoard;              // the shortcut-key table, set by the main frame
extern CGroupTreeDlg* g_pGroupTreeDlg;      // the tour-group panel, set by the right panel
extern TAlarmRecordDlg* g_pAlarmRecordDlg;  // the live alarm list, set by the bottom tool bar

// A null grid or tree is a programming error (asserted).
void SetGlobalVideoMng(CVideoMngDlg* grid);
void SetGlobalDeviceTree(TVelTree* tree);
void SetGlobalDeviceCache(TDeviceCache* cache);
void SetGlobalKeyBoard(TKeyBoard* keyBoard);
void SetGlobalGroupTree(CGroupTreeDlg* groupTree);
void SetGlobalAlarmList(TAlarmRecordDlg* alarmList);

// How a record reaches the live alarm list. The alarm list's module registers its add operation
// here, because this layer cannot call into the windows built on top of it.
using AlarmListAdder = void (*)(TAlarmRecordDlg* list, const _tagALARM_UINT& alarm);
void SetAlarmListAdder(AlarmListAdder adder);

// Hands the alarm to the live alarm list, which keeps a copy of its own; the caller keeps its
// record. Without an alarm list (or its add operation) nothing happens.
void AddAlarmToList(const _tagALARM_UINT& alarm);

// A new run-time identifier for a device object or tree item; the first one handed out is 2.
int NextSequenceId();
