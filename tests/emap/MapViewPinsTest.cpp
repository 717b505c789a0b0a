// The map view against a real configuration database: loading, adding, moving, editing and
// deleting pins give exactly the rows; hostile names round-trip; refused statements change
// nothing; the default map is written when the view goes.
#include "EmapTestSupport.h"

#include "common/OperatorActions.h"

#include "Style/CColorBtn.h"
#include "Style/CColorBtnDlg.h"
#include "Style/CMapPinStatic.h"
#include "emap/CMapIcoSelDlg.h"
#include "emap/CMapPinCfg.h"
#include "foundation/TextTable.h"

#include <QtWidgets/QLineEdit>
#include <gtest/gtest.h>

namespace {
const QString kLongRtlName = QString(200, QChar(0x05D0));  // 200 Hebrew letters
const QString kQuotedName = QStringLiteral("O'Brien \"gate\"; drop table MapPinMng; --");
const QString kQuotedShortName = QStringLiteral("O'Brien \"gate\"'); --");  // fits the dialog's 32

void Drop(CMapView& view, CIDevice* channel, QPoint clientPoint) {
    auto record = std::make_unique<MapDropRecord>();
    record->channelUniqueId = channel->GetUniqueID();
    record->screenPos = view.viewport()->mapToGlobal(clientPoint);
    PostMsg(&view, WM_TREE_ITEM_DROPPED, 0, -1, std::move(record));
    DeliverPosted();
}
}  // namespace

class MapViewPins : public EmapDbTest {};

