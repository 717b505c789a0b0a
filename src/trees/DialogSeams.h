#pragma once
// Modal dialogs that the trees and the tour-group panel run go through here, so that tests can
// answer them instead of blocking in a nested event loop.
#include <functional>

class QDialog;

using TreeDialogRunner = std::function<int(QDialog& dialog)>;

// Runs the dialog modally (exec) unless a runner is installed; returns the dialog's result.
int RunTreeDialog(QDialog& dialog);
// Installs a runner (an empty function restores exec); returns the one installed before.
TreeDialogRunner SetTreeDialogRunner(TreeDialogRunner runner);
