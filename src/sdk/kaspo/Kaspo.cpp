/*
 * Packs a folder into a zip archive and unpacks one again, using libzip. zipDir collects the
 * entries, writes the archive in a temporary folder beside the target and renames it into place
 * once complete. UnzipDir first has ListArchive check each entry, writes nothing if one is
 * refused, and removes what it created if a later step fails. Both report progress through a
 * callback that can cancel by returning false, and both return 1 for success and 0 for failure.
 */
#include "sdk/kaspo/Kaspo.h"

#include "platform/PrivateFile.h"
#include "sdk/kaspo/ZipDirectory.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSet>
#include <QtCore/QTemporaryDir>
#include <sys/stat.h>
#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace kaspo {

namespace {

constexpr zip_uint32_t kCompressionLevel = 6;

// Shared by the two libzip callbacks: the progress callback cannot return a verdict, so it leaves
// the refusal here for the cancel callback to pick up.
struct ProgressState {
    const Progress* progress = nullptr;
    bool cancelled = false;
};

void OnProgress(zip_t*, double done, void* data) {
    auto* state = static_cast<ProgressState*>(data);
    if (*state->progress && !(*state->progress)(done)) state->cancelled = true;
}

int OnCancel(zip_t*, void* data) { return static_cast<ProgressState*>(data)->cancelled ? 1 : 0; }

// Registers the address of state, so state must live until zip_close has returned. The 0.01 asks
// for a report about every percent.
void WatchProgress(zip_t* archive, ProgressState& state) {
    if (!*state.progress) return;
    zip_register_progress_callback_with_state(archive, 0.01, OnProgress, nullptr, &state);
    zip_register_cancel_callback_with_state(archive, OnCancel, nullptr, &state);
}

// The files and folders below a folder, as entry names under the folder's own name. Links are
// not followed: what they point at is not part of the folder.
struct FolderEntry {
    // Folder names end in '/', which is how a zip archive marks a folder.
    QString name;
    QString path;  // empty for a folder
};

std::vector<FolderEntry> CollectFolder(const QString& folder, const QString& rootName) {
    // The folder itself comes first, so even an empty one gives an archive with one entry. For a
    // folder "cfg" the names run "cfg/", "cfg/a.txt", "cfg/sub/".
    std::vector<FolderEntry> entries{{rootName + '/', QString()}};
    const QDir root(folder);
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        const QString relative = rootName + '/' + root.relativeFilePath(info.filePath());
        if (info.isDir())
            entries.push_back({relative + '/', QString()});
        else if (info.isFile())
            entries.push_back({relative, info.filePath()});
    }
    return entries;
}

bool AddEntry(zip_t* archive, const FolderEntry& entry) {
    const QByteArray name = entry.name.toUtf8();
    if (entry.path.isEmpty()) return zip_dir_add(archive, name.constData(), ZIP_FL_ENC_UTF_8) >= 0;
    // The source only refers to the file; its content is read when zip_close writes the archive,
    // so the file must still exist then.
    zip_source_t* source = zip_source_file(archive, QFile::encodeName(entry.path).constData(), 0, 0);
    if (!source) return false;
    const zip_int64_t index = zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (index < 0) {
        // libzip takes over the source only when the add succeeds; after a failure it still
        // belongs to the caller.
        zip_source_free(source);
        return false;
    }
    // libzip's default is the slowest level; zip's usual one packs the same files about as small.
    return zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, kCompressionLevel) == 0;
}

bool WriteArchive(const std::vector<FolderEntry>& entries, const QString& path, const Progress& progress) {
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive) return false;
    for (const FolderEntry& entry : entries) {
        if (!AddEntry(archive, entry)) {
            zip_discard(archive);
            return false;
        }
    }
    ProgressState state{&progress};
    WatchProgress(archive, state);
    // The compression and writing happen here, and so do the progress and cancel callbacks. A
    // failed close leaves the archive handle open, which is why it must still be discarded.
    if (zip_close(archive) != 0) {
        zip_discard(archive);
        return false;
    }
    // A refusal at the last report can come too late for libzip to stop, and still makes the
    // result a failure.
    return !state.cancelled;
}

bool HasControlCharacter(const QString& name) {
    for (const QChar c : name)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) return true;
    return false;
}

