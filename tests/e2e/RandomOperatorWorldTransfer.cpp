// The random operator's step on the device's transfer server: the camera reached through the
// relay the installation holds, and direct again. The relay is a proxy of one upstream per
// connection, so the camera's simulator still counts every stream the program holds; what the
// relay adds is where those streams come from.
#include "e2e/RandomOperatorWorld.h"

#include "common/WaitFor.h"
#include "e2e/OperatorSteps.h"
#include "foundation/DbAccess.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtWidgets/QComboBox>

using namespace Operator;

namespace {

constexpr int kSettleMs = 40000;
const QString kRelayName = QStringLiteral("Relay");

}  // namespace

void RandomOperatorWorld::WriteTransferServer() {
    const int relayPort = m_transfer.transferStreamPort("vtdu"), webPort = m_transfer.httpPort("vtdu");
    ASSERT_GT(relayPort, 0);
    ASSERT_GT(ExecuteInsert(QStringLiteral("insert into StreamSvrMng (SvrName, SvrIP, svrPort, svrWebPort) values (?,?,?,?)"),
                            {kRelayName, QStringLiteral("127.0.0.1"), relayPort, webPort}),
              0);
}

int RandomOperatorWorld::Relayed() {
    const QByteArray state = UiBlockProbe::Aside([&] { return m_transfer.get("vtdu", "/sim/transfer"); });
    return int(QJsonDocument::fromJson(state).object().value("relayed").toArray().size());
}

void RandomOperatorWorld::ChooseTransferServer(bool relay) {
    const QStringList growingBefore = m_before.Recording() && m_before.cameraUp ? Look().growing : QStringList();
    const std::pair<int, int> playsBefore = Plays();
    const int relayedBefore = Relayed();
    SaveDevicePage([&](const TServerInfoDlg::Fields& page) {
        QComboBox* servers = page.transferServer;
        ASSERT_EQ(servers->count(), 2) << "the transfer servers offered are not \"direct\" and the relay";
        // The page shows the server the device is reached through now.
        ASSERT_EQ(servers->currentText() == kRelayName, !relay) << servers->currentText().toStdString();
        ASSERT_TRUE(ChooseComboEntry(servers, relay ? kRelayName : servers->itemText(0)));
    });
    ExpectStreamsReopened(playsBefore, growingBefore);
    if (relay) {
        const std::pair<int, int> held = m_before.Clients();
        int relayed = 0;
        EXPECT_TRUE(WaitFor([&] { return (relayed = Relayed()) >= relayedBefore + held.first + held.second; }, kSettleMs))
            << "the relay carried " << relayed - relayedBefore << " connections for " << held.first + held.second
            << " streams held";
    }
    // The looks after the step start from here: the switch itself opened streams either way.
    m_relayedSeen = Relayed();
    m_playsSeen = Plays();
    if (m_playsSeen.first < 0 || m_playsSeen.second < 0) m_playsSeen = {0, 0};
}

void RandomOperatorWorld::CheckRelay(const OperatorModel& model, const std::string& step) {
    const int relayed = Relayed();
    // The RTSP server counts PLAYs from its start: while it is off it answers nothing, and it
    // counts from naught once on again.
    std::pair<int, int> plays = Plays();
    if (plays.first < 0 || plays.second < 0) plays = {0, 0};
    const int newPlays = plays.first + plays.second - m_playsSeen.first - m_playsSeen.second;
    if (model.relayed) {
        // One connection a stream: a stream that played came through a connection of its own.
        EXPECT_GE(relayed - m_relayedSeen, newPlays) << step << ": " << newPlays << " streams played since the last look, "
                                                    << relayed - m_relayedSeen << " through the relay";
    } else {
        EXPECT_EQ(relayed, m_relayedSeen) << step << ": the relay carried " << relayed - m_relayedSeen
                                          << " connections to a device reached direct";
    }
    m_relayedSeen = relayed;
    m_playsSeen = plays;
}
