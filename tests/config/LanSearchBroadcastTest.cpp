// The LAN search with its shipped defaults (limited broadcast to port 6789 from every interface)
// on a real network, without root: the test re-runs itself inside a user and network namespace of
// its own, where a veth pair carries addresses that exist nowhere else, so its broadcasts reach
// no one outside. One simulated device answers to the sender, one to the broadcast address.
#include "PageTestSupport.h"

#include "Style/CSortListCtrl.h"
#include "common/SimDeviceProcess.h"
#include "common/WaitFor.h"
#include "config/TServerScanfDlg.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtWidgets/QPushButton>

#include <net/if.h>

namespace {

constexpr const char* kInsideVariable = "VANTREL_LAN_NAMESPACE";

// Interfaces of the namespace: lo, and the pair v0 (10.77.0.1) and v1 (10.77.0.2). The default
// route lets the responder's own broadcasts leave without naming an interface.
const char* const kNetworkSetup =
    "ip link set lo up && ip link add v0 type veth peer name v1 && ip addr add 10.77.0.1/24 dev v0 && "
    "ip addr add 10.77.0.2/24 dev v1 && ip link set v0 up && ip link set v1 up && ip route add default dev v0";

// A namespace of our own has nothing but its loopback yet; anything else is a real network
// that the setup below must never touch (say, the variable set by hand and run as root).
bool OnlyLoopbackExists() {
    struct if_nameindex* interfaces = if_nameindex();
    QStringList names;
    for (struct if_nameindex* i = interfaces; i && i->if_index != 0; ++i) names << QLatin1String(i->if_name);
    if (interfaces) if_freenameindex(interfaces);
    return names == QStringList{QStringLiteral("lo")};
}

QString CurrentTestName() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return QStringLiteral("%1.%2").arg(QLatin1String(info->test_suite_name()), QLatin1String(info->name()));
}

// Runs a shell command; its output when it fails, empty when it succeeded.
QString RunShell(const QString& command) {
    QProcess shell;
    shell.setProcessChannelMode(QProcess::MergedChannels);
    shell.start(QStringLiteral("sh"), {QStringLiteral("-c"), command});
    if (!shell.waitForFinished(20000)) return QStringLiteral("no end: ") + command;
    const QString output = QString::fromLocal8Bit(shell.readAll());
    return shell.exitStatus() == QProcess::NormalExit && shell.exitCode() == 0 ? QString() : output + command;
}

class LanSearchBroadcast : public PageTest {
protected:
    static bool Inside() { return qEnvironmentVariableIsSet(kInsideVariable); }

    // Outside: the same test in a new user and network namespace. Skipped, with the reason,
    // where the tools are missing or the kernel refuses unprivileged namespaces.
    void RunInsideNamespace() {
        for (const char* tool : {"unshare", "ip"})
            if (QStandardPaths::findExecutable(QLatin1String(tool), {"/usr/sbin", "/sbin", "/usr/bin", "/bin"}).isEmpty())
                GTEST_SKIP() << tool << " is not installed (util-linux, iproute2)";
        QProcess child;
        child.setProcessChannelMode(QProcess::MergedChannels);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QLatin1String(kInsideVariable), QStringLiteral("1"));
        environment.insert(QStringLiteral("PATH"), environment.value(QStringLiteral("PATH")) + ":/usr/sbin:/sbin");
        child.setProcessEnvironment(environment);
        child.start(QStringLiteral("unshare"), {QStringLiteral("-rn"), QCoreApplication::applicationFilePath(),
                                               QStringLiteral("--gtest_filter=") + CurrentTestName()});
        ASSERT_TRUE(child.waitForFinished(120000));
        const QString output = QString::fromLocal8Bit(child.readAll());
        // unshare itself refusing (user namespaces off, seccomp) is the machine's limit, not a fault.
        if (!output.contains(QLatin1String("[ RUN      ]")) && output.startsWith(QLatin1String("unshare:")))
            GTEST_SKIP() << "no user and network namespace here: " << output.trimmed().toStdString();
        if (output.contains(QLatin1String("[  SKIPPED ]")))
            GTEST_SKIP() << "inside the namespace: " << output.section(QLatin1String("Skipped"), 1).trimmed().left(300).toStdString();
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
        EXPECT_TRUE(output.contains(QLatin1String("[  PASSED  ] 1 test"))) << output.toStdString();
    }
};

}  // namespace

TEST_F(LanSearchBroadcast, DefaultsReachDevicesAnsweringByUnicastAndByBroadcast) {
    if (!Inside()) return RunInsideNamespace();
    ASSERT_TRUE(OnlyLoopbackExists()) << kInsideVariable << " is set outside a fresh network namespace";
    if (const QString failed = RunShell(QLatin1String(kNetworkSetup)); !failed.isEmpty())
        GTEST_SKIP() << "cannot make the namespace's interfaces: " << failed.toStdString();

    SimDeviceProcess sim;
    ASSERT_TRUE(sim.start({QStringLiteral("name=uni,lan=A,lanip=10.77.0.11"),
                           QStringLiteral("name=bro,kind=nvr,channels=4,lan=C,lanclass=700,lanip=10.77.0.12,lansend=broadcast")},
                          {QStringLiteral("--lan"), QStringLiteral("0.0.0.0:6789")}))
        << sim.errorString().toStdString();

    const LanSearchSetting defaults;
    ASSERT_EQ(defaults.destination, 0xFFFFFFFFu);
    ASSERT_EQ(defaults.port, 6789);
    TServerScanfDlg dialog(nullptr, defaults);
    dialog.show();
    dialog.SearchButton()->click();
    EXPECT_EQ(dialog.SocketPorts().size(), 2u) << "one socket per interface, loopback left out";
    CSortListCtrl* list = dialog.List();
    EXPECT_TRUE(WaitFor([&] { return list->topLevelItemCount() >= 2; }, 10000));
    WaitFor([] { return false; }, 500);  // late copies would show as extra rows or requests
    QStringList rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i) rows << list->topLevelItem(i)->text(3);
    rows.sort();
    EXPECT_EQ(rows, QStringList({"10.77.0.11", "10.77.0.12"}));

    // Each request once from each interface, carrying that interface's address.
    QStringList requests;
    for (const QJsonValue& value : QJsonDocument::fromJson(sim.get("uni", "/sim/lan/requests")).array()) {
        const QJsonObject request = value.toObject();
        requests << request.value("form").toString() + " " + request.value("sender").toString() + " " +
                        request.value("source").toString().section(':', 0, 0);
    }
    requests.sort();
    EXPECT_EQ(requests, QStringList({"A 10.77.0.1 10.77.0.1", "A 10.77.0.2 10.77.0.2", "B 10.77.0.1 10.77.0.1",
                                     "B 10.77.0.2 10.77.0.2", "C 10.77.0.1 10.77.0.1", "C 10.77.0.2 10.77.0.2"}));
}
