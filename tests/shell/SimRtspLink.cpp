// The simulated device's RTSP server helper, shared with the media engine's tests.
#include "../sdk/SimRtspProcess.cpp"
