#pragma once
// The program's modal message box. Its button captions come from the UI-text table in the current
// language. Callers pass finished texts; errors mostly use the caption GetLangText(10122), notices
// and questions GetLangText(10292).
//
//   MyMessageBox box(GetLangText(...), GetLangText(10292), MB_YESNO, this);
//   if (box.DoModal() == IDOK) ...
#include <QtCore/QString>
#include <functional>
#include <memory>

class MyMessageBoxDialog;
class QWidget;

// Button sets.
constexpr unsigned MB_OK = 0;
constexpr unsigned MB_OKCANCEL = 1;
constexpr unsigned MB_YESNOCANCEL = 3;
constexpr unsigned MB_YESNO = 4;
// Results: 1 the first button (OK / Yes), 2 Cancel, Escape, closing, and No of MB_YESNO,
// 7 No of MB_YESNOCANCEL.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDNO = 7;

class MyMessageBox {
public:
    // Answers a box instead of showing it: gets the message, the caption and the type, returns the
    // result. Tests set one so no box ever blocks.
    using AnswerFunction = std::function<int(const QString& message, const QString& caption, unsigned type)>;

    // parent may be null (no owner).
    MyMessageBox(const QString& message, const QString& caption, unsigned type = MB_OK, QWidget* parent = nullptr);

    // Shows the box modally on the UI thread and returns how it was closed. Called from any other
    // thread it never blocks on the operator: the box is shown on the UI thread without waiting
    // (one at a time) and the call returns IDOK for MB_OK, IDCANCEL otherwise.
    int DoModal();

    // Shows a notice (MB_OK) and returns at once: the box stays until its OK, and the window
    // under it keeps taking clicks meanwhile (a notice about a mode the operator just left must
    // not swallow their next clicks on that window). An answer function answers it as DoModal's.
    void ShowWithoutWaiting();

    // The window DoModal shows (screenshots take it from here, so they see what the operator sees).
    std::unique_ptr<MyMessageBoxDialog> CreateDialog() const;

    // Sets (or, with an empty function, removes) the answer function for every box of the process.
    static void SetAnswerFunction(AnswerFunction answer);
    // The answer function set for the process (empty when none): other boxes of the process, such
    // as the playback library's, answer through the same one.
    static AnswerFunction GetAnswerFunction();

    const QString& Message() const { return m_message; }
    const QString& Caption() const { return m_caption; }
    unsigned Type() const { return m_type; }

private:
    int ShowFromWorkerThread() const;

    QString m_caption;
    QString m_message;
    unsigned m_type;
    QWidget* m_parent;
};
