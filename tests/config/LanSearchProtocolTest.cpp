// The LAN search datagrams: request bytes, recognition of replies (including crafted and broken
// datagrams), reply rows and what the add step derives from a row.
#include "SimLanReply.h"
#include "config/LanSearchProtocol.h"
#include "foundation/Des.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <gtest/gtest.h>

using namespace lansearch;

namespace {

constexpr uint32_t kLocal = (192u << 24) | (168u << 16) | (1u << 8) | 23u;

// Runs both stages, recognition and then the row. An empty result can come from either stage, so a
// test that must know which one refused the datagram asks FormOf as well.
std::optional<Row> RowOf(const QByteArray& datagram) {
    const auto reply = RecognizeDatagram(reinterpret_cast<const uint8_t*>(datagram.constData()), datagram.size());
    return reply ? ReplyToRow(*reply) : std::nullopt;
}

// Stops after recognition, so a datagram counts as a form here even when no row could be made from
// it.
std::optional<ReplyForm> FormOf(const QByteArray& datagram) {
    const auto reply = RecognizeDatagram(reinterpret_cast<const uint8_t*>(datagram.constData()), datagram.size());
    return reply ? std::optional<ReplyForm>(reply->form) : std::nullopt;
}

// The two ports differ so that a mix-up of the device and back port columns shows. The name, MAC
// and other fields keep the defaults of SimLanAnswer, which the row tests see as "dev1" and
// "00:12:A1:B2:C3:D4".
SimLanAnswer Answer(char form) {
    SimLanAnswer a;
    a.form = form;
    a.address = QStringLiteral("10.1.2.3");
    a.devicePort = 9000;
    a.backPort = 9001;
    return a;
}

}  // namespace

// Each expected request starts as all zeros and gets only its known fields, and the whole arrays
// are compared, so a stray byte in the padding fails too. The text fills bytes 0 to 10, byte 11
// stays NUL and byte 12 is the form byte.
TEST(LanSearchRequest, BytesOfEachForm) {
    const QByteArray a = BuildRequest(RequestForm::A, kLocal);
    const QByteArray b = BuildRequest(RequestForm::B, kLocal);
    const QByteArray c = BuildRequest(RequestForm::C, kLocal);
    ASSERT_EQ(a.size(), 180);
    ASSERT_EQ(b.size(), 256);
    ASSERT_EQ(c.size(), 114);
    QByteArray expectA(180, '\0');
    expectA.replace(0, 11, "searching..");
    expectA[12] = 2;
    expectA.replace(13, 12, "192.168.1.23");
    EXPECT_EQ(a, expectA);
    QByteArray expectB(256, '\0');
    expectB.replace(0, 11, "search.....");
    expectB[12] = 2;
    expectB.replace(13, 12, "192.168.1.23");
    EXPECT_EQ(b, expectB);
    QByteArray expectC(114, '\0');
    expectC.replace(0, 11, "searching..");
    expectC[12] = 10;
    // Form C has its address at byte 16, while forms A and B put it directly behind the form byte
    // at 13.
    expectC.replace(16, 12, "192.168.1.23");
    expectC.replace(32, 12, "b4c1a7f1b6b1");
    EXPECT_EQ(c, expectC);
}

TEST(LanSearchRequest, LongestAddressKeepsItsNul) {
    const uint32_t widest = 0xFFFFFFFFu;
    const QByteArray c = BuildRequest(RequestForm::C, widest);
    EXPECT_EQ(c.mid(16, 16), QByteArray("255.255.255.255") + '\0');
    EXPECT_EQ(c.mid(32, 12), QByteArray("b4c1a7f1b6b1"));
    EXPECT_EQ(BuildRequest(RequestForm::A, widest).mid(13, 16), QByteArray("255.255.255.255") + '\0');
}

