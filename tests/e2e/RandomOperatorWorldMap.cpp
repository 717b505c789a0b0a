// The random operator's e-map: the default map holds a pin of the channel, whose video opens in
// the same floating windows the alarm pop-ups use; the map editor adds maps, whose pictures go to
// the map folder's disk.
#include "e2e/RandomOperatorWorld.h"

#include "common/OperatorActions.h"
#include "common/WaitFor.h"
#include "e2e/FirstStartDevice.h"
#include "e2e/SimDvrSeams.h"
#include "emap/CDlgMapMng.h"
#include "emap/CMapConfigDlg.h"
#include "emap/CMapToolDlg.h"
#include "emap/CMapPin.h"
#include "foundation/DbAccess.h"
#include "foundation/MapPictureFiles.h"
#include "foundation/Recordset.h"
#include "foundation/TextTable.h"
#include "Style/CPngButton.h"
#include "shell/alarms/AlarmOutputsPart.h"
#include "shell/alarms/AlarmVideoPopups.h"
#include "shell/alarms/CMapVideoDlg.h"
#include "shell/frame/CMainFrame.h"
#include "shell/frame/MainFrameEventList.h"
#include "shell/frame/TChildView.h"
#include "shell/frame/TDlgBottomTool.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>
#include <QtGui/QImage>
#include <QtGui/QImageReader>

using namespace Operator;

namespace {

// Ends a wait that went wrong; the map and the video open in well under a second.
constexpr int kMapShowsMs = 10000;

}  // namespace

void RandomOperatorWorld::WriteMapWithPin(const EnteredDeviceIds& ids) {
    const qint64 map = InsertDefaultMap(QStringLiteral("Yard"), QStringLiteral("yard.png"));
    ASSERT_GT(map, 0);
    ASSERT_GT(ExecuteInsert(QStringLiteral("insert into MapPinMng (MapID, PinX, PinY, ChannelID, DevID, PinName, IcoIndex,"
                                           " TextRgb) values (?,?,?,?,?,?,0,'#ff0000')"),
                            {map, 200, 150, ids.channels.front(), ids.device, QStringLiteral("Gate pin")}),
              0);
}

namespace {

// The e-map from the top bar, its one pin on the screen. A map the operator added shows first
// once added: the installation's map is then opened from the map tree.
CMapPin* ShowMapPin(TChildView* view) {
    auto* emap = qobject_cast<CDlgMapMng*>(view->TopBar().Emap());
    if (!emap || !Click(view->TopBar().Button(TopTool::kEmap))) return nullptr;
    if (!WaitFor([&] { return emap->isVisible(); }, kMapShowsMs)) return nullptr;
    if (emap->MapView()->Pins().isEmpty()) {
        QTreeWidgetItem* yard = ItemNamed(emap->MapTree(), QStringLiteral("Yard"));
        if (!yard || !DoubleClickItem(emap->MapTree(), yard)) return nullptr;
    }
    CMapPin* pin = nullptr;
    WaitFor([&] {
        const QList<CMapPin*>& pins = emap->MapView()->Pins();
        pin = emap->isVisible() && pins.size() == 1 && pins.front()->isVisible() ? pins.front() : nullptr;
        return pin != nullptr;
    }, kMapShowsMs);
    return pin;
}

}  // namespace

void RandomOperatorWorld::OpenMapVideo() {
    CMapPin* pin = ShowMapPin(view);
    ASSERT_TRUE(pin) << "the e-map shows no pin of the channel";
    ASSERT_TRUE(DoubleClick(pin));
    ASSERT_TRUE(WaitFor([&] { return ShownPopup() != nullptr; }, kMapShowsMs)) << "the pin's video did not open";
    ASSERT_TRUE(CloseWithTitleBar(view->TopBar().Emap()));
}

void RandomOperatorWorld::CloseMapVideo() {
    CMapPin* pin = ShowMapPin(view);
    ASSERT_TRUE(pin) << "the e-map shows no pin of the channel";
    ASSERT_TRUE(DoubleClick(pin));
    // The pin hands its double click on to the map by a posted message, as a hand's next click
    // would follow it: the open video comes forward before the operator reaches for its title bar.
    QCoreApplication::sendPostedEvents();
    CMapVideoDlg* video = ShownPopup();
    ASSERT_TRUE(video) << "the pin's video is not shown";
    ASSERT_TRUE(CloseWithTitleBar(video));
    ASSERT_TRUE(WaitFor([&] { return !video->IsInUse(); }));
    ASSERT_TRUE(CloseWithTitleBar(view->TopBar().Emap()));
}

