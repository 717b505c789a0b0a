// The e-map panel with its map tree, map picture dialog and tool bar, against a real
// configuration database and program folder: layouts and names as tables, the default map,
// adding, renaming and deleting maps, dragging a channel onto the map, edit mode.
#include "MapPanelFixture.h"

#include "Style/CMyMenu.h"
#include "Style/CPngButton.h"
#include "emap/CDlgMapMng.h"
#include "emap/CMapConfigDlg.h"
#include "emap/CMapToolDlg.h"
#include "emap/MapFiles.h"
#include "emap/MapGeometry.h"
#include "foundation/DbTransaction.h"
#include "foundation/TextTable.h"

#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTreeWidget>
#include <gtest/gtest.h>

// Drives the panel the way an operator does, through menus, dialogs, clicks and mouse events, then
// compares the map tree, the view, the database rows and the files in the map folder. Most panel
// tests insert their rows first and open the panel afterwards, because opening it loads the tree
// and shows the default map. Dialog tests replace the file chooser and the tick source, which
// makes the name of the copied picture predictable; the fixture puts both back on teardown.
// Message boxes collect in one shared list, so the order of steps decides what that list holds.
TEST(MapPanelGeometry, LayoutWithAndWithoutTrees) {
    const MapPanelRects shown = MapPanelLayout({1000, 700}, true);
    EXPECT_EQ(shown.toolBar, QRect(0, 0, 800, 38));
    EXPECT_EQ(shown.mapTree, QRect(801, 0, 199, 350));
    EXPECT_EQ(shown.deviceTree, QRect(801, 352, 199, 348));
    EXPECT_EQ(shown.mapView, QRect(0, 38, 800, 662));
    const MapPanelRects hidden = MapPanelLayout({1000, 701}, false);
    EXPECT_EQ(hidden.toolBar, QRect(0, 0, 1000, 38));
    EXPECT_EQ(hidden.mapView, QRect(0, 38, 1000, 663));
    EXPECT_EQ(hidden.mapTree.width(), 0);
    EXPECT_EQ(hidden.deviceTree.width(), 0);
}

// The tick goes in front of the last dot, so "Grundriss EG.2.bmp" keeps its inner dot and becomes
// "Grundriss EG.2_4711.bmp". Without a dot the map name is empty and the tick comes first. A fresh
// map's number is the count passed in plus one.
TEST(MapPanelNames, NewMapAndPictureCopyNames) {
    EXPECT_EQ(NewMapName(0), QStringLiteral("NewMap1"));
    EXPECT_EQ(NewMapName(5), QStringLiteral("NewMap6"));
    struct Case {
        const char* chosen;
        const char* mapName;
        const char* copyName;
    } cases[] = {
        {"/home/op/plans/plan.jpg", "plan", "plan_4711.jpg"},
        {"/home/op/plans/Grundriss EG.2.bmp", "Grundriss EG.2", "Grundriss EG.2_4711.bmp"},
        {"/home/op/plans/noextension", "", "_4711noextension"},
        {"/home/op/plans/план этаж.jpg", "план этаж", "план этаж_4711.jpg"},
    };
    for (const Case& c : cases) {
        const MapPictureName names = PictureCopyName(QString::fromUtf8(c.chosen), 4711);
        EXPECT_EQ(names.mapName, QString::fromUtf8(c.mapName)) << c.chosen;
        EXPECT_EQ(names.copyName, QString::fromUtf8(c.copyName)) << c.chosen;
    }
    // The picture names the map until the operator types a name of their own.
    EXPECT_EQ(MapNameAfterChoice("NewMap2", "NewMap2", "plan"), QStringLiteral("plan"));
    // The arguments are the text now in the field, the name last suggested and the picture's name.
    // The picture's name wins while the field is empty or still equals the suggestion.
    EXPECT_EQ(MapNameAfterChoice("", "NewMap2", "plan"), QStringLiteral("plan"));
    EXPECT_EQ(MapNameAfterChoice("plan", "plan", "yard"), QStringLiteral("yard"));  // a second choice
    EXPECT_EQ(MapNameAfterChoice("Ground floor", "NewMap2", "plan"), QStringLiteral("Ground floor"));
}


