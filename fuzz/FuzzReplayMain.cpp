// The entry point a fuzz target gets in the ordinary build, where no fuzzing engine is linked:
// it feeds the target every kept input (each file named, and every file below each folder named),
// then a fixed-seed pass of small mutations of each, so every test run compiles the target and
// walks the checks past its inputs' edges. The clang build links libFuzzer instead and searches.
//   fuzz_<name> [--mutations=N] [--keep-prefix=K] <file or folder>...
// --keep-prefix leaves an input's first K bytes alone where they choose the reader under test.
// A failed check aborts; the input that did it is then written beside the run as
// crash-<input>-<round>, where the libFuzzer build replays it (fuzz_<name> crash-...).
#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
// Optional in a target: set-up once before the first input.
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

using Input = std::vector<std::uint8_t>;

struct Options {
    int mutations = 0;
    std::size_t keepPrefix = 0;
    std::vector<std::filesystem::path> paths;
};

// What runs now, for the signal handler: the name to report and the bytes to keep.
char g_crashName[512];
const Input* g_running = nullptr;

void WriteAll(int fd, const void* bytes, std::size_t length) {
    const char* at = static_cast<const char*>(bytes);
    while (length > 0) {
        const ssize_t written = ::write(fd, at, length);
        if (written <= 0) return;
        at += written;
        length -= std::size_t(written);
    }
}

// Only async-signal-safe calls: report, keep the input, then die of the same signal.
void OnCrash(int signal) {
    const char lead[] = "fuzz replay: the target failed on ";
    WriteAll(STDERR_FILENO, lead, sizeof lead - 1);
    WriteAll(STDERR_FILENO, g_crashName, std::strlen(g_crashName));
    WriteAll(STDERR_FILENO, "\n", 1);
    if (g_running) {
        const int fd = ::open(g_crashName, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd >= 0) {
            WriteAll(fd, g_running->data(), g_running->size());
            ::close(fd);
        }
    }
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void CatchCrashes() {
    for (int signal : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP}) std::signal(signal, OnCrash);
}

bool ParseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument.rfind("--mutations=", 0) == 0) {
            options.mutations = std::stoi(argument.substr(12));
        } else if (argument.rfind("--keep-prefix=", 0) == 0) {
            options.keepPrefix = std::size_t(std::stoul(argument.substr(14)));
        } else if (argument.rfind("--", 0) == 0) {
            std::fprintf(stderr, "fuzz replay: unknown option %s\n", argument.c_str());
            return false;
        } else {
            options.paths.emplace_back(argument);
        }
    }
    return !options.paths.empty();
}

// The files to replay, in a fixed order; false when a path is missing, so a moved corpus fails.
bool CollectInputs(const std::vector<std::filesystem::path>& paths, std::vector<std::filesystem::path>& files) {
    for (const auto& path : paths) {
        if (std::filesystem::is_regular_file(path)) {
            files.push_back(path);
        } else if (std::filesystem::is_directory(path)) {
            for (const auto& entry : std::filesystem::recursive_directory_iterator(path))
                if (entry.is_regular_file()) files.push_back(entry.path());
        } else {
            std::fprintf(stderr, "fuzz replay: no such input %s\n", path.c_str());
            return false;
        }
    }
    std::sort(files.begin(), files.end());
    return true;
}

Input ReadInput(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return Input(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A stable seed per input name (std::hash may differ between libraries).
std::uint32_t SeedOf(const std::string& name) {
    std::uint32_t hash = 2166136261u;
    for (unsigned char c : name) hash = (hash ^ c) * 16777619u;
    return hash;
}

// One to sixteen edits after the kept prefix: a byte overwritten, a run removed, a length-like
// run of 0xFF written, or a run of one byte inserted.
Input Mutate(const Input& input, std::size_t keep, std::mt19937& random) {
    Input mutated = input;
    const int changes = 1 + int(random() % 16);
    for (int i = 0; i < changes; ++i) {
        const std::size_t room = mutated.size() > keep ? mutated.size() - keep : 0;
        const std::size_t at = keep + (room ? random() % room : 0);
        const std::size_t left = mutated.size() - std::min(at, mutated.size());  // bytes from `at` on
        const std::size_t run = 1 + random() % 8;
        const unsigned operation = left ? random() % 4 : 3;  // nothing to change: insert
        auto from = mutated.begin() + std::ptrdiff_t(std::min(at, mutated.size()));
        switch (operation) {
        case 0: *from = std::uint8_t(random()); break;
        case 1: mutated.erase(from, from + std::ptrdiff_t(std::min(run, left))); break;
        case 2: std::fill(from, from + std::ptrdiff_t(std::min<std::size_t>(4, left)), 0xFF); break;
        default: mutated.insert(from, run, std::uint8_t(random())); break;
        }
    }
    return mutated;
}

void RunOne(const Input& input, const std::string& name, int round) {
    std::snprintf(g_crashName, sizeof g_crashName, "crash-%s-%d", name.c_str(), round);
    g_running = &input;
    LLVMFuzzerTestOneInput(input.data(), input.size());
    g_running = nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr, "usage: %s [--mutations=N] [--keep-prefix=K] <file or folder>...\n", argv[0]);
        return 2;
    }
    std::vector<std::filesystem::path> files;
    if (!CollectInputs(options.paths, files)) return 1;
    if (files.empty()) {
        std::fprintf(stderr, "fuzz replay: no inputs to replay\n");
        return 1;
    }
    CatchCrashes();
    if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
    for (const auto& file : files) {
        const std::string name = file.filename().string();
        const Input input = ReadInput(file);
        RunOne(input, name, 0);
        std::mt19937 random(SeedOf(name));
        for (int round = 1; round <= options.mutations; ++round) RunOne(Mutate(input, options.keepPrefix, random), name, round);
    }
    std::printf("fuzz replay: %zu inputs, %d mutations of each, no failure\n", files.size(), options.mutations);
    return 0;
}
