/*
 * Shows the system's open-file dialog, or takes the path from the answer function when one is set;
 * an empty path counts as Cancel.
 */
#include "config/OpenFileDialog.h"

#include <QtWidgets/QFileDialog>

namespace {
// One answer for the process, empty at first; the reference serves both reading and replacing it.
OpenFileDialog::AnswerFunction& Answer() {
    static OpenFileDialog::AnswerFunction answer;
    return answer;
}
}  // namespace

OpenFileDialog::OpenFileDialog(const QString& filter, const QString& initialFile, QWidget* parent)
    : m_filter(filter), m_initialFile(initialFile), m_parent(parent) {}

bool OpenFileDialog::DoModal() {
    if (Answer()) {
        m_path = Answer()(m_filter, m_initialFile);
    } else {
        m_path = QFileDialog::getOpenFileName(m_parent, QString(), m_initialFile, m_filter, nullptr,
                                              QFileDialog::ReadOnly);
    }
    return !m_path.isEmpty();
}

void OpenFileDialog::SetAnswerFunction(AnswerFunction answer) { Answer() = std::move(answer); }
