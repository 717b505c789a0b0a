// The simulated device's RTSP server helper for the shell's live tests, compiled here while it
// lives beside the media engine's tests.
#if !__has_include("common/SimRtspProcess.h")
#include "../sdk/SimRtspProcess.cpp"
#endif
