#pragma once
// The search queue of the port-to-port router.
#include <cstdint>
#include <vector>

namespace borvane::scene {

struct QueueEntry {
  double cost;
  std::uint32_t node;
};

// Array binary min-heap on cost alone. Among equally long routes the order of
// removal decides which one is found, so the sift rules are fixed: a pop
// moves the last entry to the root, walks it down to the bottom level always
// into the cheaper child (the right one on ties) and then back up while it
// is strictly cheaper than its parent.
class MinCostQueue {
 public:
  bool empty() const { return heap_.empty(); }
  // Empties the queue and keeps its memory for the next search.
  void clear() { heap_.clear(); }

  void push(QueueEntry entry) {
    heap_.push_back(entry);
    sift_up(heap_.size() - 1);
  }

  QueueEntry pop() {
    const QueueEntry top = heap_.front();
    const QueueEntry last = heap_.back();
    heap_.pop_back();
    if (!heap_.empty()) {
      heap_.front() = last;
      sift_down_to_bottom();
    }
    return top;
  }

 private:
  void sift_up(std::size_t pos) {
    const QueueEntry moving = heap_[pos];
    while (pos > 0) {
      const std::size_t parent = (pos - 1) / 2;
      if (!(moving.cost < heap_[parent].cost)) break;
      heap_[pos] = heap_[parent];
      pos = parent;
    }
    heap_[pos] = moving;
  }

  void sift_down_to_bottom() {
    const std::size_t end = heap_.size();
    const QueueEntry moving = heap_[0];
    std::size_t pos = 0;
    std::size_t child = 1;
    while (child + 1 < end) {
      if (heap_[child + 1].cost <= heap_[child].cost) ++child;
      heap_[pos] = heap_[child];
      pos = child;
      child = 2 * pos + 1;
    }
    if (child + 1 == end) {
      heap_[pos] = heap_[child];
      pos = child;
    }
    heap_[pos] = moving;
    sift_up(pos);
  }

  std::vector<QueueEntry> heap_;
};

}  // namespace borvane::scene
