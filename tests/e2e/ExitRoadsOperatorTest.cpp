// Every road out of the running program ends the recordings before the program ends: the
// operator's exit, the restart after a password change or a language change, SIGTERM and SIGINT.
// A camera's channel records on its week-long plan with no window open; after each road the
// configuration database holds the recording's end row, written before the run's own end row,
// and FFmpeg reads the file as a whole one.
#include "common/MediaFileFacts.h"
#include "common/SimRtspProcess.h"
#include "common/WaitFor.h"
#include "devices/CIDevice.h"
#include "devices/DeviceKinds.h"
#include "devices/TDeviceCache.h"
#include "e2e/FirstStartDevice.h"
#include "e2e/OperatorSteps.h"
#include "e2e/ShownProgram.h"
#include "foundation/DbAccess.h"
#include "foundation/Recordset.h"
#include "foundation/TGlobal.h"
#include "platform/TerminationSignals.h"
#include "shell/devicelink/DeviceEventTexts.h"
#include "shell/dialogs/CDlgPath.h"
#include "shell/dialogs/TChangePswDlg.h"
#include "shell/startup/ProgramMain.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtWidgets/QComboBox>
#include <csignal>
#include <functional>
#include <unistd.h>

namespace {

using namespace Operator;

constexpr int kRecordingStoppedText = 60113;
constexpr int kRunEndedSubtype = 10002;

// The end row of the recording into the file, and the run's last end row, by their order of writing.
struct EndRows {
    int recordingEnded = 0;   // rows that say the recording into the file stopped
    qint64 recordingRow = -1;  // the first of them
    qint64 runEndedRow = -1;   // the last end row of a run
};

class ExitRoadsOperatorTest : public ShownProgramFixture {
protected:
    // The shipped shortcut keys, which open the password change.
    void SetUp() override {
        ShownProgramFixture::SetUp();
        ASSERT_TRUE(QFile::copy(QStringLiteral(VANTREL_SOURCE_DIR "/data/key"), dir.file("key")));
    }

    // The camera "Yard camera" with its channel "Gate" on schedule 2, which covers the whole week:
    // the 2 s scan records it with no window open. The first start enters it; later ones log in.
    void Start(bool firstStart) {
        g_bCloseWithoutConfirm = 0;  // as a new process finds it
        AppSeams seams = Seams();
        if (firstStart)
            EnterAtFirstRegistration(seams,
                                     {QStringLiteral("Yard"),
                                      {{"ServerName", "Yard camera"}, {"DevIP", "127.0.0.1"}, {"DevPort", rtsp.port()},
                                       {"HttpPort", 80}, {"nType", int(DEV_IPC)}, {"ChannelNum", 1},
                                       {"LoginName", "admin"}, {"LoginPsw", "admin"}},
                                      {{{"ChNo", 1}, {"ChName", "Gate"}, {"ChnLinkType", 3}, {"ProtocolType", 1},
                                        {"StreamType", 1}, {"RecScheduleID", 2}}}},
                                     [](const EnteredDeviceIds&) { ASSERT_TRUE(RecordWholeWeek(2)); });
        StartShown(seams);
    }

    // The file the channel records into once it has grown for a while; empty when it never did.
    QString GrowingRecordFile() {
        std::vector<CIDevice*> objects;
        g_pDeviceCache->GetAllDevices(0, objects);
        CIDevice* channel = nullptr;
        for (CIDevice* object : objects)
            if (object->IsChannel()) channel = object;
        if (!channel || !WaitFor([&] { return channel->IsRecordStreamRecording() != 0; }, 40000)) return {};
        const QString file = channel->GetRecordFileName();
        if (!WaitFor([&] { return QFileInfo(file).size() > 64 * 1024; }, 40000)) return {};
        return file;
    }

    // The frame's end as a signal brings it: sent from inside the running event loop, which then ends.
    void EndBySignal(int signalNumber) {
        TerminationSignals requests;
        EndRunOnRequest(requests, *app);
        QTimer::singleShot(0, [signalNumber] { ::kill(::getpid(), signalNumber); });
        QTimer watchdog;  // only a run that never ends meets it
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        watchdog.start(60000);
        EXPECT_EQ(app->RunMessageLoop(), 0);
    }

