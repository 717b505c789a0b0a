#include "shell/startup/CVantrelApp.h"
#include "shell/startup/ProgramRestart.h"

#include "devices/CIDevice.h"
#include "devices/TDeviceCache.h"
#include "devices/TDiskServer.h"
#include "devices/TKeyBoard.h"
#include "devices/TLogServer.h"
#include "foundation/Database.h"
#include "foundation/DbAccess.h"
#include "foundation/DbCreate.h"
#include "foundation/DbErrorReport.h"
#include "foundation/EventTextTable.h"
#include "foundation/MyMessageBox.h"
#include "foundation/TGlobal.h"
#include "foundation/TextTable.h"
#include "foundation/TextTableFile.h"
#include "foundation/global.h"
#include "platform/AtomicFile.h"
#include "platform/Drives.h"
#include "platform/PrivateFile.h"
#include "platform/ProgramDir.h"
#include "platform/ProgramStart.h"
#include "platform/RegistryFile.h"
#include "platform/SingleInstance.h"
#include "platform/Trace.h"
#include "platform/WindowPlacement.h"
#include "shell/dialogs/CLoginDlg.h"
#include "shell/frame/CMainFrame.h"
#include "shell/frame/ScreenLock.h"
#include "shell/startup/CSplashWnd.h"
#include "shell/dialogs/CUserRegister.h"
#include "shell/startup/DeviceSdk.h"
#include "shell/startup/LanguageDatabase.h"
#include "shell/dialogs/LoginSession.h"
#include "shell/startup/RegistryLanguage.h"
#include "config/ConfigBackup.h"
#include "shell/startup/StagedImport.h"
#include "shell/startup/SystemConfigFile.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>

int g_bDeleteDatabaseAtExit = 0;
int g_bCloseWithoutConfirm = 0;

namespace {

CVantrelApp* g_app = nullptr;

// UI text of the language-change confirmation.
constexpr int kLanguageChangeNotice = 11990;
// "The language cannot be changed because %1 cannot be written. Nothing was changed."
// ui-text-ids: 12308
constexpr int kLanguageNotChanged = 12308;

int RunLoginDialog() {
    CLoginDlg dialog(nullptr);
    dialog.SetMode(0);
    return dialog.exec();
}

int RunRegisterDialog() {
    CUserRegister dialog(nullptr);
    return dialog.exec();
}

// Every window, message and log row takes its words from the two text tables: without one the
// program would run blank. The message is plain English, for there is no table to take it from.
bool LoadTextTables() {
    const struct {
        int (*load)();
        const char* file;
    } tables[] = {{[] { return g_UiTextTable.Load(); }, "LanTable.xml"},
                  {[] { return g_EventTextTable.Load(); }, "Table.xml"}};
    for (const auto& table : tables) {
        if (table.load()) continue;
        const QString path = GetProgramDir() + QLatin1String(table.file);
        MyMessageBox(QStringLiteral("The text table %1 is missing or damaged. Install the program again.").arg(path),
                     QStringLiteral("Vantrel"), MB_OK, nullptr)
            .DoModal();
        return false;
    }
    return true;
}

constexpr int kInstanceLockFailed = 12633;

}  // namespace

int StartupExitCode(StartupEnd end) {
    switch (end) {
    case StartupEnd::Running:
    case StartupEnd::OtherInstance:
    case StartupEnd::LoginCancelled:
    case StartupEnd::EndRequested:
        return 0;
    default:
        return 1;
    }
}

namespace {

QStringList FixedDriveRoots() {
    QStringList roots;
    GetFixedDrives(roots);
    return roots;
}

}  // namespace

CVantrelApp& App() { return *g_app; }
CVantrelApp* RunningApp() { return g_app; }

