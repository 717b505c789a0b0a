#pragma once
// The playback library's about box: the product texts and the version of the running program
// (not of the library).
#include <QtWidgets/QDialog>

class QLabel;

namespace quaylet {

// "a.b.c.d" of a version text of up to four numbers; empty when the text is not one.
QString FourPartVersion(const QString& version);

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
    QString Text(int controlId) const;

private:
    QLabel* m_labels[4] = {};  // controls 1097 to 1100
};

}  // namespace quaylet
