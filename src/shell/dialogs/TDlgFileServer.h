#pragma once
// The record server's settings page of the advanced dialog: whether it runs and on which port.
// The dialog creates it without a tree item, so the operator never sees it; its save still runs
// on every OK and restarts the server when the values differ from the main frame's.
#include <QtWidgets/QWidget>

class CMainFrame;
class QCheckBox;
class QLabel;
class QLineEdit;

class TDlgFileServer : public QWidget {
    Q_OBJECT
public:
    TDlgFileServer(CMainFrame& frame, QWidget* parent);

    // 1 accepted (stored or nothing changed), 0 refused: ErrorText() says why.
    int SaveSettings();
    const QString& ErrorText() const { return m_errorText; }

    QCheckBox* EnableCheck() const { return m_enable; }
    QLineEdit* PortEdit() const { return m_port; }

private:
    int Refuse(int text);

    CMainFrame& m_frame;
    QString m_errorText;
    QLabel* m_portLabel = nullptr;
    QCheckBox* m_enable = nullptr;
    QLineEdit* m_port = nullptr;
};
