// The device list export over a real configuration database, against golden texts.
#include "DeviceListExportFixture.h"
#include "platform/RegistryFile.h"
#include "shell/http/DeviceListExport.h"

namespace {

class DeviceListExportTest : public DbTest {
protected:
    void SetUp() override {
        // The base set-up runs first because the rows are inserted into the database it prepares.
        // Every test therefore starts from the same rows, and tests that change or delete some
        // don't affect the others.
        DbTest::SetUp();
        ids = InsertExportFixture();
    }

    // Uses default-constructed settings instead of Load(), so a login stored in the registry can't
    // change the golden texts. Each call builds its own exporter, so no state carries over between
    // two exports in one test.
    std::string ExportOf(const std::string& user) const { return DeviceListExport(DeviceListExportSettings()).Export(user); }

    ExportFixtureIds ids;
};

TEST_F(DeviceListExportTest, LevelOneUserGetsEverythingAsGolden) {
    EXPECT_EQ(QByteArray::fromStdString(ExportOf("admin")), ReadGolden("export_admin.txt"));
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
}

TEST_F(DeviceListExportTest, AssignedUserGetsAreaDeviceAndItsChannelsAsGolden) {
    EXPECT_EQ(QByteArray::fromStdString(ExportOf("guard")), ReadGolden("export_guard.txt"));
}

TEST_F(DeviceListExportTest, NothingForUnknownUsersUsersWithoutAreasOrWithoutAreaRows) {
    EXPECT_EQ(ExportOf("stranger"), "");
    EXPECT_EQ(ExportOf("ADMIN"), "");  // names match exactly
    EXPECT_EQ(ExportOf("night"), "");  // device rows but no area row
    // This comes last because an empty area table makes every export empty, which would let the
    // three expectations above pass for the wrong reason.
    ExecuteSQL(QStringLiteral("delete from AreaMng"));
    EXPECT_EQ(ExportOf("admin"), "");  // no areas: nothing, even with devices
}

TEST_F(DeviceListExportTest, NamesWithQuotesAreLookedUpAsNames) {
    // This whole string is a stored user name whose export equals the admin one. The name on the
    // next line is not stored, so it must give nothing; spliced into the SQL text it would turn
    // into a condition that is true for every row.
    EXPECT_EQ(QByteArray::fromStdString(ExportOf("O'Brien\" OR 1=1 --")), ReadGolden("export_admin.txt"));
    EXPECT_EQ(ExportOf("x' OR '1'='1"), "");
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(DeviceListExportTest, LineBreaksInStoredValuesNeverStartLinesOfTheirOwn) {
    // The values are bound to placeholders, so the break characters reach the tables unchanged.
    // Between them the updates cover a CR LF pair, a lone CR, an LF followed by a tab, and a break
    // at the very end of a value.
    ASSERT_TRUE(ExecuteSQL(QStringLiteral("update DevMng set ServerName=?, LoginName=? where DevID=?"),
                           {"Annex NVR\r\nhost=6.6.6.6\r\n<node99>", "op\ruser=root", ids.nvr}));
    ASSERT_TRUE(ExecuteSQL(QStringLiteral("update AreaMng set AreaName=? where AreaID=?"), {"Annex\n\tB", ids.annex}));
    ASSERT_TRUE(ExecuteSQL(QStringLiteral("update ChannelMng set ChName=? where DevID=? and ChNo=2"),
                           {"Annex 2\r\n", ids.nvr}));
    EXPECT_EQ(QByteArray::fromStdString(ExportOf("guard")), ReadGolden("export_guard_line_breaks.txt"));
}

TEST_F(DeviceListExportTest, NumbersContinueFromTheCallersCounter) {
    int counter = 41;
    std::string text = "kept";
    DeviceListExport(DeviceListExportSettings()).ExportDeviceTree(&counter, "guard", &text);
    // Searching backwards from position 0 can only match at the start, so this is a prefix test.
    // It shows that the export appends to the caller's text and that the first node takes the
    // counter's value before it is raised.
    EXPECT_EQ(text.rfind("kept<node41>\r\ntype-id=32-", 0), 0u);
    EXPECT_EQ(counter, 41 + 4);  // one area, one device, two channels
}

TEST_F(DeviceListExportTest, TransferLoginComesFromTheSettings) {
    // The defaults have to be checked before the registry is written, since a later Load() picks
    // up the stored values.
    EXPECT_EQ(DeviceListExportSettings::Load().transferUser, "admin");
    EXPECT_EQ(DeviceListExportSettings::Load().transferPassword, "tivon");
    RegistryFile registry;
    ASSERT_TRUE(registry.WriteString(kTransferLoginRegistryKey, QStringLiteral("UserName"), QStringLiteral("relay")));
    ASSERT_TRUE(registry.WriteString(kTransferLoginRegistryKey, QStringLiteral("Password"), QStringLiteral("s3cret")));
    const std::string text = DeviceListExport(DeviceListExportSettings::Load()).Export("admin");
    EXPECT_NE(text.find("trans_usr=relay\r\ntrans_psw=s3cret\r\n"), std::string::npos);
    EXPECT_EQ(text.find("tivon"), std::string::npos);
}

TEST_F(DeviceListExportTest, AssignmentRowsSplitByKind) {
    std::vector<RELATION_TABLE> areas, devices;
    DeviceListExport::LoadUserAssignments(ids.guard, &areas, &devices);
    ASSERT_EQ(areas.size(), 1u);
    ASSERT_EQ(devices.size(), 1u);
    // An area row carries the area's own id in DevID, while a device row names its area in
    // ParentID, so both fields hold the annex id here.
    EXPECT_EQ(areas[0].DevID, ids.annex);
    EXPECT_EQ(devices[0].ParentID, ids.annex);
    EXPECT_EQ(DeviceListExport::ContainsAssignedId(devices, ids.nvr), 1);
    EXPECT_EQ(DeviceListExport::ContainsAssignedId(devices, ids.dvr), 0);
    EXPECT_EQ(DeviceListExport::ContainsAssignedId({}, ids.dvr), 0);
}

}  // namespace