TEST_F(MapPanel, TreeIsDepthFirstAndTheLastDefaultInAnyCaseStaysShown) {
    // The existing "Ground floor" row has no parent (0): it never shows.
    const QString plan = WritePlan("MAP/site.png", {300, 200});
    // "B wing" is inserted before "A wing" and also listed first, so siblings are not sorted by
    // name.
    const int a = InsertMap("B wing", -1, plan, "true");
    const int b = InsertMap("A wing", -1, plan);
    InsertMap("B first floor", a, plan);
    const int c = InsertMap("A cellar 'old'", b, plan, "True");
    // No row has the id 999, so this map gets no place in the tree. Its TRUE must not count
    // either, although it is the last default in the table; "A cellar 'old'" is the last one the
    // tree reaches.
    InsertMap("Orphan", 999, plan, "TRUE");
    OpenPanel();
    EXPECT_EQ(TreeLines(), QStringList({GetLangText(10210), "  B wing", "    B first floor", "  A wing", "    A cellar 'old'"}));
    EXPECT_EQ(panel->MapView()->m_strMapID, QString::number(c));
    EXPECT_EQ(panel->SelectedMapItem(), MapItem("A cellar 'old'"));
    EXPECT_TRUE(panel->MapView()->m_bShowPicture);
}

TEST_F(MapPanel, AddMapCopiesThePictureAndShowsItAsTheNewDefault) {
    OpenPanel();
    const QString chosen = WritePlan(QStringLiteral("plan.jpg"), {400, 300});
    // A fixed tick makes the copy's name known in advance: plan.jpg becomes plan_123456.jpg.
    CMapConfigDlg::SetTickSource([] { return qint64(123456); });
    CMapConfigDlg::SetFileChooser([&](const QString& title, const QString&, QWidget*) {
        EXPECT_EQ(title, GetLangText(10066));
        return chosen;
    });
    QString offeredName;
    EnterEditMode();
    EXPECT_TRUE(Operator::InDialog<CMapConfigDlg>(
        [&] { ChooseOnMapItem(panel->MapTree()->topLevelItem(0), 10117); },
        [&](CMapConfigDlg& dialog) {
            offeredName = dialog.NameEdit()->text();
            // This OK is refused with message 10121 and must leave the dialog open, since the next
            // two clicks still need it.
            Operator::Click(dialog.OkButton());  // no picture yet
            Operator::Click(dialog.BrowseButton());
            Operator::Click(dialog.OkButton());
        }));
    EXPECT_EQ(offeredName, QStringLiteral("NewMap2"));  // one row exists
    EXPECT_EQ(boxes, QStringList({GetLangText(10121)}));
    const QString copy = MapFolder() + QStringLiteral("plan_123456.jpg");
    EXPECT_TRUE(QFile::exists(copy));
    Recordset row = OpenRecordset("select * from MapMng where MapName = 'plan'");
    // The fields below are read from the current row, so the test has to stop here if the insert
    // left none.
    ASSERT_FALSE(row.IsEOF());
    // Named inside the map folder, so the map follows the program folder and a restore.
    EXPECT_EQ(VariantToString(row.Field("MapPath")), QStringLiteral("plan_123456.jpg"));
    EXPECT_EQ(panel->MapView()->PicturePath(), copy);
    EXPECT_EQ(VariantToString(row.Field("DefaultMap")), QStringLiteral("TRUE"));
    // A map added on the top item gets -1 as its parent, the value that places a row directly
    // under the root. The 0 of the "Ground floor" row would keep it out of the tree.
    EXPECT_EQ(VariantToInt(row.Field("ParentMapID")), -1);
    QTreeWidgetItem* added = MapItem("plan");
    ASSERT_TRUE(added);
    // The tree item carries the id of the new row, which ties a later rename, change or delete to
    // the right map.
    EXPECT_EQ(CDlgMapMng::MapIdOf(added), VariantToInt(row.Field("MapID")));
    EXPECT_EQ(panel->MapView()->m_strMapID, QString::number(CDlgMapMng::MapIdOf(added)));
    EXPECT_TRUE(panel->MapView()->m_bShowPicture);
}

