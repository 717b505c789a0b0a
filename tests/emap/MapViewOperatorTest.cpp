// The map view driven as an operator drives it: dragging pins in and out of edit mode, the
// context menu, the properties dialog, double clicks, the alarm look; and screenshots of the
// view and the pin dialog written into <build>/screenshots.
#include "EmapTestSupport.h"
#include "common/OperatorActions.h"

#include "Style/CColorBtn.h"
#include "Style/CColorBtnDlg.h"
#include "Style/CMapPinStatic.h"
#include "Style/CMyMenu.h"
#include "emap/CMapIcoSelDlg.h"
#include "emap/CMapPinCfg.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <gtest/gtest.h>

namespace {
QString ScreenshotPath(const char* name) {
    const QString folder = QStringLiteral(VANTREL_BINARY_DIR "/screenshots/");
    // Saving an image does not create missing folders, so the folder is made first; mkpath also
    // succeeds when it already exists.
    QDir().mkpath(folder);
    return folder + QLatin1String(name);
}

// Presses at a point of the pin, moves the mouse by the steps (each relative to the last
// point, with the pin following), and releases.
void DragPin(CMapPin* pin, QPoint grab, const std::vector<QPoint>& steps) {
    SendMouse(pin, QEvent::MouseButtonPress, grab, Qt::LeftButton, Qt::LeftButton);
    // The cursor is tracked in screen coordinates because the pin moves beneath it. Each event
    // maps it back through the pin's position at that moment; adding the steps to the grab point
    // alone would count the pin's own movement twice.
    QPoint cursor = pin->mapToGlobal(grab);
    for (QPoint step : steps) {
        cursor += step;
        SendMouse(pin, QEvent::MouseMove, pin->mapFromGlobal(cursor), Qt::NoButton, Qt::LeftButton);
    }
    // As in Qt's own events, a move names no button but reports the left one as held, and the
    // release names the left button with none held any more.
    SendMouse(pin, QEvent::MouseButtonRelease, pin->mapFromGlobal(cursor), Qt::LeftButton, Qt::NoButton);
    DeliverPosted();
}

}  // namespace

class MapViewOperator : public EmapDbTest {
protected:
    void SetUp() override {
        // The base set-up comes first because the rows use its map and channel identifiers. The
        // positions are picture pixels, which the tests below build on: the first pin at (40, 30),
        // the second at (150, 100).
        EmapDbTest::SetUp();
        InsertPin(mapId, {40, 30}, ids.firstDvrChannel, QStringLiteral("Lobby DVR Lobby 1"), 0);
        InsertPin(mapId, {150, 100}, ids.firstDvrChannel + 1, QStringLiteral("Lobby DVR Lobby 2"), 2);
        LoadTree();
    }
};

TEST_F(MapViewOperator, InEditModeADraggedPinsRowHoldsItsCorner) {
    host.editMode = true;
    ShowMap({400, 300}, {300, 200});
    view->SetEditMode(true);
    CMapPin* pin = PinOf(DvrChannel(1));
    ASSERT_TRUE(pin);
    const QPoint start = pin->pos();
    // The two accepted steps add up to (30, 20), so the corner goes from (40, 30) to (70, 50). The
    // third would put it at x = -130; it is refused as a whole, and the pin stays where it was
    // instead of stopping at the edge.
    DragPin(pin, {7, 9}, {{15, 10}, {15, 10}, {-200, 0}});  // the last step would leave the picture
    EXPECT_EQ(pin->pos(), start + QPoint(30, 20));
    // Fields 1 and 2 of the row, counted from 0, are the stored x and y. The pin's own offsets
    // must agree with them.
    EXPECT_EQ(PinRows()[0].section('|', 1, 2), QStringLiteral("70|50"));
    EXPECT_EQ(QPoint(pin->m_xOffset, pin->m_yOffset), QPoint(70, 50));
}

