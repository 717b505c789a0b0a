#pragma once
// Brings a channel's open preview stream onto changed connection data: a channel shown in a
// preview window plays again in that same window (connecting anew), one open without a window
// is disconnected and connects with the new data when it is next played.
class CIDevice;

void RestartChannelStream(CIDevice* channel);