TEST_F(MapPanel, APngPictureIsOfferedAndKeepsTheNameTheOperatorTyped) {
    OpenPanel();
    const QString chosen = WritePlan(QStringLiteral("scan.png"), {400, 300});
    CMapConfigDlg::SetTickSource([] { return qint64(99); });
    QString filter;
    CMapConfigDlg::SetFileChooser([&](const QString&, const QString& offered, QWidget*) {
        filter = offered;
        return chosen;
    });
    EnterEditMode();
    EXPECT_TRUE(Operator::InDialog<CMapConfigDlg>(
        [&] { ChooseOnMapItem(panel->MapTree()->topLevelItem(0), 10117); },
        [&](CMapConfigDlg& dialog) {
            // Typing before browsing matters: the field then no longer equals the suggested name,
            // so choosing scan.png must not overwrite it.
            Operator::TypeInto(dialog.NameEdit(), QStringLiteral("Ground floor"));
            Operator::Click(dialog.BrowseButton());
            EXPECT_EQ(dialog.NameEdit()->text(), QStringLiteral("Ground floor"));
            Operator::Click(dialog.OkButton());
        }));
    // The filter was caught when the dialog called the chooser, so this checks what the operator
    // would really be offered.
    for (const char* kind : {"*.bmp", "*.jpg", "*.png"}) EXPECT_TRUE(filter.contains(QLatin1String(kind))) << kind;
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_TRUE(QFile::exists(MapFolder() + QStringLiteral("scan_99.png")));
    EXPECT_TRUE(MapItem("Ground floor"));
}

// A default map whose picture is lost shows nothing; once "Modify map" gives it a picture that
// loads, the map shows at once, with its pin, and the row names the copy in the map folder.
// Modifying another map than the one on show shows that map.
TEST_F(MapPanel, AMapGivenAGoodPictureByModifyShowsItAtOnce) {
    QDir().mkpath(MapFolder());
    // No file of this name is written, so the default map opens without a picture and is reported
    // by name.
    const int lost = InsertMap("Lost", -1, QStringLiteral("gone_1.png"), "TRUE");
    const int other = InsertMap("Other", -1, WritePlan("MAP/other.png", {64, 48}));
    InsertPin(lost, {20, 20}, ids.firstDvrChannel, "one");
    OpenPanel();
    ASSERT_FALSE(panel->MapView()->m_bShowPicture);
    ASSERT_EQ(panel->SelectedMapItem(), MapItem("Lost"));
    EXPECT_EQ(boxes, QStringList({GetLangText(12465).arg("Lost")}));
    // Emptied so that the check after the first change sees only messages which that change
    // caused.
    boxes.clear();

    // Each picture has a single colour, so one pixel is enough to tell which of them the view is
    // drawing.
    QImage red(300, 200, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(GetProgramDir() + "red.png"));
    QImage blue = red;
    blue.fill(Qt::blue);
    ASSERT_TRUE(blue.save(GetProgramDir() + "blue.png"));
    const auto shownColour = [&] {
        QCoreApplication::processEvents();
        const QImage shot = panel->MapView()->viewport()->grab().toImage();
        // The sample lies 60 right of and 40 below the middle. A 300 x 200 picture centred at real
        // size reaches 150 and 100 from there, so the point falls inside it.
        return shot.pixelColor(shot.rect().center() + QPoint(60, 40));
    };
    const auto modify = [&](const char* item, const char* picture, qint64 tick) {
        // The tick is captured by value because the source stays installed after this lambda
        // returns; a reference to the parameter would dangle.
        CMapConfigDlg::SetTickSource([tick] { return tick; });
        CMapConfigDlg::SetFileChooser([picture](const QString&, const QString&, QWidget*) {
            return GetProgramDir() + QLatin1String(picture);
        });
        EXPECT_TRUE(Operator::InDialog<CMapConfigDlg>([&] { ChooseOnMapItem(MapItem(item), 10213); },
                                                      [&](CMapConfigDlg& dialog) {
                                                          Operator::Click(dialog.BrowseButton());
                                                          Operator::Click(dialog.OkButton());
                                                      }));
    };
    EnterEditMode();
    modify("Lost", "red.png", 5);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('|').toStdString();
    EXPECT_EQ(GetFieldWhere("MapMng", "MapPath", "MapID", lost), QStringLiteral("red_5.png"));
    EXPECT_EQ(panel->MapView()->m_strMapID, QString::number(lost));
    EXPECT_EQ(panel->MapView()->PicturePath(), MapFolder() + "red_5.png");
    EXPECT_EQ(shownColour(), QColor(Qt::red));
    EXPECT_EQ(panel->MapView()->Pins().size(), 1);

    // "Lost" is on show at this point, so the view has to switch to the map that was changed, not
    // just reload the current one.
    modify("Other", "blue.png", 6);
    EXPECT_EQ(panel->MapView()->m_strMapID, QString::number(other));
    EXPECT_EQ(shownColour(), QColor(Qt::blue));
    EXPECT_TRUE(panel->MapView()->Pins().isEmpty());  // the other map's pins did not come along
}

