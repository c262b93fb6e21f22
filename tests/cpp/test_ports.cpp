// Ports: positions along box sides, the facing rule and choosing a free port.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "scene/route/ports.hpp"

using borvane::scene::allocate_side_ports;
using borvane::scene::along_side;
using borvane::scene::facing_side;
using borvane::scene::pick_port_avoiding;
using borvane::scene::Port;
using borvane::scene::PortSide;
using borvane::scene::side_letter;

namespace {

// Turns each port into its position along its own side, so a case can compare a whole allocation
// as one list of numbers in the order the ports came back.
std::vector<double> along(const std::vector<Port>& ports) {
  std::vector<double> out;
  for (const Port& p : ports) out.push_back(along_side(p.side, p.x, p.y));
  return out;
}

}  // namespace

// ---- allocate_side_ports ----

struct AllocationCase {
  const char* name;
  PortSide side;
  std::size_t count;
  // The box rectangle as passed to allocate_side_ports, x and y being its top-left corner, as the
  // across values below show.
  double x, y, w, h;
  std::vector<double> along;  // x on north and south sides, y on east and west sides
  double across;              // the coordinate of the side itself
};

// The expected positions keep 18 clear at each end and space the ports evenly over the rest: a
// 136-wide north side spans 18..118, so three ports fall at 43, 68 and 93; the east side from y
// 100, 66 tall, spans 118..148, so two ports fall at 128 and 138.
TEST(AllocateSidePorts, Table) {
  const AllocationCase cases[] = {
      {"no ports asked still gives one in the middle", PortSide::North, 0, 0, 0, 136, 60, {68}, 0},
      {"one port in the middle", PortSide::South, 1, 10, 20, 100, 40, {60}, 60},
      {"three ports at quarters of the inset side", PortSide::North, 3, 0, 0, 136, 60, {43, 68, 93}, 0},
      {"two ports at thirds", PortSide::East, 2, 0, 100, 50, 66, {128, 138}, 50},
      {"west side uses the box's left edge", PortSide::West, 1, 30, 0, 80, 100, {50}, 30},
      {"a box narrower than the insets puts every port at x + 18", PortSide::North, 3, 5, 0, 30, 40, {23, 23, 23}, 0},
  };
  for (const auto& c : cases) {
    std::vector<Port> ports = allocate_side_ports("n1", c.side, c.count, c.x, c.y, c.w, c.h);
    EXPECT_EQ(along(ports), c.along) << c.name;
    for (const Port& p : ports) {
      bool north_south = c.side == PortSide::North || c.side == PortSide::South;
      // The side's own line: north is y (0), south is y + h (20 + 40 = 60), east is x + w (0 + 50
      // = 50), and west is x (30).
      EXPECT_EQ(north_south ? p.y : p.x, c.across) << c.name;
      EXPECT_EQ(p.side, c.side) << c.name;
    }
  }
}

// An id joins the node id, the side's letter and the slot index with colons, and the slot is kept
// on the port as well.
TEST(AllocateSidePorts, IdsJoinNodeSideLetterAndSlot) {
  std::vector<Port> ports = allocate_side_ports("api", PortSide::South, 3, 0, 0, 136, 80);
  ASSERT_EQ(ports.size(), 3U);
  EXPECT_EQ(ports[2].id, "api:s:2");
  EXPECT_EQ(ports[2].slot, 2U);
  EXPECT_EQ(ports[2].node_id, "api");
  EXPECT_EQ(allocate_side_ports("a", PortSide::East, 1, 0, 0, 10, 10)[0].id, "a:e:0");
  EXPECT_EQ(allocate_side_ports("a", PortSide::West, 1, 0, 0, 10, 10)[0].id, "a:w:0");
  EXPECT_EQ(allocate_side_ports("a", PortSide::North, 1, 0, 0, 10, 10)[0].id, "a:n:0");
  EXPECT_EQ(side_letter(PortSide::South), 's');
}

// ---- facing rule ----

struct FacingCase {
  const char* name;
  double rx, ry;  // reference point; the box centre is at (0, 0)
  PortSide side;
  double target;
};

