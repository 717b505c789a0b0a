#pragma once
// The About box: program icon, product name, version and a notice line in the current language.
#include <QtWidgets/QDialog>

class QLabel;
class QPushButton;

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    // The version the box shows, whatever "Verinfo.ini" says.
    static constexpr const char* kVersion = "5.1.21.3";

    explicit CAboutDlg(QWidget* parent = nullptr);

    QString m_version;       // control 1210
    QString m_notice;        // 1262: text 10005
    QString m_nameLabel;     // 1208: text 10003
    QString m_versionLabel;  // 1264: text 10004
    QString m_programName;   // 1263: text 10001

    QPushButton* okButton() const { return m_ok; }
    QString ShownText(int controlId) const;

private:
    QLabel* m_labels[5] = {};
    QPushButton* m_ok = nullptr;
};

// Runs the About box modally (the about command of the application and the operations section).
void ShowAboutBox();
