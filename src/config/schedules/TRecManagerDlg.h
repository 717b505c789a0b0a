#pragma once
// The channels that are connected and record locally, one row each: device, address, channel,
// stream types, recording plan, record state (with a green ball while a file is written) and the
// file. A snapshot taken when the dialog opens; it changes nothing.
#include <QtCore/QString>
#include <QtGui/QIcon>
#include <QtWidgets/QDialog>

class CIDevice;
class QTreeWidget;

// The text of a stream type: main, sub, third; empty for any other value.
QString StreamTypeText(int streamType);
// The text of a record state code; empty for 0, 5 and unknown codes.
QString RecordStateText(int state);
// The state a row shows: a recording whose file has no picture yet waits for the camera (and
// says so when its link failed); one that has begun shows its record state.
QString RecordRowStateText(int state, bool begun);

class TRecManagerDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kFileStarted = 6;  // the state shown with the green ball

    explicit TRecManagerDlg(QWidget* parent = nullptr);
    QTreeWidget* List() const { return m_list; }
    // The ball image of a row: 0 green (a file is being written), 1 grey.
    static int BallImage(int recordState) { return recordState == kFileStarted ? 0 : 1; }

private:
    void AppendRow(CIDevice* channel);

    QTreeWidget* m_list = nullptr;
    QIcon m_balls[2];
};
