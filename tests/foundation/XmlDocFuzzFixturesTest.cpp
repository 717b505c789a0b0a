/*
 * Feeds each stored input, in name order, to CheckXmlDocRoundTrip, which returns an empty string
 * when its checks hold and a message otherwise, so a failure shows both the message and the
 * fixture's name.
 */
#include "foundation/XmlDocRoundTrip.h"

#include "common/TempDir.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <gtest/gtest.h>

// Inputs that once broke the XML document under the fuzzer (tests/foundation/fuzz-fixtures),
// replayed through the same checks.
TEST(XmlDocFuzzFixtures, EveryFixturePassesTheRoundTripChecks) {
    TempDir dir;
    const QDir fixtures(QStringLiteral(VANTREL_SOURCE_DIR "/tests/foundation/fuzz-fixtures"));
    const QStringList names = fixtures.entryList(QDir::Files, QDir::Name);
    // Without this, an empty folder would pass with nothing checked.
    ASSERT_FALSE(names.isEmpty());
    for (const QString& name : names) {
        QFile file(fixtures.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const std::string bytes = file.readAll().toStdString();
        EXPECT_EQ(CheckXmlDocRoundTrip(bytes, QFile::encodeName(dir.file("scratch.xml")).toStdString()), "")
            << name.toStdString();
    }
}
