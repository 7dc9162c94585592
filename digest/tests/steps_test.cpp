#include "digest/steps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

namespace digest {
namespace {

// T[i] = floor(2^32 * |sin(i)|), i = 1 .. 64 in radians, recomputed in long double: a wrong digit
// anywhere in the table shows here by its step number.
TEST(BlockStepsTest, ConstantsAreTheSinesOfTheStepNumbers) {
  for (std::size_t n = 0; n < kBlockSteps.size(); ++n) {
    const long double i = static_cast<long double>(n + 1);
    const auto expected = static_cast<Word>(std::floor(4294967296.0L * std::fabs(std::sin(i))));
    EXPECT_EQ(kBlockSteps[n].constant, expected) << "step " << n + 1;
  }
}

// Each round takes the 16 message words in its own order, k = first + stride * j (mod 16) for its
// step j = 0 .. 15, and its four shift amounts in turn.
struct RoundRule {
  const char* name;
  std::size_t round;
  std::size_t firstWord;
  std::size_t wordStride;
  std::array<int, 4> shifts;
};

void PrintTo(const RoundRule& rule, std::ostream* out) { *out << rule.name; }

class RoundRuleTest : public ::testing::TestWithParam<RoundRule> {};

TEST_P(RoundRuleTest, MessageWordsAndShiftsFollowTheRoundsRule) {
  const RoundRule& rule = GetParam();
  for (std::size_t j = 0; j < 16; ++j) {
    const BlockStep& step = kBlockSteps[16 * rule.round + j];
    SCOPED_TRACE("step " + std::to_string(16 * rule.round + j + 1));
    EXPECT_EQ(step.word, (rule.firstWord + rule.wordStride * j) % 16);
    EXPECT_EQ(step.shift, rule.shifts[j % 4]);
  }
}

INSTANTIATE_TEST_SUITE_P(Rounds, RoundRuleTest,
                         ::testing::Values(RoundRule{"Round1F", 0, 0, 1, {7, 12, 17, 22}},
                                           RoundRule{"Round2G", 1, 1, 5, {5, 9, 14, 20}},
                                           RoundRule{"Round3H", 2, 5, 3, {4, 11, 16, 23}},
                                           RoundRule{"Round4I", 3, 0, 7, {6, 10, 15, 21}}),
                         [](const auto& round) { return std::string(round.param.name); });

}  // namespace
}  // namespace digest
