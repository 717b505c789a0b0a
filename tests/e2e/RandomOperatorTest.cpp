// The random operator: RapidCheck generates sequences of an operator's steps (windows, streams,
// layouts and full screen, zoom and colour, captures, the record button, the recording plan,
// alarms with their pop-up and recording, the tour, the e-map's video, the camera or the whole
// simulator dropping and coming back, the device page saved, the device deleted and added again,
// time passing and midnight), takes them in the started program against the
// simulators, and checks after every step what the world shows against what the model says the
// steps should leave. A failing sequence shrinks to its shortest and prints as a replayable list.
//
//   DrawnSequence/*     the sequences a few fixed seeds draw, taken step by step: the run CI can afford
//   KeptSequences/*     every sequence kept in random-operator/kept, replayed step by step
//   DISABLED_FreshSeeds new seeds for as long as RANDOM_OPERATOR_MINUTES says (scripts/random-operator);
//                       each failure, shrunk, is written to RANDOM_OPERATOR_FOUND
#include "e2e/RandomOperatorCommands.h"
#include "e2e/RandomOperatorSequence.h"
#include "e2e/RandomOperatorWorld.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QRandomGenerator>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <rapidcheck.h>
#include <rapidcheck/state.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <sstream>

namespace {

const QString kSequences = QStringLiteral(RANDOM_OPERATOR_SEQUENCES);

// Whether a sequence lets the installation's other recorders flood: only then are they set up.
bool FloodsIn(const OperatorSteps& steps) {
    return std::any_of(steps.begin(), steps.end(), [](const auto& step) {
        std::ostringstream line;
        step->show(line);
        return line.str().rfind("flood", 0) == 0;
    });
}

// The world of one case, started and ended around its steps whatever they do.
class StartedWorld {
public:
    explicit StartedWorld(bool withFlooders) {
        m_world.withFlooders = withFlooders;
        m_world.SetUp();
    }
    ~StartedWorld() { m_world.TearDown(); }
    RandomOperatorWorld& operator*() { return m_world; }

private:
    RandomOperatorWorld m_world;
};

// The steps of the last case that failed: when RapidCheck has shrunk a failure, it is the
// shortest sequence that still fails.
OperatorSteps& LastFailingSteps() {
    static OperatorSteps steps;
    return steps;
}

// The longest sequence a case draws. RapidCheck grows its sizes over the cases of one check; a run
// here is one case per seed, so the size is set for it.
int g_caseSteps = 8;

// One RapidCheck case: a generated sequence taken in a freshly started world.
void RunGeneratedCase() {
    const OperatorModel initial;
    const OperatorSteps steps = *rc::gen::resize(g_caseSteps, rc::state::gen::commands(initial, &GenerateStep));
    std::cout << "random operator: case of " << steps.size() << " steps" << std::endl;
    std::string setupFailures;
    try {
        ::testing::TestPartResultArray results;
        std::unique_ptr<StartedWorld> world;
        {
            ::testing::ScopedFakeTestPartResultReporter reporter(
                ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
            world = std::make_unique<StartedWorld>(FloodsIn(steps));
        }
        for (int i = 0; i < results.size(); ++i) setupFailures += results.GetTestPartResult(i).message();
        if (!setupFailures.empty()) RC_FAIL("the program or the simulators did not start: " + setupFailures);
        rc::state::runAll(steps, initial, **world);
        ::testing::TestPartResultArray endResults;
        {
            ::testing::ScopedFakeTestPartResultReporter reporter(
                ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &endResults);
            (**world).CheckFilesWhole();
        }
        if (endResults.size() > 0) RC_FAIL(std::string("at the end: ") + endResults.GetTestPartResult(0).message());
    } catch (...) {
        LastFailingSteps() = steps;
        throw;
    }
}

// The options of scripts/random-operator that draw the same case from the same seed.
std::string HuntOptions(int steps) {
    std::string options = "--steps " + std::to_string(steps);
    if (qEnvironmentVariableIsSet("RANDOM_OPERATOR_ALARMS"))
        options += " --alarms " + qEnvironmentVariable("RANDOM_OPERATOR_ALARMS").toStdString();
    if (!FocusNames().empty()) {
        std::string names;
        for (const std::string& name : FocusNames()) names += (names.empty() ? "" : ",") + name;
        options += " --only \"" + names + "\"";
    }
    return options;
}

struct SeedRun {
    bool passed = true;
    std::string report;          // RapidCheck's account of the failure
    std::string shrunkSequence;  // the shortest failing sequence, as a kept file holds it
};

SeedRun RunSeed(uint64_t seed, int steps, bool shrink) {
    rc::detail::TestParams params;
    params.seed = seed;
    params.maxSuccess = 1;
    params.maxSize = steps;
    g_caseSteps = steps;
    params.disableShrinking = !shrink;
    rc::detail::TestMetadata metadata;
    metadata.id = "RandomOperator/" + std::to_string(seed);
    OperatorStep::failuresShrink = true;
    LastFailingSteps().clear();
    const rc::detail::TestResult result = rc::detail::checkTestable(&RunGeneratedCase, metadata, params);
    OperatorStep::failuresShrink = false;
    SeedRun run;
    if (result.template is<rc::detail::SuccessResult>()) return run;
    run.passed = false;
    std::ostringstream report;
    rc::detail::printResultMessage(result, report);
    run.report = report.str();
    std::string why;
    if (result.template is<rc::detail::FailureResult>()) why = result.template get<rc::detail::FailureResult>().description;
    std::vector<std::string> comments = {"Found by scripts/random-operator " + HuntOptions(steps) + ": seed " + std::to_string(seed) +
                                         " (--seed " + std::to_string(seed) + " draws it again)"};
    // What failed, as the step's look said it: the lines after "after <step>:".
    std::istringstream lines(why.substr(std::min(why.size(), why.find("after \""))));
    for (std::string line; std::getline(lines, line) && comments.size() < 8;)
        if (!line.empty()) comments.push_back(line);
    run.shrunkSequence = SequenceText(LastFailingSteps(), comments);
    return run;
}

}  // namespace

// Fresh seeds until the time is up; every failure shrinks and is written where the command asks.
TEST(RandomOperator, DISABLED_FreshSeeds) {
    const double minutes = qEnvironmentVariable("RANDOM_OPERATOR_MINUTES", "10").toDouble();
    const int steps = qEnvironmentVariableIntValue("RANDOM_OPERATOR_STEPS") > 0 ? qEnvironmentVariableIntValue("RANDOM_OPERATOR_STEPS") : 16;
    const QString found = qEnvironmentVariable("RANDOM_OPERATOR_FOUND", QDir::tempPath());
    QDir().mkpath(found);
    for (const std::string& name : FocusNamesOfNoStep()) ADD_FAILURE() << "no step's line begins with \"" << name << "\"";
    if (HasFailure()) return;
    QElapsedTimer running;
    running.start();
    int cases = 0, failures = 0;
    while (running.elapsed() < minutes * 60000) {
        const uint64_t seed = qEnvironmentVariableIsSet("RANDOM_OPERATOR_SEED") && cases == 0
                                  ? qEnvironmentVariable("RANDOM_OPERATOR_SEED").toULongLong()
                                  : QRandomGenerator::global()->generate64() >> 16;
        ++cases;
        std::cout << "random operator: seed " << seed << std::endl;
        const SeedRun run = RunSeed(seed, steps, true);
        if (run.passed) continue;
        ++failures;
        const QString file = found + QStringLiteral("/seed-%1.seq").arg(seed);
        QFile out(file);
        if (out.open(QIODevice::WriteOnly)) out.write(QByteArray::fromStdString(run.shrunkSequence));
        ADD_FAILURE() << "seed " << seed << " (scripts/random-operator --seed " << seed << " " << HuntOptions(steps)
                      << " draws it again; written to " << file.toStdString() << "):\n"
                      << run.report << "\nthe shortest sequence:\n" << run.shrunkSequence;
    }
    std::cout << "random operator: " << cases << " seeds, " << failures << " failed" << std::endl;
}

// ---- Kept sequences ---------------------------------------------------------------------

namespace {

std::vector<std::string> KeptSequenceNames() {
    std::vector<std::string> names;
    for (const QString& name : QDir(kSequences + "/kept").entryList({QStringLiteral("*.seq")}, QDir::Files, QDir::Name))
        names.push_back(name.chopped(4).toStdString());
    return names;
}

class KeptSequence : public ::testing::TestWithParam<std::string> {};

}  // namespace

// Takes the steps in a freshly started world, each with its look, the end's look last. A step the
// operator could not take fails the test.
void TakeSteps(const OperatorSteps& steps) {
    const OperatorModel initial;
    ASSERT_TRUE(rc::state::isValidSequence(steps, initial)) << "a step the operator cannot take there";
    RandomOperatorWorld world;
    world.withFlooders = FloodsIn(steps);
    world.SetUp();
    if (!::testing::Test::HasFatalFailure()) {
        OperatorModel model = initial;
        for (const auto& step : steps) {
            step->run(model, world);
            if (::testing::Test::HasFailure()) break;
            step->apply(model);
        }
        if (!::testing::Test::HasFailure()) world.CheckFilesWhole();
    }
    world.TearDown();
}

// Replays a sequence file a run found, step by step: the same steps, the same looks.
void ReplaySequenceFile(const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    std::string error;
    const OperatorSteps steps = ParseSequence(file.readAll().toStdString(), &error);
    ASSERT_TRUE(error.empty()) << path.toStdString() << ": " << error;
    SCOPED_TRACE(path.toStdString());
    TakeSteps(steps);
}

TEST_P(KeptSequence, Replays) { ReplaySequenceFile(kSequences + "/kept/" + QString::fromStdString(GetParam()) + ".seq"); }

INSTANTIATE_TEST_SUITE_P(RandomOperator, KeptSequence, ::testing::ValuesIn(KeptSequenceNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param;
                             for (char& c : name)
                                 if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

// A sequence file named on the command line's environment, for replaying what a run found.
TEST(RandomOperator, DISABLED_ReplayFile) {
    const QString path = qEnvironmentVariable("RANDOM_OPERATOR_REPLAY");
    ASSERT_FALSE(path.isEmpty()) << "RANDOM_OPERATOR_REPLAY names no file";
    ReplaySequenceFile(path);
}

// ---- Sequences drawn from fixed seeds ---------------------------------------------------

namespace {

// The steps a seed draws, as RapidCheck draws a case's steps (without a property around it, so the
// same seed always draws the same steps).
OperatorSteps DrawnSteps(uint64_t seed, int size) {
    return rc::state::gen::commands(OperatorModel(), &GenerateStep)(rc::Random(seed), size).value();
}

// The seeds CI runs: each draws a sequence of several kinds of step, and each passes on a sound
// program. A seed whose sequence fails is a fault to mend, not a seed to drop. 447 edits the days
// to keep to 0, floods and stops, takes the record letter's folder away and back and fills the
// record disk; 1361 downloads and fills and frees the record and download disks; 1736 fills and
// frees the capture disk and cuts the power to nothing; 236 adds a map after the map disk was full
// and freed; 847 cuts the power to a part and cuts a clip on the full clip disk.
constexpr uint64_t kFixedSeeds[] = {447, 1361, 1736, 236, 847};
constexpr int kFixedSize = 8;

class DrawnSequence : public ::testing::TestWithParam<uint64_t> {};

}  // namespace

TEST_P(DrawnSequence, Passes) {
    const OperatorSteps steps = DrawnSteps(GetParam(), kFixedSize);
    SCOPED_TRACE("the sequence seed " + std::to_string(GetParam()) + " draws:\n" + SequenceText(steps));
    TakeSteps(steps);
}

INSTANTIATE_TEST_SUITE_P(RandomOperator, DrawnSequence, ::testing::ValuesIn(kFixedSeeds));

// Prints what the seeds 1..RANDOM_OPERATOR_SEEDS draw, to choose the fixed ones.
TEST(RandomOperator, DISABLED_ShowDrawnSequences) {
    const int seeds = std::max(1, qEnvironmentVariableIntValue("RANDOM_OPERATOR_SEEDS"));
    for (int seed = 1; seed <= seeds; ++seed)
        std::cout << SequenceText(DrawnSteps(uint64_t(seed), kFixedSize), {"seed " + std::to_string(seed)});
}
