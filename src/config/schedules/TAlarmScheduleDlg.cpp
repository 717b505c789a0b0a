/*
 * Builds the plan editor's controls, fills the list from the main frame's map on the first show
 * and moves one plan at a time between map and controls. A mouse press or a selection change ends
 * in OnPlanListClick, which sets m_selectedRow and calls LoadPlan; OnSavePlan reads the controls
 * back through RecordFromFields. m_selectedRow ties these steps together, since a save takes its
 * target identifier from that row. CreateControls must have run before the other methods, which
 * use the m_fields pointers unchecked.
 */
#include "config/schedules/TAlarmScheduleDlg.h"

#include "Style/CColorStatic.h"
#include "Style/ComboText.h"
#include "config/ConfigPageHooks.h"
#include "config/OpenFileDialog.h"
#include "foundation/DbAccess.h"
#include "foundation/DialogUnits.h"
#include "foundation/MyMessageBox.h"
#include "foundation/TextTable.h"
#include "platform/Drives.h"
#include "platform/ProgramDir.h"
#include "platform/SoundFileCopies.h"
#include "platform/WinTypes.h"

#include <QtCore/QUrl>
#include <QtMultimedia/QSoundEffect>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>
#include <algorithm>

namespace {
constexpr int kFirstPlan = 1;
constexpr int kLastPlan = 15;
constexpr int kNameChars = 32;
// The preset list holds "none" at index 0 and then 1 to 128, so an index is also the preset
// number; LoadPlan and SelectedPreset rely on that.
constexpr int kPresets = 128;
// ui-text-ids: 10740 10741 10812 10122 10619 10620
constexpr int kEmptyNameText = 10740;
constexpr int kNameLabelText = 10741;
constexpr int kRingTimes = 10619;
constexpr int kRecordTimes = 10620;
constexpr int kNoPresetText = 11109;
constexpr int kSavedEvent = 10109;  // event-text-ids: 10109
constexpr int kSoundFileRefused = 12634;
constexpr int kCaptionNotice = 10292;

// One player for all dialogs of the process. While it is empty, OnTestSound plays through
// QSoundEffect.
TAlarmScheduleDlg::SoundPlayer& TestSoundPlayer() {
    static TAlarmScheduleDlg::SoundPlayer player;
    return player;
}

QRect Du(int x, int y, int w, int h) { return DialogUnitRect(x, y, w, h); }

// Placed at the template's corner, as wide as its text needs (translations run longer).
CColorStatic* Label(QWidget* parent, int text, QRect rect) {
    CColorStatic* label = CColorStatic::Create(parent, GetLangText(text), 0);
    label->move(rect.topLeft());
    label->adjustSize();
    return label;
}

// A caption longer than the room before its field ends there and wraps onto two lines, rather
// than run under the field.
void WrapBefore(CColorStatic* label, const QWidget* field) {
    // Keeps a gap of 4 pixels: for a field at x 200, a label whose right edge is 195 stays on one
    // line and one ending at 196 wraps.
    if (label->geometry().right() + 4 < field->x()) return;
    label->setWordWrap(true);
    label->setGeometry(label->x(), label->y() - 6, field->x() - 4 - label->x(), 30);
}

QCheckBox* Check(QWidget* parent, int text, QRect rect) {
    auto* box = new QCheckBox(GetLangText(text), parent);
    box->move(rect.topLeft());
    box->adjustSize();
    return box;
}

// Lowered beneath its siblings, because the frame is not the parent of the controls inside it and
// could otherwise cover them.
void Group(QWidget* parent, QRect rect) {
    auto* group = new QGroupBox(parent);
    group->setGeometry(rect);
    group->lower();
}

// The entry whose value is the stored number; entry 0 when no entry has it.
void SelectByValueOrFirst(QComboBox* list, int value) {
    if (SelectComboByValue(list, value) < 0) list->setCurrentIndex(0);
}
}  // namespace

