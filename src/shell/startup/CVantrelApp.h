#pragma once
// The application object: runs the start-up of the program in its fixed order, holds the state
// every part reads (folders, language, local settings, the device registry, the main window)
// and runs the last steps of shut-down.
//
//   CVantrelApp app;                    // one per run; App() reaches it
//   if (app.InitInstance(arguments)) app.RunMessageLoop();
//   app.ExitInstance();
#include "shell/startup/StartupFileChecks.h"
#include "shell/startup/SystemConfigRecord.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CMainFrame;
class SingleInstance;
class TDeviceCache;

// Set when the operator changed the UI language: the frame closes without asking and at exit the
// database is rebuilt from the new language's script, with the operator's own rows carried over.
extern int g_bDeleteDatabaseAtExit;
// Set by the parts that close the program themselves (password change, settings page).
extern int g_bCloseWithoutConfirm;

// What tests (and later parts) replace. Each dialog function returns 1 (OK) or 2 (cancel).
struct AppSeams {
    std::function<int()> runLogin;      // default: the login dialog in mode 0
    std::function<int()> runRegister;   // default: the first-user registration dialog
    // Starts the new process of a restart; default: this program, detached.
    std::function<bool()> startNewProcess;
    // Opens a document in the desktop's viewer for its type; default: QDesktopServices.
    std::function<bool(const QString& path)> openDocument;
};

enum class StartupEnd {
    Running,            // the main frame stands
    SdkStartFailed,
    TextTableUnreadable,  // told in a plain message naming the file
    DatabaseCreateFailed,
    ScriptFailed,
    OtherInstance,
    InstanceLockFailed,  // the lock file could not be made: told, and the program does not run
    DatabaseOpenFailed,
    UserListUnreadable,  // the user count failed: told, and no registration is offered
    LoginCancelled,
    EndRequested,        // a signal or the timed close came during start-up
};

// The process's exit code for a start-up that ended before the message loop: 0 when the
// operator or another instance ended it, 1 for a failure.
int StartupExitCode(StartupEnd end);

class CVantrelApp : public AppViewSettings {
public:
    explicit CVantrelApp(AppSeams seams = AppSeams());
    ~CVantrelApp();
    CVantrelApp(const CVantrelApp&) = delete;
    CVantrelApp& operator=(const CVantrelApp&) = delete;

    // The whole start-up; true when the main frame stands and the message loop may run.
    bool InitInstance(const QStringList& arguments = QStringList());
    // Runs the message loop until the main frame closes (or the loop is told to quit).
    int RunMessageLoop();
    // The last steps of shut-down; runs once (also after a failed start-up).
    int ExitInstance();

    // Reads "Systemcfg.xml". What the operator must learn of it (a file that could not be read and
    // was set aside, items that could not be used or are missing) is returned for the start to show
    // once the language is known.
    std::vector<StartupNotice> LoadSystemConfig();
    // False when the settings file could not be written (it stays as it was). withPageItems: the
    // local settings page's save, which also writes the items only that page changes.
    bool SaveSystemConfig(bool withPageItems = false);
    void CreateRecordFolders();
    void CreateDeviceCache();
    void DeleteDeviceCache();
    bool CreateMainWindow();
    int SetNetWaitTime(int connectionTime);

    // Ends the run as the operator's exit would, without the exit question: any modal window
    // (login, a message box, the exit question itself) is cancelled, then the frame closes in its
    // shut-down order; during start-up, start-up ends. For SIGTERM, SIGINT and the timed close.
    void EndWithoutAsking();

    // A new process of the program starts after this one has shut down and released the
    // single-instance lock (password or language change).
    void RequestRestart() { m_restartAtExit = true; }
    // The language change of the settings page: the new language goes to the registry and the
    // settings file, the database is rebuilt in the new language at exit (the old one kept as a
    // dated backup), and the program restarts without asking.
    // A restore waiting for the next start takes the new language as well. False when the
    // operator declines the confirmation, or (told) when the program folder refuses writing.
    // confirmationText: the UI text of the question (0: the program's own notice). saveFirst, when
    // given, runs once the operator confirmed: false (it told why) ends the change there.
    bool ChangeLanguageAndRestart(int languageIndex, int confirmationText = 0,
                                  const std::function<bool()>& saveFirst = {});
    // The help command: opens the user manual "QM-VOV.pdf" of the program folder in the desktop's
    // PDF viewer. Both values are kept from the framework's call and not used. A missing manual
    // or one no viewer opens is told in a message naming the file.
    void WinHelp(quintptr data = 0, unsigned command = 0);
    static QString UserManualPath();

    CMainFrame* GetMainWnd() const { return m_pMainWnd.get(); }
    StartupEnd LastStartupEnd() const { return m_startupEnd; }
    // Where the last language change kept the old database (empty when none was kept).
    const QString& DatabaseBackupPath() const { return m_databaseBackup; }

    QString m_programDir;   // ends in "/"
    QString m_skinDir;      // program folder + "Skin/"
    QString m_languageDir;
    int m_screenLock[2] = {0, 0};
    int m_saveAtExit = 1;
    int m_previewMode = 1;  // 1 live view, 2 tour
    QString m_title;        // text 10001, at most 127 characters
    std::vector<std::string> m_localIPv4;
    bool m_databaseNew = false;
    std::unique_ptr<TDeviceCache> m_pDeviceCache;
    SystemConfigRecord m_sysConfig;

private:
    StartupEnd RunStartup(const QStringList& arguments);
    bool ClaimSingleInstance();
    StartupEnd LogIn();
    StartupEnd StartConfigDatabase();
    // Shows the notice in a message box of its own and traces it; nothing for none.
    static void TellStartupNotice(const std::optional<StartupNotice>& notice);
    static void TellKeyFileSetAside();
    bool RefuseLanguageChange(const QString& unwritable);
    QString StagedSettingsPath() const;
    // The path of a language's script; empty for an index without one.
    QString ScriptOf(int languageIndex) const;
    static void CloseModalWindows();
    void InstallShellHooks();
    void RebuildDatabaseInNewLanguage();
    std::vector<StartupNotice> ApplyStagedConfiguration();
    void KeepChosenLanguage(int chosen, int restored, bool databaseRestored);
    QString FirstLocalIPv4() const;
    void StartNewProcessIfAsked();

    AppSeams m_seams;
    CVantrelApp* m_previousApp = nullptr;  // a second object in one process (tests) hands back on destruction
    std::unique_ptr<SingleInstance> m_instance;
    std::unique_ptr<CMainFrame> m_pMainWnd;
    StartupEnd m_startupEnd = StartupEnd::Running;
    QString m_databaseBackup;
    int m_databaseLanguage = -1;        // the language the database in use was opened in
    int m_stagedDatabaseLanguage = -1;  // the same for the database of a waiting restore
    bool m_exited = false;
    bool m_restartAtExit = false;
    bool m_endRequested = false;
};

// The one application object of the run.
CVantrelApp& App();
// The application object while one exists; null before and after (tools, tests of parts).
CVantrelApp* RunningApp();

// Whether the command line asks for the splash: the automation, embedding and print switches
// of the window framework turn it off.
bool CommandLineShowsSplash(const QStringList& arguments);
