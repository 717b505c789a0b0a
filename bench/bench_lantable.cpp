// Loading the UI-text table: our own XML document against Qt's DOM on the same 2,000-item
// LanTable.xml (15 languages per item, as shipped). Prints the time ratios at the end.
#include "foundation/TextTableFile.h"
#include "foundation/XmlDoc.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtXml/QDomDocument>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>

namespace {

// Four benchmarks work on one generated table file, which TheFixture writes to a temporary folder
// on first use and all of them share. One pair only builds a document from the file; the other
// pair also takes every row out and checks the number of rows. RatioReporter catches each
// benchmark's time as it is reported, and main divides ours by Qt's once the run is over.
constexpr int kItems = 2000;

// A LanTable.xml of kItems items whose texts are the shipped ones, repeated with new codes.
std::string MakeLanTable() {
    QFile shipped(QStringLiteral(VANTREL_SOURCE_DIR "/data/LanTable.xml"));
    shipped.open(QIODevice::ReadOnly);
    std::vector<std::string> attributeTexts;
    // Works line by line, so an item counts only when its texts stand on one line. The cut runs
    // from the space before desp_c to just before the closing "/>": the old macro and code drop
    // away and every attribute behind them is kept as written.
    for (const QByteArray& line : shipped.readAll().split('\n')) {
        const int at = line.indexOf(" desp_c=");
        if (at > 0) attributeTexts.push_back(line.mid(at, line.lastIndexOf("/>") - at).toStdString());
    }
    // Keeps the list from being empty, since the loop below takes an index modulo its size.
    if (attributeTexts.empty()) attributeTexts.push_back(" desp_c=\"x\"");
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Table>\n";
    // Item 0 gets IDS_TEXT_0 and code 10000, item 1999 gets code 11999, so macros and codes stay
    // unique while the texts repeat in a cycle.
    for (int i = 0; i < kItems; ++i)
        text += "<Item macro=\"IDS_TEXT_" + std::to_string(i) + "\" code=\"" + std::to_string(10000 + i) + "\"" +
                attributeTexts[i % attributeTexts.size()] + "/>\n";
    return text + "</Table>\n";
}

struct Fixture {
    QTemporaryDir dir;
    std::string path;
    Fixture() {
        // Kept as encoded bytes for fopen and TXmlDoc; the Qt callers turn it back with
        // decodeName.
        path = QFile::encodeName(dir.filePath(QStringLiteral("LanTable.xml"))).toStdString();
        const std::string text = MakeLanTable();
        FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
};

Fixture& TheFixture() {
    // Built on the first call and destroyed at program exit, when the temporary folder is removed
    // with it.
    static Fixture fixture;
    return fixture;
}

// The DOM parses from memory; reading the file whole first is its fastest use.
QByteArray ReadWhole() {
    QFile file(QFile::decodeName(TheFixture().path.c_str()));
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

void BM_TXmlDoc_Parse(benchmark::State& state) {
    for (auto _ : state) {
        TXmlDoc doc;
        benchmark::DoNotOptimize(doc.LoadFile(TheFixture().path));
    }
}

void BM_QDom_Parse(benchmark::State& state) {
    for (auto _ : state) {
        QDomDocument doc;
        // The file is read again in every iteration, because LoadFile on the other side is handed
        // a path too.
        benchmark::DoNotOptimize(doc.setContent(ReadWhole()));
    }
}

// Parse and read every item's code and 15 texts, as the table loader does.
void BM_TXmlDoc_LoadTable(benchmark::State& state) {
    for (auto _ : state) {
        int count = 0;
        ReadTextTableFile(QFile::decodeName(TheFixture().path.c_str()), [&](TextTableRow&&) { ++count; });
        // A wrong count fails the benchmark, so a reader that loses rows cannot pass as a fast
        // one.
        if (count != kItems) state.SkipWithError("wrong item count");
    }
}

void BM_QDom_LoadTable(benchmark::State& state) {
    for (auto _ : state) {
        QDomDocument doc;
        doc.setContent(ReadWhole());
        int count = 0;
        for (QDomElement item = doc.documentElement().firstChildElement(QStringLiteral("Item")); !item.isNull();
             item = item.nextSiblingElement(QStringLiteral("Item"))) {
            // Fills the same row structure as our loader hands out, so both sides pay for the
            // string conversions.
            TextTableRow row;
            row.macro = item.attribute(QStringLiteral("macro")).toStdString();
            row.code = item.attribute(QStringLiteral("code")).toInt();
            for (int slot = 0; slot < kLanguageCount; ++slot)
                row.texts[slot] = item.attribute(QString::fromLatin1(kLanguageAttributes[slot])).toStdString();
            ++count;
        }
        if (count != kItems) state.SkipWithError("wrong item count");
    }
}

// main looks the results up by these exact names. An Arg would add a suffix such as "/3" to the
// name, and the ratio would then be left out without a message.
BENCHMARK(BM_TXmlDoc_Parse)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QDom_Parse)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TXmlDoc_LoadTable)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QDom_LoadTable)->Unit(benchmark::kMicrosecond);

// Keeps each benchmark's time per iteration so the ratios can be printed after the run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // The values are in the benchmark's own time unit, microseconds here; the unit cancels out
    // because both sides of a ratio use the same one.
    std::map<std::string, double> seconds;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                seconds[run.benchmark_name()] = run.GetAdjustedRealTime();
        // The base class still prints the usual table.
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto ratio = [&](const char* ours, const char* baseline) {
        const auto a = reporter.seconds.find(ours), b = reporter.seconds.find(baseline);
        // Prints nothing when a filter on the command line left out either side. With 500 for ours
        // and 2000 for the baseline it prints 0.2500 and 4.0 times.
        if (a != reporter.seconds.end() && b != reporter.seconds.end() && b->second > 0)
            std::printf("%s / %s = %.4f (baseline %.1f times the time)\n", ours, baseline, a->second / b->second,
                        b->second / a->second);
    };
    ratio("BM_TXmlDoc_Parse", "BM_QDom_Parse");
    ratio("BM_TXmlDoc_LoadTable", "BM_QDom_LoadTable");
    benchmark::Shutdown();
    return 0;
}
