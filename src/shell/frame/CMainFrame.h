#pragma once
// The program's one top-level window and the hub of the running system: it builds the main
// view, puts the program into the tray, starts the background services and drives the periodic
// work from six timers until the operator closes it. Threads reach it only by posted messages
// (OnMessage); the file name of a record message travels as a std::string payload.
#include "devices/TKeyBoard.h"
#include "platform/Messages.h"
#include "shell/http/WebServerConfig.h"

#include <QtCore/QString>
#include <QtWidgets/QMainWindow>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class HttpServer;
class CKVFileServer;

class AlarmPlanSchedules;
class CIDevice;
struct _ALARM_LINKAGE;
struct _UNIT_SCHEDULE;

class CDlgInfo;
class MainFrameEvents;
class MainFrameEventList;
class QKeyEvent;
class QSystemTrayIcon;
class TChildView;

constexpr int ID_APP_EXIT = 57665;
constexpr int ID_HELP_INDEX = 57666;  // opens the user manual
constexpr int ID_TRAY_SHOW = 32938;
// Bit of a unique identifier that marks the separate record-stream connection of a channel.
constexpr uint32_t kRecordStreamIdBit = 0x800000;

struct FrameTimer {
    int id;
    int periodMs;
};
// The six timers in the order they are set.
constexpr std::array<FrameTimer, 6> kFrameTimers = {{{107, 30000}, {108, 1000}, {111, 200},
                                                     {110, 2000}, {113, 30000}, {114, 1000}}};

class CMainFrame : public QMainWindow, public MessageTarget {
    Q_OBJECT
public:
    // Answers the exit question: returns 1 (OK) to go on closing. Tests set their own.
    using ExitDialogFn = std::function<int(QWidget* frame)>;

    explicit CMainFrame(QWidget* parent = nullptr);
    ~CMainFrame() override;

    // Creation steps; 0 on success, -1 to fail creation.
    int OnCreate();
    // Closing: asks (unless a language or password change closes), saves, logs out. False when
    // the operator kept the program running.
    bool OnClose();
    // The close of a signal or the timed close: no exit question, otherwise as the operator's
    // answered exit (layout saved, previews stopped, devices logged out, services stopped).
    void CloseWithoutAsking();
    // Tears down the tray icon, the notification window, the instance mark and the services.
    // Runs once; later calls do nothing.
    void OnDestroy();
    bool IsDestroyed() const { return m_destroyed; }

    void StartServices();
    // Starts the HTTP server with these settings: 1 when it runs (also when it already ran, which
    // keeps its old settings until its next start), 0 when it could not start.
    int StartWebServer(const WebServerConfig& settings);
    void StopWebServer();
    // The HTTPSERVER row as loaded at creation and as the server settings page last stored it.
    WebServerConfig m_webServerConfig;
    HttpServer* WebServer() const { return m_webServer.get(); }
    // The record server of the FILESERVER settings: its enable flag and port are read at start-up
    // and written by the file-server settings page, which then stops and starts it.
    void LoadFileServiceConfig();
    int StartFileService();
    int StopFileService();
    int m_fileServerEnable = 0;
    int m_fileServerPort = 5000;
    CKVFileServer& FileServer() const { return *m_fileServer; }
    void ShutdownServices();
    // The start and stop steps of the services as they last ran, in their order.
    const std::vector<std::string>& ServiceSteps() const { return m_serviceSteps; }
    void StartTimers();
    void OnTimer(int timerId);
    void OnTrayShow();
    void OnAppExit();
    // A command of a menu or shortcut: the frame's own (show, exit, help), else the view's.
    void OnCommand(int commandId);
    void ToggleFullScreen();

    LPARAM OnMessage(const MsgEvent& msg) override;

    // Tests replace the handlers; null restores the frame's own parts.
    void SetEvents(MainFrameEvents* events);
    // The frame's own handler parts (recording, alarms, sound, reachability, grid).
    MainFrameEventList& Parts() { return *m_parts; }
    MainFrameEvents& Events() { return *m_events; }
    static void SetExitDialog(ExitDialogFn fn);

    // Alarm-linkage plans and week schedules (the AlarmPlanSchedules part); any window reaches
    // them through the application's main window. Without the part: 0, empty, false.
    AlarmPlanSchedules* Plans() const;
    int GetAlarmLinkage(int id, _ALARM_LINKAGE& plan) const;
    int SetAlarmLinkage(int id, const _ALARM_LINKAGE& plan);
    int GetSchedule(int id, _UNIT_SCHEDULE& schedule) const;
    int SetSchedule(int id, const _UNIT_SCHEDULE& schedule);
    QString GetScheduleName(int id) const;
    bool IsInSchedule(int scheduleId) const;
    // Starts or stops the channel's local recording (the ChannelRecorder part); 0 when no
    // record folder could be had or the part is missing.
    int ToggleChannelRecord(CIDevice* channel);

    TChildView* View() const { return m_wndView; }
    CDlgInfo* DlgInfo() const { return m_pDlgInfo; }
    QSystemTrayIcon* TrayIcon() const { return m_tray; }
    const QString& Today() const { return m_strToday; }
    // Timer ids in the order they were set (each one once).
    std::vector<int> RunningTimers() const;
    int TimerPeriod(int timerId) const;

    // Today's date as the day-change timer compares it ("%04d-%02d-%02d").
    static QString DateText(const QDate& date);
    // Tests move the clock of the day-change timer.
    void SetDateSource(std::function<QDate()> today) { m_today = std::move(today); }

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void timerEvent(QTimerEvent* e) override;
    void changeEvent(QEvent* e) override;

public:
    // Program-wide input: F1 is swallowed inside the frame, a press hides the splash.
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void CreateTrayIcon();
    void ServiceStep(const char* name);
    // A key press inside the frame that is one of the "key" file's shortcuts runs its command.
    bool RunShortKey(QObject* watched, const QKeyEvent& key);
    void CreateEventParts();
    void ShowTrayMenu();
    void RaiseDiskAlarm();
    void OnDiskRestartRecord();
    void ReportReserveUnmet();
    void ReportDiskAbsent(QChar letter);
    void OnDayChangeTick();
    LPARAM OnDeviceMessage(const MsgEvent& msg);
    void ApplyRecordStreamState(unsigned msg, uint32_t id);

    TKeyBoard m_keyBoard;  // the shortcut keys, published as g_pKeyBoard while the frame lives
    TChildView* m_wndView = nullptr;
    CDlgInfo* m_pDlgInfo = nullptr;
    QSystemTrayIcon* m_tray = nullptr;
    QString m_strToday;
    std::map<int, int> m_qtTimerToId;  // Qt's timer id -> the frame's timer id
    std::map<int, int> m_idToQtTimer;
    std::unique_ptr<MainFrameEventList> m_parts;
    MainFrameEvents* m_events;
    std::function<QDate()> m_today;
    bool m_created = false;
    bool m_destroyed = false;
    bool m_servicesStarted = false;
    bool m_closeWithoutAsking = false;
    std::unique_ptr<HttpServer> m_webServer;
    std::unique_ptr<CKVFileServer> m_fileServer;
    std::vector<std::string> m_serviceSteps;  // running while the settings enable it
};
