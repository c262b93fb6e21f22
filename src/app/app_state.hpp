#pragma once
// The process-wide application state that every module function works on.
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>

#include "adr/adr_service.hpp"
#include "flow/flow_service.hpp"
#include "model/memory_model_store.hpp"
#include "queue/write_queue.hpp"
#include "tomlio/model_stamp.hpp"

namespace borvane::app {

// The one workspace of this module.
inline constexpr const char* kWorkspaceId = "sidecar";

struct AppState {
  std::shared_ptr<model::MemoryModelStore> model;
  std::shared_ptr<adr::AdrService> adrs;
  std::shared_ptr<flow::FlowService> flows;
  std::shared_ptr<queue::WriteQueue> queue;

  // Set by the docs binding, read when model.toml is rewritten.
  mutable std::mutex bound_docs_mutex;
  std::optional<std::filesystem::path> bound_docs_dir;
  // What the bound model.toml held when this process last read or wrote it
  // (same mutex): a write refuses to replace a file someone else changed.
  tomlio::ModelStamp model_stamp;

  std::optional<std::filesystem::path> docs_dir() const {
    std::lock_guard lock(bound_docs_mutex);
    return bound_docs_dir;
  }
  void set_docs_dir(std::optional<std::filesystem::path> dir, tomlio::ModelStamp stamp) {
    std::lock_guard lock(bound_docs_mutex);
    bound_docs_dir = std::move(dir);
    model_stamp = stamp;
  }
  tomlio::ModelStamp last_model_stamp() const {
    std::lock_guard lock(bound_docs_mutex);
    return model_stamp;
  }
  void set_model_stamp(tomlio::ModelStamp stamp) {
    std::lock_guard lock(bound_docs_mutex);
    model_stamp = stamp;
  }
};

}  // namespace borvane::app
