#pragma once
// Brings a channel's open streams onto changed connection data: a channel shown in a preview
// window plays again in that same window (connecting anew), one open without a window is
// disconnected and connects with the new data when it is next played, and a running recording
// goes on in a new file on a stream opened with the new data.
class CIDevice;

void RestartChannelStream(CIDevice* channel);
