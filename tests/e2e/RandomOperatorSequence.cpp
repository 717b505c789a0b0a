/*
 * Writes steps through their show and reads them back through ParseStep, so the two must agree on
 * the wording.
 */
#include "e2e/RandomOperatorSequence.h"

#include <sstream>

OperatorSteps ParseSequence(const std::string& text, std::string* error) {
    OperatorSteps steps;
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        auto step = ParseStep(line);
        if (!step) {
            // Untouched on success, so a caller that tests it must pass it in empty.
            if (error) *error = "line " + std::to_string(number) + " names no step: \"" + line + "\"";
            return {};
        }
        steps.push_back(step);
    }
    return steps;
}

std::string SequenceText(const OperatorSteps& steps, const std::vector<std::string>& comments) {
    std::ostringstream text;
    // A comment must hold no newline: the rest would lack its '#' and be parsed as a step.
    for (const std::string& comment : comments) text << "# " << comment << "\n";
    for (const auto& step : steps) {
        step->show(text);
        text << "\n";
    }
    return text.str();
}
