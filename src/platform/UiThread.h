#pragma once
// Handing a result from a worker thread to the user-interface thread.
#include <functional>

// Runs call later on the UI thread; safe from any thread. By then the window that asked may be
// gone, so the call holds values or QPointers, never a raw pointer to a window. Dropped when the
// application has no event loop object (before it starts, from the moment its end began): then
// false, and whatever the call would have released is the caller's to release.
bool PostToUiThread(std::function<void()> call);
