// The map tree of the e-map panel: building it from MapMng, showing a map, the context menu
// and its commands, renaming in place and deleting a map with everything that hangs on it.
#include "emap/CDlgMapMng.h"

#include "Style/CMyMenu.h"
#include "devices/CIDevice.h"
#include "devices/TDeviceCache.h"
#include "emap/CMapConfigDlg.h"
#include "emap/CMapToolDlg.h"
#include "emap/MapFiles.h"
#include "foundation/Database.h"
#include "foundation/DbAccess.h"
#include "foundation/DbTransaction.h"
#include "foundation/MyMessageBox.h"
#include "foundation/TGlobal.h"
#include "foundation/TextTable.h"

#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtCore/QTimer>
#include <QtWidgets/QTreeWidget>
#include <utility>

struct MapRow {
    int id = 0;
    int parentId = 0;
    QString name;
    QString path;
    bool isDefault = false;
};

namespace {
constexpr int kMapIdRole = Qt::UserRole;
constexpr int kImageRole = Qt::UserRole + 1;
constexpr int kNameRole = Qt::UserRole + 2;  // the name as stored, to undo a refused edit

// The picture file of a map, wherever its row came from (MapPictureFiles.h).
QString MapPathOf(int mapId) {
    return MapPicturePath(GetFieldWhere(QStringLiteral("MapMng"), QStringLiteral("MapPath"), QStringLiteral("MapID"), mapId));
}
}  // namespace

int CDlgMapMng::MapIdOf(const QTreeWidgetItem* item) { return item ? item->data(0, kMapIdRole).toInt() : -1; }

QTreeWidgetItem* CDlgMapMng::AddMapItem(QTreeWidgetItem* parent, const QString& name, int mapId) {
    m_settingLabel = true;
    auto* item = new QTreeWidgetItem(parent);
    item->setText(0, name);
    item->setData(0, kMapIdRole, mapId);
    item->setData(0, kNameRole, name);
    const int image = mapId < 0 ? kRootImage : kMapImage;
    item->setData(0, kImageRole, image);
    if (image < int(m_mapImages.size())) item->setIcon(0, m_mapImages[image]);
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    if (!parent) m_mapTree->addTopLevelItem(item);
    m_settingLabel = false;
    return item;
}

void CDlgMapMng::SelectMapItem(QTreeWidgetItem* item) {
    m_selectedItem = item;
    m_mapTree->setCurrentItem(item);
    if (item) m_mapTree->scrollToItem(item);
}

void CDlgMapMng::ReloadMapTree() {
    m_mapTree->clear();
    m_selectedItem = nullptr;
    QTreeWidgetItem* root = AddMapItem(nullptr, GetLangText(10210), -1);
    // The table is read once; the tree is built depth first from it, siblings by MapID.
    std::vector<MapRow> rows;
    Recordset table = OpenRecordset(QStringLiteral("SELECT * FROM [MapMng] order by MapID asc"));
    for (; !table.IsEOF(); table.MoveNext()) {
        MapRow row;
        row.id = VariantToInt(table.Field(QStringLiteral("MapID")));
        row.parentId = VariantToInt(table.Field(QStringLiteral("ParentMapID")));
        row.name = VariantToString(table.Field(QStringLiteral("MapName")));
        row.path = MapPicturePath(VariantToString(table.Field(QStringLiteral("MapPath"))));
        row.isDefault = VariantToString(table.Field(QStringLiteral("DefaultMap"))).compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0;
        rows.push_back(row);
    }
    BuildMapTree(rows, -1, root);
    root->setExpanded(true);
}