// Returns the reason for refusing the entry, or an empty string if it is accepted. seen and total
// carry over from one entry to the next, so the caller must pass the same ones for the whole
// archive.
QString CheckEntry(zip_t* archive, zip_uint64_t index, const UnzipLimits& limits, QSet<QString>& seen,
                   std::uint64_t& total, zip_stat_t& stat) {
    zip_stat_init(&stat);
    if (zip_stat_index(archive, index, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME) || !(stat.valid & ZIP_STAT_SIZE))
        return QStringLiteral("an entry cannot be read");
    const QString name = QString::fromUtf8(stat.name);
    if (!IsConfinedEntryName(name)) return QStringLiteral("entry \"%1\" leaves the folder").arg(name);
    if (seen.contains(name)) return QStringLiteral("entry \"%1\" is given twice").arg(name);
    seen.insert(name);
    if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE)
        return QStringLiteral("entry \"%1\" is encrypted").arg(name);
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) == 0 && system == ZIP_OPSYS_UNIX) {
        // Unix archives keep the file mode in the upper 16 bits. A mode of 0120777 is a symbolic
        // link and is refused; type 0 means that none was recorded and passes.
        const mode_t type = (attributes >> 16) & S_IFMT;
        if (type != 0 && type != S_IFREG && type != S_IFDIR)
            return QStringLiteral("entry \"%1\" is no plain file").arg(name);
    }
    // These are the sizes the archive announces; ExtractFile holds the real data to them later.
    if (stat.size > limits.maxEntryBytes) return QStringLiteral("entry \"%1\" is too large").arg(name);
    total += stat.size;
    if (total > limits.maxTotalBytes) return QStringLiteral("the archive unpacks to too many bytes");
    return QString();
}

// Copies one entry to its file, never more bytes than the directory announced; tells which side
// failed.
UnzipFailure ExtractFile(zip_t* archive, zip_uint64_t index, std::uint64_t size, const QString& path) {
    zip_file_t* in = zip_fopen_index(archive, index, 0);
    if (!in) return UnzipFailure::Archive;
    // NewOnly below makes the open fail if the file already exists, so nothing is overwritten even
    // if it appeared after the caller's check.
    QFile out(path);
    // What is unpacked is a configuration with logins in it: for the program's user alone,
    // whatever the umask or the mode the archive gives the entry.
    UnzipFailure failure = out.open(QIODevice::WriteOnly | QIODevice::NewOnly) && ::fchmod(out.handle(), 0600) == 0
                               ? UnzipFailure::None
                               : UnzipFailure::Destination;
    std::vector<char> buffer(1 << 16);
    std::uint64_t written = 0;
    while (failure == UnzipFailure::None) {
        const zip_int64_t n = zip_fread(in, buffer.data(), buffer.size());
        if (n < 0) failure = UnzipFailure::Archive;  // a checksum or data error
        if (n <= 0) break;
        written += std::uint64_t(n);
        // Checked before the chunk is written: with 100 bytes announced and 120 read, the chunk
        // that passes 100 never reaches the file.
        if (written > size) failure = UnzipFailure::Archive;
        else if (out.write(buffer.data(), n) != n) failure = UnzipFailure::Destination;
    }
    zip_fclose(in);
    if (failure != UnzipFailure::None) return failure;
    // Fewer bytes than announced is a fault of the archive too.
    if (written != size) return UnzipFailure::Archive;
    // QFile buffers its writes, so a full disk may show only at the flush.
    return out.flush() ? UnzipFailure::None : UnzipFailure::Destination;
}

}  // namespace

// Accepts only relative names that stay below the folder they are joined to: "cfg/a.txt" and
// "cfg/" pass, while "/a", "a/../b", "a\b" and "C:x" do not.
bool IsConfinedEntryName(const QString& name) {
    if (name.isEmpty() || name.startsWith('/') || name.contains('\\') || HasControlCharacter(name)) return false;
    if (name.size() >= 2 && name[1] == ':') return false;  // a drive letter
    const QStringList parts = name.split('/');
    for (int i = 0; i < parts.size(); ++i) {
        const QString& part = parts[i];
        if (part == "." || part == "..") return false;
        // An empty last part is allowed because it comes from the closing '/' of a folder entry.
        if (part.isEmpty() && i != parts.size() - 1) return false;  // "a//b"
    }
    return true;
}

ArchiveListing ListArchive(const QString& archivePath, const UnzipLimits& limits) {
    ArchiveListing listing;
    QString rawRefusal;
    // The raw names are checked before libzip opens the archive, and a refusal there ends the
    // listing.
    if (!CheckRawEntryNames(archivePath, limits.maxEntries, &rawRefusal)) {
        listing.refusal = rawRefusal;
        return listing;
    }
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(archivePath).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!archive) {
        listing.refusal = QStringLiteral("not a readable archive");
        return listing;
    }
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    // A count of zero is refused as well, so an empty archive never counts as a valid one.
    if (count <= 0 || count > limits.maxEntries) listing.refusal = QStringLiteral("the archive holds %1 entries").arg(count);
    QSet<QString> seen;
    std::uint64_t total = 0;
    for (zip_int64_t i = 0; listing.refusal.isEmpty() && i < count; ++i) {
        zip_stat_t stat;
        listing.refusal = CheckEntry(archive, zip_uint64_t(i), limits, seen, total, stat);
        // One name and one size are added per entry, in archive order, so a position in these
        // lists is also the libzip index that UnzipDir extracts by.
        listing.names << QString::fromUtf8(stat.name);
        listing.sizes << stat.size;
    }
    zip_discard(archive);
    // The result holds either a refusal or a full listing, never a part of one.
    if (!listing.refusal.isEmpty()) {
        listing.names.clear();
        listing.sizes.clear();
    }
    return listing;
}

