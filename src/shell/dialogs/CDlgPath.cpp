#include "shell/dialogs/CDlgPath.h"

#include "Style/SkinLook.h"
#include "Style/CCheckListCtrl.h"
#include "Style/CColorStatic.h"
#include "Style/CPngButton.h"
#include "Style/ComboText.h"
#include "Style/SkinPaths.h"
#include "Style/TextFit.h"
#include "foundation/DesktopSeams.h"
#include "foundation/DialogUnits.h"
#include "foundation/IniFile.h"
#include "foundation/TextTable.h"
#include "foundation/XmlDoc.h"
#include "platform/Drives.h"
#include "foundation/global.h"
#include "platform/ProgramDir.h"
#include "platform/WindowPlacement.h"
#include "shell/dialogs/DriveSizes.h"
#include "shell/dialogs/LoginSession.h"
#include "shell/dialogs/TDlgAdvancedParam.h"
#include "shell/frame/CMainFrame.h"
#include "shell/startup/CVantrelApp.h"
#include "shell/startup/SystemConfigFile.h"

#include <QtGui/QRegularExpressionValidator>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <algorithm>

namespace {

constexpr COLORREF kFrameColour = 0xFFDDAE;  // RGB(174, 221, 255)
constexpr unsigned kLocalSettingsRight = 0x800;

// The group frames: rectangle in template units and caption.
// ui-text-ids: 10492 10463 10464 10465
struct FrameSpec {
    int x, y, width, height, caption;
};
constexpr FrameSpec kFrames[] = {
    {40, 27, 491, 59, 10492}, {40, 90, 491, 89, 10463}, {40, 181, 491, 139, 10464}, {40, 328, 491, 76, 10465}};

QRect Units(int x, int y, int width, int height) { return FixedDialogUnitRect(x, y, width, height); }

QLineEdit* NewDigitsEdit(QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    return edit;
}

QLineEdit* NewFolderEdit(QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setReadOnly(true);  // folders come from the folder browser only
    return edit;
}

QComboBox* NewList(QWidget* parent) {
    auto* list = new QComboBox(parent);
    list->setEditable(false);
    return list;
}

QString Number(qint64 value) { return QString::number(value); }

// The reconnection list's entries in order, as the device libraries take the value.
constexpr int kConnectionTimes[] = {-1, 0, 1, 10};

int ConnectionTimeIndex(int connectionTime) {
    for (int i = 0; i < 4; ++i)
        if (kConnectionTimes[i] == connectionTime) return i;
    return -1;
}

int LanSwitch() { return ReadLanIniSwitch("lan"); }

}  // namespace

CDlgPath::CDlgPath(QWidget* parent) : TBaseDialog(parent) {
    setWindowFlag(Qt::Window);
    CreateControls();
}

void CDlgPath::CreateControls() {
    for (const FrameSpec& spec : kFrames) {
        auto* frame = new CColorStatic(this);
        frame->SetTransparent(false);
        frame->SetBkColor(kFrameColour);
        frame->SetTextColor(0);
        frame->SetGroupFrame(4);  // the tall letters of some languages ("Ö") stay off the line
        m_frames.push_back(frame);
    }
    m_title = CColorStatic::Create(this, QString(), kSkinTitleColour);
    m_close = new CPngButton(this);
    m_picture = NewFolderEdit(this);
    m_download = NewFolderEdit(this);
    m_clip = NewFolderEdit(this);
    for (QPushButton*& button : m_browse) button = new QPushButton(this);
    m_disks = new CCheckListCtrl(this, 1184);
    m_reserve = NewDigitsEdit(this);
    m_switchTime = NewDigitsEdit(this);
    m_normalDays = NewDigitsEdit(this);
    m_alarmDays = NewDigitsEdit(this);
    m_diskFull = NewList(this);
    m_recordStream = NewList(this);
    m_alarmLogDays = NewDigitsEdit(this);
    m_operateLogDays = NewDigitsEdit(this);
    m_reconnect = NewList(this);
    m_autoRun = new QCheckBox(this);
    m_previewSave = new QCheckBox(this);
    m_showPicture = new QCheckBox(this);
    m_popupAlarm = new QCheckBox(this);
    m_mainStream = new QCheckBox(this);
    m_language = NewList(this);
    m_save = new QPushButton(this);
    m_autoLock = new QCheckBox(this);
    m_lockMinutes = NewDigitsEdit(this);
    m_advanced = new QPushButton(this);
    // The automatic lock and the advanced button stay hidden: their values still travel through
    // every save.
    m_autoLock->hide();
    m_lockMinutes->hide();
    m_advanced->hide();

    connect(m_close, &QPushButton::clicked, this, &QWidget::hide);
    QLineEdit* const folders[3] = {m_download, m_picture, m_clip};
    // ui-text-ids: 10236 10239 10240
    const int titles[3] = {10236, 10239, 10240};
    for (int i = 0; i < 3; ++i)
        connect(m_browse[i], &QPushButton::clicked, this, [this, field = folders[i], title = titles[i]] {
            ChooseFolder(field, title);
        });
    connect(m_autoLock, &QCheckBox::toggled, m_lockMinutes, &QWidget::setEnabled);
    connect(m_save, &QPushButton::clicked, this, [this] { OnSave(); });
    connect(m_advanced, &QPushButton::clicked, this, [] { OpenAdvancedParam(); });
    connect(m_language, &QComboBox::activated, this, &CDlgPath::OnLanguageChange);
}

