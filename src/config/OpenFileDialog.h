#pragma once
// The system's open-file dialog; tests answer it through SetAnswerFunction.
#include "config/FileChooser.h"

class OpenFileDialog : public FileChooser {
public:
    OpenFileDialog(const QString& filter, const QString& initialFile, QWidget* parent = nullptr)
        : FileChooser(Kind::Open, filter, initialFile, parent) {}
    // Sets (or, with an empty function, removes) the answer for every open-file dialog of the process.
    static void SetAnswerFunction(AnswerFunction answer) { SetAnswer(Kind::Open, std::move(answer)); }
};