QByteArray ReadEntryStart(const QString& archivePath, const QString& name, int count) {
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(archivePath).constData(), ZIP_RDONLY, &error);
    if (!archive) return {};
    QByteArray start(count, '\0');
    // Stays at -1 when the entry is not found, which gives the same empty result as a read error.
    // An entry shorter than count gives just the bytes it has.
    zip_int64_t got = -1;
    if (zip_file_t* entry = zip_fopen(archive, name.toUtf8().constData(), 0)) {
        got = zip_fread(entry, start.data(), zip_uint64_t(count));
        zip_fclose(entry);
    }
    zip_discard(archive);
    if (got < 0) return {};
    start.truncate(qsizetype(got));
    return start;
}

int zipDir(const QString& sourceFolder, const QString& archivePath, const Progress& progress) {
    // cleanPath drops a closing slash; without that, fileName() of "/a/cfg/" would be empty
    // instead of "cfg", and the entries would have no root name.
    const QFileInfo source(QDir::cleanPath(sourceFolder));
    if (!source.isDir() || archivePath.isEmpty()) return 0;
    const QFileInfo target(archivePath);
    // A private folder beside the target: nobody else can open the archive before it is 0600.
    QTemporaryDir work(target.absolutePath() + QStringLiteral("/.kaspo-XXXXXX"));
    if (!work.isValid()) return 0;
    const QString part = work.filePath(QStringLiteral("archive.zip"));
    if (!WriteArchive(CollectFolder(source.filePath(), source.fileName()), part, progress)) return 0;
    // Must come before the rename, so the archive already has its final permissions when it
    // appears under the target name.
    if (!MakeFilePrivate(part)) return 0;
    // The temporary folder lies beside the target, so the rename normally stays within one file
    // system and replaces an older archive in a single step. On failure the old archive stays and
    // the temporary folder is removed with its content.
    return std::rename(QFile::encodeName(part).constData(), QFile::encodeName(target.absoluteFilePath()).constData()) == 0
               ? 1
               : 0;
}

int UnzipDir(const QString& archivePath, const QString& destinationFolder, const UnzipLimits& limits,
             const Progress& progress, UnzipFailure* failure) {
    UnzipFailure ignored;
    UnzipFailure& why = failure ? *failure : ignored;
    // why is set ahead of each step to the side that step would blame, so the early returns need
    // not set it.
    why = UnzipFailure::Archive;
    const ArchiveListing listing = ListArchive(archivePath, limits);
    if (!listing.refusal.isEmpty()) return 0;
    why = UnzipFailure::Destination;
    if (!QFileInfo(destinationFolder).isDir()) return 0;
    why = UnzipFailure::Archive;
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(archivePath).constData(), ZIP_RDONLY, &error);
    if (!archive) return 0;
    const QDir destination(destinationFolder);
    QStringList createdFolders, createdFiles;  // removed again when anything fails
    why = UnzipFailure::None;
    for (int i = 0; why == UnzipFailure::None && i < listing.names.size(); ++i) {
        const QString& name = listing.names[i];
        const QString path = destination.filePath(name);
        const QString folder = name.endsWith('/') ? path : QFileInfo(path).path();
        const qsizetype known = createdFolders.size();
        // Notes the folders that mkpath is about to make, from the deepest up to the first that
        // exists. For "a/b/c.txt" in an empty /d these are /d/a/b and /d/a.
        for (QString missing = folder; !QFileInfo::exists(missing); missing = QFileInfo(missing).path())
            createdFolders << missing;
        if (!QDir().mkpath(folder)) why = UnzipFailure::Destination;
        // Only folders new with this entry are made private; those that existed before keep their
        // permissions.
        for (qsizetype made = known; why == UnzipFailure::None && made < createdFolders.size(); ++made)
            if (!MakeFolderPrivate(createdFolders[made])) why = UnzipFailure::Destination;
        if (why == UnzipFailure::None && !name.endsWith('/')) {
            // An existing file is never replaced: what was there stays whatever the archive holds.
            if (QFileInfo::exists(path)) {
                why = UnzipFailure::Destination;
            } else {
                // Recorded before extraction, so that a half-written file is removed too.
                createdFiles << path;
                why = ExtractFile(archive, zip_uint64_t(i), listing.sizes[i], path);
            }
        }
        // With four entries the reports are 0.25, 0.5, 0.75 and 1. A refusal at the last one still
        // undoes the whole extraction.
        if (why == UnzipFailure::None && progress && !progress(double(i + 1) / listing.names.size()))
            why = UnzipFailure::Cancelled;
    }
    zip_discard(archive);
    if (why != UnzipFailure::None) {
        for (const QString& file : createdFiles) QFile::remove(file);
        // Deepest first, so each folder is empty when its turn comes.
        std::sort(createdFolders.begin(), createdFolders.end(),
                  [](const QString& a, const QString& b) { return a.size() > b.size(); });
        // rmdir removes only empty folders, so one that has meanwhile received other files stays.
        for (const QString& folder : createdFolders) QDir().rmdir(folder);
    }
    return why == UnzipFailure::None ? 1 : 0;
}

}  // namespace kaspo