TEST_F(MapViewOperator, OutsideEditModeNoDragOnlyEditAndADoubleClickAsksForVideo) {
    ShowMap({400, 300}, {300, 200});
    CMapPin* pin = PinOf(DvrChannel(1));
    ASSERT_TRUE(pin);
    // Kept to show that neither the refused drag, nor OK in the read-only dialog, nor the double
    // clicks write to the table.
    const QStringList rows = PinRows();
    const QPoint start = pin->pos();
    DragPin(pin, {7, 9}, {{15, 10}, {15, 10}});
    EXPECT_EQ(pin->pos(), start);

    // Outside edit mode the menu offers only the pin's properties, read only.
    QStringList offered;
    // Starts as true so that the check below fails if the dialog callback never runs.
    bool fieldsEnabled = true;
    QString channelText;
    auto openMenu = [&] {
        Operator::RightClick(pin, QPoint(5, 5));
        DeliverPosted();  // the pin hands the click to its map view
    };
    // The first callable opens the menu and picks the properties item; the second works in the
    // dialog that this brings up. What it reads goes into locals, to be checked once the dialog
    // has closed.
    EXPECT_TRUE(Operator::InDialog<CMapPinCfg>(
        [&] { Operator::ChooseMenuItem(openMenu, {GetLangText(10216)}, &offered); },
        [&](CMapPinCfg& dialog) {
            fieldsEnabled = dialog.NameEdit()->isEnabled() || dialog.IconButton()->isEnabled() ||
                            dialog.ColorButton()->isEnabled();
            channelText = dialog.ChannelLabel()->text();
            Operator::Click(dialog.OkButton());
        }));
    EXPECT_EQ(offered, QStringList({GetLangText(10216)}));
    EXPECT_FALSE(fieldsEnabled);
    EXPECT_EQ(channelText, QStringLiteral("Lobby DVR Lobby 1"));
    EXPECT_EQ(PinRows(), rows);
    EXPECT_EQ(pin->GetName(), QStringLiteral("Lobby DVR Lobby 1"));

    Operator::DoubleClick(pin, QPoint(5, 5));
    DeliverPosted();
    ASSERT_EQ(host.popups.size(), 1u);
    EXPECT_EQ(host.popups[0], DvrChannel(1));

    // In edit mode the menu offers delete too, and a double click does nothing.
    host.editMode = true;
    // Only host.editMode has changed since the map was shown, with no call to SetEditMode on the
    // view, so the menu and the double click must follow the host's mode.
    EXPECT_EQ(Operator::MenuItems(openMenu), QStringList({GetLangText(10216), GetLangText(10215)}));
    Operator::DoubleClick(pin, QPoint(5, 5));
    DeliverPosted();
    EXPECT_EQ(host.popups.size(), 1u);
    EXPECT_EQ(PinRows(), rows);
}

// The look ends on the eleventh step after the last alarm. If steps come at an even interval and
// the alarm falls between two of them, the first step arrives early, so the look lasts between ten
// and eleven intervals.
TEST_F(MapViewOperator, AlarmLookLastsTenToElevenFlashStepsAfterTheLastAlarm) {
    ShowMap({400, 300}, {300, 200});
    CMapPin* pin = PinOf(DvrChannel(1));
    ASSERT_TRUE(pin);
    pin->SetAlarm(true);
    EXPECT_EQ(pin->Frame(), 1);
    for (int step = 0; step < 5; ++step) pin->FlashStep();
    pin->SetAlarm(true);  // a repeat restarts the count
    int steps = 0;
    // Five steps had already passed before the repeat, so without a restart the loop would end
    // after 6 instead of 11. The limit of 20 keeps a look that never ends from hanging the test.
    while (pin->Frame() == 1 && steps < 20) {
        pin->FlashStep();
        ++steps;
    }
    EXPECT_EQ(steps, 11);
    pin->SetAlarm(true);
    // Clearing the alarm ends the look at once and resets the count, without waiting for the
    // remaining steps.
    pin->SetAlarm(false);
    EXPECT_EQ(pin->Frame(), 0);
    EXPECT_EQ(pin->FlashCount(), 0);
    // An alarm on a channel without a pin on this map flashes nothing.
    EXPECT_EQ(view->FindPinByChannel(DvrChannel(9)), nullptr);
}

TEST_F(MapViewOperator, WheelZoomsByWholeStepsAndPinsKeepTheirPlace) {
    ShowMap({400, 300}, {300, 200});
    CMapPin* pin = PinOf(DvrChannel(2));
    auto wheel = [&](int delta) {
        QWheelEvent event(QPointF(50, 50), QPointF(view->viewport()->mapToGlobal(QPoint(50, 50))), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view->viewport(), &event);
    };
    wheel(120);
    EXPECT_EQ(view->m_nZoomLevel, 6);
    // Deltas of 240 and 60 leave the level at 6: they are neither split into steps nor added up.
    wheel(240);
    wheel(60);
    EXPECT_EQ(view->m_nZoomLevel, 6);
    const QPoint scroll = view->ScrollPosition();
    // Level 6 draws the picture at 1.2 times its size, so the pin at (150, 100) lies (180, 120)
    // from the picture's corner. Pin positions are relative to the viewport, hence the scroll
    // offset is taken off.
    EXPECT_EQ(pin->pos(), view->ImageRect().topLeft() - scroll + QPoint(180, 120));
    // Six steps up from 6 would reach 12 but stop at 10; twelve down from there would reach -2 but
    // stop at 1.
    for (int i = 0; i < 6; ++i) wheel(120);
    EXPECT_EQ(view->m_nZoomLevel, 10);
    for (int i = 0; i < 12; ++i) wheel(-120);
    EXPECT_EQ(view->m_nZoomLevel, 1);
    // Level 1 is a tenth of full size: 300 x 200 becomes 30 x 20, centred in 400 x 300 at ((400 -
    // 30) / 2, (300 - 20) / 2) = (185, 140). The pin's offset shrinks likewise to (15, 10).
    EXPECT_EQ(view->ImageRect(), QRect(185, 140, 30, 20));
    EXPECT_EQ(pin->pos(), QPoint(185 + 15, 140 + 10));
}

