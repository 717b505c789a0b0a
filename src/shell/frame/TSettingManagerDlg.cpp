#include "shell/frame/TSettingManagerDlg.h"

#include "Style/CMyMenu.h"
#include "Style/SkinPaths.h"
#include "config/ConfigBackup.h"
#include "config/OpenFileDialog.h"
#include "config/SaveFileDialog.h"
#include "config/TDeviceMngDlg.h"
#include "config/schedules/TAlarmScheduleDlg.h"
#include "config/schedules/TTimeScheduleDlg.h"
#include "devices/TDiskServer.h"
#include "foundation/Database.h"
#include "foundation/DbCreate.h"
#include "foundation/IniFile.h"
#include "foundation/MyMessageBox.h"
#include "foundation/TextTable.h"
#include "foundation/TextTableFile.h"
#include "platform/ProgramDir.h"
#include "platform/Trace.h"
#include "shell/dialogs/LoginSession.h"
#include "shell/frame/FrameNotice.h"
#include "shell/frame/MenuToolBands.h"
#include "shell/frame/SectionPainting.h"
#include "shell/startup/SystemConfigFile.h"
#include "trees/DialogSeams.h"
#include "trees/TGroupConfigDlg.h"

#include <QtCore/QEventLoop>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QProgressDialog>

#include <atomic>
#include <thread>

using namespace SettingManager;

namespace {

const char kArchiveFilter[] = "conf (*.conf)";
const char kArchiveName[] = "SysConfig.conf";

const QImage& Background() {
    static QImage picture;
    return CachedSkinPicture("vista\\Menu_manageconfig_nomal.bmp", picture);
}

int TrackBackupMenu(const QPoint& screenPos, QWidget* owner) {
    BackupMenu menu(owner);
    return menu.menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD, screenPos, owner);
}

// Each dialog is made without a parent, run modally and destroyed; the section hands it nothing.
template <typename Dialog>
void RunWithoutParent() {
    Dialog dialog(nullptr);
    RunTreeDialog(dialog);
}

SettingManagerHooks DefaultHooks() {
    SettingManagerHooks hooks;
    hooks.runDeviceManagement = [] { RunDeviceManager(); };
    hooks.runTimeSchedules = [] { RunWithoutParent<TTimeScheduleDlg>(); };
    hooks.runAlarmPlans = [] { RunWithoutParent<TAlarmScheduleDlg>(); };
    hooks.runTourGroups = [] { RunWithoutParent<TGroupConfigDlg>(); };
    hooks.trackBackupMenu = TrackBackupMenu;
    hooks.notify = ShowFrameNotice;
    return hooks;
}

// Packing or unpacking with a progress box: the work runs on its own thread while the box stays
// responsive; it shows only when the work takes a while, and its Cancel stops the work. The box
// is gone when Run returns: the notice that follows must be the window on top.
class ArchiveProgress {
public:
    ArchiveProgress(QWidget* parent, int textId) : m_box(GetLangText(textId), GetLangText(10294), 0, 100, parent) {
        m_box.setWindowModality(Qt::WindowModal);
        m_box.setMinimumDuration(500);
        m_box.setAutoClose(false);
    }
    // Runs work(progress) off the UI thread and waits for it with the event loop running.
    bool Run(const std::function<bool(const kaspo::Progress&)>& work) {
        const kaspo::Progress progress = [this](double done) {
            m_percent = int(done * 100);
            return !m_cancelled.load();
        };
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &m_box, [this] {
            m_box.setValue(m_percent.load());
            if (m_box.wasCanceled()) m_cancelled = true;
        });
        poll.start(50);
        std::atomic<bool> result{false};
        std::thread worker([&] {
            result = work(progress);
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
        loop.exec();
        worker.join();
        poll.stop();
        m_box.reset();
        m_box.hide();
        return result;
    }
    bool WasCancelled() const { return m_cancelled; }

private:
    QProgressDialog m_box;
    std::atomic<int> m_percent{0};
    std::atomic<bool> m_cancelled{false};
};

}  // namespace