void TAlarmScheduleDlg::SetTestSoundPlayer(SoundPlayer player) { TestSoundPlayer() = std::move(player); }

// ui-text-ids: 10994
TAlarmScheduleDlg::TAlarmScheduleDlg(QWidget* parent) : TBaseDialog(parent) {
    resize(DialogUnitSize(569, 372));
    m_chrome = AddEditorChrome(this, 10994);
    CreateControls();
}

// Cuts the selection callback first, so that a selection change raised while the dialog is torn
// down cannot run OnPlanListClick on members already gone.
TAlarmScheduleDlg::~TAlarmScheduleDlg() { disconnect(m_fields.list, nullptr, this, nullptr); }

// ui-text-ids: 10741 10742 10743 10744 10745 10746 10747 10748 10749 10760 10269 11109 10295
void TAlarmScheduleDlg::CreateControls() {
    Fields& f = m_fields;
    Group(this, Du(21, 32, 351, 230));
    Group(this, Du(43, 85, 315, 53));
    Group(this, Du(43, 160, 315, 33));
    Group(this, Du(42, 199, 315, 31));
    Label(this, kNameLabelText, Du(42, 49, 52, 8));
    f.name = new QLineEdit(this);
    f.name->setGeometry(Du(113, 48, 159, 12));
    f.name->setMaxLength(kNameChars);
    f.sound = Check(this, 10742, Du(42, 72, 61, 10));
    Label(this, 10743, Du(48, 98, 45, 8));
    f.soundFile = new QLineEdit(this);
    f.soundFile->setGeometry(Du(113, 95, 203, 12));
    f.browse = new QPushButton(QStringLiteral("..."), this);
    f.browse->setGeometry(Du(318, 93, 34, 14));
    Label(this, 10744, Du(48, 118, 46, 8));
    f.ringTime = new QComboBox(this);
    f.ringTime->setGeometry(Du(113, 116, 111, 12));
    CColorStatic* ringUnit = Label(this, 10269, Du(234, 117, 16, 8));
    f.test = new QPushButton(GetLangText(10745), this);
    f.test->setGeometry(Du(255, 114, 69, 14));
    // The button steps right of a longer unit ("seconds" ran under it), staying in its frame.
    const int testLeft = std::max(f.test->x(), ringUnit->geometry().right() + 6);
    // The button keeps its width while it fits and gets narrower once the shift would bring it
    // within 6 pixels of the frame's edge.
    const int testRight = std::min(testLeft + f.test->width() - 1, Du(43, 85, 315, 53).right() - 6);
    f.test->setGeometry(QRect(QPoint(testLeft, f.test->y()), QPoint(testRight, f.test->geometry().bottom())));
    f.record = Check(this, 10746, Du(42, 148, 59, 10));
    CColorStatic* recordLabel = Label(this, 10747, Du(51, 175, 69, 8));
    f.recordTime = new QComboBox(this);
    f.recordTime->setGeometry(Du(113, 171, 111, 12));
    WrapBefore(recordLabel, f.recordTime);
    Label(this, 10269, Du(231, 174, 17, 8));
    CColorStatic* presetLabel = Label(this, kNoPresetText, Du(50, 211, 47, 8));
    f.preset = new QComboBox(this);
    f.preset->setGeometry(Du(113, 209, 111, 12));
    WrapBefore(presetLabel, f.preset);
    f.preset->setEditable(true);
    // Typed text must not become an entry, or the index would no longer equal the preset number.
    f.preset->setInsertPolicy(QComboBox::NoInsert);
    f.popup = Check(this, 10748, Du(42, 240, 193, 10));
    f.writeLog = Check(this, 10760, Du(42, 265, 206, 10));
    // Hidden, yet still needed: LoadPlan puts the plan's AlarmWrite into this box and
    // RecordFromFields reads it back, so a save keeps the stored value. The e-map box below works
    // the same way.
    f.writeLog->hide();
    f.save = new QPushButton(GetLangText(10295), this);
    f.save->setGeometry(Du(119, 295, 121, 25));
    f.emap = Check(this, 10749, Du(43, 324, 193, 10));
    f.emap->hide();
    f.list = CreatePlanList(this);
    f.list->setGeometry(Du(399, 26, 144, 328));
    // Mouse presses in an item view arrive at its viewport, so a filter on the list itself would
    // miss them.
    f.list->viewport()->installEventFilter(this);
    FollowPlanSelection(f.list, this, [this](int row) {
        // OnPlanListClick sets m_selectedRow before it touches the list, so the selection change
        // it causes finds the rows equal and stops here instead of loading the plan a second time.
        if (row != m_selectedRow) OnPlanListClick(row);
    });
    // In a QDialog, Enter in a line edit presses an auto-default button; this keeps Enter in the
    // name field from browsing, playing or saving.
    for (QPushButton* button : {f.browse, f.test, f.save}) button->setAutoDefault(false);

    // The time lists must be filled before a plan is loaded, because LoadPlan picks their entries
    // by value.
    FillComboFromText(f.recordTime, GetLangText(kRecordTimes));
    FillComboFromText(f.ringTime, GetLangText(kRingTimes));
    f.preset->addItem(GetLangText(kNoPresetText));
    for (int preset = 1; preset <= kPresets; ++preset) f.preset->addItem(QString::number(preset));
    f.preset->setCurrentIndex(0);
    f.ringTime->setCurrentIndex(0);
    f.recordTime->setCurrentIndex(0);
    f.writeLog->setChecked(true);  // until a plan is loaded

    connect(f.save, &QPushButton::clicked, this, &TAlarmScheduleDlg::OnSavePlan);
    connect(f.browse, &QPushButton::clicked, this, &TAlarmScheduleDlg::OnBrowseSound);
    connect(f.test, &QPushButton::clicked, this, &TAlarmScheduleDlg::OnTestSound);
    connect(f.record, &QCheckBox::clicked, this, &TAlarmScheduleDlg::OnAlarmRecordCheck);
    // The field lies on the skinned background, which shows through once its text changes.
    connect(f.soundFile, &QLineEdit::textChanged, this, [this] { update(m_fields.soundFile->geometry()); });
}

