#pragma once
// H.264 in Annex B form (start-code separated), cut into its units without start codes, as the
// record protocol sends them: one frame message per unit.
#include <cstdint>
#include <span>
#include <vector>

namespace ferrimo {

using UnitSpan = std::span<const std::uint8_t>;

// The units of an Annex B buffer, in order; a buffer without any start code is one unit.
// Empty units (two start codes in a row) are dropped.
std::vector<UnitSpan> SplitAnnexB(UnitSpan data);
// The parameter-set units of a stream description: Annex B, or the avcC record a muxer keeps.
std::vector<std::vector<std::uint8_t>> ParameterSetUnits(UnitSpan extradata);

}  // namespace ferrimo
