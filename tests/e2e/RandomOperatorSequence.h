#pragma once
// A sequence of the random operator's steps as text: one step a line, as the steps print, with
// '#' lines of comment (the seed and what it found). Kept sequences live as such files beside the
// tests and replay in every test run.
#include "e2e/RandomOperatorCommands.h"

#include <string>
#include <vector>

// The steps of the text; error names the first line that names no step (then the steps are empty).
OperatorSteps ParseSequence(const std::string& text, std::string* error);
// The text of the steps, one a line, after the comment lines.
std::string SequenceText(const OperatorSteps& steps, const std::vector<std::string>& comments = {});