bool CommandLineShowsSplash(const QStringList& arguments) {
    static const QStringList kNoSplash = {"embedding", "automation", "p", "pt", "dde", "regserver", "unregserver",
                                          "unregister", "nosplash"};
    for (const QString& argument : arguments.mid(1)) {
        QString name = argument;
        while (name.startsWith('-') || name.startsWith('/')) name.remove(0, 1);
        if (kNoSplash.contains(name.toLower())) return false;
    }
    return true;
}

CVantrelApp::CVantrelApp(AppSeams seams) : m_seams(std::move(seams)) {
    if (!m_seams.runLogin) m_seams.runLogin = RunLoginDialog;
    if (!m_seams.runRegister) m_seams.runRegister = RunRegisterDialog;
    if (!m_seams.startNewProcess) m_seams.startNewProcess = StartThisProgramAgain;
    m_previousApp = g_app;
    g_app = this;
}

CVantrelApp::~CVantrelApp() {
    ExitInstance();
    SetDatabaseErrorsTracedOnly(false);  // the run is over; a later one in this process starts afresh
    if (g_app == this) g_app = m_previousApp;
}

bool CVantrelApp::InitInstance(const QStringList& arguments) {
    m_startupEnd = RunStartup(arguments);
    return m_startupEnd == StartupEnd::Running;
}

StartupEnd CVantrelApp::RunStartup(const QStringList& arguments) {
    SetDatabaseErrorsTracedOnly(false);
    m_programDir = GetProgramDir();
    m_skinDir = m_programDir + QStringLiteral("Skin/");
    // The About boxes show the installation's version from its version file, as the splash does.
    QCoreApplication::setApplicationVersion(CSplashWnd::ReadVersionText());

    if (!LoadTextTables()) return StartupEnd::TextTableUnreadable;

    // Nothing is written before this process is the one instance: a second start must leave the
    // running instance's settings, staged files, database and device libraries alone. Only the
    // text tables, which the message needs, are read before.
    if (!ClaimSingleInstance())
        return m_instance->LockError().isEmpty() ? StartupEnd::OtherInstance : StartupEnd::InstanceLockFailed;
    // This run begins here: record files last written before it are an earlier run's, which the
    // disk server and the record search may repair or clear away.
    MarkProgramStart();

    // The libraries start before the settings are read, with the built-in wait setting.
    if (!StartNetworkSdks(m_sysConfig.ConnectionTime)) return StartupEnd::SdkStartFailed;

    m_localIPv4.clear();
    GetLocalIPv4Addresses(m_localIPv4);

    // Checked before anything reads or writes it; told once the operator's language is known.
    const std::optional<StartupNotice> registryNotice = CheckRegistryFile(RegistryFile().filePath());
    ApplyRegistryLanguage(SystemConfigPath());
    // A backup or restore killed midway left copies of the database: they go before anything else.
    configbackup::RemoveLeftoverWork(m_programDir);
    const std::vector<StartupNotice> importNotices = ApplyStagedConfiguration();

    const std::vector<StartupNotice> settingsNotices = LoadSystemConfig();
    SetUiLanguage(m_nLanguage);
    m_title = GetLangText(10001).left(127);
    TellStartupNotice(registryNotice);
    for (const StartupNotice& notice : importNotices) TellStartupNotice(notice);
    for (const StartupNotice& notice : settingsNotices) TellStartupNotice(notice);
    if (m_endRequested) return StartupEnd::EndRequested;

    if (const StartupEnd database = StartConfigDatabase(); database != StartupEnd::Running) return database;
    if (m_endRequested) return StartupEnd::EndRequested;

    InstallShellHooks();
    if (const StartupEnd login = LogIn(); login != StartupEnd::Running) return login;

    CSplashWnd::EnableSplash(CommandLineShowsSplash(arguments));
    CreateRecordFolders();
    // A signal that came while a notice about the folders was up ends the start here.
    if (m_endRequested) return StartupEnd::EndRequested;
    CreateDeviceCache();
    CreateMainWindow();
    // The frame's callbacks are handed over only now, so every event they post has a receiver.
    return StartupEnd::Running;
}

