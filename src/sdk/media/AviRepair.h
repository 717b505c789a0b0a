#pragma once
// Gives a record file that was never closed (a crash, a pulled cable, a full disk) the
// sizes and the index its format needs: it is cut after its last whole chunk, its lists
// and stream lengths count what it holds, and an index lists every chunk with its
// keyframes, so players read its true length and can seek in it.
#include <cstdint>
#include <functional>
#include <string>

namespace media {

// Cancelled: the caller gave up before the file was touched; it stays as it was.
// HeldNothing: a recording cut before its first picture reached the disk, removed (only where
// the options ask for it).
enum class AviRepairResult { AlreadyWhole, Repaired, NotRepairable, Failed, Cancelled, HeldNothing };

struct AviRepairOptions {
    // Free bytes the disk must keep beyond the copy (the record disk's reserve): recordings
    // still being written there need them.
    std::uint64_t keepFreeBytes = 0;
    // Asked between the blocks of the copy and while another repair of the file runs.
    std::function<bool()> cancelled;
    // A recording cut before its first picture reached the disk (nothing at all, or a record
    // file's headers and no picture) is removed rather than repaired: no player opens it and
    // nothing is lost with it. Bytes that are no record file are not judged and stay; a name that
    // is a link is never removed.
    bool removeWhenNoPicture = false;
};

// Writes the repaired copy beside the file and renames it over the original, so the original
// stays as it was until the copy is complete. A disk with no room for a copy (its size plus
// `keepFreeBytes`) gets the repair in place instead: cut at the last whole chunk, the index
// appended (trailing chunks are given up when even the index finds no room). Both keep the
// file's modification time. A file whose repair would not fit one RIFF list (4 GiB) is
// NotRepairable and left as it is: its parts stay readable, a merged copy would not be.
// One repair of a file runs at a time in this process; a second caller waits for it.
AviRepairResult RepairAviFile(const std::string& path, const AviRepairOptions& options = {});

// The writer's close after a failed write: the repair in place on its open file.
bool CloseCutAviInPlace(int fd);

}  // namespace media
