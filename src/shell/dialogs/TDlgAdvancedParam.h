#pragma once
// The modal advanced configuration: a page tree on the left and the page of the chosen item on
// the right. It edits the servers the main frame runs for other programs: the HTTP server (the
// one listed page) and the record server (a page without a tree item whose save still runs on
// every OK). Cancel keeps nothing; what an earlier OK stored stays stored.
#include <QtWidgets/QDialog>

#include <map>

class CMainFrame;
class CTreeCtrlBT;
class QPushButton;
class QTreeWidgetItem;
class TDlgFileServer;
class TDlgHttpServer;

class TDlgAdvancedParam : public QDialog {
    Q_OBJECT
public:
    TDlgAdvancedParam(CMainFrame& frame, QWidget* parent = nullptr);

    // Shows the page of the item (none: nothing).
    void SelectPage(QTreeWidgetItem* item);
    void OnOK();

    CTreeCtrlBT* Tree() const { return m_tree; }
    TDlgHttpServer* HttpPage() const { return m_httpPage; }
    TDlgFileServer* FilePage() const { return m_filePage; }
    QTreeWidgetItem* HttpItem() const;
    QWidget* CurrentPage() const;
    QPushButton* OkButton() const { return m_ok; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void BuildTree();
    void ShowRefusal(QWidget* page, const QString& error);

    std::map<QWidget*, QTreeWidgetItem*> m_pageItems;
    CTreeCtrlBT* m_tree = nullptr;
    QTreeWidgetItem* m_current = nullptr;
    TDlgFileServer* m_filePage = nullptr;
    TDlgHttpServer* m_httpPage = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};