    // The password change dialog by its shortcut: the old password, the new one twice, OK.
    void ChangePassword() {
        ASSERT_TRUE(InDialog<TChangePswDlg>([&] { PressKeyIn(frame, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier); },
                                            [](TChangePswDlg& dialog) {
                                                ASSERT_TRUE(TypeInto(dialog.oldPasswordEdit(), QStringLiteral("x")));
                                                ASSERT_TRUE(TypeInto(dialog.newPasswordEdit(), QStringLiteral("y2")));
                                                ASSERT_TRUE(TypeInto(dialog.confirmEdit(), QStringLiteral("y2")));
                                                ASSERT_TRUE(Click(dialog.okButton()));
                                            }));
    }

    // Russian in the settings page's language list; the program's question is answered OK.
    void ChangeLanguage() {
        TDlgBottomTool& bar = view->TopBar();
        ASSERT_TRUE(Click(bar.Button(TopTool::kBasicConfig)));
        auto* page = qobject_cast<CDlgPath*>(bar.SettingsPage());
        ASSERT_TRUE(page);
        ASSERT_TRUE(WaitFor([&] { return page->isVisible(); }));
        ASSERT_TRUE(ChooseComboEntry(page->LanguageList(), page->LanguageList()->itemText(2)));
    }

    // stopped: the text that begins the row, in the language of the run that wrote it.
    EndRows ReadEndRows(const QString& file, const QString& stopped) {
        EndRows rows;
        EXPECT_TRUE(Database::Shared().Open(dir.file("SysConfig.mdb")));
        for (Recordset r = OpenRecordset(QStringLiteral("select ID, LogSubType, DETAIL from Log order by ID"));
             r.IsOpen() && !r.IsEOF(); r.MoveNext()) {
            const QString detail = r.Field("DETAIL").toString();
            if (detail.startsWith(stopped) && detail.contains(QFileInfo(file).fileName())) {
                if (rows.recordingEnded++ == 0) rows.recordingRow = r.Field("ID").toLongLong();
            }
            if (r.Field("LogSubType").toInt() == kRunEndedSubtype) rows.runEndedRow = r.Field("ID").toLongLong();
        }
        Database::Shared().Close();
        return rows;
    }

    SimRtspProcess rtsp{1, "admin", "admin", "640x360", "352x288"};
};

}  // namespace

TEST_F(ExitRoadsOperatorTest, EveryRoadOutWritesTheRecordingsEndRowAndLeavesItsFileWhole) {
    ASSERT_TRUE(rtsp.isReady());
    struct Road {
        const char* name;
        std::function<void()> end;  // ends the run; the application's last steps follow
        int restarts;
    };
    // The password change comes first, while the operator who registered (and knows the
    // password) is the one logged in; the language change comes last: the program speaks Russian
    // after it. Restarts count over the whole table.
    const Road roads[] = {
        {"a password change restarts", [&] { ChangePassword(); }, 1},
        {"the operator exits", [&] { ASSERT_TRUE(CloseWithTitleBar(frame)); }, 1},
        {"SIGTERM", [&] { EndBySignal(SIGTERM); }, 1},
        {"SIGINT", [&] { EndBySignal(SIGINT); }, 1},
        {"a language change restarts", [&] { ChangeLanguage(); }, 2},
    };
    bool first = true;
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        ASSERT_NO_FATAL_FAILURE(Start(first));
        first = false;
        ASSERT_TRUE(view);
        const QString file = GrowingRecordFile();
        ASSERT_FALSE(file.isEmpty()) << "the plan did not record";
        const QString stopped = EventText(kRecordingStoppedText);
        ASSERT_NO_FATAL_FAILURE(road.end());
        ASSERT_TRUE(WaitFor([&] { return frame->IsDestroyed(); })) << "the run did not end";
        Close();
        EXPECT_EQ(restarts, road.restarts);

        const EndRows rows = ReadEndRows(file, stopped);
        EXPECT_EQ(rows.recordingEnded, 1) << file.toStdString();
        EXPECT_LT(rows.recordingRow, rows.runEndedRow);
        const MediaFileFacts facts = ReadMediaFile(file);
        EXPECT_GT(facts.videoPackets, 10) << file.toStdString();
        EXPECT_GT(facts.seconds, 0) << file.toStdString();
        ClearEndedLoops();
    }
}