void TAlarmScheduleDlg::showEvent(QShowEvent* event) {
    TBaseDialog::showEvent(event);
    // A dialog is shown again after being hidden or minimized; filling only once keeps the
    // selected row and any text not yet saved.
    if (m_listFilled) return;
    m_listFilled = true;
    FillPlanList();
}

bool TAlarmScheduleDlg::eventFilter(QObject* watched, QEvent* event) {
    const int row = PressedPlanRow(m_fields.list, watched, event);
    // A press beside the rows (-1) is handled as a deselection, while -2 passes by. The event then
    // goes on to the base class, so this filter does not swallow the press.
    if (row >= -1) OnPlanListClick(row);
    return TBaseDialog::eventFilter(watched, event);
}

void TAlarmScheduleDlg::FillPlanList() {
    QTreeWidget* list = m_fields.list;
    list->clear();
    for (int id = kFirstPlan; id <= kLastPlan; ++id) {
        _ALARM_LINKAGE plan;
        // Identifiers the map does not hold get no row, so row and identifier can drift apart:
        // without plan 2, plan 3 stands in row 1. Go through PlanRowId to get from a row to its
        // plan.
        if (!PlanMapGetAlarmLinkage(id, plan)) continue;
        AppendPlanRow(list, id, plan.Name);
        // The first plan found is selected at once. LoadPlan is called directly because the
        // selection callback does nothing when m_selectedRow was already 0, as on a refill.
        if (list->topLevelItemCount() == 1) {
            list->setCurrentItem(list->topLevelItem(0));
            m_selectedRow = 0;
            LoadPlan();
        }
    }
}

