#pragma once
// A configuration database with an installation loaded into the live tree (so the channels are
// registered), one map row, a small pin icon set in the program folder's skin, and a map view
// on a host that records what the view asks of the e-map panel.
#include "trees/TreeTestSupport.h"

#include "devices/CIDevice.h"
#include "emap/CMapPin.h"
#include "emap/CMapView.h"
#include "foundation/DbAccess.h"
#include "foundation/TextTable.h"
#include "platform/ProgramDir.h"
#include "trees/TVelTree.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <memory>
#include <vector>

class RecordingMapHost : public MapViewHost {
public:
    bool IsEditMode() const override { return editMode; }
    void AutoVideoPopup(CIDevice* channel) override { popups.push_back(channel); }
    void ShowMapVideo(int index) override { shown.push_back(index); }

    bool editMode = false;
    std::vector<CIDevice*> popups;
    std::vector<int> shown;
};

// An icon strip of three frames: green (normal), red (alarm), grey (unused).
inline QImage PinStrip(int frameWidth, int height) {
    QImage strip(frameWidth * 3, height, QImage::Format_ARGB32);
    strip.fill(Qt::transparent);
    QPainter p(&strip);
    const QColor looks[3] = {Qt::green, Qt::red, Qt::gray};
    for (int f = 0; f < 3; ++f) p.fillRect(QRect(f * frameWidth + 2, 2, frameWidth - 4, height - 4), looks[f]);
    return strip;
}

inline QString MapPinDir() { return GetProgramDir() + QStringLiteral("Skin/MapPin/"); }

inline void WriteText(const QString& path, const QByteArray& text) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// Three icons of 30 x 30 frames; new pins get the second, with green names.
inline void WriteIconSet() {
    QDir().mkpath(MapPinDir());
    for (const char* name : {"a.png", "b.png", "c.png"})
        ASSERT_TRUE(PinStrip(30, 30).save(MapPinDir() + QLatin1String(name)));
    WriteText(MapPinDir() + QStringLiteral("MapPinCfg.xml"),
              "<MapPin count=\"3\" defaultSel=\"2\" defaultColor=\"#00ff00\">"
              "<Pin name=\"a.png\"/><Pin name=\"b.png\"/><Pin name=\"c.png\"/></MapPin>");
}

// A site plan: a light floor with a grid, so screenshots show where pins lie.
inline QString WritePlan(const QString& name, QSize size) {
    QImage plan(size, QImage::Format_RGB32);
    plan.fill(QColor(236, 240, 244));
    QPainter p(&plan);
    p.setPen(QColor(160, 170, 185));
    for (int x = 0; x < size.width(); x += 50) p.drawLine(x, 0, x, size.height());
    for (int y = 0; y < size.height(); y += 50) p.drawLine(0, y, size.width(), y);
    p.end();
    const QString path = GetProgramDir() + name;
    QDir().mkpath(QFileInfo(path).path());
    EXPECT_TRUE(plan.save(path));
    return path;
}

inline int InsertPin(int mapId, QPoint at, int channelId, const QString& name, int icon = 0,
                     const QString& colour = QStringLiteral("#0000ff")) {
    return InsertRow("insert into MapPinMng (MapID, PinX, PinY, ChannelID, DevID, PinName, IcoIndex, TextRgb)"
                     " values (?,?,?,?,?,?,?,?)",
                     {mapId, at.x(), at.y(), channelId, 0, name, icon, colour});
}

// Every pin row, one line each: map, position, channel, device, name, icon, colour.
inline QStringList PinRows() {
    QStringList out;
    Recordset rows = OpenRecordset(QStringLiteral("select * from MapPinMng order by PinID"));
    for (; !rows.IsEOF(); rows.MoveNext()) {
        QStringList fields;
        for (const char* column : {"MapID", "PinX", "PinY", "ChannelID", "DevID", "PinName", "IcoIndex", "TextRgb"})
            fields << VariantToString(rows.Field(QLatin1String(column)));
        out << fields.join(QLatin1Char('|'));
    }
    return out;
}

class EmapDbTest : public TreeDbTest {
protected:
    void SetUp() override {
        TreeDbTest::SetUp();
        // The shipped texts, so a message is told from another by its text.
        ASSERT_TRUE(QFile::copy(SourceDataFile("LanTable.xml"), programDir.file("LanTable.xml")));
        g_UiTextTable.Load();
        ids = InsertInstallation();
        mapId = InsertRow("insert into MapMng (MapName, ParentMapID, MapPath, DefaultMap) values (?,?,?,?)",
                          {"Ground floor", 0, "", "FALSE"});
        WriteIconSet();
    }
    void TearDown() override {
        view.reset();
        tree.reset();
        TreeDbTest::TearDown();
    }

    // The live tree registers the installation's objects (and reads existing pins' ids).
    void LoadTree() {
        tree = std::make_unique<TVelTree>();
        ASSERT_TRUE(tree->InitTree());
    }
    CIDevice* DvrChannel(int number) { return m_cache->FindChannel(ids.firstDvrChannel + number - 1); }

    // A view of the given client size showing a plan of the given size.
    void ShowMap(QSize client, QSize plan, int shownMapId = 0) {
        view = std::make_unique<CMapView>();
        view->SetHost(&host);
        view->resize(client + 2 * QSize(view->frameWidth(), view->frameWidth()));  // the border
        view->show();
        view->LoadPinIconSet();
        view->OnInitialUpdate();
        view->m_strMapID = QString::number(shownMapId ? shownMapId : mapId);
        ASSERT_TRUE(view->ShowMap(view->m_strMapID, WritePlan(QStringLiteral("plan.png"), plan)));
    }

    CMapPin* PinOf(CIDevice* channel) { return view->FindPinByChannel(channel); }

    InstallationIds ids;
    int mapId = 0;
    RecordingMapHost host;
    std::unique_ptr<TVelTree> tree;
    std::unique_ptr<CMapView> view;
};
