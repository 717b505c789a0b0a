#pragma once
// The system's save-as dialog; tests answer it through SetAnswerFunction.
#include "config/FileChooser.h"

class SaveFileDialog : public FileChooser {
public:
    SaveFileDialog(const QString& filter, const QString& initialFile, QWidget* parent = nullptr)
        : FileChooser(Kind::Save, filter, initialFile, parent) {}
    // Sets (or, with an empty function, removes) the answer for every save-as dialog of the process.
    static void SetAnswerFunction(AnswerFunction answer) { SetAnswer(Kind::Save, std::move(answer)); }
};