// ui-text-ids: 10795 10796
BackupMenu::BackupMenu(QWidget* owner) : menu(150, 25, owner) {
    backup.text = GetLangText(10795);
    restore.text = GetLangText(10796);
    menu.AppendMenu(MF_OWNERDRAW, TSettingManagerDlg::kBackupCommand, &backup);
    menu.AppendMenu(MF_OWNERDRAW, TSettingManagerDlg::kRestoreCommand, &restore);
}

SettingManagerHooks& GetSettingManagerHooks() {
    static SettingManagerHooks hooks = DefaultHooks();
    return hooks;
}

namespace {
void ShowNotice(int textId) {
    if (GetSettingManagerHooks().notify) GetSettingManagerHooks().notify(0, GetLangText(textId), QString());
}

// "The file is not a configuration backup of this program, or it is damaged." / "The program
// folder cannot be written or has no room for the configuration."
int RefusalText(configbackup::RestoreRefusal refusal) {
    return refusal == configbackup::RestoreRefusal::FolderRefused ? 12311 : 12310;
}
}  // namespace

void ResetSettingManagerHooks() { GetSettingManagerHooks() = DefaultHooks(); }

TSettingManagerDlg::TSettingManagerDlg(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TSettingManagerDlg"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);  // the hover bar follows the pointer without a button held
}

bool TSettingManagerDlg::OnInitDialog() {
    if (m_initialised) return true;
    m_initialised = true;
    CIniFile layout;
    layout.SetFile(SkinFile(QStringLiteral("vista\\menumanagecfg_config.ini")), QStringLiteral("SCREEN"));
    QString value;
    layout.GetString("MaxWindow_Size", value);
    m_expandedHeight = MenuTool::LayoutHeight(value);
    value.clear();
    layout.GetString("MinWindow_Size", value);
    m_collapsedHeight = MenuTool::LayoutHeight(value);
    return true;
}

void TSettingManagerDlg::OnMouseMove(int y) {
    const int row = RowAt(y);
    if (row == kNoRow || row == m_hoverRow) return;
    m_hoverRow = row;
    update();
}

// ui-text-ids: 10616 10292
void TSettingManagerDlg::OnLButtonUp(int y) {
    const Action action = ClickAction(RowAt(y));
    if (action == Action::None) return;
    if (action == Action::ToggleSection) {
        m_bExpanded = !m_bExpanded;
        emit arrangeSections(kSectionNumber);
        return;
    }
    const unsigned right = RequiredRight(action);
    if (right && !(CurrentUser().userRight & right)) {
        ShowTextMessage(nullptr, 10616, 10292);
        return;
    }
    RunAction(action);
}

void TSettingManagerDlg::RunAction(Action action) {
    const SettingManagerHooks& hooks = GetSettingManagerHooks();
    const std::function<void()>* run = nullptr;
    switch (action) {
    case Action::DeviceManagement: run = &hooks.runDeviceManagement; break;
    case Action::TimeSchedules: run = &hooks.runTimeSchedules; break;
    case Action::AlarmPlans: run = &hooks.runAlarmPlans; break;
    case Action::TourGroups: run = &hooks.runTourGroups; break;
    case Action::BackupMenu: ShowBackupMenu(); return;
    default: return;
    }
    if (*run) (*run)();
}

void TSettingManagerDlg::ShowBackupMenu() {
    const SettingManagerHooks& hooks = GetSettingManagerHooks();
    if (!hooks.trackBackupMenu) return;
    const QPoint at = mapToGlobal(QPoint(kMenuOffsetX, kMenuOffsetY));
    OnCommand(hooks.trackBackupMenu(at, this));
}

void TSettingManagerDlg::OnCommand(int command) {
    if (m_archiveBusy) return;
    m_archiveBusy = true;
    if (command == kBackupCommand) OnBackupConfig();
    if (command == kRestoreCommand) OnRestoreConfig();
    m_archiveBusy = false;
}

