/*
 * Keeps the current outputs in an atomic pointer that starts at, and null returns to, a static
 * default.
 */
#include "shell/alarms/AlarmOutputs.h"

#include <atomic>

namespace {
AlarmOutputs g_defaultOutputs;
std::atomic<AlarmOutputs*> g_outputs{&g_defaultOutputs};
}  // namespace

AlarmOutputs& GetAlarmOutputs() { return *g_outputs.load(); }

void SetAlarmOutputs(AlarmOutputs* outputs) { g_outputs.store(outputs ? outputs : &g_defaultOutputs); }
