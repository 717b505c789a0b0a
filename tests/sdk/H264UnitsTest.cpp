// Cutting Annex B video into the units the record protocol sends one by one.
#include "sdk/ferrimo/H264Units.h"

#include <gtest/gtest.h>

using ferrimo::SplitAnnexB;

namespace {
std::vector<std::vector<std::uint8_t>> Split(std::vector<std::uint8_t> data) {
    std::vector<std::vector<std::uint8_t>> out;
    for (auto unit : SplitAnnexB(data)) out.emplace_back(unit.begin(), unit.end());
    return out;
}
}  // namespace

TEST(H264Units, SplitsAtThreeAndFourByteStartCodes) {
    using V = std::vector<std::vector<std::uint8_t>>;
    struct Case { std::vector<std::uint8_t> in; V out; } cases[] = {
        {{0, 0, 0, 1, 0x67, 1, 0, 0, 1, 0x68, 2, 0, 0, 0, 1, 0x65, 3}, {{0x67, 1}, {0x68, 2}, {0x65, 3}}},
        {{0x65, 9, 9}, {{0x65, 9, 9}}},               // no start code: one unit
        {{0, 0, 1, 0, 0, 1, 0x41}, {{0x41}}},         // an empty unit is dropped
        {{7, 0, 0, 1, 0x41}, {{7}, {0x41}}},          // bytes before the first code are kept
        {{0, 0, 0, 1}, {}},
        {{}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(Split(c.in), c.out);
}

TEST(H264Units, ParameterSetsFromAvcCOrAnnexB) {
    const std::vector<std::uint8_t> avcc = {1, 0x42, 0, 0x1e, 0xff, 0xe1, 0, 2, 0x67, 0x42, 1, 0, 2, 0x68, 0xce};
    EXPECT_EQ(ferrimo::ParameterSetUnits(avcc), (std::vector<std::vector<std::uint8_t>>{{0x67, 0x42}, {0x68, 0xce}}));
    // A length running past the end stops the reading instead of overrunning.
    const std::vector<std::uint8_t> cut = {1, 0x42, 0, 0x1e, 0xff, 0xe1, 0, 9, 0x67};
    EXPECT_TRUE(ferrimo::ParameterSetUnits(cut).empty());
    const std::vector<std::uint8_t> annexB = {0, 0, 0, 1, 0x67, 5, 0, 0, 0, 1, 0x68, 6};
    EXPECT_EQ(ferrimo::ParameterSetUnits(annexB).size(), 2u);
}
