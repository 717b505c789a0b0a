/*
 * Keeps one runner for the whole process in a function-local static, created on first use; while
 * it is empty, dialogs use exec.
 */
#include "trees/DialogSeams.h"

#include <QtWidgets/QDialog>

namespace {
TreeDialogRunner& Runner() {
    static TreeDialogRunner runner;
    return runner;
}
}  // namespace

int RunTreeDialog(QDialog& dialog) { return Runner() ? Runner()(dialog) : dialog.exec(); }

TreeDialogRunner SetTreeDialogRunner(TreeDialogRunner runner) {
    TreeDialogRunner previous = Runner();
    Runner() = std::move(runner);
    return previous;
}
