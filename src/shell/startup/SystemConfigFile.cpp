#include "shell/startup/SystemConfigFile.h"

#include "foundation/XmlDoc.h"
#include "foundation/global.h"
#include "platform/AtomicFile.h"
#include "platform/Drives.h"
#include "platform/ProgramDir.h"
#include "shell/startup/DiskLetters.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace {

// The first element of that tag name in document order; 0 when there is none.
int FindFirstElement(const TXmlDoc& doc, const char* name) {
    for (int i = 1;; ++i) {
        const std::string tag = doc.GetTagNameAt(i);
        if (tag.empty()) return 0;
        if (tag == name) return i;
    }
}

// An element's text, or its attribute's value; false when the element (or the attribute) is missing.
bool ReadItem(const TXmlDoc& doc, const char* element, const char* attribute, std::string& out) {
    const int index = FindFirstElement(doc, element);
    if (index == 0) return false;
    if (!attribute) {
        out = doc.GetTextAt(index);
        return true;
    }
    // An attribute that is there with an empty value and one that is missing read the same
    // through GetAttributeAt, so look at the start tag itself.
    const std::string value = doc.GetAttributeAt(index, attribute);
    if (!value.empty()) {
        out = value;
        return true;
    }
    // The first start tag of that name: "<name" followed by white space, "/" or ">".
    const std::string& text = doc.GetDocText();
    const std::string open = std::string("<") + element;
    size_t tagStart = text.find(open);
    while (tagStart != std::string::npos) {
        const char after = tagStart + open.size() < text.size() ? text[tagStart + open.size()] : '\0';
        if (after == ' ' || after == '\t' || after == '\r' || after == '\n' || after == '/' || after == '>') break;
        tagStart = text.find(open, tagStart + 1);
    }
    const size_t tagEnd = tagStart == std::string::npos ? std::string::npos : text.find('>', tagStart);
    if (tagEnd == std::string::npos) return false;
    const std::string startTag = text.substr(tagStart, tagEnd - tagStart);
    const std::string needle = std::string(attribute) + "=";
    bool found = false;
    for (size_t at = startTag.find(needle); at != std::string::npos && !found; at = startTag.find(needle, at + 1))
        found = at > 0 && (startTag[at - 1] == ' ' || startTag[at - 1] == '\t' || startTag[at - 1] == '\n' ||
                           startTag[at - 1] == '\r');
    if (!found) return false;
    out.clear();
    return true;
}

QString ToWide(const std::string& text) { return QString::fromUtf8(text); }

bool FolderExists(const QString& path) { return DirectoryExists(path.toStdString()); }

void CreateLastLevel(const QString& path) {
    const QString native = ToNativePath(path);
    if (!native.isEmpty()) QDir().mkdir(native);
}

// Folder rule: an empty text gives the program's own folder (created, one level); a named folder
// that does not exist is created, all levels for the snapshot folder, the last level otherwise.
void TakeFolder(const std::string& text, QString& field, const QString& fallback, bool allLevels) {
    field = ToWide(text).left(SystemConfigRecord::kMaxFolderLength);
    if (field.isEmpty()) {
        field = fallback;
        CreateLastLevel(field);
    } else if (!FolderExists(field)) {
        if (allLevels)
            CreateDirectoryPath(field.toStdString());
        else
            CreateLastLevel(field);
    }
}

int NumberOr(const std::string& text, int emptyValue) { return text.empty() ? emptyValue : ParseConfigNumber(text); }

// The items the settings page bounds, and what their field holds when the file's text cannot be
// used. A value that decides what is deleted falls back to one that deletes nothing: days 0 keep
// every recording and log row, ProcDiskFull 0 stops recording on a full disk instead of deleting.
struct BoundedItem {
    const char* element;
    int min;
    int max;
    int SystemConfigRecord::*field;
    int unusableValue;
};

