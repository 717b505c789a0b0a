#pragma once
// Included once, by the file that holds a program's main(); does something only in an
// AddressSanitizer build.
//
// A thread that meets a fault while the process ends (main returned, static destructors under
// way, a signal's orderly end) writes its report while the main thread goes on to exit, and the
// exit ends the process after the report's first two lines: no stack, nothing to mend by. The
// reporting thread ends the process itself once its report is whole, so the exit only has to
// wait while one is under way. It looks twice: before the sanitizer's own leak check at exit
// (which could end the process with a report of its own) and at the last point the program
// reaches, after the static destructors. Without a report under way it costs a thread's start.
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>

#include <cstdlib>
#include <ctime>
#include <thread>

namespace whole_sanitizer_report {

// A report written without symbols takes milliseconds; the bound only keeps a reporter that
// got stuck itself from holding the end for good.
[[gnu::destructor(101)]] static void WaitForAReportUnderWay() {
    // A report holds the sanitizer's thread registry from its first line on, before it counts as
    // present; making a thread needs that registry, so this waits out a report's beginning too.
    std::thread([] {}).join();
    for (int waitedMs = 0; waitedMs < 20000 && __asan_report_present(); waitedMs += 10) {
        const timespec pause{0, 10 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
}

// Registered before any of the program's own static objects, so it runs after their destructors
// but before the leak check the sanitizer registered earlier still.
[[gnu::constructor(101)]] static void WaitAtExitToo() { std::atexit(WaitForAReportUnderWay); }

}  // namespace whole_sanitizer_report
#endif