TEST(LanSearchRecognition, FormsByLengthHeaderAndFormByte) {
    QByteArray a = EncodeLanReply(Answer('A'));
    QByteArray b = EncodeLanReply(Answer('B'));
    QByteArray c = EncodeLanReply(Answer('C'));
    QByteArray aAt544 = a.leftJustified(544, '\0');  // form A's header in a form C length
    QByteArray cAt316 = c.left(316);                  // byte 12 = 11 at another length
    QByteArray aWrongByte = a;
    // 2 is the value that the requests of forms A and B carry at this byte; a reply with it is not
    // recognised.
    aWrongByte[12] = 2;
    QByteArray cAnyHeader = c;
    cAnyHeader.replace(0, 12, QByteArray(12, 'x'));  // form C's first 12 bytes are not looked at
    QByteArray noNulAfterText = a;
    noNulAfterText[11] = '.';
    // Form C is taken only at exactly 544 bytes, so 543 and 545 both fail. Form A may be shorter
    // or longer: 13 bytes are enough because byte 12 is then present, 1,024 bytes still pass and
    // 1,100 do not.
    struct Case {
        const char* what;
        QByteArray datagram;
        std::optional<ReplyForm> form;
    } cases[] = {
        {"form A", a, ReplyForm::A},
        {"form B", b, ReplyForm::B},
        {"form C", c, ReplyForm::C},
        {"form C with any header", cAnyHeader, ReplyForm::C},
        {"544 bytes with form A's header", aAt544, std::nullopt},
        {"316 bytes with byte 12 = 11", cAt316, std::nullopt},
        {"form byte 2", aWrongByte, std::nullopt},
        {"text without its NUL", noNulAfterText, std::nullopt},
        {"form A cut to 12 bytes", a.left(12), std::nullopt},  // byte 12 missing reads as zero
        {"form A cut to 13 bytes", a.left(13), ReplyForm::A},
        {"form A one byte short", a.left(315), ReplyForm::A},
        {"form C one byte long", c + '\0', std::nullopt},
        {"form C one byte short", c.left(543), std::nullopt},
        {"empty", QByteArray(), std::nullopt},
        {"1,024 bytes of form A", a.leftJustified(1024, '\0'), ReplyForm::A},
        {"over the receive buffer", a.leftJustified(1100, '\0'), std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(FormOf(c.datagram), c.form) << c.what;
}

// A form A reply is handed on at its full 316 bytes however short the datagram was, so later code
// can read its fields at fixed offsets. With 250 bytes received, the last 66 must be zero and not
// leftovers of the buffer.
TEST(LanSearchRecognition, ShortDatagramReadsZeroPastItsEnd) {
    // The encoded datagram is a temporary that lives only to the end of this statement. The checks
    // below read the reply after that, so the reply must hold its own bytes.
    const auto reply = RecognizeDatagram(
        reinterpret_cast<const uint8_t*>(EncodeLanReply(Answer('A')).left(250).constData()), 250);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->bytes.size(), 316);
    EXPECT_EQ(reply->bytes.mid(250), QByteArray(66, '\0'));
}

TEST(LanSearchRecognition, FormCBlockIsDeciphered) {
    SimLanAnswer answer = Answer('C');
    const auto reply = RecognizeDatagram(reinterpret_cast<const uint8_t*>(EncodeLanReply(answer).constData()), 544);
    ASSERT_TRUE(reply);
    // The MAC text is 17 characters long and so runs over three cipher blocks of 8 bytes;
    // comparing all of it shows that more than the first block was deciphered.
    EXPECT_EQ(reply->bytes.mid(512, 17), QByteArray("00:12:A1:B2:C3:D4"));
    // Independently: the first block enciphered with the key deciphers to the same bytes.
    const QByteArray raw = EncodeLanReply(answer);
    // Without this check, an encoder and a recogniser that both left the cipher out would agree
    // with each other and the test above would still pass.
    uint8_t plain[8];
    DesBlock(reinterpret_cast<const uint8_t*>(raw.constData() + 512), reinterpret_cast<const uint8_t*>("57905790"),
             plain, DES_DECRYPT);
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(plain), 8), QByteArray("00:12:A1"));
}

