#pragma once
// Small free functions that many windows and services share. None keeps state between calls
// and none takes a lock. Every function that takes outside text takes a sized string and
// returns one, so no length ever comes from the data itself.
#include "platform/WinTime.h"
#include "platform/WinTypes.h"

#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

class QDomDocument;
class QImage;
class QPainter;
class QTableWidget;
class QTreeWidget;

// ---- Dates and times ----

// -1 when a is earlier, 1 when later, 0 when equal, comparing year down to second;
// milliseconds and the day of the week do not count.
int CompareSystemTime(const SYSTEMTIME& a, const SYSTEMTIME& b);

// Seconds of a minus seconds of b, both read as local times.
int32_t GetSecondsBetween(const SYSTEMTIME& a, const SYSTEMTIME& b);

// out = the local time of a date packed as yyyymmdd and a time packed as hhmmss, in seconds
// since 1970; returns 1.
int MakeTimeFromPacked(int64_t& out, int date, int time);

// (year x 16 + month) x 32 + day.
int PackDate(int year, int month, int day);
// (hour x 60 + minute) x 60 + second.
int PackTime(int hour, int minute, int second);

// ---- Base64 (RFC 4648 standard alphabet, "=" fill) ----

// Four characters per started group of three bytes, filled with "=".
std::string Base64Encode(std::string_view bytes);

// Decodes groups of four characters; "=" reads as 0 and any character outside the alphabet
// as 255 (no validation: a wrong credential simply does not match). The bytes that stand for
// the fill characters (and for a short last group) are not part of the result.
std::string Base64Decode(std::string_view text);

// ---- Names and addresses typed by the operator ----

// True when the name holds one of / \ : * ? < > | ` ~ ! { } @ # $ % ^ & ( ) + = ; and the
// single quote. The double quote, full stop, comma, "-", "_" and space are allowed.
bool HasForbiddenChar(const QString& name);

// True when every character is an ASCII letter or digit; an empty name passes.
bool IsAlphaNumeric(const QString& name);

// 0 valid; -1 for "255.255.255.255"; -2 without exactly three dots or with a part above 255;
// -3 when the text ends in a dot. Each part is read by its leading digits (an empty part is 0).
int CheckIPv4Address(const QString& text);

// ---- Colours as text ----

// "#rrggbb" in lower-case hexadecimal, every component two digits.
QString ColorToText(COLORREF color);
// The colour of a "#rrggbb" text; 0 when 7 or more characters follow the "#".
COLORREF TextToColor(const QString& text);

// ---- Small text helpers ----

// Each character minus the code of "0"; no check.
std::vector<int> DigitsToArray(const QString& text);

// Appends the pieces between commas: "a,,b," gives "a", "", "b", ""; "" gives one empty piece.
void SplitByComma(QStringList& out, const QString& text);

// ---- List columns ----

struct ListColumn {
    QString heading;
    int width = 0;
    bool operator==(const ListColumn&) const = default;
};

// "Heading,width;Heading,width;..." (a last ";" is optional), as the text tables declare the
// columns of a list. The heading runs up to the first "," of its part; the width is the decimal
// digits after it (spaces before them are passed over): none or a sign give 0, too many give
// INT_MAX. Reading stops at the first part without a "," (an empty part included), so a broken
// entry never shifts the headings after it onto other columns.
std::vector<ListColumn> ParseListColumns(const QString& definitions);

// Inserts the columns, numbered from 0, left-aligned with their widths; 0 when a column cannot
// be inserted (no list), else 1.
int InsertListColumns(QTreeWidget* list, const QString& definitions);
int InsertListColumns(QTableWidget* list, const QString& definitions);

// ---- The machine ----

// Appends the machine's IPv4 addresses in dotted form, interface by interface; interfaces that
// are down and the loopback interface are left out.
void GetLocalIPv4Addresses(std::vector<std::string>& out);

// Writes the auto-start entry for the running program; false when it could not be written.
bool AddAutoRun();
// Removes the auto-start entry; 1 when no entry remains, 0 when it could not be removed.
int RemoveAutoRun();

// ---- XML DOM and images ----

// Thrown when a document cannot be read or parsed.
class XmlDomError : public std::runtime_error {
public:
    XmlDomError(int code, const std::string& what) : std::runtime_error(what), m_code(code) {}
    int code() const { return m_code; }

private:
    int m_code;
};

// Loads the document from the file the text names (fromFile non-zero) or from the text itself
// (fromFile 0). Returns 1; throws XmlDomError when the file cannot be read or is not XML.
// External entities are never fetched.
int LoadXmlDom(QDomDocument& document, const std::string& text, int fromFile);

// Draws the image into the rectangle, stretched to it, or tiled: copies as wide as the image
// and as high as the rectangle, side by side from its left edge until they reach its width.
// Nothing happens without a painter or an image.
void DrawImageInRect(QPainter* painter, const QRect& rect, bool stretch, const QImage* image);

// ---- Files, folders and drives ----
// Paths may carry a drive letter ("D:\VOV\Record\Normal"); they reach the file system through
// the drive map (ToNativePath). A path on an unmapped letter names nothing: nothing is created,
// found or deleted there.

// The roots ("C:\", "D:\" ...) of the drives that can hold recordings: the mapped letters.
// True when there is at least one.
bool GetFixedDrives(QStringList& roots);

// Creates every folder level of the path that ends in a separator; a last component without a
// separator after it is not created.
void CreateAllDirectories(const QString& path);

// Creates every folder level of the path, the last one included; true when it exists afterwards.
bool CreateDirectoryPath(const std::string& path);

bool DirectoryExists(const std::string& path);

// Deletes every file and sub-folder of the folder; the folder itself stays. Entries that are
// read-only or hidden go too. Files marked in use (FilesInUse.h) are kept, and so are the
// folders that hold them. Links are removed, never followed.
void CleanupDirectory(const QString& folder);

// As CleanupDirectory, for working folders: permissions are not changed.
void DeleteDirectoryTree(const std::string& folder);

// yyyymmdd of a day-folder name "yyyy_mm_dd"; 0 for a name of any other length.
int ParseDateFolderName(const QString& name);

// Length in seconds of a recorded AVI file from its video stream header (within the first
// 1024 bytes); true when it is not 0.
bool GetReocrdFileTotalTime(const QString& path, int& seconds);