void TAlarmScheduleDlg::OnPlanListClick(int row) {
    m_selectedRow = row;
    // With no row selected the fields keep the last plan's text, but OnSavePlan refuses to store
    // it.
    if (row < 0) {
        m_fields.list->clearSelection();
        return;
    }
    m_fields.list->setCurrentItem(m_fields.list->topLevelItem(row));
    LoadPlan();
}

void TAlarmScheduleDlg::LoadPlan() {
    _ALARM_LINKAGE plan;
    // A row that does not exist asks for identifier 0; when the map returns nothing, the fields
    // stay as they are.
    if (!PlanMapGetAlarmLinkage(PlanRowId(m_fields.list, m_selectedRow), plan)) return;
    Fields& f = m_fields;
    f.name->setText(plan.Name);
    f.sound->setChecked(plan.AlarmSound != 0);
    f.soundFile->setText(plan.AlarmSoundFile);
    f.record->setChecked(plan.AlarmRec != 0);
    f.popup->setChecked(plan.AlarmPreview != 0);
    f.emap->setChecked(plan.AlarmMap != 0);
    f.writeLog->setChecked(plan.AlarmWrite != 0);
    // A stored time that the list lacks shows as entry 0, and a save with the switch on then
    // writes that entry's value.
    SelectByValueOrFirst(f.ringTime, plan.RingTime);
    SelectByValueOrFirst(f.recordTime, plan.AlarmRecTime);
    // A preset outside 0 to 128, such as 200, is shown as none.
    f.preset->setCurrentIndex(plan.Preset >= 0 && plan.Preset <= kPresets ? plan.Preset : 0);
}

int TAlarmScheduleDlg::SelectedPreset() const {
    // Text typed over the list counts when it names an entry; any other text keeps the selection.
    const int typed = m_fields.preset->findText(m_fields.preset->currentText());
    // Typed "12" finds entry 12 and gives preset 12; "012" equals no entry, so the current index
    // counts, with -1 raised to 0.
    return typed >= 0 ? typed : std::max(0, m_fields.preset->currentIndex());
}

// Starts from the record's defaults and overwrites only what is switched on. With the sound off,
// RingTime stays 5, SoundType 1 and the file empty, whatever the controls show; with recording
// off, AlarmRecTime stays 5.
_ALARM_LINKAGE TAlarmScheduleDlg::RecordFromFields(int id) const {
    const Fields& f = m_fields;
    _ALARM_LINKAGE plan;
    plan.ID = id;
    plan.Name = f.name->text();
    plan.AlarmSound = f.sound->isChecked();
    if (plan.AlarmSound) {
        plan.RingTime = ComboEntryValue(f.ringTime->currentText());
        // Sound switched on without a file is stored as type 0.
        plan.SoundType = f.soundFile->text().isEmpty() ? 0 : 1;
        if (plan.SoundType) plan.AlarmSoundFile = f.soundFile->text();
    }
    plan.AlarmRec = f.record->isChecked();
    if (plan.AlarmRec) plan.AlarmRecTime = ComboEntryValue(f.recordTime->currentText());
    plan.AlarmPreview = f.popup->isChecked();
    plan.AlarmMap = f.emap->isChecked();
    plan.AlarmWrite = f.writeLog->isChecked();
    plan.Preset = SelectedPreset();
    return plan;
}