// As the cases show, a horizontal offset at least as large as the vertical one gives east or west
// by its sign, and a tie or the centre itself goes east. along_side then gives y for east and
// west, and x for north and south.
TEST(FacingSide, Table) {
  const FacingCase cases[] = {
      {"right", 100, 10, PortSide::East, 10},
      {"left", -100, -10, PortSide::West, -10},
      {"below (y grows downwards)", 10, 100, PortSide::South, 10},
      {"above", -10, -100, PortSide::North, -10},
      {"diagonal ties go east", 50, 50, PortSide::East, 50},
      {"diagonal ties go west on the left", -50, -50, PortSide::West, -50},
      {"the centre itself faces east", 0, 0, PortSide::East, 0},
      {"straight below", 0, 1, PortSide::South, 0},
  };
  for (const auto& c : cases) {
    PortSide side = facing_side(0, 0, c.rx, c.ry);
    EXPECT_EQ(side, c.side) << c.name;
    EXPECT_EQ(along_side(side, c.rx, c.ry), c.target) << c.name;
  }
  // Centre (100, 100) to (90, 0) is dx -10 and dy -100: the vertical offset dominates and points
  // up, so the side is north.
  EXPECT_EQ(facing_side(100, 100, 90, 0), PortSide::North);
}

// ---- pick_port_avoiding ----

TEST(PickPortAvoiding, NoPortOnTheSide) {
  std::vector<Port> ports = allocate_side_ports("a", PortSide::North, 3, 0, 0, 136, 60);
  std::unordered_set<std::string> taken;
  // A null result means no port has the wanted side; an empty list gives the same.
  EXPECT_EQ(pick_port_avoiding(ports, PortSide::South, taken, 50), nullptr);
  EXPECT_EQ(pick_port_avoiding({}, PortSide::North, taken, 50), nullptr);
}

TEST(PickPortAvoiding, NearestFreePortOnTheWantedSide) {
  std::vector<Port> ports = allocate_side_ports("a", PortSide::North, 3, 0, 0, 136, 60);  // x 43, 68, 93
  auto south = allocate_side_ports("a", PortSide::South, 3, 0, 0, 136, 60);
  ports.insert(ports.end(), south.begin(), south.end());
  std::unordered_set<std::string> taken;
  // Wanted 90 is nearest x 93, so n:2. Once n:2 is taken, 68 (22 away) wins over the taken 93.
  EXPECT_EQ(pick_port_avoiding(ports, PortSide::North, taken, 90)->id, "a:n:2");
  EXPECT_EQ(pick_port_avoiding(ports, PortSide::South, taken, 0)->id, "a:s:0");
  taken.insert("a:n:2");
  EXPECT_EQ(pick_port_avoiding(ports, PortSide::North, taken, 90)->id, "a:n:1");
}

TEST(PickPortAvoiding, AllTakenStillGivesTheNearest) {
  std::vector<Port> ports = allocate_side_ports("a", PortSide::East, 3, 0, 0, 60, 136);  // y 43, 68, 93
  // A std::set is passed here, while the other tests pass std::unordered_set; the call accepts
  // both.
  std::set<std::string> taken{"a:e:0", "a:e:1", "a:e:2"};
  const Port* port = pick_port_avoiding(ports, PortSide::East, taken, 70);
  ASSERT_NE(port, nullptr);
  // With every port taken, the pick falls back to the nearest one: 70 is 2 from 68.
  EXPECT_EQ(port->id, "a:e:1");
}

TEST(PickPortAvoiding, EquallyNearPortsGiveTheEarlierOne) {
  std::vector<Port> ports = allocate_side_ports("a", PortSide::North, 3, 0, 0, 136, 60);  // x 43, 68, 93
  std::unordered_set<std::string> taken;
  const double middle = 55.5;  // 12.5 from both 43 and 68
  EXPECT_EQ(pick_port_avoiding(ports, PortSide::North, taken, middle)->id, "a:n:0");
  std::reverse(ports.begin(), ports.end());
  // Reversed, n:1 now comes first in the list, so ties go by list order, not by slot.
  EXPECT_EQ(pick_port_avoiding(ports, PortSide::North, taken, middle)->id, "a:n:1");
}
