/*
 * Both ways of showing a box make the same checks in order: a process-wide answer function comes
 * first, then a missing QApplication, then a caller outside the UI thread, and a caller that
 * passes them gets a dialog of its own. A mutex guards the answer function. An atomic flag limits
 * boxes raised by workers to one at a time.
 */
#include "foundation/MyMessageBox.h"

#include "foundation/MyMessageBoxDialog.h"
#include "platform/Trace.h"

#include <QtCore/QMetaObject>
#include <QtCore/QThread>
#include <QtWidgets/QApplication>
#include <atomic>
#include <mutex>

namespace {

std::mutex g_answerMutex;
MyMessageBox::AnswerFunction g_answer;
std::atomic<bool> g_workerBoxShown{false};

// Returns a copy, so the lock is released before the function runs and an answer may itself call
// SetAnswerFunction without deadlock.
MyMessageBox::AnswerFunction CurrentAnswerFunction() {
    std::lock_guard lock(g_answerMutex);
    return g_answer;
}

// For MB_YESNO, IDCANCEL is also what the No button returns, so an unseen question counts as
// declined.
int UnansweredResult(unsigned type) { return type == MB_OK ? IDOK : IDCANCEL; }

}  // namespace

MyMessageBox::MyMessageBox(const QString& message, const QString& caption, unsigned type, QWidget* parent)
    : m_caption(caption), m_message(message), m_type(type), m_parent(parent) {}

void MyMessageBox::SetAnswerFunction(AnswerFunction answer) {
    std::lock_guard lock(g_answerMutex);
    g_answer = std::move(answer);
}

MyMessageBox::AnswerFunction MyMessageBox::GetAnswerFunction() { return CurrentAnswerFunction(); }

int MyMessageBox::DoModal() {
    if (const AnswerFunction answer = CurrentAnswerFunction()) return answer(m_message, m_caption, m_type);
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        VTRACE("message box without a window system: %s", qPrintable(m_message));
        return UnansweredResult(m_type);
    }
    if (QThread::currentThread() != qApp->thread()) return ShowFromWorkerThread();
    return CreateDialog()->exec();
}

void MyMessageBox::ShowWithoutWaiting() {
    if (const AnswerFunction answer = CurrentAnswerFunction()) {
        answer(m_message, m_caption, m_type);
        return;
    }
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()) || QThread::currentThread() != qApp->thread()) {
        DoModal();  // neither blocks the caller there
        return;
    }
    // The dialog must outlive this call, so the unique_ptr gives it up and closing deletes it.
    MyMessageBoxDialog* dialog = CreateDialog().release();
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setModal(false);
    QObject::connect(dialog, &QDialog::finished, dialog, &QObject::deleteLater);
    dialog->show();
}

std::unique_ptr<MyMessageBoxDialog> MyMessageBox::CreateDialog() const {
    return std::make_unique<MyMessageBoxDialog>(m_message, m_caption, m_type, m_parent);
}

// Widgets live on the UI thread only, and a worker that waited for the operator could hold up
// the UI thread in turn; so the box is handed over and the worker goes on at once.
int MyMessageBox::ShowFromWorkerThread() const {
    // Setting and testing in one step lets just one of two simultaneous workers through. The flag
    // rises before the box is queued and falls when it is destroyed.
    if (g_workerBoxShown.exchange(true)) {
        VTRACE("message box dropped while another is shown: %s", qPrintable(m_message));
        return UnansweredResult(m_type);
    }
    // The queued lambda may run after this object is gone, so it carries copies and leaves the
    // parent out.
    const QString message = m_message, caption = m_caption;
    const unsigned type = m_type;
    QMetaObject::invokeMethod(
        qApp,
        [message, caption, type] {
            auto* dialog = new MyMessageBoxDialog(message, caption, type);
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            QObject::connect(dialog, &QObject::destroyed, [] { g_workerBoxShown = false; });
            dialog->show();
        },
        Qt::QueuedConnection);
    return UnansweredResult(m_type);
}
