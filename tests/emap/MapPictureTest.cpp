// A picture chosen for a map is read with a cap and must decode before anything is stored: the
// check as a table of files, and the map picture dialog refusing each with its reason while the
// table, the map folder, the tree and the map on show stay as they were.
#include "MapPanelFixture.h"

#include "common/ReadOnlyPath.h"
#include "common/SmallDisk.h"

#include "Style/CPicture.h"
#include "emap/MapFiles.h"
#include "emap/MapPicture.h"
#include "foundation/TextTable.h"

#include <QtCore/QBuffer>
#include <QtCore/QDataStream>
#include <QtCore/QFileInfo>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>
#include <gtest/gtest.h>

namespace {

// A BMP header (no pixels) that claims the given size, 24 bits a pixel.
QByteArray BmpHeader(qint32 width, qint32 height) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("BM", 2);
    out << quint32(54) << quint32(0) << quint32(54);                       // file size, reserved, pixel offset
    out << quint32(40) << width << height << quint16(1) << quint16(24);     // info header
    out << quint32(0) << quint32(0) << qint32(2835) << qint32(2835) << quint32(0) << quint32(0);
    return bytes;
}

QByteArray Jpeg(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(90, 140, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes;
}

QString WriteFile(const QString& name, const QByteArray& bytes, qint64 sparseSize = 0) {
    const QString path = GetProgramDir() + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return QString();
    file.write(bytes);
    if (sparseSize) file.resize(sparseSize);
    return path;
}

struct BadPicture {
    const char* what;
    QByteArray bytes;
    qint64 sparseSize;
    MapPictureFault fault;
};

std::vector<BadPicture> BadPictures() {
    QByteArray corrupt = Jpeg({64, 48});
    for (int i = 20; i < corrupt.size(); ++i) corrupt[i] = char(i * 7);  // past the markers, noise
    return {
        {"corrupt.jpg", corrupt, 0, MapPictureFault::NotAPicture},
        {"empty.jpg", QByteArray(), 0, MapPictureFault::NotAPicture},
        {"text.jpg", QByteArray("<html>not a picture</html>"), 0, MapPictureFault::NotAPicture},
        {"huge.jpg", Jpeg({64, 48}), CPicture::kMaxFileBytes + 1, MapPictureFault::FileTooLarge},
        {"wide.bmp", BmpHeader(CPicture::kMaxSide + 1, 1), 0, MapPictureFault::TooManyPixels},
        {"square.bmp", BmpHeader(9000, 9000), 0, MapPictureFault::TooManyPixels},
    };
}

}  // namespace

class MapPicture : public MapPanel {
protected:
    // The panel in edit mode, showing the default map "Hall".
    void OpenPanelOnHall() {
        plan = WritePlan("MAP/site.png", {300, 200});
        shown = InsertMap("Hall", -1, plan, "TRUE");
        OpenPanel();
        ASSERT_EQ(panel->MapView()->m_strMapID, QString::number(shown));
        EnterEditMode();
    }
    // The add item of the root's menu, and what the dialog then does.
    void AddMap(const std::function<void(CMapConfigDlg&)>& inDialog) {
        EXPECT_TRUE(Operator::InDialog<CMapConfigDlg>([&] { ChooseOnMapItem(panel->MapTree()->topLevelItem(0), 10117); },
                                                      inDialog));
    }
    // Nothing stored, and the map on show unchanged.
    void ExpectNothingChanged() {
        EXPECT_EQ(GetRecordCount("select * from MapMng"), 2);  // "Ground floor" and "Hall"
        EXPECT_EQ(QDir(MapFolder()).entryList(QDir::Files), QStringList{"site.png"});  // only the shown map's
        EXPECT_EQ(panel->MapTree()->topLevelItem(0)->childCount(), 1);
        EXPECT_EQ(panel->MapView()->m_strMapID, QString::number(shown));
        EXPECT_EQ(panel->MapView()->PicturePath(), plan);
    }

    QString plan;
    int shown = 0;
};

TEST_F(MapPicture, ReadingJudgesSizeAndDataBeforeDecoding) {
    for (const BadPicture& bad : BadPictures()) {
        const MapPictureFile read = ReadMapPicture(WriteFile(QLatin1String(bad.what), bad.bytes, bad.sparseSize));
        EXPECT_EQ(int(read.fault), int(bad.fault)) << bad.what;
        EXPECT_TRUE(read.bytes.isEmpty()) << bad.what;
        EXPECT_NE(MapPictureFaultText(read.fault), 0) << bad.what;
    }
    EXPECT_EQ(int(ReadMapPicture(GetProgramDir() + "missing.jpg").fault), int(MapPictureFault::Unreadable));
    // At the cap exactly, and at the largest side, a picture is taken whole.
    const QByteArray good = Jpeg({CPicture::kMaxSide, 8});
    const MapPictureFile read = ReadMapPicture(WriteFile("good.jpg", good));
    EXPECT_EQ(int(read.fault), int(MapPictureFault::None));
    EXPECT_EQ(read.bytes, good);
    EXPECT_EQ(int(CheckMapPictureBytes(good + QByteArray(CPicture::kMaxFileBytes - good.size(), '\0'))),
              int(MapPictureFault::None));
}