// All checks come before the first write, so a refused save leaves table, map and list unchanged.
bool TAlarmScheduleDlg::OnSavePlan() {
    const Fields& f = m_fields;
    if (m_selectedRow < 0 || m_selectedRow >= f.list->topLevelItemCount()) return false;
    const QString name = f.name->text();
    if (RefuseName(name, kEmptyNameText, kNameLabelText, nullptr)) return false;
    const int id = PlanRowId(f.list, m_selectedRow);
    QTreeWidgetItem* row = f.list->topLevelItem(m_selectedRow);
    // The plan's own identifier is passed along so that saving under its unchanged name is not
    // taken for a duplicate.
    if (IsPlanNameUsed("Trigger", id, name)) {
        MyMessageBox(PlanNameUsedMessage(kNameLabelText, name),
                     GetLangText(10122), MB_OK)
            .DoModal();
        // Puts back the name shown in the list, which is the last one loaded or stored; the other
        // edits stay in the controls.
        f.name->setText(row->text(2));
        return false;
    }

    const _ALARM_LINKAGE plan = RecordFromFields(id);
    // The row first: the alarm handling takes the plan over only once it is stored. The row
    // keeps the field's sound file even with the sound off, so it is there when switched on.
    if (!ExecuteSQL(QStringLiteral("update trigger set Name=?,AlarmSound=?, SoundType=?, AlarmSoundFile=?,RingTime=?,"
                                   "AlarmRec=?, AlarmRecTime=?, AlarmPreview=?,AlarmWrite=?, AlarmMap=?, Preset =? "
                                   "where ID = ? "),
                    {plan.Name, plan.AlarmSound, plan.SoundType, f.soundFile->text(), plan.RingTime, plan.AlarmRec,
                     plan.AlarmRecTime, plan.AlarmPreview, plan.AlarmWrite, plan.AlarmMap, plan.Preset, id}))
        return false;

    PlanMapSetAlarmLinkage(id, plan);
    // Changed only after the update succeeded, so column 2 keeps a stored name for the duplicate
    // check to restore.
    row->setText(2, name);
    // The notice names the plan as the log entry does: the event text ends in a colon that
    // waits for the name, and alone it would not say which plan was saved.
    const QString event = ConfigPageEventText(kSavedEvent);
    ReportSaved(event + name, event + name);
    return true;
}

void TAlarmScheduleDlg::OnBrowseSound() {
    OpenFileDialog dialog(QStringLiteral("(*.wav) (*.wav)"), GetProgramDir() + QStringLiteral("Sound/Alarm1.wav"), this);
    if (!dialog.DoModal()) return;
    // Only the field changes; plan and table get the new file with the next save. Cancelling
    // leaves the old text.
    m_fields.soundFile->setText(dialog.Path());
}

// ui-text-ids: 12634 10292
void TAlarmScheduleDlg::OnTestSound() {
    // Plays what the field holds now, so a file can be heard before it is saved.
    const QString file = m_fields.soundFile->text();
    if (file.isEmpty()) return;
    if (TestSoundPlayer()) {
        TestSoundPlayer()(file);
        return;
    }
    // A private copy, read only from a regular file: a FIFO named here must not hold the effect's
    // loader (and the program's exit) for ever.
    if (!m_testSoundCopies) m_testSoundCopies = std::make_unique<SoundFileCopies>();
    QString why;
    const QString copy = m_testSoundCopies->CopyOf(ToNativePath(file), &why);
    // An empty path means the copy was refused, and `why` carries the reason into the message.
    if (copy.isEmpty()) {
        // Both values go into one arg call, so a "%2" within the file name is not mistaken for a
        // placeholder.
        MyMessageBox(GetLangText(kSoundFileRefused).arg(file, why), GetLangText(kCaptionNotice), MB_OK, this).DoModal();
        return;
    }
    // Held as a member because play() returns at once; a local effect would be destroyed before
    // the sound was heard.
    if (!m_testSound) m_testSound = std::make_unique<QSoundEffect>();
    // Ends a sound still playing, so a second press starts afresh with the file now named.
    m_testSound->stop();
    m_testSound->setSource(QUrl::fromLocalFile(copy));
    m_testSound->setLoopCount(1);
    m_testSound->play();
}

void TAlarmScheduleDlg::OnAlarmRecordCheck() { m_fields.recordTime->setEnabled(m_fields.record->isChecked()); }
