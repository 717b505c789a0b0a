// The NVR protocol fuzz target's corpus and findings, replayed in every run.
#include "common/TempDir.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <gtest/gtest.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

TEST(NvrFuzzReplay, EveryKeptInputEndsCleanly) {
    TempProgramDir dir;  // a search walks (and traces into) this program folder's drives
    const QDir corpus(QStringLiteral(VANTREL_SOURCE_DIR "/fuzz/nvr-corpus"));
    const QStringList names = corpus.entryList(QDir::Files);
    ASSERT_FALSE(names.isEmpty());
    for (const QString& name : names) {
        QFile file(corpus.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray input = file.readAll();
        SCOPED_TRACE(name.toStdString());
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.constData()), size_t(input.size()));
    }
}