// Each form fills the same ten columns from different sources. Form A turns its model code into a
// name and shows it in both model columns, form B passes its kind text and flag through, and form
// C shows a fixed model text and keeps the device class in userValue, where DeriveDevice looks for
// it.
TEST(LanSearchRow, ColumnsOfEachForm) {
    SimLanAnswer a = Answer('A');
    a.modelCode = 101;
    // A form A reply with no channels is listed with 1, as the expected eighth column shows.
    a.channels = 0;
    a.name = QStringLiteral("Gate");
    a.httpPort = 80;
    SimLanAnswer b = Answer('B');
    b.kind = QStringLiteral("QM_NVR");
    b.modelFlag = 1;
    b.channels = 16;
    SimLanAnswer c = Answer('C');
    c.deviceClass = 700;
    c.channels = 4;
    // This port must not reach the row: form C lists the device port 9000 in the HTTP column too,
    // and 5000 as its back port although the answer carries 9001.
    c.httpPort = 80;
    struct Case {
        SimLanAnswer answer;
        QStringList columns;
        int userValue;
    } cases[] = {
        {a, {"1", "VCAML-2110", "Gate", "10.1.2.3", "80", "9000", "00:12:A1:B2:C3:D4", "1", "VCAML-2110", "9001"}, 0},
        {b, {"1", "QM_NVR", "dev1", "10.1.2.3", "80", "9000", "00:12:A1:B2:C3:D4", "16", "1", "9001"}, 0},
        {c, {"1", "PRIVATE_NEW", "dev1", "10.1.2.3", "9000", "9000", "00:12:A1:B2:C3:D4", "4", "0", "5000"}, 700},
    };
    for (const Case& k : cases) {
        const auto row = RowOf(EncodeLanReply(k.answer));
        ASSERT_TRUE(row) << k.answer.form;
        // The second argument becomes the first column, the number shown for the row.
        EXPECT_EQ(RowColumns(*row, 1), k.columns) << k.answer.form;
        EXPECT_EQ(row->userValue, k.userValue) << k.answer.form;
    }
}

// A code inside a family's range without a model of its own gives the bare family name, as 5 gives
// VCAMS, while a code outside the ranges, such as 50 or 501, gives an empty text. The cases sit on
// and near the range ends, where a changed limit shows first.
TEST(LanSearchRow, ModelTableFamilies) {
    struct Case {
        uint32_t code;
        const char* name;
    } cases[] = {{0, "VCAMS-1100"}, {5, "VCAMS"},       {50, ""},      {101, "VCAML-2110"}, {103, "VCAML-2110"},
                 {150, "VCAML"},    {203, "VNREC-3200"}, {249, "VNREC"}, {299, "VDREC"},      {499, "VCAMD"},
                 {500, "PRIVATE_IPC"}, {501, ""},        {0xFFFFFFFFu, ""}};
    for (const Case& c : cases) EXPECT_EQ(ModelName(c.code), QLatin1String(c.name)) << c.code;
    // Each family's names share their first five characters, which no other family and no kind text uses.
    const QStringList prefixes{"VCAMS", "VCAML", "VNREC", "VDREC", "VCAMD"};
    // The longer kind texts are cut to five characters here as well, so a comparison by prefix
    // can't take a family name for one of them.
    for (const QString& p : prefixes)
        for (const char* other : {"IPCAM", "QM_NV", "NVR", "DVR", "DECOD", "PRIVA"}) EXPECT_NE(p, QLatin1String(other));
    // A set drops duplicates, so equal sizes prove that the prefixes differ from one another.
    EXPECT_EQ(QSet<QString>(prefixes.begin(), prefixes.end()).size(), prefixes.size());
}