// A configuration waiting in the staging folder replaces the program's own. What became of it is
// returned as the notices to tell once the language is known.
std::vector<StartupNotice> CVantrelApp::ApplyStagedConfiguration() {
    const int chosenLanguage = ReadSystemConfigLanguage(SystemConfigPath(), -1);
    const int restoredLanguage = ReadSystemConfigLanguage(StagedSettingsPath(), -1);
    StagedImportReport report;
    // The new database is built from the script of the language the settings choose: the rows
    // replace the shipped ones whichever it is, and the language step below then fits it.
    const int scriptLanguage = chosenLanguage >= 0 ? chosenLanguage : m_nLanguage;
    const StagedImportResult import =
        ApplyStagedImport(m_programDir, FixedDriveRoots(), m_programDir + SysConfigScriptName(scriptLanguage), &report);
    if (import == StagedImportResult::Applied)
        KeepChosenLanguage(chosenLanguage, restoredLanguage,
                           report.database.outcome == StagedFileOutcome::Outcome::Taken);
    if (import == StagedImportResult::CopyFailed || import == StagedImportResult::MoveFailed ||
        import == StagedImportResult::LinkRefused)
        VTRACE("the staged configuration was not fully imported: %s; it stays staged for the next start",
               qUtf8Printable(report.failedPath));
    return StagedImportNotices(import, report, m_programDir);
}

// ui-text-ids: 10123 12633
bool CVantrelApp::ClaimSingleInstance() {
    m_instance = std::make_unique<SingleInstance>(m_programDir);
    if (m_instance->Claim()) return true;
    // Told in the running instance's language, read from its settings without writing anything.
    SetUiLanguage(ReadSystemConfigLanguage(SystemConfigPath(), m_nLanguage));
    // Without the lock nothing keeps a second copy off this folder's database and recordings.
    const QString text = m_instance->LockError().isEmpty()
                             ? GetLangText(10123)
                             : StartupNoticeText({kInstanceLockFailed, {SingleInstance::LockPathForProgramFolder(
                                                                            m_programDir),
                                                                        m_instance->LockError()}});
    MyMessageBox(text, GetLangText(10292), MB_OK, nullptr).DoModal();
    return false;
}

// The database the run works on: built from the language's script when missing, then opened.
// Every failure is told in one message naming the file; what SQLite says is its reason.
StartupEnd CVantrelApp::StartConfigDatabase() {
    const QString path = ConfigDatabasePath();
    QStringList reasons;
    const DbErrorHandler previous = SetDatabaseErrorHandler([&reasons](const QString& message) { reasons << message; });
    QString setAside;
    const ConfigDbBuild build = EnsureConfigDatabase(m_nLanguage, FirstLocalIPv4(), &setAside);
    SetDatabaseErrorHandler(previous);
    // An empty file in place of the configuration is no fresh installation: the operator learns
    // where it went before the first-user registration opens.
    if (!setAside.isEmpty()) TellStartupNotice(EmptyDatabaseSetAside(path, setAside));
    switch (build) {
    case ConfigDbBuild::CreateFailed:
    case ConfigDbBuild::ScriptFailed:
        TellStartupNotice(DatabaseBuildFailed(path, GetProgramDir() + SysConfigScriptName(m_nLanguage), reasons));
        return build == ConfigDbBuild::CreateFailed ? StartupEnd::DatabaseCreateFailed : StartupEnd::ScriptFailed;
    case ConfigDbBuild::Created:
        m_databaseNew = true;
        break;
    case ConfigDbBuild::Existing:
        break;
    }
    QString error;
    if (!Database::Shared().Open(path, &error)) {
        // A full disk is no damage: told as one, the operator makes room and keeps the file.
        const std::optional<StartupNotice> full = DiskFullUnder(path);
        TellStartupNotice(full ? full : DatabaseOpenFailed(path, error));
        return StartupEnd::DatabaseOpenFailed;
    }
    // A file a restore of an earlier version brought may still be readable by others.
    MakeFilePrivate(path);
    // Video and recording need no database write: the run goes on, and the operator knows that
    // what they change now is not kept.
    if (Database::Shared().IsReadOnly()) TellStartupNotice(DatabaseReadOnly(path));
    m_databaseLanguage = m_nLanguage;  // a later change of language knows which words were shipped
    return StartupEnd::Running;
}

