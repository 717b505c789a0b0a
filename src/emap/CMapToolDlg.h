#pragma once
// The strip of image buttons above the map: edit mode on and off, zoom out, zoom in, real
// size, full screen (and a fit button that stays hidden). It holds the panel's edit flag.
#include <QtWidgets/QWidget>
#include <map>

class CDlgMapMng;
class CPngButton;

class CMapToolDlg : public QWidget {
    Q_OBJECT
public:
    enum Button { kEdit = 1188, kZoomOut = 1189, kZoomIn = 1190, kRealSize = 1191, kFit = 1192, kFullScreen = 1023 };

    explicit CMapToolDlg(CDlgMapMng* panel);

    bool m_bEdit = false;
    bool m_bFullScreen = false;

    void OnBtnEdit();
    void OnBtnZoomOut();
    void OnBtnZoomIn();
    void OnBtnRealSize();
    void OnBtnFit();
    void OnBtnFullScreen();
    // Edit mode off without a word (the panel is being hidden).
    void LeaveEditSilently();

    CPngButton* ButtonById(int id) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    CPngButton* AddButton(int id, const QString& image, int tooltip, int x, int y);
    void SetEditLook(bool on);

    CDlgMapMng* m_panel;
    std::map<int, CPngButton*> m_buttons;
};
