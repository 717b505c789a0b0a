#pragma once
// What the program and the playback library ask of the desktop: choosing files and folders, and
// showing a file in the file manager. Each goes through an answer function when one is set, so
// tests never block on a chooser and never start a file manager. They live here, in a library both
// load once, so one answer serves the program and the library alike.
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>

class QWidget;

using OpenFilesAnswer = std::function<QStringList(const QString& filter)>;
using FolderAnswer = std::function<QString(const QString& title)>;
using RevealAnswer = std::function<void(const QString& path)>;

// Empty functions restore the desktop's own dialogs and file manager.
void SetOpenFilesAnswer(OpenFilesAnswer answer);
void SetFolderAnswer(FolderAnswer answer);
void SetRevealAnswer(RevealAnswer answer);

// The chosen files; empty when the operator cancelled.
QStringList ChooseFilesToOpen(QWidget* owner, const QString& filter);
// The chosen folder; empty when the operator cancelled.
QString ChooseFolder(QWidget* owner, const QString& title);
// Opens the folder that holds the file in the desktop's file manager.
void RevealInFileManager(const QString& path);

