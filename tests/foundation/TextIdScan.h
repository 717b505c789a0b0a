#pragma once
// Finds the text ids the program asks for, so a test can check that the shipped text tables hold
// each of them in every language.
//
// Ids are found in the source tree as literal calls:
//   GetLangText(10293)                  g_EventTextTable.GetText(40003, text)
// and, for ids the code reaches through a variable or a table, as a marker comment next to that
// code (numbers separated by blanks or commas):
//   // ui-text-ids: 10290 10291            // event-text-ids: 60101 60102
// The playback library's texts likewise: GetPlaybackText(10030), // playback-text-ids: 10031
#include <QtCore/QString>
#include <set>
#include <string>
#include <vector>

struct UsedTextIds {
    std::set<int> ui;     // LanTable.xml
    std::set<int> event;  // Table.xml
    std::set<int> playback;  // LanTablePlayback.xml
};

// Scans every .cpp and .h below the folder.
UsedTextIds ScanSourceForTextIds(const QString& sourceRoot);

// Points the program folder at the repository's data/ for a moment and loads g_EventTextTable and
// g_UiTextTable from the shipped files. Safe to call more than once.
void LoadShippedTextTables();

// Problems of a shipped text-table file: lines that are not one complete "Item" with every
// attribute in order, codes that appear twice, a file that is not well-formed.
std::vector<std::string> CheckTextTableFile(const QString& path);
