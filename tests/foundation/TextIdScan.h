#pragma once
// Finds the text ids the program asks for, so a test can check that the shipped text tables hold
// each of them in every language.
//
// Ids are found in the source tree as calls of the table look-ups and of every function that hands
// one of its int parameters on to a look-up (or to such a function), whatever its name:
//   GetLangText(10293)   g_EventTextTable.GetText(40003, text)   EventText(60104)
//   DeviceEventLine(60104, device)   Tell(on ? 10335 : 10111, kCaption)
// An argument counts when it is a number, a kName constant given a number in the same file, or a
// choice "a ? b : c" between those. A function defined only in a .cpp (declared in no header) is
// followed in its own file only, so a like-named helper elsewhere is not mistaken for it.
// Ids the code reaches through a variable or a table carry a marker comment next to that code
// (numbers separated by blanks or commas):
//   // ui-text-ids: 10290 10291            // event-text-ids: 60101 60102
// The playback library's texts likewise: GetPlaybackText(10030), // playback-text-ids: 10031
#include <QtCore/QString>
#include <set>
#include <string>
#include <vector>

enum class TextTableKind { Ui, Event, Playback };

// A function one of whose arguments is a text id of a table.
struct TextWrapper {
    QString name;
    int argument = 0;
    TextTableKind table = TextTableKind::Ui;
    QString onlyInFile;  // empty: called from anywhere
};

struct UsedTextIds {
    std::set<int> ui;     // LanTable.xml
    std::set<int> event;  // Table.xml
    std::set<int> playback;  // LanTablePlayback.xml
    std::vector<TextWrapper> wrappers;  // the look-ups and every wrapper found around them
};

// Scans every .cpp and .h below the folder.
UsedTextIds ScanSourceForTextIds(const QString& sourceRoot);

// Points the program folder at the repository's data/ for a moment and loads g_EventTextTable and
// g_UiTextTable from the shipped files. Safe to call more than once.
void LoadShippedTextTables();

// Problems of a shipped text-table file: lines that are not one complete "Item" with every
// attribute in order, codes that appear twice, a file that is not well-formed.
std::vector<std::string> CheckTextTableFile(const QString& path);