void CDlgPath::PlaceControls() {
    resize(Units(0, 0, 565, 445).size());
    for (size_t i = 0; i < m_frames.size(); ++i) {
        const FrameSpec& s = kFrames[i];
        m_frames[i]->setGeometry(Units(s.x, s.y, s.width, s.height));
    }
    m_title->setGeometry(Units(40, 8, 300, 14));
    m_close->setGeometry(width() - 30, 8, 20, 20);

    auto label = [this](int text, int x, int y, int w) {
        auto* l = new QLabel(this);
        l->setGeometry(Units(x, y, w, 10));
        m_labels.emplace_back(l, text);
        return l;
    };
    // ui-text-ids: 10493 10494 10495 10236 10239 10240 10466 10470 10474 10471 10485 10497 10498 10499 10396
    // Log retention, reconnection, auto start.
    label(10493, 50, 41, 92);
    m_alarmLogDays->setGeometry(Units(145, 39, 40, 13));
    label(10494, 205, 41, 120);
    m_operateLogDays->setGeometry(Units(330, 39, 40, 13));
    label(10495, 50, 63, 92);
    m_reconnect->setGeometry(Units(145, 61, 105, 14));
    m_autoRun->setGeometry(Units(260, 61, 200, 13));
    // Folders.
    QLineEdit* const folders[3] = {m_download, m_picture, m_clip};
    const int folderTexts[3] = {10236, 10239, 10240};
    for (int i = 0; i < 3; ++i) {
        const int y = 104 + i * 24;
        label(folderTexts[i], 50, y + 2, 100);
        // The button keeps the room of the longest "Browse" of the languages inside the box.
        folders[i]->setGeometry(Units(155, y, 282, 13));
        m_browse[i]->setGeometry(Units(442, y - 1, 80, 15));
    }
    // Record disks: the numbers beside the disk list, the two drop-downs below it, where their
    // long entries ("Overwrite the oldest recordings") have the room to show whole.
    label(10466, 50, 193, 200);
    m_disks->setGeometry(Units(50, 205, 222, 72));
    struct Row {
        int text;
        QLineEdit* field;
        int unit;
    };
    const Row rows[] = {{10470, m_reserve, 10474}, {10471, m_switchTime, 10485}, {10497, m_normalDays, 0}, {10498, m_alarmDays, 0}};
    for (int i = 0; i < 4; ++i) {
        const int y = 205 + i * 18;
        m_recordRows.emplace_back(label(rows[i].text, 278, y + 2, 122), rows[i].field);
        rows[i].field->setGeometry(Units(402, y, 60, 13));
        if (rows[i].unit) label(rows[i].unit, 466, y + 2, 56);
    }
    QComboBox* const lists[] = {m_diskFull, m_recordStream};
    const int listTexts[] = {10499, 10396};
    for (int i = 0; i < 2; ++i) {
        const int y = 283 + i * 18;
        m_recordListRows.emplace_back(label(listTexts[i], 50, y + 2, 92), lists[i]);
        lists[i]->setGeometry(Units(145, y, 200, 14));
    }
    // Preview options and language.
    m_previewSave->setGeometry(Units(50, 342, 230, 13));
    m_showPicture->setGeometry(Units(290, 342, 230, 13));
    m_popupAlarm->setGeometry(Units(50, 360, 230, 13));
    m_mainStream->setGeometry(Units(290, 360, 230, 13));
    // ui-text-ids: 10490 10491
    m_languageLabel = label(10490, 50, 382, 80);
    m_language->setGeometry(Units(135, 380, 120, 14));
    m_languageNote = label(10491, 265, 382, 260);
    m_save->setGeometry(Units(465, 412, 66, 18));
    m_autoLock->setGeometry(Units(50, 412, 150, 13));
    m_lockMinutes->setGeometry(Units(205, 412, 40, 13));
    m_advanced->setGeometry(Units(380, 412, 80, 18));
}

