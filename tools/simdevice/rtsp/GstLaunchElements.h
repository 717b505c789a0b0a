#pragma once
// Which GStreamer elements a pipeline description names, and which of them this machine lacks.
// A pipeline with an element that is not installed fails only when a client asks for the stream,
// so the server checks everything it will launch before it starts and names what is missing.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The element factory names of a gst-launch description, in the order they appear. Properties
// (name=value), caps (type/subtype,...), pad references (name.) and the bin brackets are not elements.
std::vector<std::string> LaunchElementNames(std::string_view description);

// The first element of the descriptions, in order, that isInstalled does not know; empty when
// every one is there.
std::string FirstMissingElement(const std::vector<std::string>& descriptions,
                                const std::function<bool(const std::string& element)>& isInstalled);
