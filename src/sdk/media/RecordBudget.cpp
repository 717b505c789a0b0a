#include "RecordBudget.h"

#include <algorithm>
#include <map>

namespace media {

namespace {

std::mutex g_budgetsLock;
// Budgets by device while any stream holds one; a device no stream holds has none left.
std::map<std::string, std::weak_ptr<RecordBudget>> g_budgets;

}  // namespace

std::shared_ptr<RecordBudget> RecordBudget::Join(const std::string& key) {
    std::lock_guard<std::mutex> guard(g_budgetsLock);
    std::shared_ptr<RecordBudget> budget = g_budgets[key].lock();
    if (!budget) {
        // Those that went are forgotten as new ones come, so the map holds no more than the devices
        // that have streams.
        for (auto it = g_budgets.begin(); it != g_budgets.end();)
            it = it->second.expired() ? g_budgets.erase(it) : std::next(it);
        budget = std::make_shared<RecordBudget>();
        g_budgets[key] = budget;
    }
    budget->AddMember();
    return budget;
}

RecordBudget::~RecordBudget() = default;

void RecordBudget::AddMember() {
    std::lock_guard<std::mutex> guard(m_lock);
    ++m_members;
}

void RecordBudget::RemoveMember() {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_members > 0) --m_members;
}

// The bytes come back at the budget's rate, up to one second's worth.
void RecordBudget::Refill(std::int64_t nowMs) {
    const double perSecond = double(kBytesPerSecond) * std::max(m_members, 1);
    if (m_refilledMs < 0) {
        m_bytesLeft = perSecond;
    } else if (nowMs > m_refilledMs) {
        m_bytesLeft = std::min(perSecond, m_bytesLeft + perSecond * double(nowMs - m_refilledMs) / 1000.0);
    }
    m_refilledMs = std::max(m_refilledMs, nowMs);
}

bool RecordBudget::SpendBytes(std::int64_t bytes, std::int64_t nowMs) {
    std::lock_guard<std::mutex> guard(m_lock);
    Refill(nowMs);
    if (m_bytesLeft <= 0) return false;
    m_bytesLeft -= double(bytes);
    return true;
}

bool RecordBudget::BeginFile(std::int64_t bytes, std::int64_t nowMs) {
    std::lock_guard<std::mutex> guard(m_lock);
    while (!m_fileStartsMs.empty() && nowMs - m_fileStartsMs.front() >= 60000) m_fileStartsMs.pop_front();
    if (m_fileStartsMs.size() >= std::size_t(kFilesPerMinute) * std::size_t(std::max(m_members, 1))) return false;
    Refill(nowMs);
    if (m_bytesLeft <= 0) return false;
    m_bytesLeft -= double(bytes);
    m_fileStartsMs.push_back(nowMs);
    return true;
}

}  // namespace media
