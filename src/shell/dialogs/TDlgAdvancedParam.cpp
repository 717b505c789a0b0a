/*
 * Builds a window with a tree beside two stacked pages, shows at most one page at a time and runs
 * both pages' saves on OK. m_pageItems ties a page to its tree item, and m_current is the item
 * whose page is showing, or null. Clicks and refused saves both switch pages through SelectPage.
 * The pages read and write the main frame's settings themselves; a save returning 0 keeps the
 * window open.
 */
#include "shell/dialogs/TDlgAdvancedParam.h"

#include "foundation/DialogUnits.h"
#include "foundation/MyMessageBox.h"
#include "foundation/TextTable.h"
#include "platform/ProgramDir.h"
#include "shell/dialogs/TDlgFileServer.h"
#include "shell/dialogs/TDlgHttpServer.h"
#include "trees/CTreeCtrlBT.h"

#include <QtGui/QPainter>
#include <QtWidgets/QPushButton>

namespace {

// TDlgHttpServer fills itself with the same colour, so its page shows no edge here; change both
// together.
const QColor kBackground(174, 221, 255);
constexpr QRgb kMaskColour = 0xFFFF00FF;  // RGB(255, 0, 255)
constexpr int kCaptionError = 10122;

QString SkinPicture(const QString& name) { return GetProgramDir() + "Skin/" + name; }

// The tree's colour values are Windows colour references (0x00BBGGRR).
QColor FromColourRef(unsigned ref) { return QColor(ref & 0xFF, (ref >> 8) & 0xFF, (ref >> 16) & 0xFF); }

}  // namespace

// ui-text-ids: 10513 10293 10294
TDlgAdvancedParam::TDlgAdvancedParam(CMainFrame& frame, QWidget* parent)
    : QDialog(parent), m_tree(new CTreeCtrlBT(this)), m_ok(new QPushButton(this)), m_cancel(new QPushButton(this)) {
    setWindowTitle(GetLangText(10513));
    resize(FixedDialogUnitRect(0, 0, 452, 267).size());
    const QRect client = rect();
    // QRect counts both corners in: the tree covers x 5 to 220, 216 pixels, and the page area
    // starts at 225.
    m_tree->setGeometry(QRect(QPoint(client.left() + 5, client.top() + 10),
                              QPoint(client.left() + 220, client.bottom() - 10)));
    const QRect pageArea(QPoint(client.left() + 225, client.top()), QPoint(client.right() - 10, client.bottom() - 40));
    m_filePage = new TDlgFileServer(frame, this);
    m_httpPage = new TDlgHttpServer(frame, this);
    for (QWidget* page : {static_cast<QWidget*>(m_filePage), static_cast<QWidget*>(m_httpPage)}) {
        page->setGeometry(pageArea);
        page->hide();
    }
    // Needs the pages to exist, since BuildTree stores the HTTP page's pointer in the item and as
    // the map key.
    BuildTree();
    m_ok->setText(GetLangText(10293));
    m_cancel->setText(GetLangText(10294));
    m_ok->setGeometry(client.right() - 180, client.bottom() - 32, 80, 24);
    m_cancel->setGeometry(client.right() - 90, client.bottom() - 32, 80, 24);
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &TDlgAdvancedParam::OnOK);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // A mouse click switches pages; moving the selection with the keyboard does not.
    connect(m_tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { SelectPage(item); });
}

// ui-text-ids: 11138
void TDlgAdvancedParam::BuildTree() {
    m_tree->SetExpandBitmaps(SkinPicture("res/IDB_197.bmp"), SkinPicture("res/IDB_198.bmp"), kMaskColour);
    const QString folder = SkinPicture("FolderClose.bmp");
    // 0x3A3D40 splits into red 0x40, green 0x3D and blue 0x3A, giving QColor(64, 61, 58). The root
    // gets no map entry, so clicking it empties the right side.
    QTreeWidgetItem* root = m_tree->InsertItemWithImage(nullptr, GetLangText(10513), folder, FromColourRef(0x3A3D40), 0);
    QTreeWidgetItem* http = m_tree->InsertItemWithImage(root, GetLangText(11138), folder, FromColourRef(0x3A3D36),
                                                        reinterpret_cast<quintptr>(m_httpPage));
    // A null item would equal m_current while nothing is chosen, and CurrentPage would then name a
    // hidden page.
    if (http) m_pageItems[m_httpPage] = http;
    if (root) root->setExpanded(true);
}

QTreeWidgetItem* TDlgAdvancedParam::HttpItem() const {
    const auto found = m_pageItems.find(m_httpPage);
    return found == m_pageItems.end() ? nullptr : found->second;
}

QWidget* TDlgAdvancedParam::CurrentPage() const {
    for (const auto& [page, item] : m_pageItems)
        if (item == m_current) return page;
    return nullptr;
}

void TDlgAdvancedParam::SelectPage(QTreeWidgetItem* item) {
    if (!item || item == m_current) return;
    // CurrentPage searches by m_current, so the old page must be hidden before m_current changes.
    if (QWidget* shown = CurrentPage()) shown->hide();
    QWidget* page = nullptr;
    for (const auto& [candidate, pageItem] : m_pageItems)
        if (pageItem == item) page = candidate;
    if (!page) {
        m_current = nullptr;
        return;
    }
    page->show();
    m_current = item;
}

void TDlgAdvancedParam::ShowRefusal(QWidget* page, const QString& error) {
    const auto found = m_pageItems.find(page);
    if (found != m_pageItems.end()) {
        // Setting the current item does not emit itemClicked, so the page is switched by hand.
        m_tree->setCurrentItem(found->second);
        SelectPage(found->second);
    }
    MyMessageBox(error, GetLangText(kCaptionError), MB_OK, this).DoModal();
}

// The record server is saved first, and what it stored stays when the HTTP page then refuses. The
// next OK runs both saves again; the page already accepted finds its values equal to the frame's
// and returns 1.
void TDlgAdvancedParam::OnOK() {
    // The record server's page has no item to show, but its refusal is still told.
    if (!m_filePage->SaveSettings()) {
        ShowRefusal(m_filePage, m_filePage->ErrorText());
        return;
    }
    if (!m_httpPage->SaveSettings()) {
        ShowRefusal(m_httpPage, m_httpPage->ErrorText());
        return;
    }
    accept();
}

void TDlgAdvancedParam::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), kBackground);
}