constexpr int kKeepEverything = 0;
constexpr int kMaxDays = SystemConfigRecord::kMaxKeepDays;
constexpr BoundedItem kBoundedItems[] = {
    {"SwitchTime", SystemConfigRecord::kMinSwitchTime, SystemConfigRecord::kMaxSwitchTime,
     &SystemConfigRecord::SwitchTime, 30},
    {"ProcDiskFull", 0, 1, &SystemConfigRecord::ProcDiskFull, 0},
    {"NormalRecSaved", 1, kMaxDays, &SystemConfigRecord::NormalRecSaved, kKeepEverything},
    {"AlarmRecSaved", 1, kMaxDays, &SystemConfigRecord::AlarmRecSaved, kKeepEverything},
    {"AlarmLogSaved", 1, kMaxDays, &SystemConfigRecord::AlarmLogSaved, kKeepEverything},
    {"OperateLogSaved", 1, kMaxDays, &SystemConfigRecord::OperateLogSaved, kKeepEverything},
};

const BoundedItem& Bounded(const char* element) {
    for (const BoundedItem& item : kBoundedItems)
        if (std::string_view(item.element) == element) return item;
    std::abort();  // only the table's own names are asked for
}

// A bounded item's text taken into its field, or, when it cannot be used, listed as unusable.
void TakeBounded(const std::string& text, const char* element, SystemConfigRecord& r) {
    const BoundedItem& item = Bounded(element);
    if (const std::optional<int> value = ParseBoundedConfigNumber(text, item.min, item.max)) {
        r.*item.field = *value;
        return;
    }
    r.*item.field = item.unusableValue;
    r.unusable.push_back({QString::fromLatin1(element), QString::fromUtf8(text.c_str(), int(text.size())), false});
}

// A bounded item missing from the file: nothing was written to check, so it is not used.
void ListMissingBoundedItem(const char* element, SystemConfigRecord& r) {
    const BoundedItem& item = Bounded(element);
    r.*item.field = item.unusableValue;
    r.unusable.push_back({QString::fromLatin1(element), QString(), true});
}

bool IsBounded(const char* element) {
    return std::any_of(std::begin(kBoundedItems), std::end(kBoundedItems),
                       [element](const BoundedItem& item) { return std::string_view(item.element) == element; });
}

struct ReadStep {
    const char* element;
    const char* attribute;
    std::function<void(const std::string&)> take;
};

struct WriteItem {
    const char* element;
    const char* attribute;
    std::string value;
    const char* parent;  // where the shipped file keeps the element; a missing one is added there
};

// A written item the file lacks: an attribute goes onto its element; a missing element is added
// under its shipped parent, or under the root when that is missing too.
bool AddMissingItem(TXmlDoc& doc, const WriteItem& item) {
    int index = FindFirstElement(doc, item.element);
    if (index == 0) {
        const int parent = FindFirstElement(doc, item.parent);
        if (!doc.AddChildAt(parent ? parent : 1, item.element, item.attribute ? std::string() : item.value))
            return false;
        if (!item.attribute) return true;
        index = FindFirstElement(doc, item.element);
    }
    return item.attribute ? doc.SetAttributeAt(index, item.attribute, item.value) : doc.SetTextAt(index, item.value);
}

std::string Num(int v) { return std::to_string(v); }

}  // namespace

QString SystemConfigPath() { return GetProgramDir() + QStringLiteral("Systemcfg.xml"); }

QByteArray ShippedSystemConfig() {
    QFile shipped(QStringLiteral(":/shipped/Systemcfg.xml"));
    return shipped.open(QIODevice::ReadOnly) ? shipped.readAll() : QByteArray();
}

