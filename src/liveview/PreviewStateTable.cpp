/*
 * Maps a preview state code to the set of changes the window should make, without touching the
 * window itself. The flag matters only for PV_LINKED and PV_RECORDING.
 */
#include "liveview/PreviewStateTable.h"

// ui-text-ids: 10891, 10892, 10893, 10894, 11098
PreviewStateEffect PreviewStateFor(int state, int flag) {
    PreviewStateEffect e;
    e.changes = true;
    switch (state) {
    case PV_STARTED:
        e.stateText = 10891;
        e.deviceTitle = true;
        e.treeIcon = CHICON_PLAYING;
        e.buttons = 1;
        e.repaint = true;
        break;
    case PV_CONNECTING:
    case PV_RECONNECTING:
        e.stopShownRecording = true;
        e.buttons = 1;
        e.stateText = state == PV_CONNECTING ? 10892 : 10893;
        break;
    case PV_LINKED:
        // A set flag clears the state text and asks for the picture size; a zero flag returns the
        // window to its idle title.
        if (flag) {
            e.stateText = 0;
            e.buttons = 2;
            e.readPictureSize = true;
        } else {
            e.idleTitle = true;
            e.buttons = 0;
            e.repaint = true;
        }
        break;
    case PV_RECORDING: e.recordMark = flag ? 1 : 0; break;
    case PV_LINK_FAILED: e.stateText = 10894; break;
    case PV_STATE_10: e.stateText = 11098; break;
    // Returns a fresh effect, dropping the `changes` mark set above.
    default: return PreviewStateEffect();  // 7, 8 and unknown codes
    }
    return e;
}
