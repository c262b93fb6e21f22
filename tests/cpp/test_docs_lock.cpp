// The lock file of a docs directory: exclusive, released on every path, and
// taken over from a process that is gone.
#include <signal.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>

#include "test_tomlio_support.hpp"
#include "tomlio/docs_lock.hpp"

using borvane::tomlio::DocsLock;
using borvane::tomlio::kDocsLockName;
using tomlio_test::ScratchDir;
using tomlio_test::slurp;
using tomlio_test::spill;

namespace {

using namespace std::chrono_literals;

TEST(DocsLock, HoldsThePidAndIsRemovedWhenReleased) {
  ScratchDir dir;
  {
    auto lock = DocsLock::acquire(dir.path(), 0ms);
    ASSERT_TRUE(lock) << lock.error().text;
    EXPECT_EQ(slurp(dir / kDocsLockName), std::to_string(::getpid()) + "\n");
    std::optional<DocsLock> moved(std::move(lock).value());
  }
  EXPECT_FALSE(std::filesystem::exists(dir / kDocsLockName));
}

TEST(DocsLock, ALiveOwnerKeepsItUntilTheWaitEnds) {
  ScratchDir dir;
  const pid_t parent = ::getppid();  // alive for as long as this test runs
  spill(dir / kDocsLockName, std::to_string(parent) + "\n");
  auto lock = DocsLock::acquire(dir.path(), 30ms);
  ASSERT_FALSE(lock);
  EXPECT_EQ(lock.error().text, "docs directory is locked by process " + std::to_string(parent) + " (" +
                              (dir / kDocsLockName).string() + ")");
  EXPECT_TRUE(std::filesystem::exists(dir / kDocsLockName)) << "someone else's lock is left alone";
}

TEST(DocsLock, StaleLocksAreTakenOver) {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ASSERT_GT(child, 0);
  ::waitpid(child, nullptr, 0);  // reaped: its pid no longer runs
  const std::string stale_owners[] = {std::to_string(child) + "\n", std::to_string(::getpid()) + "\n"};
  for (const std::string& owner : stale_owners) {
    ScratchDir dir;
    spill(dir / kDocsLockName, owner);
    auto lock = DocsLock::acquire(dir.path(), 0ms);
    ASSERT_TRUE(lock) << owner << lock.error().text;
    EXPECT_EQ(slurp(dir / kDocsLockName), std::to_string(::getpid()) + "\n");
  }
}

// A directory (old enough for a pid-less lock to count as stale) or a link
// planted at the lock's name: never removed, never a hang.
TEST(DocsLock, AnEntryThatIsNoLockFileIsLeftAloneAndEndsTheWait) {
  using Plant = void (*)(const std::filesystem::path&);
  const Plant plants[] = {
      [](const std::filesystem::path& at) {
        std::filesystem::create_directory(at);
        const timeval long_ago[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
        ::utimes(at.c_str(), long_ago);
      },
      [](const std::filesystem::path& at) { std::filesystem::create_symlink("elsewhere", at); },
  };
  for (const Plant plant : plants) {
    ScratchDir dir;
    plant(dir / kDocsLockName);
    auto lock = DocsLock::acquire(dir.path(), 30ms);
    ASSERT_FALSE(lock);
    EXPECT_THAT(lock.error().text, ::testing::StartsWith("docs directory is locked by another process"));
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(dir / kDocsLockName)));
  }
}

TEST(DocsLock, AMissingDirectoryIsASystemError) {
  ScratchDir dir;
  auto lock = DocsLock::acquire(dir / "missing", 0ms);
  ASSERT_FALSE(lock);
  EXPECT_EQ(lock.error().text, (dir / "missing" / kDocsLockName).string() + ": No such file or directory");
}

}  // namespace