bool ReplaceUnreadableSystemConfig(const QString& path, QString* aside, QString* reason, TXmlDoc::Flaw* flaw) {
    TXmlDoc doc;
    if (!QFileInfo(path).isFile() || (doc.LoadFile(path.toStdString()) && doc.IsWellFormed())) return false;
    const QString why = QString::fromStdString(doc.GetResult());
    const QString copy = SetAsideUnreadableFile(path, why);
    if (copy.isEmpty()) return false;
    if (aside) *aside = copy;
    if (reason) *reason = why;
    if (flaw) *flaw = doc.GetFlaw();
    const QByteArray shipped = ShippedSystemConfig();
    return !shipped.isEmpty() && WriteFileAtomically(path, shipped);
}

int ParseConfigNumber(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > 0x7FFFFFFFLL) value = 0x7FFFFFFFLL;  // saturate rather than wrap
    }
    return static_cast<int>(negative ? -value : value);
}

std::optional<int> ParseBoundedConfigNumber(const std::string& text, int min, int max) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    size_t begin = 0, end = text.size();
    while (begin < end && blank(text[begin])) ++begin;
    while (end > begin && blank(text[end - 1])) --end;
    bool negative = false;
    if (begin < end && (text[begin] == '-' || text[begin] == '+')) negative = text[begin++] == '-';
    // Ten digits carry every int; more can only be out of bounds (or leading zeros nobody types).
    if (begin == end || end - begin > 10) return std::nullopt;
    long long value = 0;
    for (size_t i = begin; i < end; ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    if (negative) value = -value;
    if (value < min || value > max) return std::nullopt;
    return int(value);
}

namespace {
// The items the program reads, in reading order, each with what taking its text does.
std::vector<ReadStep> ReadSteps(const QString& programDir, const QStringList& fixedRoots, SystemConfigRecord& r,
                                AppViewSettings& view) {
    return {
        {"Picture", nullptr, [&](auto& t) { TakeFolder(t, r.Picture, programDir + "Capture", true); }},
        {"DownRecord", nullptr, [&](auto& t) { TakeFolder(t, r.DownRecord, programDir + "DownLoad/", false); }},
        {"RecordCut", nullptr, [&](auto& t) { TakeFolder(t, r.RecordCut, programDir + "RecordCut/", false); }},
        {"ResSize", nullptr, [&](auto& t) { r.ResSize = static_cast<unsigned>(NumberOr(t, 256)); }},
        {"SwitchTime", nullptr, [&](auto& t) { TakeBounded(t, "SwitchTime", r); }},
        {"ProcDiskFull", nullptr, [&](auto& t) { TakeBounded(t, "ProcDiskFull", r); }},
        {"RecordStreamType", nullptr, [&](auto& t) { r.RecordStreamType = NumberOr(t, 0); }},
        {"NormalRecSaved", nullptr, [&](auto& t) { TakeBounded(t, "NormalRecSaved", r); }},
        {"AlarmRecSaved", nullptr, [&](auto& t) { TakeBounded(t, "AlarmRecSaved", r); }},
        {"Disk", nullptr,
         [&](auto& t) { r.Disk = KeepFixedDriveLetters(ToWide(t), fixedRoots, SystemConfigRecord::kMaxDisks); }},
        {"AlarmLogSaved", nullptr, [&](auto& t) { TakeBounded(t, "AlarmLogSaved", r); }},
        {"OperateLogSaved", nullptr, [&](auto& t) { TakeBounded(t, "OperateLogSaved", r); }},
        {"ConnectionTime", nullptr, [&](auto& t) { r.ConnectionTime = NumberOr(t, 0); }},
        {"AutoRun", nullptr, [&](auto& t) { r.AutoRun = NumberOr(t, 0); }},
        {"ping_interval", nullptr, [&](auto& t) { r.ping_interval = NumberOr(t, 50); }},
        {"AutoLockSrceen", "Interval", [&](auto& t) { r.Interval = NumberOr(t, 0); }},
        {"AutoLockSrceen", nullptr, [&](auto& t) { r.AutoLockSrceen = NumberOr(t, 0); }},
        {"ShowCaption", nullptr, [&](auto& t) { view.ShowCaption = NumberOr(t, 1); }},
        {"PreviewWndSpliter", nullptr,
         [&](auto& t) {
             const int n = NumberOr(t, 4);
             view.PreviewWndSpliter = n < 1 ? 4 : n;
         }},
        {"PreWndSpType", nullptr, [&](auto& t) { view.PreWndSpType = NumberOr(t, 0); }},
        {"PreviewWndSave", nullptr, [&](auto& t) { r.PreviewWndSave = NumberOr(t, 1); }},
        {"ShowPicture", nullptr, [&](auto& t) { r.ShowPicture = NumberOr(t, 1); }},
        {"MainStreamOnDbClick", nullptr, [&](auto& t) { r.MainStreamOnDbClick = NumberOr(t, 1); }},
        {"PopupAlarmWnd", nullptr, [&](auto& t) { r.PopupAlarmWnd = NumberOr(t, 1); }},
        {"Language", "cursel",
         [&](auto& t) {
             // Outside 1..15 the language stays as it was: no language, no script to build from.
             const int index = NumberOr(t, 0) - 1;
             if (index >= 0 && index <= 14) view.m_nLanguage = index;
         }},
    };
}
}  // namespace