// The shortcuts are the only way into some windows: an operator whose edit of the key file went
// wrong must learn where the file went, not find the keys dead.
void CVantrelApp::TellKeyFileSetAside() {
    if (!g_pKeyBoard || g_pKeyBoard->SetAsidePath().empty()) return;
    const QString reason = UnreadableFileReason(g_pKeyBoard->UnreadableFlaw(),
                                                QString::fromStdString(g_pKeyBoard->UnreadableReason()));
    TellStartupNotice(KeyFileSetAside(GetProgramDir() + QStringLiteral("key"), reason,
                                      QFile::decodeName(QByteArray::fromStdString(g_pKeyBoard->SetAsidePath()))));
}

void CVantrelApp::TellStartupNotice(const std::optional<StartupNotice>& notice) {
    if (!notice) return;
    // Once the run is asked to end nobody waits for an answer: the start-up ends at its next step.
    if (g_app && g_app->m_endRequested) {
        VTRACE("start-up notice not shown, the run is ending: %s", qUtf8Printable(StartupNoticeText(*notice)));
        return;
    }
    const QString text = StartupNoticeText(*notice);
    VTRACE("start-up notice: %s", qUtf8Printable(text));
    // The splash spends the first click on hiding itself: the operator's click on OK must reach OK.
    CSplashWnd::HideSplash();
    MyMessageBox(text, GetLangText(10292), MB_OK, nullptr).DoModal();
}

StartupEnd CVantrelApp::LogIn() {
    if (m_endRequested) return StartupEnd::EndRequested;
    // A user list that cannot be read is an error, never "no users": that would let anyone at
    // the screen create an administrator.
    int users = 0;
    QString error;
    if (!Database::Shared().CountRows(QStringLiteral("SELECT * FROM [UserList]"), {}, &users, &error)) {
        MyMessageBox(error, GetLangText(10122), MB_OK, nullptr).DoModal();
        return StartupEnd::UserListUnreadable;
    }
    VTRACE("waiting for the operator to log in");
    const int result = users > 0 ? m_seams.runLogin() : m_seams.runRegister();
    if (m_endRequested) return StartupEnd::EndRequested;
    return result == IDCANCEL || result == 0 ? StartupEnd::LoginCancelled : StartupEnd::Running;
}

void CVantrelApp::EndWithoutAsking() {
    m_endRequested = true;
    SetDatabaseErrorsTracedOnly(true);
    CloseModalWindows();
    // Queued, so the loops of the windows just closed have ended before the frame goes.
    if (m_pMainWnd && !m_pMainWnd->IsDestroyed())
        QMetaObject::invokeMethod(
            m_pMainWnd.get(), [this] { m_pMainWnd->CloseWithoutAsking(); }, Qt::QueuedConnection);
}

// Pop-up menus first (their loops end without a choice), then the modal windows innermost first,
// each with Cancel; a screen lock too, for the end of the run is not the operator's to refuse.
void CVantrelApp::CloseModalWindows() {
    CloseOpenPopups();
    while (QWidget* modal = QApplication::activeModalWidget()) {
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->done(IDCANCEL);
        else
            modal->hide();
        if (QApplication::activeModalWidget() == modal) return;  // it would not go
    }
}

