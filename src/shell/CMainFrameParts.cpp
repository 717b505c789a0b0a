// The handler parts the frame hands its messages and timers to. Each part is added once, when
// the frame is created; a part that needs another finds it through Parts().Find<T>().
#include "shell/CMainFrame.h"
#include "shell/MainFrameEventList.h"
#include "shell/PreviewGridEvents.h"

void CMainFrame::CreateEventParts() {
    // One line per part, in the order they should see each call.
    m_parts->Add(std::make_unique<PreviewGridEvents>());
}
