#pragma once
// Packs a folder into one ZIP archive and unpacks such an archive below a folder. Both return
// non-zero on success and 0 on failure.
//
// zipDir stores every entry under the folder's own name ("<name>/..."), so unpacking recreates the
// folder. The archive is written under a temporary name in a private folder beside its target,
// readable by the owner only (it may hold passwords), and renamed over the target only when it is
// complete: a failed or cancelled packing leaves an earlier archive of that name as it was.
//
// UnzipDir first reads the whole directory of the archive and refuses it, writing nothing, when an
// entry could leave the destination or is not a plain file or folder: an absolute or drive-letter
// name, "." or ".." as a name element, a backslash, a control character, a link, an encrypted
// entry, a name given twice, more entries or more bytes than the limits allow. Sizes and checksums
// are checked while unpacking; an existing file is never replaced; on any failure the files and
// folders it created are removed again. Every file it makes is 0600 and every folder 0700, whatever
// the umask or the modes stored in the archive.
#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <cstdint>
#include <functional>

namespace kaspo {

// Called now and then with the share done (0.0 to 1.0); returning false cancels.
using Progress = std::function<bool(double done)>;

struct UnzipLimits {
    int maxEntries = 1024;
    std::uint64_t maxEntryBytes = std::uint64_t(4) << 30;
    std::uint64_t maxTotalBytes = std::uint64_t(8) << 30;
};

// What a listing found: the entry names in archive order, or why the archive is refused.
struct ArchiveListing {
    QStringList names;
    QList<std::uint64_t> sizes;  // unpacked bytes of each entry
    QString refusal;  // empty when every entry is acceptable
};

// Reads the archive's directory and checks every entry name and attribute (nothing is written).
ArchiveListing ListArchive(const QString& archivePath, const UnzipLimits& limits = {});

// The first bytes (at most `count`) of the named entry, read from the archive without writing
// anything; empty when the entry cannot be read.
QByteArray ReadEntryStart(const QString& archivePath, const QString& name, int count);

// True for an entry name that stays below the folder it is unpacked into.
bool IsConfinedEntryName(const QString& name);

// Which side an unpacking failed on: the archive (refused, unreadable, damaged data), the
// destination (a folder or file that could not be made or written: no room, no right), or the
// progress callback's cancel.
enum class UnzipFailure { None, Archive, Destination, Cancelled };

int zipDir(const QString& sourceFolder, const QString& archivePath, const Progress& progress = {});
int UnzipDir(const QString& archivePath, const QString& destinationFolder, const UnzipLimits& limits = {},
             const Progress& progress = {}, UnzipFailure* failure = nullptr);

}  // namespace kaspo
