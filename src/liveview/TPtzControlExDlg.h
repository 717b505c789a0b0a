#pragma once
// The extended PTZ panel: presets, patterns, cruise and area scan for the camera that plays in
// the grid's selected window. It lives inside the PTZ panel; its back button posts
// WM_PTZ_SIMPLE_PANEL to that panel.
#include <QtGui/QImage>
#include <QtWidgets/QWidget>
#include <map>

class CPngButton;
class QComboBox;
class QRadioButton;

class TPtzControlExDlg : public QWidget {
    Q_OBJECT
public:
    // Control ids of the lists, radios and buttons.
    enum : int {
        kPresetList = 1559, kPatternList = 16077, kCruiseList = 16078, kCruiseDwellList = 16079,
        kAreaList = 16080, kAreaDwellList = 16081, kSpeedList = 1554,
        kFirstDirection = 16082, kSecondDirection = 16083,
        kSetPreset = 16084, kDeletePreset = 16085, kGotoPreset = 1007,
        kPatternRecord = 16088, kPatternSave = 1009, kPatternRun = 1010,
        kCruiseStart = 1032, kAreaStart = 1012, kAreaEnd = 1013, kAreaRun = 1014, kBack = 1016,
    };

    explicit TPtzControlExDlg(QWidget* parent = nullptr);

    void OnInitDialog();

    QComboBox* List(int controlId) const;
    QRadioButton* Direction(int controlId) const;
    CPngButton* Button(int controlId) const;

    // The command one button sends, as (code, speed, parameter) from the lists as they stand.
    struct Command {
        int code = 0, speed = 0, parameter = 0;
    };
    Command CommandOf(int buttonId) const;
    // A button's click: the command to the selected window's channel.
    void OnButton(int buttonId);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QComboBox* AddList(int controlId, const char* format, int first, int last, const QRect& rect);
    CPngButton* AddButton(int controlId, int textCode, const QRect& rect);
    void AddLabel(int textCode, const QRect& rect);
    int Index(int listId) const;

    QImage m_background;
    std::map<int, QComboBox*> m_lists;
    std::map<int, CPngButton*> m_buttons;
    QRadioButton* m_first = nullptr;
    QRadioButton* m_second = nullptr;
    bool m_initialised = false;
};