// What the archive cannot carry is told before the operator chooses its place; the copies are
// staged beside the archive, never in the program folder's "SystempConfig", which may hold a
// restored configuration waiting for the next start. The database is copied and checked off the
// UI thread, under the progress box, and the archive is announced only once it is whole on disk.
// ui-text-ids: 10122 10885 10886 11960
void TSettingManagerDlg::OnBackupConfig() {
    const QString programDir = GetProgramDir();
    configbackup::BackupRefusal refusal;
    QString mapListError;
    if (!configbackup::CheckBackupCarries(programDir, Database::Shared(), &refusal, &mapListError)) {
        TellBackupRefused(refusal);
        return;
    }
    if (!mapListError.isEmpty()) MyMessageBox(mapListError, GetLangText(10122), MB_OK, this).DoModal();
    SaveFileDialog dialog(QString::fromLatin1(kArchiveFilter), QString::fromLatin1(kArchiveName), this);
    if (!dialog.DoModal()) return;
    const QString archive = dialog.Path();
    const QString script = programDir + SysConfigScriptName(GetUiLanguage());
    ArchiveProgress progress(this, 11960);
    const bool packed = progress.Run([&](const kaspo::Progress& step) {
        return configbackup::BackupConfiguration(programDir, Database::Shared(), archive, script, step, &refusal);
    });
    if (packed) return ShowNotice(10885);
    if (progress.WasCancelled()) return;
    TellBackupRefused(refusal);
}

void TSettingManagerDlg::TellBackupRefused(const configbackup::BackupRefusal& refusal) {
    ShowNotice(10886);
    if (refusal.textId == 0) return;
    QString text = GetLangText(refusal.textId);
    for (const QString& arg : refusal.args) text = text.arg(arg);
    MyMessageBox(text, GetLangText(10292), MB_OK, this).DoModal();
}

// ui-text-ids: 10872 10873 10874 11961 12310 12311
void TSettingManagerDlg::OnRestoreConfig() {
    OpenFileDialog dialog(QString::fromLatin1(kArchiveFilter), QString::fromLatin1(kArchiveName), this);
    if (!dialog.DoModal()) return;
    const QString archive = dialog.Path();
    const QString programDir = GetProgramDir();
    ArchiveProgress progress(this, 11961);
    QString why;
    configbackup::RestoreRefusal refusal = configbackup::RestoreRefusal::None;
    // The program folder may share its disk with a record disk: the restore leaves the room that
    // disk keeps free for recording.
    const quint64 keepFree = DiskServer().ReserveBytes();
    // What waits holds only the rows of the archive's database, in a database built from our script.
    const QString script = programDir + SysConfigScriptName(GetUiLanguage());
    // Unpacking and the database check take a while on a large installation: off the UI thread.
    const bool restored = progress.Run([&](const kaspo::Progress& step) {
        return configbackup::RestoreConfiguration(archive, programDir, script, step, &why, IsProgramSettingsFile,
                                                  &refusal, keepFree);
    });
    if (!restored) {
        VTRACE("restore refused: %s", qUtf8Printable(why));
        ShowNotice(10874);
        // The operator's own Cancel needs no reason; a refusal says which side refused.
        // A database refused for what it holds is named with its table.
        const QString detail = refusal == configbackup::RestoreRefusal::DatabaseRefused ? '\n' + why : QString();
        if (!progress.WasCancelled())
            MyMessageBox(GetLangText(10874) + '\n' + GetLangText(RefusalText(refusal)) + detail, GetLangText(10292), MB_OK,
                         this)
                .DoModal();
        return;
    }
    ShowNotice(10872);
    ShowTextMessage(this, 10873, 10292);
}

void TSettingManagerDlg::mouseMoveEvent(QMouseEvent* event) {
    OnMouseMove(int(event->position().y()));
    QWidget::mouseMoveEvent(event);
}

void TSettingManagerDlg::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) OnLButtonUp(int(event->position().y()));
    QWidget::mouseReleaseEvent(event);
}

// ui-text-ids: 10991
void TSettingManagerDlg::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PaintCommandSection(painter, *this, Background(), m_hoverRow, 10991, RowLabels());
}