// Depth first, a map before its sub-maps, siblings in row order; walked with a list of its own
// instead of recursion, so maps nested however deep leave the stack flat.
void CDlgMapMng::BuildMapTree(const std::vector<MapRow>& rows, int parentId, QTreeWidgetItem* parentItem) {
    QHash<int, std::vector<const MapRow*>> byParent;
    for (const MapRow& row : rows) byParent[row.parentId].push_back(&row);
    struct Pending {
        const MapRow* row;
        QTreeWidgetItem* parentItem;
    };
    std::vector<Pending> pending;
    const auto pushChildren = [&](int id, QTreeWidgetItem* item) {
        const std::vector<const MapRow*> children = byParent.value(id);
        for (auto child = children.rbegin(); child != children.rend(); ++child) pending.push_back({*child, item});
    };
    // Each map is shown once: a row that leads back above itself would otherwise never end.
    QSet<int> reached{parentId};
    pushChildren(parentId, parentItem);
    while (!pending.empty()) {
        const Pending next = pending.back();
        pending.pop_back();
        const MapRow& row = *next.row;
        if (reached.contains(row.id)) continue;
        reached.insert(row.id);
        QTreeWidgetItem* item = AddMapItem(next.parentItem, row.name, row.id);
        if (row.isDefault) {
            // Several default rows: each loads in turn and the last stays shown.
            SelectMapItem(item);
            ShowMapOrBlank(row.id, row.path, row.name);
        }
        pushChildren(row.id, item);
    }
}

void CDlgMapMng::BlankView() {
    m_mapView->m_bShowPicture = false;
    m_mapView->RemoveAllPins();
    m_mapView->viewport()->update();
    m_mapView->m_strMapID.clear();
}

void CDlgMapMng::LoadMapOfItem(QTreeWidgetItem* item) {
    const int mapId = MapIdOf(item);
    ShowMapOrBlank(mapId, MapPathOf(mapId), item->text(0));
}

// A map whose picture is not in the map folder (a restored row naming a file elsewhere, a picture
// removed by hand) is shown blank, never under the last map's picture and pins; the operator hears
// of each such map once, when the panel is on the screen.
void CDlgMapMng::ShowMapOrBlank(int mapId, const QString& path, const QString& name) {
    if (m_mapView->ShowMap(QString::number(mapId), path)) return;
    BlankView();
    if (!m_toldPictureMissing.insert(mapId).second) return;
    m_untoldPictureMissing.append(name);
    if (isVisible()) QTimer::singleShot(0, this, [this] { TellMissingPictures(); });
}

void CDlgMapMng::TellMissingPictures() {
    const QStringList names = std::exchange(m_untoldPictureMissing, {});
    for (const QString& name : names)
        MyMessageBox(GetLangText(12465).arg(name), GetLangText(10292), MB_OK, this).DoModal();
}

void CDlgMapMng::ShowMapOfItem(QTreeWidgetItem* item) {
    if (!item) return;
    if (MapIdOf(item) < 0) return BlankView();
    LoadMapOfItem(item);
}

void CDlgMapMng::OnMapTreeDoubleClick(const QPoint& point) {
    QTreeWidgetItem* item = m_mapTree->itemAt(point);
    if (!item || item == m_selectedItem) return;
    SelectMapItem(item);
    ShowMapOfItem(item);
}

void CDlgMapMng::OnMapTreeRightClick(const QPoint& point) {
    QTreeWidgetItem* item = m_mapTree->itemAt(point);
    m_selectedItem = item;
    if (item) m_mapTree->setCurrentItem(item);
    if (!item) return;
    const bool isMap = item->data(0, kImageRole).toInt() == kMapImage;
    std::vector<std::pair<int, int>> entries;  // text, command
    int width = 90;
    if (IsEditMode()) {
        width = 100;
        if (!isMap) entries = {{10117, kAddCommand}};
        else entries = {{10118, kAddCommand}, {10213, kModifyCommand}, {10199, kDeleteCommand}};
    } else {
        if (isMap) entries = {{10119, kPropertiesCommand}, {10342, kEditCommand}};
        else entries = {{10342, kEditCommand}};
    }
    CMyMenu menu(width, 20, this);
    std::vector<MenuItemData> data(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        data[i].text = GetLangText(entries[i].first);
        menu.AppendMenu(MF_OWNERDRAW, entries[i].second, &data[i]);
    }
    const QPoint screen = m_mapTree->viewport()->mapToGlobal(point);
    const int command = menu.TrackPopupMenu(TPM_RIGHTBUTTON | TPM_RETURNCMD, screen, this);
    if (command) OnCommand(command);
}

