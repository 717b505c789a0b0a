#pragma once
// The operation and alarm history: the operator picks a time range, a kind from the tree of event
// texts and optionally one device, and the dialog lists the matching rows of the operation log or
// the alarm log, newest first. It only reads.
#include "Style/TBaseDialog.h"
#include "localplay/LogQueryStatement.h"

#include <functional>

class CColorStatic;
class CPngButton;
class LogRowModel;
class LogRowReader;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QPushButton;
class QTableView;
class QTimeEdit;
class QTreeWidget;
class QTreeWidgetItem;

// Who asks: a level other than 1 sees only rows carrying its own user number.
struct LogQueryUser {
    int userId = 0;
    int userLevel = 1;
};

class TLogDlg;
// Runs the dialog modally for the operations section: exec() unless a test set a runner.
using LogDialogRunner = std::function<void(TLogDlg& dialog)>;
void SetLogDialogRunner(LogDialogRunner runner);
void RunLogQueryDialog(const LogQueryUser& user);

class TLogDlg : public TBaseDialog {
    Q_OBJECT
public:
    explicit TLogDlg(const LogQueryUser& user, QWidget* parent = nullptr);
    ~TLogDlg() override;

    QTreeWidget* KindTree() const { return m_tree; }
    QComboBox* HostList() const { return m_hosts; }
    QTableView* ResultList() const { return m_list; }
    LogRowModel* Rows() const { return m_rows; }
    QDateEdit* StartDate() const { return m_startDate; }
    QTimeEdit* StartTime() const { return m_startTime; }
    QDateEdit* EndDate() const { return m_endDate; }
    QTimeEdit* EndTime() const { return m_endTime; }
    QPushButton* SearchButton() const { return m_search; }
    QTreeWidgetItem* ChosenKind() const { return m_chosen; }
    bool IsReading() const;
    // Reads what is still pending at once (tests).
    void FinishReading();

    // The kind tree's item for an event code; null when it has none.
    QTreeWidgetItem* KindItem(int code) const;
    // A mouse click (or double click) on the kind tree at a point of its viewport.
    void ClickKind(const QPoint& at, bool doubleClick);
    void OnSearch();
    void Query(int code);

    // The time texts of the pickers, "YYYY-MM-DD HH:MM:SS".
    QString StartText() const;
    QString EndText() const;
    // Applies a "heading,width;..." column text to the result list; true when every pair made one.
    bool InsertColumns(const QString& columnsText);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    void FillKindTree(QTreeWidgetItem* parent, int group);
    void FillSubKinds(QTreeWidgetItem* item, int code);
    void FillHostList();
    void ResetTimeRange();
    void QueryChosenKind();
    void WidenShortColumns();
    // Tells the model which rows the list shows, so its window of rows follows them.
    void ShowVisibleRows();

    LogQueryUser m_user;
    CColorStatic* m_title = nullptr;
    CPngButton* m_close = nullptr;
    QGroupBox* m_criteria = nullptr;
    QLabel* m_startLabel = nullptr;
    QLabel* m_endLabel = nullptr;
    QLabel* m_hostLabel = nullptr;
    QDateEdit* m_startDate = nullptr;
    QTimeEdit* m_startTime = nullptr;
    QDateEdit* m_endDate = nullptr;
    QTimeEdit* m_endTime = nullptr;
    QComboBox* m_hosts = nullptr;
    QPushButton* m_search = nullptr;
    QTableView* m_list = nullptr;
    QTreeWidget* m_tree = nullptr;
    QTreeWidgetItem* m_root = nullptr;
    QTreeWidgetItem* m_chosen = nullptr;
    LogRowModel* m_rows = nullptr;
    LogRowReader* m_reader = nullptr;
};
