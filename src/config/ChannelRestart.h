#pragma once
// Brings a channel's open streams onto changed connection data: each opens again with the new
// data for all who hold it, so every window that shows the channel shows the new stream, and a
// running recording (by plan, by hand or by alarm) ends its file and goes on in a new one.
class CIDevice;

void RestartChannelStream(CIDevice* channel);
