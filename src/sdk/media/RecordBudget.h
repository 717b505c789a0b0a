#pragma once
// What the alarm recordings of one device may put on disk, whatever the device sends: for each of
// the device's open streams, kBytesPerSecond bytes a second and kFilesPerMinute new files a
// minute, pooled over its streams (a camera has one stream's budget, a recorder recording 64
// channels that of 64). 2 MiB a second is 16 Mbit/s, above any camera's main stream; 12 files a
// minute is one 5 s clip after another. A hostile device that sends pictures faster, larger or
// with a frame rate that ends clips at once fills the disk no faster than that: what is over the
// budget is not written. Thread-safe.
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

namespace media {

class RecordBudget {
public:
    static constexpr std::int64_t kBytesPerSecond = 2 << 20;
    static constexpr int kFilesPerMinute = 12;

    // The budget of the device that `key` names (its address and port), shared by every stream
    // that holds it; each holder adds one stream's budget for as long as it holds it.
    static std::shared_ptr<RecordBudget> Join(const std::string& key);

    RecordBudget() = default;
    ~RecordBudget();
    RecordBudget(const RecordBudget&) = delete;
    RecordBudget& operator=(const RecordBudget&) = delete;

    // One more or one fewer stream's budget.
    void AddMember();
    void RemoveMember();
    // Whether `bytes` may be written at `nowMs` (a monotonic clock); true spends them. A write may
    // overdraw what is left (a keyframe larger than a second's budget still goes in); later ones
    // wait until the debt is paid.
    bool SpendBytes(std::int64_t bytes, std::int64_t nowMs);
    // Whether a new file that begins with `bytes` (what was held for it) may begin at `nowMs`;
    // true counts the file and spends the bytes.
    bool BeginFile(std::int64_t bytes, std::int64_t nowMs);

private:
    void Refill(std::int64_t nowMs);

    std::mutex m_lock;
    int m_members = 0;
    double m_bytesLeft = 0;       // may go below 0 by one write
    std::int64_t m_refilledMs = -1;
    std::deque<std::int64_t> m_fileStartsMs;  // of the last minute
};

// A stream's hold on its device's budget: joins at construction, leaves at destruction.
class RecordBudgetHold {
public:
    explicit RecordBudgetHold(const std::string& key) : m_budget(RecordBudget::Join(key)) {}
    ~RecordBudgetHold() { m_budget->RemoveMember(); }
    RecordBudgetHold(const RecordBudgetHold&) = delete;
    RecordBudgetHold& operator=(const RecordBudgetHold&) = delete;
    RecordBudget& budget() const { return *m_budget; }

private:
    std::shared_ptr<RecordBudget> m_budget;
};

}  // namespace media