TEST(LanSearchRow, EdgesOfReplyFields) {
    SimLanAnswer fullName = Answer('A');
    // 64 characters leave no room for a NUL in the field; the row keeps the first 63.
    fullName.name = QString(64, QLatin1Char('n'));
    SimLanAnswer highPort = Answer('A');
    // The port is shown as a signed 32-bit number: 0x80000001 becomes -2147483647. The row is
    // still listed, and DeriveDevice later refuses to add it.
    highPort.devicePort = 0x80000001u;
    SimLanAnswer fullAddressB = Answer('B');
    fullAddressB.address = QStringLiteral("10.1.2.3") + QString(40, QLatin1Char('9'));
    SimLanAnswer class600 = Answer('C');
    // Classes 500, 700 and 800 have a kind in the derivation table below. 600 has none, and
    // already the row is refused.
    class600.deviceClass = 600;
    SimLanAnswer hostName = Answer('A');
    // A row needs a dotted IPv4 address; any other text drops the whole reply, not just the
    // column.
    hostName.address = QStringLiteral("../../etc");
    SimLanAnswer badUtf8 = Answer('B');

    ASSERT_TRUE(RowOf(EncodeLanReply(fullName)));
    EXPECT_EQ(RowOf(EncodeLanReply(fullName))->name, QString(63, QLatin1Char('n')));
    EXPECT_EQ(RowOf(EncodeLanReply(highPort))->devicePort, QStringLiteral("-2147483647"));
    EXPECT_FALSE(RowOf(EncodeLanReply(fullAddressB))) << "address cut at byte 89 is no dotted IPv4";
    EXPECT_FALSE(RowOf(EncodeLanReply(class600)));
    EXPECT_FALSE(RowOf(EncodeLanReply(hostName)));

    QByteArray invalid = EncodeLanReply(badUtf8);
    // The four bytes replace the default name "dev1" at byte 90 one for one, so no later field
    // moves. 0xFF and 0xFE never occur in UTF-8, and 0xC3 needs a continuation byte, which 0x28 is
    // not.
    invalid.replace(90, 4, "\xff\xfe\xc3\x28");
    const auto row = RowOf(invalid);
    ASSERT_TRUE(row) << "a name that is no UTF-8 is still listed";
    EXPECT_FALSE(row->name.isEmpty());
}

// Filling a field to its last byte removes its NUL, so only the field's length can end the text:
// 80 bytes for the address from 24, 40 for the MAC from 104 and 96 for the name from 144. The
// row's MAC comes from byte 104, not from the enciphered block at 512.
TEST(LanSearchRow, FormCTextsWithoutNulEndAtTheNextField) {
    QByteArray c = EncodeLanReply(Answer('C'));
    c.replace(104, 40, QByteArray(40, 'M'));
    c.replace(144, 96, QByteArray(96, 'N'));
    const auto row = RowOf(c);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->mac, QString(40, QLatin1Char('M')));
    EXPECT_EQ(row->name, QString(96, QLatin1Char('N')));
    QByteArray noNulAddress = EncodeLanReply(Answer('C'));
    noNulAddress.replace(24, 80, QByteArray(80, '1'));
    // Eighty digits without a dot are no IPv4 address, so here the unterminated text costs the
    // row.
    EXPECT_FALSE(RowOf(noNulAddress));
}