// ui-text-ids: 11015 10488 10223 11240 10473 10510 11083 11145 10423 10511 10513
void CDlgPath::SetControlTexts() {
    for (size_t i = 0; i < m_frames.size(); ++i) m_frames[i]->setText(GetLangText(kFrames[i].caption));
    m_title->setText(GetLangText(11015));
    setWindowTitle(GetLangText(11015));
    for (auto& [label, text] : m_labels) label->setText(GetLangText(text));
    for (QPushButton* button : m_browse) button->setText(GetLangText(10488));
    m_autoRun->setText(GetLangText(11240));
    m_previewSave->setText(GetLangText(10473));
    m_showPicture->setText(GetLangText(10510));
    m_popupAlarm->setText(GetLangText(11083));
    m_mainStream->setText(GetLangText(11145));
    m_save->setText(GetLangText(10423));
    m_autoLock->setText(GetLangText(10511));
    m_advanced->setText(GetLangText(10513));
}

bool CDlgPath::OnInitDialog() {
    if (m_initialised) return true;
    m_initialised = true;
    PlaceControls();
    m_close->LoadImage(GetProgramDir() + "Skin/" + "vista/close.png");
    SetControlTexts();
    // The record rows' labels share one width, wide enough for the longest, so none is written
    // smaller than its neighbours.
    WidenLabelColumn(m_recordRows);
    WidenLabelColumn(m_recordListRows);
    BuildLanguageList();
    LoadFieldsFromRecord();
    BuildDiskList();
    ReadLanIni();
    CentreWindow(this);
    m_savedValues = ShownValues();
    return true;
}

// ui-text-ids: 10399 10410 11058 10622 10241
void CDlgPath::LoadFieldsFromRecord() {
    const SystemConfigRecord& r = App().m_sysConfig;
    m_picture->setText(r.Picture);
    m_download->setText(r.DownRecord);
    m_clip->setText(r.RecordCut);
    m_reserve->setText(Number(r.ResSize));
    m_switchTime->setText(r.ShownText(QStringLiteral("SwitchTime"), r.SwitchTime));
    m_previewSave->setChecked(r.PreviewWndSave != 0);
    m_showPicture->setChecked(r.ShowPicture != 0);
    m_popupAlarm->setChecked(r.PopupAlarmWnd != 0);
    m_mainStream->setChecked(r.MainStreamOnDbClick != 0);
    m_autoLock->setChecked(r.AutoLockSrceen != 0);
    m_lockMinutes->setText(Number(r.Interval));
    m_lockMinutes->setEnabled(r.AutoLockSrceen != 0);
    m_normalDays->setText(r.ShownText(QStringLiteral("NormalRecSaved"), r.NormalRecSaved));
    m_alarmDays->setText(r.ShownText(QStringLiteral("AlarmRecSaved"), r.AlarmRecSaved));
    m_autoRun->setChecked(r.AutoRun != 0);
    m_alarmLogDays->setText(r.ShownText(QStringLiteral("AlarmLogSaved"), r.AlarmLogSaved));
    m_operateLogDays->setText(r.ShownText(QStringLiteral("OperateLogSaved"), r.OperateLogSaved));
    for (int text : {10399, 10410, 11058}) m_recordStream->addItem(GetLangText(text));
    m_appliedStreamType = r.RecordStreamType;
    m_recordStream->setCurrentIndex(r.RecordStreamType >= 0 && r.RecordStreamType < 3 ? r.RecordStreamType : -1);
    FillComboFromText(m_diskFull, GetLangText(10622));
    m_diskFull->setCurrentIndex(r.ProcDiskFull >= 0 && r.ProcDiskFull < m_diskFull->count() ? r.ProcDiskFull : -1);
    FillComboFromText(m_reconnect, GetLangText(10241));
    m_reconnect->setCurrentIndex(ConnectionTimeIndex(r.ConnectionTime));
}

void CDlgPath::BuildLanguageList() {
    // The entries follow the settings file's order, so the list index is the language index.
    TXmlDoc doc;
    if (!doc.LoadFile(SystemConfigPath().toStdString()) || !doc.IsWellFormed()) return;
    int count = -1;
    std::vector<int> languages;
    for (int i = 1;; ++i) {
        const std::string tag = doc.GetTagNameAt(i);
        if (tag.empty()) break;
        if (tag == "Language" && count < 0) count = QString::fromStdString(doc.GetAttributeAt(i, "count")).toInt();
        if (tag == "language") languages.push_back(i);
    }
    for (int i = 0; i < count && i < int(languages.size()); ++i) {
        const std::string name = doc.GetAttributeAt(languages[i], "name");
        if (name.empty()) return;  // a broken entry ends the list, without a selection
        m_language->addItem(QString::fromUtf8(name));
    }
    if (count <= int(languages.size())) {
        const int current = App().m_nLanguage;
        m_language->setCurrentIndex(current < m_language->count() ? current : -1);
    } else {
        m_language->setCurrentIndex(-1);
    }
}