void CVantrelApp::InstallShellHooks() {
    ShellHooks& hooks = GetShellHooks();
    hooks.closeMainWindowWithoutConfirm = [this] {
        g_bCloseWithoutConfirm = 1;
        if (m_pMainWnd) m_pMainWnd->close();
    };
    hooks.startNewInstance = [this] {
        RequestRestart();
        return true;
    };
    hooks.skipSettingsSaveAtExit = [this] { m_saveAtExit = 0; };
    LogServer().SetUserSource([] { return CurrentUser().name; }, [] { return CurrentUser().userId; });
}

std::vector<StartupNotice> CVantrelApp::LoadSystemConfig() {
    const QString path = SystemConfigPath();
    const QString programDir = m_programDir.isEmpty() ? GetProgramDir() : m_programDir;
    std::vector<StartupNotice> notices;
    QString aside, reason;
    TXmlDoc::Flaw flaw = TXmlDoc::Flaw::None;
    SystemConfigReadResult read = ReadSystemConfig(path, programDir, FixedDriveRoots(), m_sysConfig, *this);
    if (!read.loaded && ReplaceUnreadableSystemConfig(path, &aside, &reason, &flaw)) {
        ApplyRegistryLanguage(path);  // the language the operator chose outlives the damaged file
        read = ReadSystemConfig(path, programDir, FixedDriveRoots(), m_sysConfig, *this);
        // The operator's folders, times and choices are in the copy: they must learn where it went,
        // and why, in the language just read.
        SetUiLanguage(m_nLanguage);
        notices.push_back(SettingsFileSetAside(path, UnreadableFileReason(flaw, reason), aside));
    }
    if (const std::optional<StartupNotice> unusable = UnusableSettingsNotice(path, m_sysConfig.unusable))
        notices.push_back(*unusable);
    if (const std::optional<StartupNotice> missing = MissingSettingsNotice(path, read.missing))
        notices.push_back(*missing);
    DiskServer().OnRecordOptionsChanged(m_sysConfig.DiskOptions(), 0);
    return notices;
}

bool CVantrelApp::SaveSystemConfig(bool withPageItems) {
    if (!WriteSystemConfig(SystemConfigPath(), m_sysConfig, *this, withPageItems)) return false;
    DiskServer().OnRecordOptionsChanged(m_sysConfig.DiskOptions(), 1);
    return true;
}

void CVantrelApp::CreateRecordFolders() {
    // A letter's folder is the operator's disk: only the shipped C beside the program is made
    // here. Nothing is made on a letter whose folder is missing (its disk not mounted): it would
    // land on the disk below. A record disk so is told by the disk server and used once it is back.
    const auto letterFolderThere = [](const QString& path) {
        if (path.size() < 2 || path[1] != QLatin1Char(':')) return true;
        const QChar letter = path[0];
        return DriveFolderPresent(letter) || (IsShippedDriveFolder(letter) && QDir().mkdir(DriveFolder(letter)));
    };
    QStringList folders;
    for (const QChar letter : m_sysConfig.Disk) {
        if (letter.isNull()) continue;
        folders << QStringLiteral("%1:\\VOV\\Record\\Normal").arg(letter)
                << QStringLiteral("%1:\\VOV\\Record\\Alarm").arg(letter);
    }
    for (const QString* folder : {&m_sysConfig.RecordCut, &m_sysConfig.Picture, &m_sysConfig.DownRecord})
        if (!folder->isEmpty()) folders << *folder;
    folders.removeIf([&](const QString& folder) { return !letterFolderThere(folder); });
    // One file in the way (a disk's "VOV" that is a file) blocks several folders: told once.
    // Every other folder that cannot be made or written is named in one notice.
    QStringList blockers, unwritable;
    for (const QString& folder : folders) {
        const QString native = ToNativePath(folder);
        if (native.isEmpty()) continue;  // a letter this PC does not map: no folder to name
        if (CreateDirectoryPath(folder.toStdString())) {
            if (!IsWritableFolder(native)) unwritable << native;
            continue;
        }
        const std::optional<StartupNotice> blocked = FolderBlockedByFile(native);
        if (!blocked) unwritable << native;
        if (!blocked || blockers.contains(blocked->args.last())) continue;
        blockers << blocked->args.last();
        TellStartupNotice(blocked);
    }
    TellStartupNotice(FoldersNotWritable(unwritable));
    // A disk's folder that did not exist yet reported no free space at the first choice; choose
    // again now that it does, before anything records.
    DiskServer().OnRecordOptionsChanged(m_sysConfig.DiskOptions(), 0);
}