TEST_F(MapPanel, AMapWhosePictureIsNotInTheMapFolderShowsBlankAndIsToldOnce) {
    // Rows a restore or a hand could leave: a full path out of the map folder (its picture exists
    // there), a path that climbs out, and a picture removed from the map folder.
    QDir().mkpath(MapFolder());
    const QString outside = WritePlan("outside.png", {64, 48});
    // This row also holds a full path, but one that leads into the map folder, and it loads. What
    // counts is where a path ends up, not how it is written.
    const int good = InsertMap("Good", -1, WritePlan("MAP/good.png", {64, 48}), "TRUE");
    InsertPin(good, {20, 20}, ids.firstDvrChannel, "one");
    const QStringList missing = {"Full path", "Climbing out", "Removed"};
    InsertMap(missing[0], -1, outside);
    // This leads to the same existing file as the row above, so a mere check that the picture
    // exists would let both through.
    InsertMap(missing[1], -1, "../outside.png");
    InsertMap(missing[2], -1, WritePlan("MAP/removed.png", {64, 48}));
    ASSERT_TRUE(QFile::remove(MapFolder() + "removed.png"));
    OpenPanel();
    // Opening the panel shows only the default map, so the broken rows must not be reported before
    // someone opens them.
    ASSERT_TRUE(boxes.isEmpty()) << boxes.join('|').toStdString();

    // The second round opens the same broken maps again, which is what shows that the message is
    // not repeated.
    for (int round = 0; round < 2; ++round) {
        for (const QString& name : missing) {
            // Going back to "Good" each time gives the view a picture and a pin to lose; otherwise
            // the checks below would pass on a view that was already blank.
            ASSERT_TRUE(Operator::DoubleClickItem(panel->MapTree(), MapItem("Good")));
            ASSERT_TRUE(panel->MapView()->m_bShowPicture);
            ASSERT_EQ(panel->MapView()->Pins().size(), 1);
            ASSERT_TRUE(Operator::DoubleClickItem(panel->MapTree(), MapItem(name)));
            QCoreApplication::processEvents();
            // Neither the last map's picture nor its pins stay under the other map's name.
            EXPECT_FALSE(panel->MapView()->m_bShowPicture) << name.toStdString();
            EXPECT_TRUE(panel->MapView()->Pins().isEmpty()) << name.toStdString();
            EXPECT_TRUE(panel->MapView()->m_strMapID.isEmpty()) << name.toStdString();
        }
    }
    QStringList told;
    for (const QString& name : missing) told << GetLangText(12465).arg(name);
    EXPECT_EQ(boxes, told);  // each once, though each was opened twice
}

