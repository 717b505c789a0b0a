#pragma once
// The HTTP server's settings page of the advanced dialog: address, port, home folder and
// whether it runs. Its save starts or stops the main frame's server and writes the HTTPSERVER row.
#include <QtWidgets/QWidget>

class CMainFrame;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

class TDlgHttpServer : public QWidget {
    Q_OBJECT
public:
    TDlgHttpServer(CMainFrame& frame, QWidget* parent);

    // 1 accepted (stored or nothing changed), 0 refused: ErrorText() says why.
    int SaveSettings();
    const QString& ErrorText() const { return m_errorText; }
    void OnBrowseHome();

    QComboBox* AddressList() const { return m_address; }
    QLineEdit* PortEdit() const { return m_port; }
    QLineEdit* HomeEdit() const { return m_home; }
    QCheckBox* EnableCheck() const { return m_enable; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void FillAddressList(const QString& configured);
    int Refuse(int text);

    CMainFrame& m_frame;
    QString m_errorText;
    QComboBox* m_address = nullptr;
    QLineEdit* m_port = nullptr;
    QLineEdit* m_home = nullptr;
    QPushButton* m_browse = nullptr;
    QCheckBox* m_enable = nullptr;
};