void CDlgMapMng::OnCommand(int command) {
    switch (command) {
    case kAddCommand: OnMapAdd(); break;
    case kModifyCommand: OnMapModify(); break;
    case kDeleteCommand: OnMapDelete(); break;
    case kPropertiesCommand: OnMapProperties(); break;
    case kEditCommand: m_toolBar->OnBtnEdit(); break;
    default: break;
    }
}

void CDlgMapMng::OnMapAdd() {
    if (!m_selectedItem) return;
    CMapConfigDlg dialog;
    dialog.m_strParentName = m_selectedItem->text(0);
    dialog.m_nParentId = MapIdOf(m_selectedItem);
    // The new map's id comes from its own insert, never from the table's last row.
    if (dialog.DoModal() != IDOK || dialog.m_nNewMapId < 0) return;
    QTreeWidgetItem* item = AddMapItem(m_selectedItem, dialog.m_strMapName, int(dialog.m_nNewMapId));
    m_selectedItem->setExpanded(true);
    SelectMapItem(item);
    m_mapView->ShowMap(QString::number(dialog.m_nNewMapId), dialog.m_strPicturePath);
}

void CDlgMapMng::OnMapProperties() {
    if (!m_selectedItem || MapIdOf(m_selectedItem) < 0) return;
    CMapConfigDlg dialog;
    dialog.m_nMode = CMapConfigDlg::kView;
    dialog.m_strParentName = m_selectedItem->parent() ? m_selectedItem->parent()->text(0) : QString();
    dialog.m_strMapName = m_selectedItem->text(0);
    dialog.m_nMapId = MapIdOf(m_selectedItem);
    dialog.m_strPicturePath = MapPathOf(dialog.m_nMapId);
    dialog.DoModal();
}

void CDlgMapMng::OnMapModify() {
    if (!m_selectedItem || MapIdOf(m_selectedItem) < 0) return;
    CMapConfigDlg dialog;
    dialog.m_nMode = CMapConfigDlg::kModify;
    dialog.m_strParentName = m_selectedItem->parent() ? m_selectedItem->parent()->text(0) : QString();
    dialog.m_strMapName = m_selectedItem->text(0);
    dialog.m_nMapId = MapIdOf(m_selectedItem);
    dialog.m_strPicturePath = MapPathOf(dialog.m_nMapId);
    if (dialog.DoModal() != IDOK) return;
    // The map on show keeps its pins under the new picture. Any other map, one whose picture
    // never loaded included, is shown now with its own pins: the operator just gave it a picture
    // that loads.
    const QString mapId = QString::number(dialog.m_nMapId);
    if (m_mapView->m_strMapID == mapId) m_mapView->ReplacePicture(dialog.m_strPicturePath);
    else m_mapView->ShowMap(mapId, dialog.m_strPicturePath);
    m_settingLabel = true;
    m_selectedItem->setText(0, dialog.m_strMapName);
    m_selectedItem->setData(0, kNameRole, dialog.m_strMapName);
    m_settingLabel = false;
}