void CDlgPath::BuildDiskList() {
    m_disks->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_disks->setRootIsDecorated(false);
    m_disks->SetHeadings(GetLangText(10223));
    m_disks->Init();
    m_disks->SetAlternateRowColors(true, 0xB4B4B4, 0xA0A0A0);
    GetFixedDrives(m_roots);
    m_roots = m_roots.mid(0, kMaxDrives);
    const QString& disks = App().m_sysConfig.Disk;
    m_shownFree.assign(m_roots.size(), -1);
    for (int row = 0; row < m_roots.size(); ++row) {
        const QString& root = m_roots[row];
        const DriveSize size = QueryDriveSize(root.at(0));
        m_shownFree[row] = size.freeBytes;
        m_disks->AddRow({QString(), DriveRootWithFolder(root), FormatDriveSize(size.totalBytes), FormatDriveSize(size.freeBytes)},
                        disks.left(SystemConfigRecord::kMaxDisks).contains(root.at(0)));
        m_disks->topLevelItem(row)->setToolTip(1, DriveRootWithFolder(root));
    }
    // A folder too long for its column loses its middle, so the letter and the folder's last parts
    // stay in sight; its tip shows it whole.
    m_disks->setTextElideMode(Qt::ElideMiddle);
    FitDiskColumns();
}

// The folder beside the letter is what tells the disks apart: the sizes take only what their
// texts need, the folder column the rest.
void CDlgPath::FitDiskColumns() {
    const int check = m_disks->columnWidth(0);
    for (int column : {2, 3}) m_disks->resizeColumnToContents(column);
    const int sizeWidth = std::max(m_disks->columnWidth(2), m_disks->columnWidth(3));
    for (int column : {2, 3}) m_disks->setColumnWidth(column, sizeWidth);
    const int rest = m_disks->width() - 4 - check - 2 * sizeWidth;
    m_disks->setColumnWidth(1, std::max(m_disks->header()->sectionSizeHint(1), rest));
}

void CDlgPath::RefreshFreeSpace() {
    for (int row = 0; row < m_roots.size() && row < m_disks->topLevelItemCount(); ++row) {
        // A letter's folder made or mounted since the last showing has a size only now.
        const DriveSize size = QueryDriveSize(m_roots[row].at(0));
        m_shownFree[row] = size.freeBytes;
        m_disks->topLevelItem(row)->setText(2, FormatDriveSize(size.totalBytes));
        m_disks->topLevelItem(row)->setText(3, FormatDriveSize(m_shownFree[row]));
    }
    FitDiskColumns();
}

void CDlgPath::showEvent(QShowEvent* event) {
    OnInitDialog();
    RefreshFreeSpace();
    TBaseDialog::showEvent(event);
}

void CDlgPath::ReadLanIni() {
    if (LanSwitch() == 0) return;
    m_languageLabel->hide();
    m_language->hide();
    m_languageNote->hide();
}

void CDlgPath::ChooseFolder(QLineEdit* field, int titleText) {
    const QString folder = ::ChooseFolder(this, GetLangText(titleText));
    if (!folder.isEmpty()) field->setText(folder);  // a longer one is refused by the save, with a message
}

// ui-text-ids: 11215
void CDlgPath::OnLanguageChange(int index) {
    CVantrelApp& app = App();
    if (index == app.m_nLanguage) return;
    // The restart would drop what was changed on the page and not saved: that is saved first, with
    // the save's checks, or the change refused. A page left as it was has nothing to lose and is
    // not saved: its save could refuse values the operator never touched (the shipped reserve).
    const auto saveChanges = [this] { return !HasUnsavedValues() || OnSave(); };
    if (!app.ChangeLanguageAndRestart(index, 11215, saveChanges)) {
        m_language->setCurrentIndex(app.m_nLanguage);
        return;
    }
    hide();
}

// The advanced dialog starts and stops network servers: it asks for the same right as the page.
// ui-text-ids: 10616 10292
void CDlgPath::OpenAdvancedParam() {
    if (!(CurrentUser().userRight & kLocalSettingsRight)) {
        ShowTextMessage(nullptr, 10616, 10292);
        return;
    }
    CMainFrame* frame = App().GetMainWnd();
    if (!frame) return;
    TDlgAdvancedParam dialog(*frame, nullptr);
    dialog.exec();
}