SystemConfigReadResult ReadSystemConfig(const QString& path, const QString& programDir, const QStringList& fixedRoots,
                                        SystemConfigRecord& r, AppViewSettings& view) {
    SystemConfigReadResult result;
    TXmlDoc doc;
    if (!doc.LoadFile(path.toStdString()) || !doc.IsWellFormed()) return result;
    result.loaded = true;
    r.unusable.clear();
    // Each item stands alone: one the file lacks takes what an empty text gives (a bounded one
    // what deletes nothing), and every other item is still read.
    for (const ReadStep& step : ReadSteps(programDir, fixedRoots, r, view)) {
        std::string text;
        if (ReadItem(doc, step.element, step.attribute, text)) {
            step.take(text);
            continue;
        }
        if (!step.attribute && IsBounded(step.element)) {
            ListMissingBoundedItem(step.element, r);
            continue;
        }
        step.take(std::string());
        const QString name = FindFirstElement(doc, step.element) && step.attribute
                                 ? QStringLiteral("%1 %2").arg(QLatin1String(step.element), QLatin1String(step.attribute))
                                 : QString::fromLatin1(step.element);
        if (!result.missing.contains(name)) result.missing << name;
    }
    return result;
}

bool IsProgramSettingsFile(const QString& path, QString* why) {
    TXmlDoc doc;
    if (!doc.LoadFile(path.toStdString()) || !doc.IsWellFormed()) {
        if (why) *why = QStringLiteral("the settings do not parse");
        return false;
    }
    // Only the names of the steps are used here; nothing is taken.
    SystemConfigRecord record;
    AppViewSettings view;
    const QString noFolder;
    const QStringList noRoots;
    for (const ReadStep& step : ReadSteps(noFolder, noRoots, record, view)) {
        std::string text;
        if (ReadItem(doc, step.element, step.attribute, text)) continue;
        if (why)
            *why = QStringLiteral("the settings lack %1%2")
                       .arg(QLatin1String(step.element),
                            step.attribute ? QStringLiteral(" %1").arg(QLatin1String(step.attribute)) : QString());
        return false;
    }
    for (const BoundedItem& item : kBoundedItems) {
        std::string text;
        ReadItem(doc, item.element, nullptr, text);
        if (ParseBoundedConfigNumber(text, item.min, item.max)) continue;
        if (why)
            *why = QStringLiteral("the settings hold \"%1\" for %2, outside %3 to %4")
                       .arg(QString::fromUtf8(text.c_str(), int(text.size())).left(40), QLatin1String(item.element))
                       .arg(item.min)
                       .arg(item.max);
        return false;
    }
    return true;
}

