// Cutting the detours out of orthogonal routes.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "scene/geom/polyline.hpp"

namespace borvane::scene {
namespace {

using Route = std::vector<Point>;

struct LoopCase {
  std::string name;
  Route route;
  Route expected;
};

void PrintTo(const LoopCase& c, std::ostream* os) { *os << c.name; }

class CutLoops : public ::testing::TestWithParam<LoopCase> {};

TEST_P(CutLoops, KeepsEndsAndHeadings) { EXPECT_EQ(cut_loops(GetParam().route), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(
    Routes, CutLoops,
    ::testing::Values(
        LoopCase{"already_simple", {{0, 0}, {50, 0}, {50, 40}}, {{0, 0}, {50, 0}, {50, 40}}},
        LoopCase{"straight_middles_dropped", {{0, 0}, {20, 0}, {20, 0}, {50, 0}}, {{0, 0}, {50, 0}}},
        // Runs out to x 32 and back to 11 before climbing: the spike goes.
        LoopCase{"spike_after_the_start", {{4, 100}, {32, 100}, {11, 100}, {11, 0}}, {{4, 100}, {11, 100}, {11, 0}}},
        // A rectangle turned on the way up, coming back down onto its own
        // line: the spike goes, the loop stays without a bridge.
        LoopCase{"loop_beside_one_line",
                 {{0, 100}, {10, 100}, {10, 58}, {25, 58}, {25, 18}, {10, 18}, {10, 42}, {10, -30}, {80, -30}},
                 {{0, 100}, {10, 100}, {10, 58}, {25, 58}, {25, 18}, {10, 18}, {10, -30}, {80, -30}}},
        // Crosses its own earlier leg: everything between goes.
        LoopCase{"self_crossing",
                 {{0, 0}, {100, 0}, {100, 50}, {50, 50}, {50, -40}, {200, -40}},
                 {{0, 0}, {50, 0}, {50, -40}, {200, -40}}},
        // A spike back through the start would make the route leave its box
        // the other way: it stays.
        LoopCase{"spike_behind_the_start", {{10, 0}, {40, 0}, {0, 0}, {0, 30}}, {{10, 0}, {40, 0}, {0, 0}, {0, 30}}},
        LoopCase{"diagonal_left_alone", {{0, 0}, {10, 10}, {20, 10}}, {{0, 0}, {10, 10}, {20, 10}}}),
    [](const auto& info) { return info.param.name; });

// With bridges allowed, the loop beside the line goes too; a bridge that is
// refused keeps it.
TEST(CutLoopsWithBridges, JoinRunsOnOneLineWhenTheBridgeIsClear) {
  const Route loop{{0, 100}, {10, 100}, {10, 58}, {25, 58}, {25, 18}, {10, 18}, {10, 42}, {10, -30}, {80, -30}};
  EXPECT_EQ(cut_loops(loop, [](Point, Point) { return true; }), (Route{{0, 100}, {10, 100}, {10, -30}, {80, -30}}));
  EXPECT_EQ(cut_loops(loop, [](Point, Point) { return false; }), cut_loops(loop));
  // Runs on one line but in opposite ways are never bridged.
  const Route back{{0, 0}, {0, 50}, {30, 50}, {30, 80}, {0, 80}, {0, 60}, {-20, 60}};
  EXPECT_EQ(cut_loops(back, [](Point, Point) { return true; }), back);
}

}  // namespace
}  // namespace borvane::scene
