#pragma once
#include "common/FileBytes.h"
#include "common/LoopbackPorts.h"
#include "playback/PlaybackGlobals.h"
#include "playback/PlaybackLanguageTable.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

// The playback window in English with the drawn skin; returns the language to restore afterwards.
inline int UseEnglishPlaybackTexts() {
    quaylet::g_strSkinPath = QStringLiteral(VANTREL_BINARY_DIR "/Skin/PlaybackX/");
    quaylet::ThePlaybackLanguageTable().Load(QStringLiteral(VANTREL_SOURCE_DIR "/data/LanTablePlayback.xml"));
    const int saved = quaylet::g_nLanguageID;
    quaylet::g_nLanguageID = 1033;
    return saved;
}

inline QStringList FilesBelow(const QString& folder) {
    QStringList files;
    for (QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) files << it.next();
    return files;
}

// Saves a picture of the widget as screenshots/<name>.png in the build tree, for a person to look at.
inline bool SaveScreenshot(QWidget& widget, const QString& name) {
    const QString folder = QStringLiteral(VANTREL_BINARY_DIR "/screenshots/");
    QDir().mkpath(folder);
    QCoreApplication::processEvents();
    return widget.grab().save(folder + name + QStringLiteral(".png"));
}