void CVantrelApp::CreateDeviceCache() {
    // Empty: the live tree, built with the main frame, registers the one object of each row the
    // operator may see, and every service finds that object.
    m_pDeviceCache = CreateDeviceRegistry();
}

void CVantrelApp::DeleteDeviceCache() {
    if (!m_pDeviceCache) return;
    SetGlobalDeviceCache(nullptr);
    m_pDeviceCache.reset();
}

bool CVantrelApp::CreateMainWindow() {
    m_pMainWnd = std::make_unique<CMainFrame>();
    m_pMainWnd->setWindowTitle(m_title);
    m_instance->SetWindow(m_pMainWnd.get());
    if (m_pMainWnd->OnCreate() != 0) {
        m_pMainWnd.reset();
        return false;
    }
    // Restored from maximised, the frame keeps its title bar on the screen.
    if (QGuiApplication::primaryScreen()) FillWorkArea(m_pMainWnd.get());
    m_pMainWnd->showMaximized();
    TellKeyFileSetAside();
    SendMsg(m_pMainWnd.get(), WM_FRAME_READY);
    VTRACE("main frame running");
    return true;
}

int CVantrelApp::SetNetWaitTime(int connectionTime) { return ::SetNetWaitTime(connectionTime); }

int CVantrelApp::RunMessageLoop() { return QCoreApplication::exec(); }

bool CVantrelApp::ChangeLanguageAndRestart(int languageIndex, int confirmationText, const std::function<bool()>& saveFirst) {
    if (languageIndex < 0 || languageIndex > 14) return false;
    // The change rebuilds the database and rewrites two files in the program folder: in a folder
    // that refuses writing it could only end the run without its restart.
    if (!IsWritableFolder(m_programDir)) return RefuseLanguageChange(m_programDir);
    if (MyMessageBox(GetLangText(confirmationText ? confirmationText : kLanguageChangeNotice), GetLangText(10292), MB_OKCANCEL, m_pMainWnd.get()).DoModal() !=
        IDOK)
        return false;
    if (saveFirst && !saveFirst()) return false;
    const int previous = m_nLanguage;
    RegistryFile registry;
    if (!registry.WriteString(kLanguageRegistryKey, kLanguageRegistryValue, LangIdOfLanguageIndex(languageIndex)))
        return RefuseLanguageChange(registry.filePath());
    m_nLanguage = languageIndex;
    if (!SaveSystemConfig()) {
        m_nLanguage = previous;
        registry.WriteString(kLanguageRegistryKey, kLanguageRegistryValue, LangIdOfLanguageIndex(previous));
        return RefuseLanguageChange(SystemConfigPath());
    }
    m_stagedDatabaseLanguage = ReadSystemConfigLanguage(StagedSettingsPath(), -1);
    // A restore waiting for the next start replaces the settings and the database: it takes the
    // new language too, or the restart would come back in the old one.
    ApplyRegistryLanguage(StagedSettingsPath());
    g_bDeleteDatabaseAtExit = 1;
    RequestRestart();
    if (m_pMainWnd) m_pMainWnd->close();
    return true;
}

bool CVantrelApp::RefuseLanguageChange(const QString& unwritable) {
    MyMessageBox(GetLangText(kLanguageNotChanged).arg(unwritable), GetLangText(10292), MB_OK, m_pMainWnd.get()).DoModal();
    return false;
}

QString CVantrelApp::StagedSettingsPath() const { return m_programDir + QStringLiteral("SystempConfig/Systemcfg.xml"); }