TEST(LanSearchAdd, DerivationTable) {
    auto rowOf = [](const char* model, const char* flag, int userValue) {
        Row row;
        row.model = QLatin1String(model);
        row.modelFlag = QLatin1String(flag);
        row.userValue = userValue;
        row.address = QStringLiteral("10.0.0.9");
        row.devicePort = row.httpPort = QStringLiteral("9000");
        row.backPort = QStringLiteral("5000");
        row.channels = QStringLiteral("4");
        return row;
    };
    struct Case {
        Row row;
        const char* nType;
        const char* name;
        const char* devModel;
        bool addable;
    } cases[] = {
        {rowOf("PRIVATE_NEW", "0", 500), "4", "IPC_10.0.0.9_9000", "3", true},
        {rowOf("PRIVATE_NEW", "0", 700), "1", "NVR_10.0.0.9_9000", "3", true},
        {rowOf("PRIVATE_NEW", "0", 800), "16", "DVR_10.0.0.9_9000", "3", true},
        {rowOf("QM_NVR", "1", 0), "1", "NVR_10.0.0.9_9000", "1", true},
        {rowOf("NVR", "0", 0), "1", "NVR_10.0.0.9_9000", "0", true},
        {rowOf("IPCAMERA", "0", 0), "4", "IPC_10.0.0.9_9000", "0", true},
        {rowOf("VCAML-2100", "VCAML-2100", 0), "4", "IPC_10.0.0.9_9000", "1", true},
        {rowOf("VDREC-0400", "VDREC-0400", 0), "16", "DVR_10.0.0.9_9000", "2", true},
        {rowOf("VCAMS-1100", "VCAMS-1100", 0), "4", "IPC_10.0.0.9_9000", "0", true},
        {rowOf("VNREC", "VNREC", 0), "1", "NVR_10.0.0.9_9000", "0", true},
        {rowOf("VCAMD-3100", "VCAMD-3100", 0), "4", "IPC_10.0.0.9_9000", "0", true},
        {rowOf("PRIVATE_IPC", "PRIVATE_IPC", 0), "", "", "0", false},  // form A's private code: no kind
        {rowOf("", "", 0), "", "", "0", false},
        {rowOf("DECODER", "0", 0), "", "", "0", false},
        {rowOf("ipcamera", "0", 0), "", "", "0", false},  // case-sensitive
        {rowOf("PRIVATE_NEW", "0", 600), "", "", "0", false},
    };
    for (const Case& c : cases) {
        const DerivedDevice d = DeriveDevice(c.row);
        EXPECT_EQ(d.nType, QLatin1String(c.nType)) << qPrintable(c.row.model) << c.row.userValue;
        EXPECT_EQ(d.name, QLatin1String(c.name)) << qPrintable(c.row.model);
        EXPECT_EQ(d.devModel, QLatin1String(c.devModel)) << qPrintable(c.row.model);
        EXPECT_EQ(d.addable, c.addable) << qPrintable(c.row.model);
    }
}

// Only the device port changes between the checks, so it alone decides. The first value is what a
// form A reply with port 0x80000001 leaves in its row.
TEST(LanSearchAdd, PortsOutsideTheRangeAreListedButNotAdded) {
    Row row;
    row.model = QStringLiteral("IPCAMERA");
    row.address = QStringLiteral("10.0.0.9");
    row.httpPort = QStringLiteral("80");
    row.backPort = QStringLiteral("5000");
    row.channels = QStringLiteral("1");
    for (const char* port : {"-2147483647", "65536", "-1"}) {
        row.devicePort = QLatin1String(port);
        EXPECT_FALSE(DeriveDevice(row).addable) << port;
    }
    // The highest valid port must pass with the same row, which proves that the refusals above
    // came from the port and not from another field.
    row.devicePort = QStringLiteral("65535");
    EXPECT_TRUE(DeriveDevice(row).addable);
}

TEST(LanSearchFuzzFixtures, EveryKeptInputIsHandled) {
    // Inputs the fuzzer found or that pin a past fault: each must recognise and row without fault.
    QDir dir(QStringLiteral(VANTREL_SOURCE_DIR "/fuzz/lan-corpus"));
    const auto files = dir.entryInfoList(QDir::Files);
    // A missing or empty folder gives an empty list, and the loop below would then pass without
    // testing anything.
    EXPECT_FALSE(files.isEmpty());
    for (const QFileInfo& info : files) {
        QFile file(info.filePath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        const auto reply = RecognizeDatagram(reinterpret_cast<const uint8_t*>(bytes.constData()), bytes.size());
        // Not being recognised is a valid outcome for these inputs; only a reply that is
        // recognised goes on to the row step.
        if (!reply) continue;
        const auto row = ReplyToRow(*reply);
        if (row) {
            // Whatever the input was, a row that is made must have an address in dotted form.
            EXPECT_TRUE(IsDottedIPv4(row->address)) << qPrintable(info.fileName());
        }
    }
}