TEST_F(MapViewOperator, PinDialogPicksAnIconAndAColourAndShowsThePicker) {
    ShowMap({400, 300}, {300, 200});
    CMapPinCfg dialog(view->IconSet());
    dialog.m_strName = QStringLiteral("Lobby DVR Lobby 1");
    dialog.m_strChannel = dialog.m_strName;
    dialog.m_strIconPath = view->IconSet().IconPath(0);
    dialog.m_bEditable = true;
    dialog.show();
    ASSERT_TRUE(dialog.Picker());
    EXPECT_FALSE(dialog.Picker()->isVisible());
    ASSERT_EQ(dialog.Picker()->Cells().size(), 3u);
    EXPECT_EQ(dialog.Picker()->height(), 26);
    EXPECT_EQ(dialog.NameEdit()->maxLength(), 32);

    ASSERT_TRUE(Operator::Click(dialog.IconButton()));
    EXPECT_TRUE(dialog.Picker()->isVisible());
    // The picker's position is in screen coordinates, so the button's lower edge is mapped to the
    // screen before the two are compared.
    EXPECT_EQ(dialog.Picker()->pos().y(), dialog.IconButton()->mapToGlobal(QPoint(0, dialog.IconButton()->height())).y());

    // Screenshot: the dialog with its picker open, composed as the screen shows them.
    QImage shot(dialog.size() + QSize(0, 60), QImage::Format_RGB32);
    shot.fill(Qt::white);
    {
        // The picker is a window of its own and is missing from the dialog's grab, so it is drawn
        // separately at its place relative to the dialog. The enclosing block ends the painter
        // before the image is saved.
        QPainter p(&shot);
        p.drawPixmap(0, 0, dialog.grab());
        p.drawPixmap(dialog.mapFromGlobal(dialog.Picker()->pos()), dialog.Picker()->grab());
    }
    EXPECT_TRUE(shot.save(ScreenshotPath("emap_pin_dialog.png")));

    CMapPinStatic* third = dialog.Picker()->Cells()[2];
    ASSERT_TRUE(Operator::Click(third, {3, 3}));
    DeliverPosted();
    DeliverPosted();
    EXPECT_EQ(dialog.m_nIconIndex, 2);
    EXPECT_EQ(dialog.m_strIconPath, view->IconSet().IconPath(2));
    EXPECT_FALSE(dialog.Picker()->isVisible());

    // Stands in for the real colour dialog, and returning no value means cancelled. The chooser is
    // offered black, while the text colour is red and must still be red afterwards.
    CColorBtnDlg::SetColourChooser([](const QColor& initial, QWidget*) -> std::optional<QColor> {
        EXPECT_EQ(initial, QColor(0, 0, 0));
        return std::nullopt;
    });
    ASSERT_TRUE(Operator::Click(dialog.ColorButton()));
    EXPECT_EQ(dialog.m_textColor, RGBRef(255, 0, 0));
    CColorBtnDlg::SetColourChooser([](const QColor&, QWidget*) -> std::optional<QColor> { return QColor(10, 20, 30); });
    ASSERT_TRUE(Operator::Click(dialog.ColorButton()));
    // The chooser is set through a static function and would outlast this test, so it is cleared
    // again.
    CColorBtnDlg::SetColourChooser({});
    EXPECT_EQ(dialog.m_textColor, RGBRef(10, 20, 30));
    EXPECT_EQ(dialog.ColorButton()->GetColor(), RGBRef(10, 20, 30));
    dialog.reject();
}

TEST_F(MapViewOperator, ScreenshotOfTheMapWithPinsOneInItsAlarmLook) {
    ShowMap({480, 320}, {420, 280});
    PinOf(DvrChannel(2))->SetAlarm(true);
    QCoreApplication::processEvents();
    const QImage shot = view->grab().toImage();
    EXPECT_TRUE(shot.save(ScreenshotPath("emap_map_view.png")));
    // The picture shows through around the pins; the alarmed pin shows its red frame.
    CMapPin* alarmed = PinOf(DvrChannel(2));
    // Pin positions are relative to the viewport, but the grab covers the whole view, so points
    // are mapped from one to the other. Reading pixels at these coordinates relies on a device
    // pixel ratio of 1.
    const QPoint inFrame = view->viewport()->mapTo(view.get(), alarmed->pos() + QPoint(15, 15));
    EXPECT_EQ(shot.pixelColor(inFrame), QColor(Qt::red));
    CMapPin* normal = PinOf(DvrChannel(1));
    EXPECT_EQ(shot.pixelColor(view->viewport()->mapTo(view.get(), normal->pos() + QPoint(15, 15))), QColor(Qt::green));
    EXPECT_EQ(shot.pixelColor(view->viewport()->mapTo(view.get(), normal->pos() + QPoint(1, 1))), QColor(236, 240, 244));
}
