#pragma once
// The PTZ section of the right accordion: eight direction buttons round a centre button, three
// pairs of lens buttons and a speed list. Press and hold: a press starts the movement of the
// camera that plays in the grid's selected window, the release stops it. The centre button
// swaps in the extended panel (presets, patterns, cruise, area scan), whose back button returns.
#include "liveview/TPtzControlExDlg.h"
#include "platform/Messages.h"

#include <QtWidgets/QWidget>
#include <map>

class CColorStatic;
class CPngButton;
class QComboBox;

class TPtzControlDlg : public QWidget, public MessageTarget {
    Q_OBJECT
public:
    static constexpr int kHeaderHeight = 39;  // a release above this line toggles the section
    static constexpr int kSpeedListId = 1558;

    // Reads "showptz" of "Lan.ini" (0 when missing).
    explicit TPtzControlDlg(QWidget* parent = nullptr);
    ~TPtzControlDlg() override;

    // Places and fills the controls from the skin's layout file; the speed list becomes the
    // system's PTZ speed.
    bool OnInitDialog();

    int ShowFlag() const { return m_showFlag; }
    bool IsExpanded() const { return m_expanded; }
    void SetExpanded(bool expanded) { m_expanded = expanded; }
    int ExpandedHeight() const { return m_expandedHeight; }
    bool IsExtendedShown() const { return m_extendedShown; }

    CPngButton* Button(int controlId) const;
    QComboBox* SpeedList() const { return m_speedList; }
    TPtzControlExDlg& ExtendedPanel() { return m_extended; }

    // The press and release of a command button.
    void StartPtz(const QString& buttonName);
    void StopPtz();
    // The centre button: the extended panel in place of the speed list, at its own height.
    void ShowExtendedPanel();
    // The extended panel's back button.
    void ShowSimplePanel();

    LPARAM OnMessage(const MsgEvent& msg) override;

signals:
    void arrangeSections(int sectionNumber);

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    void CreateButtons();
    void Relayout();

    int m_showFlag = 0;
    bool m_expanded = false;
    int m_expandedHeight = 0;
    int m_simpleHeight = 0;
    int m_advancedHeight = 0;
    bool m_extendedShown = false;
    bool m_initialised = false;
    QComboBox* m_speedList = nullptr;
    std::map<int, CPngButton*> m_buttons;        // by control id
    std::map<QObject*, QString> m_commandNames;  // the 14 command buttons and their names
    TPtzControlExDlg m_extended;
};
