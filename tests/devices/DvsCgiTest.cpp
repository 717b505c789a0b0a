// A DVR's questions about its channels, asked of a simulated NVR over its CGI pages.
#include "common/SimDeviceProcess.h"
#include "common/TempDir.h"
#include "devices/CChannel.h"
#include "devices/CDVS.h"
#include "foundation/MyMessageBox.h"
#include "foundation/TextTable.h"

#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <gtest/gtest.h>

namespace {

// One simulated NVR process serves the whole suite, while each test gets its own CDVS, channels
// and list of message boxes. The simulator's mode and request log therefore outlive a test, and
// SetUp has to reset both before the device object is built.
class DvsCgiTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        sim = new SimDeviceProcess;
        // The simulator numbers its channels from 1 and the tests count from 0, so ch2.ip belongs
        // to channels[1] and ch3.ip to channels[2]. The first channel gets no address here.
        ASSERT_TRUE(sim->start({"name=nvr1,kind=nvr,channels=4,user=admin,password=secret,"
                                "ch2.ip=127.0.0.5,ch3.ip=127.0.0.6"}))
            << sim->errorString().toStdString();
    }
    static void TearDownTestSuite() {
        delete sim;
        sim = nullptr;
    }

    void SetUp() override {
        sim->setMode("nvr1", "normal");
        // Passing true empties the request log, so the counts in a test cover only its own
        // traffic.
        sim->requests("nvr1", true);
        DeviceRecord record;
        record.DevIP = "127.0.0.1";
        record.HttpPort = sim->httpPort("nvr1");
        record.LoginName = "admin";
        record.LoginPsw = "secret";
        dvs = std::make_unique<CDVS>(record);
        for (CChannel& channel : channels) {
            channel.SetParent(dvs.get());
            dvs->AddChannel(&channel, -1);
        }
        // Records each message and answers OK at once, so a test can count the boxes. The lambda
        // holds this, which is why TearDown must remove it before the fixture is destroyed.
        MyMessageBox::SetAnswerFunction([this](const QString& message, const QString&, unsigned) {
            boxes << message;
            return IDOK;
        });
    }
    void TearDown() override { MyMessageBox::SetAnswerFunction({}); }

    // The request lines the device received, e.g. "GET /ini.htm HTTP/1.1".
    QStringList RequestLines() {
        QStringList lines;
        for (const QJsonValue& entry : sim->requests("nvr1")) lines << entry.toObject().value("request").toString();
        return lines;
    }

    static SimDeviceProcess* sim;
    std::unique_ptr<CDVS> dvs;
    CChannel channels[4];
    QStringList boxes;
};

SimDeviceProcess* DvsCgiTest::sim = nullptr;

}  // namespace

TEST_F(DvsCgiTest, OpenChannelSelectsTheChannelAndTakesItsAddress) {
    EXPECT_EQ(dvs->OpenChannel(2), 0);
    EXPECT_EQ(channels[2].GetParam()->DevIP, "127.0.0.6");  // the address alone, without "name=" or line break
    EXPECT_TRUE(boxes.isEmpty());
    const QStringList lines = RequestLines();
    // The order matters: a probe of the start page, then the channel selection, then the address
    // query, which carries no channel number itself.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].contains("/ini.htm"));
    EXPECT_TRUE(lines[1].contains("/vb.htm?videocodec=0&getchannelnum=2"));
    EXPECT_TRUE(lines[2].contains("/vb.htm?videocodec=0&getchandeviceip"));
    for (const QJsonValue& entry : sim->requests("nvr1")) EXPECT_TRUE(entry.toObject().value("authorized").toBool());
}

TEST_F(DvsCgiTest, SingleQueriesReportSuccessOnlyForAnAcceptedAnswer) {
    EXPECT_EQ(dvs->CheckHttp(), 0);
    EXPECT_EQ(dvs->GetChannelCount(1), 0);
    EXPECT_EQ(dvs->GetChannelDeviceIP(1), 0);
    EXPECT_EQ(channels[1].GetParam()->DevIP, "127.0.0.5");
    EXPECT_EQ(dvs->GetChannelCount(9), -1);    // the NVR refuses a channel it does not have
    EXPECT_EQ(dvs->GetChannelDeviceIP(9), -1);  // no table slot: nothing is asked
    for (const char* mode : {"401", "no200"}) {
        sim->setMode("nvr1", mode);
        EXPECT_EQ(dvs->CheckHttp(), -1) << mode;
        EXPECT_EQ(dvs->GetChannelDeviceIP(0), -1) << mode;
    }
    // Channel 0 was queried only in the two failing modes, so a refused answer must leave its
    // address untouched.
    EXPECT_EQ(channels[0].GetParam()->DevIP, QString());

    // An address that would change the server or page asked is never sent.
    sim->setMode("nvr1", "normal");
    // Drops the requests logged above, so the final check sees only what the bad addresses cause.
    sim->requests("nvr1", true);
    for (const char* address : {"127.0.0.1/x?", "admin@127.0.0.1", "127.0.0.1 ", ""}) {
        dvs->SetIP(address);
        EXPECT_EQ(dvs->CheckHttp(), -1) << address;
    }
    EXPECT_TRUE(RequestLines().isEmpty());
}

TEST_F(DvsCgiTest, WrongPasswordOrNoDeviceTellsTheOperatorOnce) {
    TempProgramDir programDir;
    // The text table must be in place and loaded before the box text can be compared with it.
    ASSERT_TRUE(QFile::copy(QStringLiteral(VANTREL_SOURCE_DIR "/data/LanTable.xml"), programDir.file("LanTable.xml")));
    g_UiTextTable.Load();

    dvs->SetPassword("wrong");
    EXPECT_EQ(dvs->OpenChannel(16), -1);  // past the table: refused before any request
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_EQ(dvs->OpenChannel(0), -1);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0], GetLangText(11204));
    // Two empty strings would also pass the comparison above.
    EXPECT_FALSE(boxes[0].isEmpty());
    EXPECT_EQ(RequestLines().size(), 1);  // only the probe

    // With the right password back, only the dead port can make the next open fail.
    dvs->SetPassword("secret");
    dvs->SetHttpPort(1);  // nothing listens there
    EXPECT_EQ(dvs->OpenChannel(0), -1);
    // The count runs on from the first failure: one box for the password, one for the port.
    EXPECT_EQ(boxes.size(), 2);
}
