#pragma once
// What the record server lists and therefore may open. A search lists recordings found in the
// record tree under names of its own making: "CHnn_hh_mm_ss_<16 hex digits>.avi", without the
// dots of the device address, so the name's stem (all before the first dot, which is what a
// download asks for) still names one file. Open and download accept only a listed stem, and
// only while its file still lies below a record folder.
#include "sdk/brevon/NvrProtocol.h"

#include <QtCore/QHash>
#include <QtCore/QString>
#include <functional>
#include <mutex>
#include <optional>

namespace ferrimo {

struct SearchAsk {
    std::uint32_t recordType = 19;  // 19 both kinds, 5 normal, 2 alarm
    std::uint32_t channel = 1;
    QString day;                    // "yyyy_mm_dd"
};

class RecordCatalog {
public:
    // Walks the record tree of every mapped drive for the ask; each file found is listed and
    // handed to `found`. `cancelled` is asked between files.
    void search(const SearchAsk& ask, const std::function<void(const nvr::RemoteFileEntry&)>& found,
                const std::function<bool()>& cancelled);
    // The path of a listed file by its name or by any name with the same stem, or nothing.
    std::optional<QString> resolve(const QString& name) const;

    // The listed name of a record file (pure: the same file always gets the same name).
    static QString ListedName(const QString& fileName, const QString& fullPath);
    static QString StemOf(const QString& name);
    // Whether a path lies below one of the mapped drives' record folders.
    static bool BelowRecordFolders(const QString& path);

private:
    void list(const QString& stem, const QString& path);
    mutable std::mutex m_mutex;
    QHash<QString, QString> m_pathByStem;
};

}  // namespace ferrimo
