#pragma once
// One pass of checks over a byte string read as an XML document, shared by the fuzz target and
// by the test that replays the inputs the fuzzer once broke:
// - loading keeps every byte;
// - every element can be visited and read;
// - on a well-formed document, edits leave an index that describes the text: a fresh parse of
//   the edited text navigates to the same elements, names, texts and attributes.
// Plain C++ with no test framework, so the fuzz build compiles it as it stands.
#include <string>

// Empty when all checks hold, else what went wrong. path is a scratch file for LoadFile.
std::string CheckXmlDocRoundTrip(const std::string& bytes, const std::string& path);
