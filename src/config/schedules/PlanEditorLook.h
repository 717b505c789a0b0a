#pragma once
// What the two skinned plan editors share: the white title and the close button in the top
// corners, the list of plans or schedules (row number, hidden identifier, name), the operation-log
// entry and notice a save leaves, and the name checks both run before a save.
#include <QtCore/QString>
#include <functional>

class CColorStatic;
class CPngButton;
class QDialog;
class QObject;
class QTreeWidget;

struct EditorChrome {
    CColorStatic* title = nullptr;
    CPngButton* close = nullptr;  // rejects the dialog
};
EditorChrome AddEditorChrome(QDialog* dialog, int titleText);

// Report list, single selection kept visible, grid lines, full-row selection; its three columns
// are the row number, the identifier (hidden) and the name.
QTreeWidget* CreatePlanList(QDialog* dialog);
void AppendPlanRow(QTreeWidget* list, int id, const QString& name);
// The identifier in column 1 of the row; 0 for a row that does not exist.
int PlanRowId(const QTreeWidget* list, int row);

// The first refusal of a name typed for a plan or schedule (empty, forbidden character, longer
// than 32 characters), shown in the message box; false when the name passed.
bool RefuseName(const QString& name, int emptyText, int labelText, QDialog* parent);

// Whether another row of the table (Trigger or TimeSchedule) than `id` has exactly this name,
// letter case included. A query that fails has been reported; the name then counts as free.
bool IsPlanNameUsed(const char* table, int id, const QString& name);
// What the editor says when the name is another row's: the field, the name, and that it is taken.
QString PlanNameUsedMessage(int labelText, const QString& name);

// The row a mouse press on the list's viewport falls on: -1 beside the rows, -2 for any other
// event, which the editors ignore.
int PressedPlanRow(const QTreeWidget* list, const QObject* watched, const QEvent* event);

// Calls follow with the list's selected row (-1 with none) after every change of its selection,
// made by a click, an arrow key or the program, so the row the operator sees highlighted is the
// one the buttons act on. The editor disconnects the list from itself before it goes.
void FollowPlanSelection(QTreeWidget* list, QObject* editor, std::function<void(int row)> follow);

// Operation-log entry (type 1, subtype 10003) and notification of a stored save.
void ReportSaved(const QString& logText, const QString& noticeText);
