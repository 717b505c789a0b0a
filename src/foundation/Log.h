#pragma once
// A service's trace in text files: one folder per day below a base folder, one new file each time
// the log is opened, one time-stamped entry per Write:
//   <base>\2026-12-14\20261214081500.txt
//   [2026-12-14 08:15:03]2 free 1500 MB\r\n\r\n
// Paths keep their drive-letter form ("C:\VOV_LOG\") and go through the drive map.
#include <cstdint>
#include <ctime>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

class TLog {
public:
    using Clock = std::function<std::time_t()>;

    TLog();
    virtual ~TLog();

    // Starts a new file in today's folder below baseFolder, which must exist; the day folder is
    // created when missing. baseFolder receives a trailing backslash when it has no separator at
    // its end. 1 on success, 0 on failure (then entries go nowhere, or to the previous file).
    virtual int Open(std::string& baseFolder);

    // Appends "<level> <text>" with the time stamp; texts are 8-bit (UTF-8). An entry longer than
    // 1023 bytes is cut. Any thread; entries never interleave.
    virtual void Write(int level, const char* format, ...) __attribute__((format(printf, 3, 4)));

    // Writes each text as Write(level, "%s", text) would, with one opening of the file for all of them.
    void WriteLines(int level, const std::vector<std::string>& texts);

    // Time-stamps one text and appends it to the file; the entry is lost silently when the file
    // cannot be opened.
    void AppendLine(const std::string& text);

    // 1 when the folder (path ending in a separator) exists.
    static int FolderExists(const std::string& path);

    const std::string& FilePath() const { return m_filePath; }      // native path of the file
    const std::string& FolderPath() const { return m_folderPath; }  // day folder as opened

    // Tests fix the time the log sees.
    void SetClock(Clock clock) { m_clock = std::move(clock); }
    // Bounds the file: an entry that would take it past maxBytes moves it to "<file>.1" (replacing
    // the one there) and starts it afresh, so a trace costs at most twice that. 0: unbounded.
    void SetMaxBytes(std::uint64_t maxBytes) { m_maxBytes = maxBytes; }

private:
    std::string LocalTime(const char* format) const;
    static std::string Entry(int level, const char* text);
    void AppendStamped(const std::string& lines);

    std::string m_filePath;
    std::string m_folderPath;
    std::mutex m_mutex;
    Clock m_clock;
    std::uint64_t m_maxBytes = 0;
};
