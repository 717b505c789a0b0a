// The NVR protocol fuzz target's corpus and findings, replayed in every run.
#include "common/TempDir.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <gtest/gtest.h>
#include <random>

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
        // Where no fuzzer build runs, a fixed-seed pass of small mutations still walks the
        // readers' bounds (the selector byte is kept, so each seed stays with its reader).
        std::mt19937 random(static_cast<unsigned>(qHash(name)));
        for (int round = 0; round < 200; ++round) {
            QByteArray mutated = input;
            const int changes = 1 + int(random() % 8);
            for (int i = 0; i < changes && mutated.size() > 1; ++i) {
                const int at = 1 + int(random() % unsigned(mutated.size() - 1));
                switch (random() % 4) {
                case 0: mutated[at] = char(random()); break;
                case 1: mutated.remove(at, 1 + int(random() % 8)); break;
                case 2: mutated.replace(at, 4, QByteArray(4, '\xff')); break;
                default: mutated.insert(at, QByteArray(1 + int(random() % 8), char(random()))); break;
                }
            }
            LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(mutated.constData()), size_t(mutated.size()));
        }
    }
}
