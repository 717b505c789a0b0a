// The stream-mode fuzz target's inputs replayed in the normal test run: the
// corpus kept beside the target (findings go there too) and mutations of it.
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <gtest/gtest.h>
#include <random>

// libFuzzer's entry point comes with no header; C linkage lets this declaration match the target's
// definition.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

TEST(StreamFuzzReplay, CorpusAndMutationsPlayWithoutHarm) {
    const QDir corpus(QStringLiteral(VANTREL_SOURCE_DIR "/fuzz/qmav-corpus"));
    const QStringList names = corpus.entryList(QDir::Files);
    // Without this, a missing or empty corpus folder would pass with nothing played.
    ASSERT_FALSE(names.isEmpty());
    // A fixed seed repeats the same mutations from run to run while the corpus stays the same.
    std::mt19937 random(1234);
    for (const QString& name : names) {
        QFile file(corpus.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray input = file.readAll();
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.constData()), size_t(input.size()));
        for (int round = 0; round < 300; ++round) {
            // Each round starts from the original input, so changes pile up only within one round,
            // 1 to 16 of them.
            QByteArray mutated = input;
            const int changes = 1 + int(random() % 16);
            for (int i = 0; i < changes; ++i) {
                const int at = int(random() % unsigned(mutated.size()));
                switch (random() % 3) {
                case 0: mutated[at] = char(random()); break;
                // A removal reaching past the end only cuts off the tail.
                case 1: mutated.remove(at, 1 + int(random() % 8)); break;
                default: mutated.insert(at, QByteArray(1 + int(random() % 8), char(random()))); break;
                }
            }
            LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(mutated.constData()), size_t(mutated.size()));
        }
    }
}

}  // namespace