// Each bad file, chosen through the add dialog of the panel's menu: the choice is refused with its
// reason, OK then asks for a picture, and Cancel leaves everything as it was.
TEST_F(MapPicture, TheMapDialogRefusesABadPictureWithItsReasonAndNothingChanges) {
    OpenPanelOnHall();
    for (const BadPicture& bad : BadPictures()) {
        const QString chosen = WriteFile(QLatin1String(bad.what), bad.bytes, bad.sparseSize);
        CMapConfigDlg::SetFileChooser([&](const QString&, const QString&, QWidget*) { return chosen; });
        boxes.clear();
        QString pathShown = QStringLiteral("unset");
        AddMap([&](CMapConfigDlg& dialog) {
            Operator::Click(dialog.BrowseButton());
            pathShown = dialog.PathEdit()->text();
            Operator::Click(dialog.OkButton());
            Operator::Click(dialog.CancelButton());
        });
        EXPECT_EQ(boxes, QStringList({GetLangText(MapPictureFaultText(bad.fault)), GetLangText(10121)})) << bad.what;
        EXPECT_TRUE(pathShown.isEmpty()) << bad.what;
    }
    ExpectNothingChanged();
}

// A picture that stops loading after it was chosen (replaced, cut short) is refused at OK: no
// copy, no row, no tree item, and the map on show keeps its identifier and its picture.
TEST_F(MapPicture, APictureSpoiledAfterTheChoiceIsRefusedAtOk) {
    OpenPanelOnHall();
    const QString chosen = WriteFile("yard.jpg", Jpeg({200, 100}));
    CMapConfigDlg::SetFileChooser([&](const QString&, const QString&, QWidget*) { return chosen; });
    AddMap([&](CMapConfigDlg& dialog) {
        Operator::Click(dialog.BrowseButton());
        WriteFile("yard.jpg", QByteArray("\xFF\xD8\xFF\xE0 cut", 8));
        Operator::Click(dialog.OkButton());
        EXPECT_TRUE(dialog.isVisible());  // still open: the operator may choose again
        Operator::Click(dialog.CancelButton());
    });
    EXPECT_EQ(boxes, QStringList({GetLangText(MapPictureFaultText(MapPictureFault::NotAPicture))}));
    ExpectNothingChanged();
}

// A picture the disk does not take, when a map is added or modified: told with the picture's
// name and the cause, no row points at it, no empty or cut copy is left, and the map on show stays.
TEST_F(MapPicture, APictureTheDiskDoesNotTakeIsToldAndNoMapPointsAtIt) {
    OpenPanelOnHall();
    const QString chosen = WriteFile("yard.jpg", Jpeg({400, 300}));
    CMapConfigDlg::SetFileChooser([&](const QString&, const QString&, QWidget*) { return chosen; });
    CMapConfigDlg::SetTickSource([] { return qint64(42); });
    QFile shownFile(plan);
    ASSERT_TRUE(shownFile.open(QIODevice::ReadOnly));
    const QByteArray shownPicture = shownFile.readAll();
    const QString copy = QDir::toNativeSeparators(MapFolder() + "yard_42.jpg");
    const struct {
        const char* what;
        int cause;
        int menuItem;  // add a map below the root, or modify the one on show
    } cases[] = {{"full disk, add", 12480, 10117}, {"read-only disk, add", 12482, 10117}, {"full disk, modify", 12480, 10213}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SmallDisk disk(MapFolder(), "256k");
        if (!disk.mounted()) GTEST_SKIP() << "mounting a small file system needs root";
        QFile picture(plan);  // the map on show keeps its picture on the small disk
        ASSERT_TRUE(picture.open(QIODevice::WriteOnly) && picture.write(shownPicture) == shownPicture.size());
        picture.close();
        std::unique_ptr<ReadOnlyPath> readOnly;
        if (c.cause == 12480) {
            ASSERT_TRUE(disk.fill());
        } else {
            readOnly = std::make_unique<ReadOnlyPath>(MapFolder());
            ASSERT_TRUE(readOnly->refused());
        }
        boxes.clear();
        QTreeWidgetItem* item = c.menuItem == 10117 ? panel->MapTree()->topLevelItem(0) : MapItem("Hall");
        EXPECT_TRUE(Operator::InDialog<CMapConfigDlg>([&] { ChooseOnMapItem(item, c.menuItem); },
                                                      [&](CMapConfigDlg& dialog) {
                                                          Operator::Click(dialog.BrowseButton());
                                                          Operator::Click(dialog.OkButton());
                                                          EXPECT_TRUE(dialog.isVisible());
                                                          Operator::Click(dialog.CancelButton());
                                                      }));
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_EQ(boxes[0], GetLangText(12485).arg(copy) + ' ' +
                                GetLangText(c.cause).arg(QDir::toNativeSeparators(QDir::cleanPath(MapFolder()))));
        EXPECT_EQ(GetFieldWhere("MapMng", "MapPath", "MapID", shown), plan);
        EXPECT_EQ(QDir(MapFolder()).entryList(QDir::Files | QDir::Hidden), (c.cause == 12480 ? QStringList{".filler", "site.png"}
                                                                                           : QStringList{"site.png"}));
        EXPECT_EQ(GetRecordCount("select * from MapMng"), 2);
        EXPECT_EQ(panel->MapView()->m_strMapID, QString::number(shown));
    }
}