void CDlgMapMng::OnMapDelete() {
    if (!m_selectedItem || MapIdOf(m_selectedItem) < 0) return;
    if (MyMessageBox(GetLangText(10214), GetLangText(10292), MB_OKCANCEL, this).DoModal() != IDOK) return;
    QTreeWidgetItem* doomed = m_selectedItem;
    const QString shownId = m_mapView->m_strMapID;
    bool shownGoes = false;
    std::vector<QTreeWidgetItem*> stack{doomed};
    while (!stack.empty()) {
        QTreeWidgetItem* item = stack.back();
        stack.pop_back();
        if (QString::number(MapIdOf(item)) == shownId) shownGoes = true;
        for (int i = 0; i < item->childCount(); ++i) stack.push_back(item->child(i));
    }
    if (!DeleteMap(doomed)) return;
    QTreeWidgetItem* previous = m_mapTree->itemAbove(doomed);
    if (shownGoes) m_mapView->RemoveAllPins();  // their channels are unbound already
    delete doomed;
    SelectMapItem(previous);
    if (!previous) return;
    if (MapIdOf(previous) < 0) return BlankView();
    LoadMapOfItem(previous);
}

bool CDlgMapMng::DeleteMap(QTreeWidgetItem* item) {
    // Depth first, a map before its sub-maps; the rows go in one transaction, the files and
    // the channels' pin marks only once it is committed.
    std::vector<int> maps;
    std::vector<QTreeWidgetItem*> stack{item};
    while (!stack.empty()) {
        QTreeWidgetItem* top = stack.back();
        stack.pop_back();
        maps.push_back(MapIdOf(top));
        for (int i = top->childCount() - 1; i >= 0; --i) stack.push_back(top->child(i));
    }
    std::vector<QString> pictures;
    std::vector<int> pins;
    {
        DbTransaction transaction(Database::Shared());
        if (!transaction.IsActive()) return false;
        for (int mapId : maps) {
            pictures.push_back(MapPathOf(mapId));
            for (Recordset r = OpenRecordset(QStringLiteral("SELECT PinID FROM [MapPinMng] where MapID = ?"), {mapId});
                 !r.IsEOF(); r.MoveNext())
                pins.push_back(VariantToInt(r.Field(QStringLiteral("PinID"))));
            if (!ExecuteSQL(QStringLiteral("delete from MapMng where MapID = ?"), {mapId}) ||
                !ExecuteSQL(QStringLiteral("delete from MapPinMng where MapID = ?"), {mapId}))
                return false;
        }
        if (!transaction.Commit()) return false;
    }
    for (int pinId : pins)
        if (CIDevice* channel = g_pDeviceCache ? g_pDeviceCache->FindByPinID(pinId) : nullptr) channel->SetPinID(0);
    // A restored backup can name any file: only pictures inside "MAP/" are the panel's to delete.
    for (const QString& picture : pictures)
        if (IsInMapFolder(picture)) QFile::remove(picture);
    return true;
}

bool CDlgMapMng::IsMapNameFree(QTreeWidget* tree, const QString& name, QTreeWidgetItem* skip, QTreeWidgetItem* parent) {
    const int count = parent ? parent->childCount() : tree->topLevelItemCount();
    for (int i = 0; i < count; ++i) {
        QTreeWidgetItem* sibling = parent ? parent->child(i) : tree->topLevelItem(i);
        if (sibling != skip && sibling->text(0).compare(name, Qt::CaseInsensitive) == 0) return false;
    }
    return true;
}

void CDlgMapMng::OnMapLabelEdited(QTreeWidgetItem* item, const QString& text) {
    const QString name = text.trimmed();
    const QString stored = item->data(0, kNameRole).toString();
    m_settingLabel = true;
    item->setText(0, stored);  // the label changes only once the name is accepted
    m_settingLabel = false;
    if (name.isEmpty()) return;
    if (!IsMapNameFree(m_mapTree, name, item, item->parent())) {
        MyMessageBox(GetLangText(10844), GetLangText(10122), MB_OK, this).DoModal();
        m_mapTree->editItem(item);
        return;
    }
    m_settingLabel = true;
    item->setText(0, name);
    m_settingLabel = false;
    SendMsg(this, WM_MAPNAME_EDITED, WPARAM(item), 0);
}