int ReadSystemConfigLanguage(const QString& path, int fallback) {
    TXmlDoc doc;
    std::string cursel;
    if (!doc.LoadFile(path.toStdString()) || !ReadItem(doc, "Language", "cursel", cursel)) return fallback;
    const int index = NumberOr(cursel, 0) - 1;
    return index >= 0 && index <= 14 ? index : fallback;
}

bool WriteSystemConfig(const QString& path, const SystemConfigRecord& r, const AppViewSettings& view,
                       bool withPageItems) {
    TXmlDoc doc;
    if (!doc.LoadFile(path.toStdString()) || !doc.IsWellFormed()) return false;
    std::vector<WriteItem> items = {
        {"Picture", nullptr, r.Picture.toStdString(), "Path"},
        {"DownRecord", nullptr, r.DownRecord.toStdString(), "Path"},
        {"RecordCut", nullptr, r.RecordCut.toStdString(), "Path"},
        {"ResSize", nullptr, std::to_string(r.ResSize), "RecordConfig"},
        {"SwitchTime", nullptr, Num(r.SwitchTime), "RecordConfig"},
        {"ProcDiskFull", nullptr, Num(r.ProcDiskFull), "RecordConfig"},
        {"RecordStreamType", nullptr, Num(r.RecordStreamType), "RecordConfig"},
        {"NormalRecSaved", nullptr, Num(r.NormalRecSaved), "RecordConfig"},
        {"AlarmRecSaved", nullptr, Num(r.AlarmRecSaved), "RecordConfig"},
        {"Disk", nullptr, r.Disk.left(SystemConfigRecord::kMaxDisks).toStdString(), "RecordConfig"},
        {"ShowCaption", nullptr, Num(view.ShowCaption), "Preview"},
        {"PreviewWndSpliter", nullptr, Num(view.PreviewWndSpliter), "Preview"},
        {"PreWndSpType", nullptr, Num(view.PreWndSpType), "Preview"},
        {"PreviewWndSave", nullptr, Num(r.PreviewWndSave), "Preview"},
        {"ShowPicture", nullptr, Num(r.ShowPicture), "Preview"},
        {"MainStreamOnDbClick", nullptr, Num(r.MainStreamOnDbClick), "Preview"},
        {"PopupAlarmWnd", nullptr, Num(r.PopupAlarmWnd), "Preview"},
        {"AutoLockSrceen", "Interval", Num(r.Interval), "System"},
        {"AutoLockSrceen", nullptr, Num(r.AutoLockSrceen), "System"},
        {"Language", "cursel", Num(view.m_nLanguage + 1), "Config"},
    };
    if (withPageItems) {
        items.push_back({"AlarmLogSaved", nullptr, Num(r.AlarmLogSaved), "LogConfig"});
        items.push_back({"OperateLogSaved", nullptr, Num(r.OperateLogSaved), "LogConfig"});
        items.push_back({"ConnectionTime", nullptr, Num(r.ConnectionTime), "System"});
        items.push_back({"AutoRun", nullptr, Num(r.AutoRun), "System"});
    }
    for (const WriteItem& item : items) {
        // What could not be used stays as the operator wrote it (or left it out), to be corrected
        // on the settings page.
        if (!item.attribute && r.Unusable(QLatin1String(item.element))) continue;
        std::string current;
        if (!ReadItem(doc, item.element, item.attribute, current)) {
            // The program used its own value for it; the save puts that value into the file.
            if (!AddMissingItem(doc, item)) return false;
            continue;
        }
        if (current == item.value) continue;  // an unchanged item keeps its bytes (entities, spacing)
        const int index = FindFirstElement(doc, item.element);
        const bool ok = item.attribute ? doc.SetAttributeAt(index, item.attribute, item.value)
                                       : doc.SetTextAt(index, item.value);
        if (!ok) return false;
    }
    return doc.SaveFile(path.toStdString());
}