TEST_F(MapViewPins, LoadShowsTheMapsRowsWhoseChannelsExistAndKeepsTheOthers) {
    const int other = InsertRow("insert into MapMng (MapName) values (?)", {"Annex"});
    InsertPin(mapId, {40, 30}, ids.firstDvrChannel, kQuotedName, 0);
    InsertPin(mapId, {100, 80}, ids.firstDvrChannel + 1, kLongRtlName, 2, QStringLiteral("#123456"));
    InsertPin(mapId, {10, 10}, ids.firstDvrChannel + 2, QStringLiteral("no icon"), 99);  // outside the set
    InsertPin(other, {5, 5}, ids.firstDvrChannel + 3, QStringLiteral("elsewhere"));
    InsertPin(mapId, {7, 7}, 99999, QStringLiteral("channel gone"));
    LoadTree();
    const QStringList before = PinRows();
    ShowMap({400, 300}, {300, 200});

    ASSERT_EQ(view->Pins().size(), 3);
    CMapPin* first = PinOf(DvrChannel(1));
    CMapPin* second = PinOf(DvrChannel(2));
    CMapPin* bare = PinOf(DvrChannel(3));
    ASSERT_TRUE(first && second && bare);
    EXPECT_EQ(PinOf(DvrChannel(4)), nullptr);
    EXPECT_EQ(first->GetName(), kQuotedName);
    EXPECT_EQ(second->GetName(), kLongRtlName);
    EXPECT_EQ(second->TextColor(), RGBRef(0x12, 0x34, 0x56));
    // The picture (300 x 200) is centred in 400 x 300; pins lie at its corner plus their place.
    EXPECT_EQ(view->ImageRect(), QRect(50, 50, 300, 200));
    EXPECT_EQ(first->pos(), QPoint(90, 80));
    EXPECT_EQ(first->size(), QSize(192, 42));
    EXPECT_EQ(bare->size(), QSize(192, 12));  // no picture: the name only
    // ... drawn in its colour (blue) over the map, not an empty window.
    const QImage shot = view->viewport()->grab(bare->geometry()).toImage();
    int inked = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) inked += shot.pixelColor(x, y).blue() > 150 && shot.pixelColor(x, y).red() < 120;
    EXPECT_GT(inked, 10);
    EXPECT_FALSE(first->IsMovable());
    EXPECT_EQ(DvrChannel(2)->GetPinID(), second->GetPinId().toInt());
    EXPECT_EQ(PinRows(), before);  // the rows of gone channels stay
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(MapViewPins, AddMoveEditAndDeleteWriteExactlyTheRows) {
    LoadTree();
    host.editMode = true;
    ShowMap({400, 300}, {300, 200});
    view->SetEditMode(true);

    Drop(*view, DvrChannel(4), {112, 92});
    ASSERT_EQ(view->Pins().size(), 1);
    CMapPin* pin = view->Pins().front();
    // The corner is 12 pixels up and left of the drop; the row holds that corner's picture point.
    EXPECT_EQ(pin->pos(), QPoint(100, 80));
    EXPECT_EQ(PinRows(), QStringList(QStringLiteral("%1|50|30|%2|%3|Lobby DVR Lobby 4|1|#00ff00")
                                         .arg(mapId).arg(ids.firstDvrChannel + 3).arg(ids.dvr)));
    const int pinId = pin->GetPinId().toInt();
    EXPECT_EQ(DvrChannel(4)->GetPinID(), pinId);
    EXPECT_EQ(VariantToInt(OpenRecordset("select max(PinID) as Last from MapPinMng").Field("Last")), pinId);

    // A second pin for the channel is refused.
    Drop(*view, DvrChannel(4), {200, 150});
    EXPECT_EQ(view->Pins().size(), 1);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0], GetLangText(10217));
    EXPECT_EQ(PinRows().size(), 1);

    // Moved at zoom 8: the corner's picture point is stored, and survives a zoom.
    view->SetZoom(8);
    pin->move(pin->pos() + QPoint(16, 32));
    SendMsg(view.get(), WM_MAPPIN_MOVED, WPARAM(pinId), 0);
    const QPoint shownAt = pin->pos();
    EXPECT_EQ(PinRows()[0].section('|', 1, 2), QStringLiteral("60|50"));
    view->SetZoom(3);
    view->SetZoom(8);
    EXPECT_EQ(pin->pos(), shownAt);

    // Edited through the properties dialog: hostile name, third icon, another colour.
    auto openMenu = [&] {
        Operator::RightClick(pin, QPoint(5, 5));
        DeliverPosted();  // the pin hands the click to its map view
    };
    EXPECT_TRUE(Operator::InDialog<CMapPinCfg>(
        [&] { Operator::ChooseMenuItem(openMenu, {GetLangText(10216)}); },
        [](CMapPinCfg& dialog) {
            Operator::TypeInto(dialog.NameEdit(), kQuotedShortName);
            Operator::Click(dialog.IconButton());
            ASSERT_TRUE(dialog.Picker()->isVisible());
            Operator::Click(dialog.Picker()->Cells()[2]);
            QCoreApplication::sendPostedEvents();
            QCoreApplication::sendPostedEvents();
            CColorBtnDlg::SetColourChooser([](const QColor&, QWidget*) -> std::optional<QColor> { return QColor(1, 2, 3); });
            Operator::Click(dialog.ColorButton());
            CColorBtnDlg::SetColourChooser({});
            Operator::Click(dialog.OkButton());
        }));
    EXPECT_EQ(PinRows()[0].section('|', 5), kQuotedShortName + QStringLiteral("|2|#010203"));
    EXPECT_EQ(pin->GetName(), kQuotedShortName);
    EXPECT_EQ(pin->m_iconIndex, 2);

    // Deleted from its menu: the row goes and the channel may get a pin again.
    EXPECT_TRUE(Operator::ChooseMenuItem(openMenu, {GetLangText(10215)}));
    EXPECT_TRUE(view->Pins().isEmpty());
    EXPECT_TRUE(PinRows().isEmpty());
    EXPECT_EQ(DvrChannel(4)->GetPinID(), 0);
    EXPECT_EQ(view->SelectedPin(), nullptr);
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(MapViewPins, RefusedStatementsAreReportedAndChangeNothing) {
    InsertPin(mapId, {40, 30}, ids.firstDvrChannel, QStringLiteral("kept"));
    LoadTree();
    host.editMode = true;
    ShowMap({400, 300}, {300, 200});
    view->SetEditMode(true);
    CMapPin* pin = PinOf(DvrChannel(1));
    ASSERT_TRUE(pin);
    ASSERT_TRUE(ExecuteSQL("create trigger NoPinWrites before update on MapPinMng begin select raise(abort, 'read only'); end"));
    ASSERT_TRUE(ExecuteSQL("create trigger NoPinDeletes before delete on MapPinMng begin select raise(abort, 'read only'); end"));
    ASSERT_TRUE(ExecuteSQL("create trigger NoPinInserts before insert on MapPinMng begin select raise(abort, 'read only'); end"));
    errors.clear();

    pin->move(pin->pos() + QPoint(10, 10));
    SendMsg(view.get(), WM_MAPPIN_MOVED, WPARAM(pin->GetPinId().toInt()), 0);
    EXPECT_EQ(QPoint(pin->m_xOffset, pin->m_yOffset), QPoint(40, 30));
    view->DeletePin(pin);
    EXPECT_EQ(view->Pins().size(), 1);
    EXPECT_EQ(DvrChannel(1)->GetPinID(), pin->GetPinId().toInt());
    EXPECT_FALSE(view->AddPin({200, 200}, DvrChannel(5)));
    EXPECT_EQ(view->Pins().size(), 1);
    EXPECT_EQ(DvrChannel(5)->GetPinID(), 0);
    EXPECT_EQ(errors.size(), 3);
    EXPECT_EQ(PinRows(), QStringList(QStringLiteral("%1|40|30|%2|0|kept|0|#0000ff").arg(mapId).arg(ids.firstDvrChannel)));
}

