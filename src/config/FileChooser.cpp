/*
 * Runs the open or save dialog, or the answer function set for that kind, and reports whether a
 * path came back.
 */
#include "config/FileChooser.h"

#include <QtWidgets/QFileDialog>

namespace {
// One slot per kind, shared by the whole process; the returned reference lets SetAnswer replace
// what DoModal reads.
FileChooser::AnswerFunction& Answer(bool save) {
    static FileChooser::AnswerFunction answers[2];
    return answers[save ? 1 : 0];
}
}  // namespace

FileChooser::FileChooser(Kind kind, const QString& filter, const QString& initialFile, QWidget* parent)
    : m_kind(kind), m_filter(filter), m_initialFile(initialFile), m_parent(parent) {}

bool FileChooser::DoModal() {
    const AnswerFunction& answer = Answer(m_kind == Kind::Save);
    if (answer)
        m_path = answer(m_filter, m_initialFile);
    else if (m_kind == Kind::Save)  // asks before an existing file is overwritten
        m_path = QFileDialog::getSaveFileName(m_parent, QString(), m_initialFile, m_filter);
    else
        m_path = QFileDialog::getOpenFileName(m_parent, QString(), m_initialFile, m_filter, nullptr,
                                              QFileDialog::ReadOnly);
    // Cancel gives an empty path, which also replaces the path of an earlier call.
    return !m_path.isEmpty();
}

void FileChooser::SetAnswer(Kind kind, AnswerFunction answer) { Answer(kind == Kind::Save) = std::move(answer); }
