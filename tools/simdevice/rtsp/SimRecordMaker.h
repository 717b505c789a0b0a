#pragma once
// Writes a simulated recording: H.264 test pictures with the record's running time burned in and
// A-law sound, in AVI, as a device's recorder would. Runs the pipeline to its end.
#include <string>

bool MakeSimRecording(const std::string& path, int seconds, std::string& error);
