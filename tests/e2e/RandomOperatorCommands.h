#pragma once
// The random operator's steps as RapidCheck commands: each says when an operator may take it
// (its precondition on the model), what it should leave (the model after it), takes it in the
// world through visible widgets and then checks every invariant. Each prints as one line of a
// replayable sequence ("open window", "alarm", "wait 15", ...), and ParseStep reads a line back.
#include "e2e/RandomOperatorModel.h"
#include "e2e/RandomOperatorWorld.h"

#include <rapidcheck.h>
#include <rapidcheck/state.h>

#include <memory>
#include <string>
#include <vector>

using OperatorCommand = rc::state::Command<OperatorModel, RandomOperatorWorld>;
using OperatorSteps = rc::state::Commands<OperatorCommand>;

class OperatorStep : public OperatorCommand {
public:
    // The step and the look after it. A failure, by the step or by a look, fails the RapidCheck
    // case so that it shrinks when failuresShrink is set; otherwise it fails the running test.
    void run(const OperatorModel& before, RandomOperatorWorld& world) const final;
    void show(std::ostream& os) const final { os << Line(); }
    virtual std::string Line() const = 0;

    // Set while RapidCheck runs the steps (generated and shrunk cases), clear while a kept
    // sequence replays under GoogleTest.
    static bool failuresShrink;

protected:
    virtual void Act(RandomOperatorWorld& world) const = 0;
};

// One generated step, of the kinds in focus, that an operator may take in the model's state.
rc::Gen<std::shared_ptr<const OperatorCommand>> GenerateStep(const OperatorModel& model);

// The focus of a hunt (RANDOM_OPERATOR_ONLY, names separated by commas): a step is drawn when its
// line begins with one of the names ("stream" stands for both streams, "wait" for every wait);
// every step is drawn when it is unset. A focused hunt spends its cases where a few features meet.
const std::vector<std::string>& FocusNames();
// The names of the focus that no step's line begins with (mistyped ones).
std::vector<std::string> FocusNamesOfNoStep();

// The step a line of a sequence names; null for a line that names none.
std::shared_ptr<const OperatorCommand> ParseStep(const std::string& line);