TEST_F(MapViewPins, CorruptPictureChangesNothing) {
    InsertPin(mapId, {40, 30}, ids.firstDvrChannel, QStringLiteral("kept"));
    LoadTree();
    ShowMap({400, 300}, {300, 200});
    view->SetZoom(7);
    const QString shown = view->PicturePath();
    WriteText(GetProgramDir() + QStringLiteral("broken.jpg"), QByteArrayLiteral("\xFF\xD8\xFF\xE0 not a picture"));
    EXPECT_FALSE(view->ShowMap(view->m_strMapID, GetProgramDir() + QStringLiteral("broken.jpg")));
    // Another map whose picture does not load: the identifier stays with the picture on show.
    const QString shownId = view->m_strMapID;
    EXPECT_FALSE(view->ShowMap(QStringLiteral("77"), GetProgramDir() + QStringLiteral("broken.jpg")));
    EXPECT_EQ(view->m_strMapID, shownId);
    EXPECT_FALSE(view->ReplacePicture(GetProgramDir() + QStringLiteral("missing.png")));
    EXPECT_EQ(view->m_nZoomLevel, 7);
    EXPECT_EQ(view->PicturePath(), shown);
    EXPECT_EQ(view->Pins().size(), 1);
    EXPECT_TRUE(view->m_bShowPicture);
}

TEST_F(MapViewPins, DestroyedViewMarksTheMapItHeldAsTheOnlyDefault) {
    const int other = InsertRow("insert into MapMng (MapName, DefaultMap) values (?, ?)", {"Annex", "TRUE"});
    LoadTree();
    ShowMap({400, 300}, {300, 200}, mapId);
    view.reset();
    auto defaults = [] {
        QStringList out;
        for (Recordset r = OpenRecordset("select DefaultMap from MapMng order by MapID"); !r.IsEOF(); r.MoveNext())
            out << VariantToString(r.Field("DefaultMap"));
        return out;
    };
    EXPECT_EQ(defaults(), QStringList({"TRUE", "FALSE"}));
    (void)other;

    // A view blanked by the panel (or never given a map) leaves no default.
    ShowMap({400, 300}, {300, 200}, mapId);
    view->m_bShowPicture = false;
    view->RemoveAllPins();
    view->m_strMapID.clear();
    view.reset();
    EXPECT_EQ(defaults(), QStringList({"FALSE", "FALSE"}));
}
