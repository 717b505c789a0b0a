#pragma once
// What the operations section of the right accordion does with a mouse position: the
// horizontal bands of its rows, what a click on a row runs under the "playback" switch of
// "Lan.ini", the rows it labels, and the language identifier the remote playback starts in.
#include <QtCore/QRect>
#include <QtCore/QString>
#include <vector>

namespace MenuTool {

constexpr int kSectionNumber = 10;
constexpr int kNoRow = -1;  // the gaps between bands: the hover row stays, a click does nothing

// 0 the header, 1 to 4 the command rows, kNoRow in the gaps (y 39 to 40, 148 and more).
int RowAt(int y);

enum class Action { None, ToggleSection, LogQuery, About, RemotePlayback };
// What a click on a row does under the playback switch (0 no remote playback, 2 remote
// playback, any other value a remote playback row that does nothing).
Action ClickAction(int row, int playbackSwitch);

// A row label the section draws: its UI text id and its band.
struct Label {
    int text;
    QRect band;
};
std::vector<Label> RowLabels(int playbackSwitch);

// Where the hover bar goes for a row, in a section of the given width (row 1 or more).
QRect HoverBarRect(int row, int sectionWidth);

// The Windows language identifier of a UI language index; 1033 for an unknown index.
int PlaybackLanguageId(int languageIndex);

// The second field of a "width,height" layout value; 0 when it is missing or no number.
int LayoutHeight(const QString& value);

}  // namespace MenuTool