TEST_F(MapPanel, MapDialogRefusesBadNamesAndAFailedInsertAddsNothing) {
    LoadTree();
    const QString chosen = WritePlan(QStringLiteral("a-very-long-file-name-for-a-site-plan.jpg"), {40, 30});
    CMapConfigDlg::SetTickSource([] { return qint64(7); });
    CMapConfigDlg::SetFileChooser([&](const QString&, const QString&, QWidget*) { return chosen; });
    CMapConfigDlg dialog;
    dialog.OnInitDialog();
    // The name field was left alone, so it takes the picture's base name of 37 characters, which
    // OK then refuses.
    dialog.OnBrowse();
    dialog.OnOK();
    EXPECT_EQ(boxes.last(), GetLangText(11127));
    dialog.NameEdit()->clear();
    dialog.OnOK();
    EXPECT_EQ(boxes.last(), GetLangText(10120));
    // A refused name must leave no copied picture behind, whether or not the map folder has been
    // created.
    EXPECT_FALSE(QDir(MapFolder()).exists() && !QDir(MapFolder()).isEmpty());

    // The trigger aborts each insert into MapMng, so the database fails on demand while reads and
    // the other tables go on working.
    ASSERT_TRUE(ExecuteSQL("create trigger NoMaps before insert on MapMng begin select raise(abort, 'read only'); end"));
    // Cleared here so that the count below covers the failed insert alone.
    errors.clear();
    // A valid name is needed to get past the name checks and reach the insert.
    dialog.NameEdit()->setText(QStringLiteral("Yard"));
    dialog.OnOK();
    EXPECT_EQ(errors.size(), 1);
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    // A negative id tells the caller that no map was created.
    EXPECT_LT(dialog.m_nNewMapId, 0);
    EXPECT_TRUE(QDir(MapFolder()).entryList(QDir::Files).isEmpty());  // the copy no row names is gone
}

