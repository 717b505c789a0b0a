#include "shell/alarms/RecordPurger.h"

RecordPurger::~RecordPurger() {
    m_stopping = true;
    Wait();
}

bool RecordPurger::Start(Work work) {
    if (m_running) return false;
    Wait();  // the thread of the last purge has ended; only its join is left
    m_running = true;
    m_thread = std::thread([this, work = std::move(work)] {
        work(m_stopping);
        m_running = false;
    });
    return true;
}

void RecordPurger::Wait() {
    if (m_thread.joinable()) m_thread.join();
}
