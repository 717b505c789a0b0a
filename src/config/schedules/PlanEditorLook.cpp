/*
 * Supplies the pieces that plan editing dialogs share: title and close button, the plan list, name
 * checks and the report after a save. The list carries each plan's database id in a hidden column,
 * which AppendPlanRow fills and PlanRowId reads back. A name is checked for form by RefuseName and
 * against the table by IsPlanNameUsed, with PlanNameUsedMessage wording a clash. Nothing here
 * keeps state between calls.
 */
#include "config/schedules/PlanEditorLook.h"

#include "Style/CColorStatic.h"
#include "Style/CPngButton.h"
#include "Style/SkinPaths.h"
#include "Style/WholeItemText.h"
#include "config/ConfigPageHooks.h"
#include "devices/TLogServer.h"
#include "foundation/DbAccess.h"
#include "foundation/MyMessageBox.h"
#include "foundation/TextTable.h"
#include "foundation/global.h"
#include "platform/WinTypes.h"

#include <QtGui/QMouseEvent>
#include <QtWidgets/QDialog>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QTreeWidget>

namespace {
constexpr int kOperationLog = 10003;
constexpr int kNameChars = 32;
constexpr int kErrorCaption = 10122;
constexpr int kWarningCaption = 10292;
}  // namespace

EditorChrome AddEditorChrome(QDialog* dialog, int titleText) {
    EditorChrome chrome;
    // Dark on the light panel background of the skin, where white would not read.
    chrome.title = CColorStatic::Create(dialog, GetLangText(titleText), RGB(0, 0, 0));
    chrome.title->setGeometry(48, 4, 258, 26);
    chrome.close = new CPngButton(dialog);
    chrome.close->LoadImage(SkinFile(QStringLiteral("vista\\close.png")));
    // Placed from the dialog's present width, so the dialog needs its size first. At 600 wide with
    // a 30 pixel button, x is 554.
    chrome.close->move(dialog->width() - chrome.close->width() - 16, 6);
    QObject::connect(chrome.close, &QPushButton::clicked, dialog, &QDialog::reject);
    dialog->setWindowTitle(chrome.title->text());
    return chrome;
}

// ui-text-ids: 11053 11054
QTreeWidget* CreatePlanList(QDialog* dialog) {
    auto* list = new QTreeWidget(dialog);
    list->setRootIsDecorated(false);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setAllColumnsShowFocus(true);
    list->setHeaderLabels({GetLangText(11053), QStringLiteral("ID"), GetLangText(11054)});
    // Moving a header changes only the visual order. Column 1 stays the id for text(1).
    list->header()->setSectionsMovable(true);
    list->setColumnWidth(0, 60);
    list->setColumnHidden(1, true);
    list->setColumnWidth(2, 150);
    // The name takes the room the number leaves, so the list never scrolls sideways when a row is
    // clicked (which hid the numbers); a name longer than that is cut in the middle and shown
    // whole under the pointer.
    list->header()->setSectionResizeMode(2, QHeaderView::Stretch);
    ShowWholeItemTexts(*list);
    return list;
}

void AppendPlanRow(QTreeWidget* list, int id, const QString& name) {
    // Counted before the row goes in, so a fourth row is numbered 4. The number is plain text and
    // does not change if an earlier row is removed.
    const int position = list->topLevelItemCount() + 1;
    new QTreeWidgetItem(list, {QString::number(position), QString::number(id), name});
}

int PlanRowId(const QTreeWidget* list, int row) {
    // A negative row, a row past the end and an id that is not a number all give 0.
    const QTreeWidgetItem* item = row >= 0 ? list->topLevelItem(row) : nullptr;
    return item ? item->text(1).toInt() : 0;
}

// ui-text-ids: 10701 11127 10122 10292
bool RefuseName(const QString& name, int emptyText, int labelText, QDialog* parent) {
    QString message;
    int caption = kWarningCaption;
    // The first check that fails picks the message, and only an empty name gets the error caption.
    // A name of exactly 32 characters passes, 33 is refused. True means the operator has already
    // been told.
    if (name.isEmpty()) {
        message = GetLangText(emptyText);
        caption = kErrorCaption;
    } else if (HasForbiddenChar(name)) {
        message = GetLangText(labelText) + GetLangText(10701);
    } else if (name.size() > kNameChars) {
        message = GetLangText(11127);
    } else {
        return false;
    }
    MyMessageBox(message, GetLangText(caption), MB_OK, parent).DoModal();
    return true;
}

void FollowPlanSelection(QTreeWidget* list, QObject* editor, std::function<void(int row)> follow) {
    // With the editor as context, the connection ends when either the list or the editor is
    // destroyed. The signal also comes from selection changes made in code, so follow must cope
    // with those, and with -1 when nothing is selected.
    QObject::connect(list, &QTreeWidget::itemSelectionChanged, editor, [list, follow = std::move(follow)] {
        const QList<QTreeWidgetItem*> selected = list->selectedItems();
        follow(selected.isEmpty() ? -1 : list->indexOfTopLevelItem(selected.first()));
    });
}

void ReportSaved(const QString& logText, const QString& noticeText) {
    // Only the log entry is cut to the length of its field; the notice goes out whole.
    LogServer().WriteLog(LOG_TYPE_PROGRAM, kOperationLog, logText.left(tagLOG_EVENT::kDetailChars));
    ConfigPageNotify(0, noticeText);
}

bool IsPlanNameUsed(const char* table, int id, const QString& name) {
    // The plan's own row is left out, so saving it under an unchanged name is no clash. A table
    // name cannot be a bound parameter and becomes part of the statement, so it must be a fixed
    // name from the code.
    Recordset rows = OpenRecordset(QStringLiteral("SELECT * FROM [%1] where ID <> ? order by  ID").arg(QLatin1String(table)), {id});
    for (; rows.IsOpen() && !rows.IsEOF(); rows.MoveNext())
        if (VariantToString(rows.Field(QStringLiteral("Name"))) == name) return true;
    return false;
}

// ui-text-ids: 10812
QString PlanNameUsedMessage(int labelText, const QString& name) {
    // All three texts go into one arg call, so a "%1" typed in a name stays as typed.
    return QStringLiteral("%1 \u201C%2\u201D\n%3").arg(GetLangText(labelText), name, GetLangText(10812));
}

int PressedPlanRow(const QTreeWidget* list, const QObject* watched, const QEvent* event) {
    // -2 means the event is no press in the list, -1 a press below or beside the rows. Item views
    // get their mouse events on the viewport, so the event filter belongs there. The type test
    // also makes the cast below valid.
    if (watched != list->viewport() || event->type() != QEvent::MouseButtonPress) return -2;
    const QModelIndex index = list->indexAt(static_cast<const QMouseEvent*>(event)->position().toPoint());
    return index.isValid() ? index.row() : -1;
}