int CVantrelApp::ExitInstance() {
    if (m_exited) return 0;
    m_exited = true;
    SetDatabaseErrorsTracedOnly(true);
    // A loop ended by a signal leaves the frame standing: its services stop here all the same.
    if (m_pMainWnd) m_pMainWnd->OnDestroy();
    // A start that ended before it was the one instance (a second start, missing texts) leaves
    // the installation's settings and database alone.
    const bool ownsInstallation = m_instance && m_instance->IsClaimed();
    if (m_saveAtExit && ownsInstallation) SaveSystemConfig();
    StopNetworkSdks();
    m_pMainWnd.reset();
    DeleteDeviceCache();
    // A row queued after the writer stopped (an alarm handled while the frame closed) still lands.
    if (ownsInstallation) LogServer().Flush();
    if (g_bDeleteDatabaseAtExit == 1 && ownsInstallation) RebuildDatabaseInNewLanguage();
    if (ownsInstallation) Database::Shared().Close();
    StartNewProcessIfAsked();
    return 0;
}

QString CVantrelApp::FirstLocalIPv4() const {
    return m_localIPv4.empty() ? QStringLiteral("127.0.0.1") : QString::fromStdString(m_localIPv4[0]);
}

// The new language's shipped rows replace the old ones; the operator's users, devices and the
// rest come along, and the old database stays beside the program under a dated name. The
// restarted program so finds its users and asks for a login, never for a first administrator.
void CVantrelApp::RebuildDatabaseInNewLanguage() {
    Database::Shared().Close();
    const QString path = ConfigDatabasePath();
    if (!QFile::exists(path)) return;
    QString error;
    const QString script = GetProgramDir() + SysConfigScriptName(m_nLanguage);
    m_databaseBackup = RebuildDatabaseInLanguage(path, script, ScriptOf(m_databaseLanguage), FirstLocalIPv4(), &error);
    if (m_databaseBackup.isEmpty())
        qWarning("The configuration database stays as it was: %s", qPrintable(error));
    // The restore waiting for the next start brings its own database, in the language of its
    // settings as they were before the change took them over.
    const QString staged = m_programDir + QStringLiteral("SystempConfig/SysConfig.mdb");
    if (!QFile::exists(staged)) return;
    if (RebuildDatabaseInLanguage(staged, script, ScriptOf(m_stagedDatabaseLanguage), FirstLocalIPv4(), &error).isEmpty())
        qWarning("The restored configuration database stays in its language: %s", qPrintable(error));
}

// A restore brings the settings and database of the installation it was taken in, in that one's
// language; the operator of this one chose theirs. Both are turned into it, as a change of
// language would, so the interface neither flips to the backup's language nor back a start later.
void CVantrelApp::KeepChosenLanguage(int chosen, int restored, bool databaseRestored) {
    if (chosen < 0 || restored < 0 || chosen == restored) return;
    if (!WriteSettingsLanguage(SystemConfigPath(), chosen)) {
        qWarning("The restored settings keep their language: %s cannot be written.", qPrintable(SystemConfigPath()));
        return;
    }
    // A database the import refused is not the backup's: the one in use is in the chosen language.
    if (!databaseRestored) return;
    QString error;
    if (RebuildDatabaseInLanguage(ConfigDatabasePath(), ScriptOf(chosen), ScriptOf(restored), FirstLocalIPv4(), &error)
            .isEmpty())
        qWarning("The restored configuration database stays in its language: %s", qPrintable(error));
}

QString CVantrelApp::ScriptOf(int languageIndex) const {
    const QString name = SysConfigScriptName(languageIndex);
    return name.isEmpty() ? QString() : GetProgramDir() + name;
}

void CVantrelApp::StartNewProcessIfAsked() {
    if (m_instance) m_instance->Release();  // the new process must find the name free
    if (!m_restartAtExit) return;
    m_restartAtExit = false;
    if (!m_seams.startNewProcess()) qWarning("The program could not be started again.");
}
