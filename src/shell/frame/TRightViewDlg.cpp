/*
 * Stacks five section windows from the top down and keeps at most one of them open. A section
 * flips its own expanded flag and emits its number; ArrangeSections then takes a snapshot of all
 * sections, computes their rectangles while clearing the other flags, and writes flags, visibility
 * and geometry back to the windows. The layout functions work on the snapshot alone, so nothing on
 * screen changes until ApplySections runs.
 */
#include "shell/frame/TRightViewDlg.h"

#include "Style/SkinPaths.h"
#include "foundation/TGlobal.h"
#include "liveview/PtzPanelTable.h"

#include <QtGui/QPainter>

namespace {

// The background, loaded once for the whole process; a missing file is tried again next paint.
const QImage& BackgroundPicture() {
    static QImage picture;
    if (picture.isNull()) picture.load(SkinFile(QStringLiteral("vista\\right_normal_en.bmp")));
    return picture;
}

}  // namespace

// The sections are members, built without a parent and attached in OnInitDialog. They are
// destroyed before the QWidget base and detach themselves then, so Qt does not delete them a
// second time.
TRightViewDlg::TRightViewDlg(QWidget* parent)
    : QWidget(parent), m_dlgDev(nullptr), m_groupTree(nullptr), m_ptz(nullptr), m_settingManager(nullptr), m_menuTool(nullptr) {
    resize(kSectionWidth, 600);  // the panel's design size, which the start-up layout spans
}

bool TRightViewDlg::OnInitDialog() {
    // A second pass would connect the signals again, and each header click would then lay the
    // sections out twice.
    if (m_initialised) return true;
    m_initialised = true;
    m_dlgDev.setParent(this);
    m_dlgDev.OnInitDialog();
    // Needed after setParent, which hides a widget.
    m_dlgDev.show();
    connect(&m_dlgDev, &CDlgDev::arrangeSections, this, &TRightViewDlg::ArrangeSections);
    m_groupTree.setParent(this);
    m_groupTree.OnInitDialog();
    SetGlobalGroupTree(&m_groupTree);
    m_groupTree.show();
    connect(&m_groupTree, &CGroupTreeDlg::arrangeSections, this, &TRightViewDlg::ArrangeSections);
    // Not shown here, unlike the other sections: ApplySections decides that from ShowFlag().
    m_ptz.setParent(this);
    m_ptz.OnInitDialog();
    connect(&m_ptz, &TPtzControlDlg::arrangeSections, this, &TRightViewDlg::ArrangeSections);
    m_settingManager.setParent(this);
    m_settingManager.OnInitDialog();
    m_settingManager.show();
    connect(&m_settingManager, &TSettingManagerDlg::arrangeSections, this, &TRightViewDlg::ArrangeSections);
    m_menuTool.setParent(this);
    m_menuTool.OnInitDialog();
    m_menuTool.show();
    connect(&m_menuTool, &TMenuToolDlg::arrangeSections, this, &TRightViewDlg::ArrangeSections);

    std::vector<Section> sections = Sections();
    // CollapsedRects clears the flags in the vector before ApplySections reads it, so the windows
    // are told they are collapsed as well as sized that way.
    ApplySections(sections, CollapsedRects(sections, width()));
    return true;
}

bool TRightViewDlg::IsSectionNumber(int number) {
    return number == 5 || number == 6 || number == 7 || number == 9 || number == 10;
}

// Example with all sections shown and 6 open: the device panel takes y 0 to 500, and the other
// headers start at 500, 538, 576 and 614. If 6 has just been closed, the tops are 0, 38, 76, 114
// and 152.
std::vector<QRect> TRightViewDlg::ArrangedRects(std::vector<Section>& sections, int sectionNumber) {
    std::vector<QRect> rects;
    int y = 0;
    for (Section& section : sections) {
        // Flags are cleared here but never set, so a named section that has just closed itself
        // stays closed.
        if (section.number != sectionNumber) section.expanded = false;
        if (!section.shown) {
            // The empty rectangle keeps the indexes of both lists equal; y stays put, so the next
            // section closes the gap.
            rects.emplace_back();
            continue;
        }
        const int height = section.expanded ? section.expandedHeight : kHeaderHeight;
        rects.emplace_back(0, y, kSectionWidth, height);
        y += height;
    }
    return rects;
}

std::vector<QRect> TRightViewDlg::CollapsedRects(std::vector<Section>& sections, int clientWidth) {
    std::vector<QRect> rects;
    int y = 0;
    for (Section& section : sections) {
        section.expanded = false;
        if (!section.shown) {
            rects.emplace_back();
            continue;
        }
        rects.emplace_back(0, y, clientWidth, kHeaderHeight);
        y += kHeaderHeight;
    }
    return rects;
}

std::vector<TRightViewDlg::Section> TRightViewDlg::Sections() {
    // Fixed order: device panel, tour groups, PTZ, configuration, operations.
    std::vector<Section> sections;
    sections.push_back({CDlgDev::kSectionNumber, true, m_dlgDev.IsExpanded(), kDevicePanelHeight});
    sections.push_back({CGroupTreeDlg::kSectionNumber, true, m_groupTree.IsExpanded(), CGroupTreeDlg::kExpandedHeight});
    sections.push_back({kPtzSectionNumber, m_ptz.ShowFlag() != 0, m_ptz.IsExpanded(), m_ptz.ExpandedHeight()});
    sections.push_back({SettingManager::kSectionNumber, true, m_settingManager.IsExpanded(),
                        m_settingManager.ExpandedHeight()});
    sections.push_back({MenuTool::kSectionNumber, true, m_menuTool.IsExpanded(), m_menuTool.ExpandedHeight()});
    return sections;
}

// Must keep the order of Sections(), since ApplySections pairs the two lists by index.
std::vector<QWidget*> TRightViewDlg::SectionWindows() { return {&m_dlgDev, &m_groupTree, &m_ptz, &m_settingManager, &m_menuTool}; }

void TRightViewDlg::ApplySections(const std::vector<Section>& sections, const std::vector<QRect>& rects) {
    const std::vector<QWidget*> windows = SectionWindows();
    for (size_t i = 0; i < sections.size() && i < windows.size(); ++i) {
        // SetExpanded belongs to the section classes, not to QWidget, so the pointer is compared
        // to find the member to call.
        if (windows[i] == &m_dlgDev) m_dlgDev.SetExpanded(sections[i].expanded);
        if (windows[i] == &m_groupTree) m_groupTree.SetExpanded(sections[i].expanded);
        if (windows[i] == &m_menuTool) m_menuTool.SetExpanded(sections[i].expanded);
        if (windows[i] == &m_settingManager) m_settingManager.SetExpanded(sections[i].expanded);
        if (windows[i] == &m_ptz) m_ptz.SetExpanded(sections[i].expanded);
        windows[i]->setVisible(sections[i].shown);
        // A hidden section keeps its previous geometry instead of taking the empty rectangle.
        if (sections[i].shown) windows[i]->setGeometry(rects[i]);
    }
}

void TRightViewDlg::ArrangeSections(int sectionNumber) {
    if (IsSectionNumber(sectionNumber)) {
        std::vector<Section> sections = Sections();
        ApplySections(sections, ArrangedRects(sections, sectionNumber));
    }
    update();
}

void PaintAccordionBackground(QPainter& painter, const QImage& picture, QSize size) {
    if (!picture.isNull()) painter.drawImage(QPoint(0, 0), picture, QRect(QPoint(0, 0), size));
}

void TRightViewDlg::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PaintAccordionBackground(painter, BackgroundPicture(), size());
}