TEST_F(MapPanel, RenameInPlaceChecksSiblingsAndStoresQuotes) {
    const QString plan = WritePlan("site.png", {300, 200});
    const int a = InsertMap("Hall", -1, plan);
    InsertMap("Yard", -1, plan);
    OpenPanel();
    QTreeWidgetItem* hall = MapItem("Hall");
    ASSERT_TRUE(hall);
    // Spaces at both ends are trimmed and case is ignored, so this collides with the sibling
    // "Yard" and the old label stays.
    panel->OnMapLabelEdited(hall, QStringLiteral("  yARD "));
    EXPECT_EQ(boxes, QStringList({GetLangText(10844)}));
    EXPECT_EQ(hall->text(0), QStringLiteral("Hall"));
    panel->OnMapLabelEdited(hall, QStringLiteral("   "));
    EXPECT_EQ(hall->text(0), QStringLiteral("Hall"));
    // The apostrophe would end a quoted SQL text early if the name were pasted into the statement;
    // reading it back from the row shows that it was stored whole.
    panel->OnMapLabelEdited(hall, QStringLiteral(" O'Neil's hall "));
    EXPECT_EQ(hall->text(0), QStringLiteral("O'Neil's hall"));
    EXPECT_EQ(GetFieldWhere("MapMng", "MapName", "MapID", a), QStringLiteral("O'Neil's hall"));
    // "hall" is free again because the item that held it was renamed above, while "YARD" still
    // meets "Yard" in another case.
    EXPECT_TRUE(CDlgMapMng::IsMapNameFree(panel->MapTree(), "hall", nullptr, hall->parent()));
    EXPECT_FALSE(CDlgMapMng::IsMapNameFree(panel->MapTree(), "YARD", nullptr, hall->parent()));
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(MapPanel, DeleteCascadeTakesRowsPinsAndOnlyPicturesInsideTheMapFolder) {
    QDir().mkpath(MapFolder());
    const QString inside = WritePlan("MAP/top.png", {300, 200});
    const QString child = WritePlan("MAP/child.png", {300, 200});
    // "Deep" and "Other" both use this file. Deleting "Deep" must not take it away from "Other",
    // and it lies outside the map folder in any case.
    const QString outside = WritePlan("keep-me.png", {300, 200});
    const int top = InsertMap("Top", -1, inside, "TRUE");
    const int sub = InsertMap("Sub", top, child);
    const int deep = InsertMap("Deep", sub, outside);
    const int other = InsertMap("Other", -1, outside);
    InsertPin(top, {10, 10}, ids.firstDvrChannel, "one");
    InsertPin(sub, {10, 10}, ids.firstDvrChannel + 1, "two");
    InsertPin(deep, {10, 10}, ids.firstDvrChannel + 2, "three");
    InsertPin(other, {10, 10}, ids.firstDvrChannel + 3, "kept");
    OpenPanel();
    ASSERT_EQ(panel->MapView()->Pins().size(), 1);
    EXPECT_NE(DvrChannel(2)->GetPinID(), 0);  // bound at tree load

    EnterEditMode();
    QStringList offered;
    ASSERT_TRUE(ChooseOnMapItem(MapItem("Top"), 10199, &offered));
    // The order of the menu items is part of the check, since the lists are compared whole.
    EXPECT_EQ(offered, QStringList({GetLangText(10118), GetLangText(10213), GetLangText(10199)}));
    EXPECT_EQ(boxes.first(), GetLangText(10214));
    EXPECT_EQ(Rows("select * from MapMng"), 2);  // "Ground floor" and "Other"
    // The icon 0 and the colour #0000ff are the defaults of InsertPin. Comparing the full line
    // shows that the surviving pin was not altered.
    EXPECT_EQ(PinRows(), QStringList(QStringLiteral("%1|10|10|%2|0|kept|0|#0000ff").arg(other).arg(ids.firstDvrChannel + 3)));
    // The channel objects stay alive after their pins are deleted, so each must drop its pin id; a
    // leftover id would name a row that is gone.
    for (int n : {1, 2, 3}) EXPECT_EQ(DvrChannel(n)->GetPinID(), 0) << n;
    EXPECT_FALSE(QFile::exists(inside));
    EXPECT_FALSE(QFile::exists(child));
    EXPECT_TRUE(QFile::exists(outside));
    EXPECT_EQ(TreeLines(), QStringList({GetLangText(10210), "  Other"}));
    // The root was above: the view is blank.
    EXPECT_FALSE(panel->MapView()->m_bShowPicture);
    EXPECT_TRUE(panel->MapView()->Pins().isEmpty());
    EXPECT_TRUE(panel->MapView()->m_strMapID.isEmpty());
}

// A large cascade: a map with 100 sub-maps (each its own picture) and 1,000 pins over three
// channels leaves no row, picture or bound channel, and the map beside it keeps its pin.
TEST_F(MapPanel, DeletingAMapWithAHundredSubMapsAndAThousandPinsLeavesNothing) {
    QDir().mkpath(MapFolder());
    const int top = InsertMap("Campus", -1, WritePlan("MAP/campus.png", {64, 48}), "TRUE");
    const int other = InsertMap("Other", -1, WritePlan("MAP/other.png", {64, 48}));
    InsertPin(other, {5, 5}, ids.firstDvrChannel + 2, "kept");
    // One transaction around the 100 maps and 1,000 pins spares a commit for each insert. It has
    // to be committed before the panel opens and reads the rows.
    DbTransaction rows(Database::Shared());
    for (int i = 0; i < 100; ++i) {
        const int sub = InsertMap(QStringLiteral("Building %1").arg(i), top,
                                  WritePlan(QStringLiteral("MAP/building %1.png").arg(i), {16, 16}));
        // Since i * 10 is even, the remainder depends on p alone: the pins alternate between
        // channels 1 and 2, 500 each. Channel 3 is left with only the pin on "Other".
        for (int p = 0; p < 10; ++p) InsertPin(sub, {p, i}, ids.firstDvrChannel + (i * 10 + p) % 2, "pin");
    }
    ASSERT_TRUE(rows.Commit());
    OpenPanel();
    ASSERT_NE(DvrChannel(1)->GetPinID(), 0);

    EnterEditMode();
    ASSERT_TRUE(ChooseOnMapItem(MapItem("Campus"), 10199));
    EXPECT_EQ(Rows("select * from MapMng"), 2);  // "Ground floor" and "Other"
    EXPECT_EQ(PinRows().size(), 1);
    EXPECT_EQ(DvrChannel(1)->GetPinID(), 0);
    EXPECT_EQ(DvrChannel(2)->GetPinID(), 0);
    // Channel 3 has its pin on the map that stays, so the cascade must not unbind it.
    EXPECT_NE(DvrChannel(3)->GetPinID(), 0);
    EXPECT_EQ(QDir(MapFolder()).entryList(QDir::Files), QStringList({"other.png"}));
    EXPECT_EQ(TreeLines(), QStringList({GetLangText(10210), "  Other"}));
}

TEST_F(MapPanel, DraggingAChannelOntoThePictureAddsAPinOnlyInEditMode) {
    const QString plan = WritePlan("MAP/site.png", {300, 200});
    InsertMap("Hall", -1, plan, "TRUE");
    OpenPanel();
    QTreeWidget* devices = panel->DeviceTree();
    const auto found = devices->findItems(QStringLiteral("Lobby 3"), Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(found.size(), 1);
    // The item's rectangle is relative to the viewport, so the item must be scrolled into view
    // before its centre can be pressed.
    devices->scrollToItem(found[0]);
    const QPoint start = devices->visualItemRect(found[0]).center();
    CMapView* view = panel->MapView();
    const QPoint target = view->viewport()->mapToGlobal(view->ImageRect().topLeft() + QPoint(60, 40));
    auto drag = [&] {
        SendMouse(devices->viewport(), QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
        // The move with the left button held is what turns the press into a drag before the
        // release arrives.
        SendMouse(devices->viewport(), QEvent::MouseMove, start + QPoint(30, 0), Qt::NoButton, Qt::LeftButton);
        // The release goes to the device tree although the pointer is over the map, because the
        // widget that took the press keeps the mouse until the button is up. The target is
        // therefore mapped into the tree's coordinates.
        SendMouse(devices->viewport(), QEvent::MouseButtonRelease, devices->viewport()->mapFromGlobal(target), Qt::LeftButton,
                  Qt::NoButton);
        DeliverPosted();
    };
    drag();
    EXPECT_EQ(boxes, QStringList({GetLangText(11055)}));
    EXPECT_TRUE(PinRows().isEmpty());

    panel->ToolBar()->ButtonById(CMapToolDlg::kEdit)->click();
    EXPECT_TRUE(panel->IsEditMode());
    drag();
    ASSERT_EQ(PinRows().size(), 1);
    // The drop lies at (60, 40) in the picture and is stored as (48, 28), 12 less on both axes.
    // "Lobby 3" is the third channel, hence the + 2.
    EXPECT_EQ(PinRows()[0].section('|', 1, 3), QStringLiteral("48|28|%1").arg(ids.firstDvrChannel + 2));
    EXPECT_EQ(view->Pins().size(), 1);

    // Leaving by the button says so; hiding the panel ends edit mode without a word.
    panel->ToolBar()->ButtonById(CMapToolDlg::kEdit)->click();
    EXPECT_EQ(boxes.last(), GetLangText(10913));
    panel->ToolBar()->ButtonById(CMapToolDlg::kEdit)->click();
    // Counted after edit mode is on again, so a message caused by hiding the panel would show up
    // as a difference.
    const int shown = boxes.size();
    panel->hide();
    EXPECT_FALSE(panel->IsEditMode());
    // The button has to follow the mode, or it would still look pressed when the panel is shown
    // again.
    EXPECT_FALSE(panel->ToolBar()->ButtonById(CMapToolDlg::kEdit)->IsChecked());
    EXPECT_EQ(boxes.size(), shown);
}

TEST_F(MapPanel, ToolBarZoomStaysWithinItsBoundsAndFullScreenHidesTheTrees) {
    const QString plan = WritePlan("MAP/site.png", {300, 200});
    InsertMap("Hall", -1, plan, "TRUE");
    OpenPanel();
    CMapView* view = panel->MapView();
    CMapToolDlg* bar = panel->ToolBar();
    // Twelve steps are more than the nine between levels 1 and 10, so the bound is reached from
    // whatever level the view starts at.
    for (int i = 0; i < 12; ++i) bar->OnBtnZoomIn();
    EXPECT_EQ(view->m_nZoomLevel, 10);
    for (int i = 0; i < 12; ++i) bar->OnBtnZoomOut();
    EXPECT_EQ(view->m_nZoomLevel, 1);
    bar->OnBtnRealSize();
    EXPECT_EQ(view->m_nZoomLevel, 5);
    EXPECT_FALSE(bar->ButtonById(CMapToolDlg::kFit)->isVisible());
    bar->OnBtnFullScreen();
    EXPECT_FALSE(panel->TreesShown());
    EXPECT_EQ(view->geometry(), QRect(0, 38, panel->width(), panel->height() - 38));
    bar->OnBtnFullScreen();
    EXPECT_TRUE(panel->TreesShown());
    // The 200 pixels are the trees' width of 199 and the one pixel gap beside them, as in the
    // layout test.
    EXPECT_EQ(view->width(), panel->width() - 200);
}

TEST_F(MapPanel, ScreenshotsOfThePanelAndTheMapPictureDialog) {
    const QString plan = WritePlan("MAP/site.png", {700, 520});
    const int hall = InsertMap("Hall", -1, plan, "TRUE");
    InsertMap("Hall upstairs", hall, plan);
    InsertPin(hall, {120, 90}, ids.firstDvrChannel, "Lobby DVR Lobby 1", 0);
    InsertPin(hall, {400, 260}, ids.firstDvrChannel + 1, "Lobby DVR Lobby 2", 1);
    OpenPanel();
    // The alarm puts the second pin on its red frame, so the picture shows both looks. Channel 2
    // has a pin from the insert above, so the lookup finds one.
    panel->MapView()->FindPinByChannel(DvrChannel(2))->SetAlarm(true);
    QCoreApplication::processEvents();
    const QString folder = QStringLiteral(VANTREL_BINARY_DIR "/screenshots/");
    QDir().mkpath(folder);
    EXPECT_TRUE(panel->grab().save(folder + "emap_panel.png"));

    CMapConfigDlg dialog;
    // The mode and the other fields are set before the dialog is shown; the title checked below is
    // the one for changing a map.
    dialog.m_nMode = CMapConfigDlg::kModify;
    dialog.m_strParentName = GetLangText(10210);
    dialog.m_strMapName = QStringLiteral("Hall");
    dialog.m_strPicturePath = plan;
    dialog.m_nMapId = hall;
    dialog.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog.windowTitle(), GetLangText(10213));
    EXPECT_TRUE(dialog.grab().save(folder + "emap_map_dialog.png"));
    dialog.hide();
}
