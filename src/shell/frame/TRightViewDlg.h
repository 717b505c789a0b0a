#pragma once
// The accordion down the right side of the main view: sections stacked from the top, each a
// child window with a 38-pixel header. A click on a collapsed section's header expands it and
// collapses the one that was open; a click on the open one's header collapses it.
//
// The sections in their fixed order are the device panel (6), the tour groups (5), the PTZ
// controls (7), the configuration commands (9) and the operations commands (10). A section whose
// window does not exist is skipped by the layout; each one joins Sections() when it is built.
#include "liveview/TPtzControlDlg.h"
#include "shell/frame/TMenuToolDlg.h"
#include "shell/frame/TSettingManagerDlg.h"
#include "trees/CDlgDev.h"
#include "trees/CGroupTreeDlg.h"

#include <QtCore/QRect>
#include <QtWidgets/QWidget>
#include <vector>

class QPainter;

// The accordion's background: the picture 1:1 from the top-left corner, cut to the size; no
// picture draws nothing at all (the view's black shows through).
void PaintAccordionBackground(QPainter& painter, const QImage& picture, QSize size);

class TRightViewDlg : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSectionWidth = 220;
    static constexpr int kHeaderHeight = 38;
    static constexpr int kDevicePanelHeight = 500;

    // One section as the layout sees it.
    struct Section {
        int number = 0;
        bool shown = true;        // the PTZ panel may be switched off
        bool expanded = false;
        int expandedHeight = kHeaderHeight;
    };

    explicit TRightViewDlg(QWidget* parent = nullptr);

    // Creates the sections and lays them out collapsed. Runs once.
    bool OnInitDialog();
    // Lays the sections out with `sectionNumber` as the one that may be expanded; any number that
    // names no section moves nothing. The whole panel is repainted either way.
    void ArrangeSections(int sectionNumber);

    // The rectangles of the sections (in order, one per section; an empty one for a section that
    // is not shown). Only the named section keeps its expanded flag; every other flag is cleared.
    static std::vector<QRect> ArrangedRects(std::vector<Section>& sections, int sectionNumber);
    // The start-up layout: every section collapsed over the client width.
    static std::vector<QRect> CollapsedRects(std::vector<Section>& sections, int clientWidth);
    static bool IsSectionNumber(int number);

    CDlgDev& DevicePanel() { return m_dlgDev; }
    TMenuToolDlg& OperationsSection() { return m_menuTool; }
    CGroupTreeDlg& GroupPanel() { return m_groupTree; }
    TPtzControlDlg& PtzSection() { return m_ptz; }
    TSettingManagerDlg& ConfigurationSection() { return m_settingManager; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The sections that have a window, in their fixed order, with their windows.
    std::vector<Section> Sections();
    std::vector<QWidget*> SectionWindows();
    void ApplySections(const std::vector<Section>& sections, const std::vector<QRect>& rects);

    CDlgDev m_dlgDev;
    CGroupTreeDlg m_groupTree;
    TPtzControlDlg m_ptz;
    TSettingManagerDlg m_settingManager;
    TMenuToolDlg m_menuTool;
    bool m_initialised = false;
};
