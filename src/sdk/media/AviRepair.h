#pragma once
// Gives a record file that was never closed (a crash, a pulled cable, a full disk) the
// sizes and the index its format needs: it is cut after its last whole chunk, its lists
// and stream lengths count what it holds, and an index lists every chunk with its
// keyframes, so players read its true length and can seek in it.
#include <string>

namespace media {

enum class AviRepairResult { AlreadyWhole, Repaired, NotRepairable, Failed };

// Writes the repaired copy beside the file and renames it over the original, so the original
// stays as it was until the copy is complete. A disk with no room for a copy gets the repair
// in place instead: cut at the last whole chunk, the index appended (trailing chunks are given
// up when even the index finds no room).
AviRepairResult RepairAviFile(const std::string& path);

// The writer's close after a failed write: the repair in place on its open file.
bool CloseCutAviInPlace(int fd);

}  // namespace media