void RandomOperatorWorld::CheckPopupsInUse(const OperatorModel& model, const std::string& step) {
    AlarmVideoPopups& popups = frame->Parts().Find<AlarmOutputsPart>()->Popups();
    int inUse = 0;
    for (int i = 0; i < AlarmVideoPopups::kWindowCount; ++i) inUse += popups.Window(i)->IsInUse() ? 1 : 0;
    EXPECT_EQ(inUse, model.popupOpen ? 1 : 0) << step << ": floating video windows in use";
}

void RandomOperatorWorld::AddMap() {
    // The operator's picture of the site, somewhere outside the program's folders.
    const QString chosen = dir.path() + QStringLiteral("site plan.jpg");
    if (!QFileInfo::exists(chosen)) {
        QImage plan(800, 500, QImage::Format_RGB32);
        plan.fill(QColor(200, 214, 190));
        ASSERT_TRUE(plan.save(chosen, "JPG"));
    }
    auto* emap = qobject_cast<CDlgMapMng*>(view->TopBar().Emap());
    ASSERT_TRUE(emap);
    ASSERT_TRUE(Click(view->TopBar().Button(TopTool::kEmap)));
    ASSERT_TRUE(WaitFor([&] { return emap->isVisible(); }, kMapShowsMs)) << "the e-map did not show";
    CPngButton* edit = emap->ToolBar()->ButtonById(CMapToolDlg::kEdit);
    ASSERT_TRUE(Click(edit));
    ASSERT_TRUE(emap->IsEditMode()) << "the edit button left the e-map out of edit mode";
    CMapConfigDlg::SetFileChooser([chosen](const QString&, const QString&, QWidget*) { return chosen; });
    const size_t boxesBefore = boxes.size();
    bool added = false;
    QTreeWidget* tree = emap->MapTree();
    EXPECT_TRUE(InDialog<CMapConfigDlg>(
        [&] { ChooseMenuItem([&] { RightClickItem(tree, tree->topLevelItem(0)); }, {GetLangText(10117)}); },
        [&](CMapConfigDlg& dialog) {
            EXPECT_TRUE(Click(dialog.BrowseButton()));
            EXPECT_TRUE(Click(dialog.OkButton()));
            added = !dialog.isVisible();
            if (!added) EXPECT_TRUE(Click(dialog.CancelButton()));
        }));
    CMapConfigDlg::SetFileChooser({});
    QStringList told;
    for (size_t i = boxesBefore; i < boxes.size(); ++i) told << boxes[i].message;
    if (m_before.Full(SmallDisk::Maps)) {
        EXPECT_FALSE(added) << "the map dialog took a picture on the full map disk";
        // "…/MAP/site plan_….jpg was not saved. The disk holding …/MAP is full."
        const QString notSaved = GetLangText(12485).arg(QString()).trimmed();
        EXPECT_TRUE(told.size() == 1 && told.front().contains(notSaved))
            << "a map picture on the full disk was told as: " << told.join(" | ").toStdString();
    } else {
        EXPECT_TRUE(added) << "the map was not added; the program said: " << told.join(" | ").toStdString();
    }
    if (emap->IsEditMode()) EXPECT_TRUE(Click(edit));
    ASSERT_TRUE(CloseWithTitleBar(emap));
}

void RandomOperatorWorld::CheckMaps(const OperatorModel& model, const std::string& step) {
    Recordset maps = OpenRecordset(QStringLiteral("select MapName, MapPath from MapMng"));
    EXPECT_EQ(maps.RowCount(), 1 + model.mapsAdded) << step << ": maps in the installation";
    for (maps.MoveFirst(); !maps.IsEOF(); maps.MoveNext()) {
        const QString name = maps.Field(QStringLiteral("MapName")).toString();
        const QString picture = MapPicturePath(maps.Field(QStringLiteral("MapPath")).toString());
        const qint64 size = QFileInfo(picture).size();
        QImageReader reader(picture);
        EXPECT_TRUE(size > 0 && !reader.read().isNull())
            << step << ": the map \"" << name.toStdString() << "\" names the picture " << picture.toStdString() << " ("
            << size << " bytes), which does not load";
    }
}
