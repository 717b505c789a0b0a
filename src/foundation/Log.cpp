/*
 * Writes time-stamped entries to a text file that Open creates in a folder for the current day.
 * Write and WriteLines take the mutex, shape their text through Entry and end in AppendStamped,
 * which opens and closes the file each time, so no handle stays open between entries. Until an
 * Open has succeeded m_filePath is empty and entries are dropped. Both the file names and the
 * stamps take their time from m_clock.
 */
#include "foundation/Log.h"

#include "platform/CodePage.h"
#include "platform/Drives.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace {

// The native form of a path in drive-letter form; empty when its drive is not mapped.
std::string NativePath(const std::string& path) {
    const QString native = ToNativePath(AnsiToWide(path));
    return native.isEmpty() ? std::string() : QFile::encodeName(native).toStdString();
}

constexpr size_t kEntryBuffer = 1024;

}  // namespace

TLog::TLog() : m_clock([] { return std::time(nullptr); }) {}

TLog::~TLog() = default;

std::string TLog::LocalTime(const char* format) const {
    const std::time_t now = m_clock();
    std::tm local{};
    // localtime_r fills the caller's own struct, so threads do not share the static one of
    // localtime.
    localtime_r(&now, &local);
    char buf[64];
    const size_t n = std::strftime(buf, sizeof buf, format, &local);
    return std::string(buf, n);
}

int TLog::FolderExists(const std::string& path) {
    const std::string native = NativePath(path);
    return !native.empty() && QDir(QFile::decodeName(native.c_str())).exists() ? 1 : 0;
}

int TLog::Open(std::string& baseFolder) {
    if (baseFolder.empty() || (baseFolder.back() != '\\' && baseFolder.back() != '/')) baseFolder += '\\';
    if (!FolderExists(baseFolder)) return 0;

    const std::string dayFolder = baseFolder + LocalTime("%Y-%m-%d") + "\\";
    const QString nativeDay = QFile::decodeName(NativePath(dayFolder).c_str());
    // mkdir creates just this one level, which is why the base folder has to exist already.
    if (!FolderExists(dayFolder) && !QDir().mkdir(nativeDay)) return 0;
    // Set before the file is created: if that fails, FolderPath names the new day while FilePath
    // keeps the previous file.
    m_folderPath = dayFolder;

    const std::string file = NativePath(dayFolder + LocalTime("%Y%m%d%H%M%S") + ".txt");
    FILE* f = file.empty() ? nullptr : std::fopen(file.c_str(), "wb");
    if (!f) return 0;
    std::fclose(f);
    m_filePath = file;
    return 1;
}

void TLog::Write(int level, const char* format, ...) {
    std::lock_guard lock(m_mutex);
    char text[kEntryBuffer];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // Entry already ends the line and AppendLine adds a second line end, which gives the blank
    // line after each entry.
    AppendLine(Entry(level, text));
}

void TLog::WriteLines(int level, const std::vector<std::string>& texts) {
    std::lock_guard lock(m_mutex);
    if (m_filePath.empty() || texts.empty()) return;
    // One stamp serves the whole batch, and the lock held throughout keeps entries of other Write
    // calls from falling between its lines.
    const std::string stamp = LocalTime("[%Y-%m-%d %H:%M:%S]");
    std::string lines;
    for (const std::string& text : texts) lines += stamp + Entry(level, text.c_str()) + "\r\n";
    AppendStamped(lines);
}

// "<level> <text>\r\n", cut at the entry's limit but always ending with its line end.
std::string TLog::Entry(int level, const char* text) {
    char entry[kEntryBuffer];
    const int n = std::snprintf(entry, sizeof entry - 2, "%d %s", level, text);
    // snprintf returns the length it wanted, not what it stored, so a 3000-character text is cut
    // to the 1021 that fit; with the line end that makes 1023 bytes.
    const size_t used = n < 0 ? 0 : std::min(static_cast<size_t>(n), sizeof entry - 3);
    return std::string(entry, used) + "\r\n";
}

void TLog::AppendLine(const std::string& text) {
    if (m_filePath.empty()) return;
    AppendStamped(LocalTime("[%Y-%m-%d %H:%M:%S]") + text + "\r\n");
}

void TLog::AppendStamped(const std::string& lines) {
    FILE* f = std::fopen(m_filePath.c_str(), "ab");
    if (!f) return;
    // With a limit of 1000, a file of 950 bytes and 80 new ones, 1030 is too much and the file is
    // moved first. A batch is measured as a whole, so it is not split over two files.
    if (m_maxBytes > 0 && std::fseek(f, 0, SEEK_END) == 0 && std::uint64_t(std::ftell(f)) + lines.size() > m_maxBytes) {
        // Full: the file so far becomes the one earlier part kept, and a new file begins.
        std::fclose(f);
        std::rename(m_filePath.c_str(), (m_filePath + ".1").c_str());
        // The rename freed the name, so append mode creates an empty file here.
        f = std::fopen(m_filePath.c_str(), "ab");
        if (!f) return;
    }
    std::fwrite(lines.data(), 1, lines.size(), f);
    std::fclose(f);
}
