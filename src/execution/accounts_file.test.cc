/*
 * Exercises the saved-accounts functions through the SettingsSandbox fixture, whose helpers
 * (WriteAccounts, ReadAccounts, Folder, AccountsPath, TemporaryPath, root_) place the settings
 * folder under a scratch root. The tests cover the order in which the environment variables choose
 * the folder, the split of a line at its first two commas, and reading with carriage returns
 * dropped. They also cover rewrites that keep modes and leave no temporary, refusal of planted and
 * unsafe links, and failures that leave the file as it was. The last group covers removal of stale
 * temporaries, waiting on a held lock, and concurrent writers losing nothing.
 */
#include "execution/accounts_file.h"

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "execution/testing/settings_sandbox.h"
#include "foundation/exceptions.h"

namespace taviron {

namespace {

using AccountsFileTest = SettingsSandbox;

// A null field unsets its variable, while "" sets it empty; the cases show that both count as not
// set.
struct FolderCase {
  const char* appdata;  // nullptr: unset
  const char* xdg;
  const char* home;
  std::string expected;
};

TEST_F(AccountsFileTest, SettingsFolderFollowsTheVariablesInOrder) {
  const std::vector<FolderCase> cases = {
      {"/a", "/x", "/h", "/a/taviron"},
      {"", "/x", "/h", "/x/taviron"},
      {nullptr, "/x", "/h", "/x/taviron"},
      {nullptr, "", "/h", "/h/.config/taviron"},
      {nullptr, nullptr, "/h", "/h/.config/taviron"},
      {nullptr, nullptr, nullptr, ""},
      {"C:/Users/me/AppData", nullptr, nullptr, "C:/Users/me/AppData/taviron"},
  };
  // Sets or unsets one variable, so each case states all three explicitly.
  auto set = [](const char* variable, const char* value) {
    if (value) {
      ::setenv(variable, value, 1);
    } else {
      ::unsetenv(variable);
    }
  };
  // Every variable is assigned on each pass, so nothing left by the previous case affects the
  // lookup.
  for (const FolderCase& c : cases) {
    set("APPDATA", c.appdata);
    set("XDG_CONFIG_HOME", c.xdg);
    set("HOME", c.home);
    EXPECT_EQ(SettingsFolder(), c.expected);
    // With no folder, both path helpers give "" instead of a bare file name.
    EXPECT_EQ(AccountsFilePath(), c.expected.empty() ? "" : c.expected + "/config.file");
    EXPECT_EQ(TemporaryFilePath(), c.expected.empty() ? "" : c.expected + "/temp.file");
  }
}

struct SplitCase {
  std::string line;
  std::string name, token, rest;
};

TEST_F(AccountsFileTest, LinesSplitAtTheirFirstTwoCommas) {
  // The ",," case gives three empty fields, and "a,b,c,d,e" keeps "c,d,e" whole in rest, since
  // only the first two commas split.
  const std::vector<SplitCase> cases = {
      {"alice,tok1,https://x.io,inst", "alice", "tok1", "https://x.io,inst"},
      {"alice,tok1", "alice", "tok1", ""},
      {"alice", "alice", "", ""},
      {"", "", "", ""},
      {",,", "", "", ""},
      {"a,b,c,d,e", "a", "b", "c,d,e"},
  };
  for (const SplitCase& c : cases) {
    const AccountRecord record = ParseAccountRecord(c.line);
    EXPECT_EQ(record.name, c.name) << c.line;
    EXPECT_EQ(record.token, c.token) << c.line;
    EXPECT_EQ(record.rest, c.rest) << c.line;
  }
}

TEST_F(AccountsFileTest, ReadsLinesDroppingCarriageReturns) {
  std::vector<std::string> lines;
  // With no accounts file yet, the read reports false and leaves lines empty.
  EXPECT_FALSE(ReadAccountLines(lines));
  EXPECT_TRUE(lines.empty());

  // The input mixes "\r\n", an empty line and a last line without '\n'; four lines are expected,
  // the empty one kept.
  WriteAccounts("a,1\r\nb,2\n\nc,3");
  EXPECT_TRUE(ReadAccountLines(lines));
  EXPECT_EQ(lines, (std::vector<std::string>{"a,1", "b,2", "", "c,3"}));
}

// Adds one line with the default wait check, and the folder is read from the environment at each
// call.
void Append(const std::string& line) {
  RewriteAccountLines([&line](std::vector<std::string>& lines) { lines.push_back(line); });
}

// The names in the settings folder that start with "temp.file".
std::vector<std::string> TemporaryFiles(const std::string& folder) {
  std::vector<std::string> found;
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (const dirent* entry = ::readdir(dir)) {
      // This is a prefix match, so a name such as "temp.filed" is listed too.
      if (std::string(entry->d_name).rfind("temp.file", 0) == 0) found.push_back(entry->d_name);
    }
    ::closedir(dir);
  }
  return found;
}

// APPDATA points two levels below root_, and neither level exists yet, so the change must create
// the parents as well.
TEST_F(AccountsFileTest, FolderIsOwnerOnlyAndFileMode0600) {
  ::setenv("APPDATA", (root_ + "/deeper/still").c_str(), 1);
  Append("a,1,u,i");
  struct stat info;
  ASSERT_EQ(::stat((root_ + "/deeper/still/taviron").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  ASSERT_EQ(::stat((root_ + "/deeper/still/taviron/config.file").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// The written file lacks a final '\n', yet the rewrite ends every line, the old one included.
TEST_F(AccountsFileTest, AppendEndsAForeignLastLineFirst) {
  WriteAccounts("old,1");
  Append("new,2,u,");
  EXPECT_EQ(ReadAccounts(), "old,1\nnew,2,u,\n");
}

TEST_F(AccountsFileTest, RewriteReplacesTheFileAndLeavesNoTemporary) {
  WriteAccounts("alice,1\r\nbob,2\nalice,3\nali,4");
  RewriteAccountLines([](std::vector<std::string>& lines) { lines.erase(lines.begin()); });
  EXPECT_EQ(ReadAccounts(), "bob,2\nalice,3\nali,4\n");
  EXPECT_TRUE(TemporaryFiles(Folder()).empty());
  struct stat info;
  ASSERT_EQ(::stat(AccountsPath().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// A link planted at the plain temporary path must neither be written through nor stop the save.
TEST_F(AccountsFileTest, PlantedLinksAreNeverFollowed) {
  const std::string target = root_ + "/target";
  std::ofstream(target) << "untouched\n";
  ::mkdir(Folder().c_str(), 0700);
  ASSERT_EQ(::symlink(target.c_str(), TemporaryPath().c_str()), 0);
  Append("a,1,u,");  // the temporary file has a name of its own
  EXPECT_EQ(ReadAccounts(), "a,1,u,\n");

  // With the accounts file itself replaced by a link, both the change and the read refuse, and the
  // target keeps its text.
  ASSERT_EQ(::unlink(AccountsPath().c_str()), 0);
  ASSERT_EQ(::symlink(target.c_str(), AccountsPath().c_str()), 0);
  EXPECT_THROW(Append("b,2,u,"), RunTimeError);
  std::vector<std::string> lines;
  EXPECT_THROW(ReadAccountLines(lines), RunTimeError);
  std::ifstream in(target);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "untouched\n");
}

struct FailureCase {
  const char* what;
  std::function<void()> arrange;
  const char* message_part;  // the message names this (a path or the cause)
};

// Each case makes the rewrite impossible; it must throw a message that names
// the place, and leave the accounts file as it was.
TEST_F(AccountsFileTest, FailedRewritesThrowAndChangeNothing) {
  // For "result too large", the arranged file is 11 + 1048556 = 1048567 bytes and still readable.
  // The rewrite writes 11 + 1048557 + 9 = 1048577 bytes, one past kMaxAccountsFileBytes.
  const std::vector<FailureCase> cases = {
      {"read-only file", [this] { ::chmod(AccountsPath().c_str(), 0400); },
       "/taviron/config.file: Permission denied"},
      {"read-only folder", [this] { ::chmod(Folder().c_str(), 0500); },
       "/taviron: Permission denied"},
      {"folder in place of the file",
       [this] {
         ::unlink(AccountsPath().c_str());
         ::mkdir(AccountsPath().c_str(), 0700);
       },
       "/taviron/config.file: Is a directory"},
      {"no variable set",
       [] {
         ::unsetenv("APPDATA");
         ::unsetenv("XDG_CONFIG_HOME");
         ::unsetenv("HOME");
       },
       "none of APPDATA, XDG_CONFIG_HOME and HOME is set"},
      {"name too long",
       [this] {
         ::setenv("APPDATA", (root_ + "/" + std::string(300, 'x')).c_str(), 1);
       },
       "File name too long"},
      {"folder others may write", [this] { ::chmod(Folder().c_str(), 0777); },
       "/taviron may be written by other users"},
      {"link to a folder others may write",
       [this] {
         ::rename(Folder().c_str(), (root_ + "/real").c_str());
         ::symlink((root_ + "/real").c_str(), Folder().c_str());
         ::chmod((root_ + "/real").c_str(), 0770);
       },
       "/taviron is a symbolic link to a folder that may be written by other users"},
      {"result too large",
       [this] { WriteAccounts("alice,1,u,\n" + std::string(kMaxAccountsFileBytes - 20, 'x')); },
       "bytes, more than the 1048576 that an accounts file may hold"},
  };
  for (const FailureCase& c : cases) {
    // A fresh sandbox per case, so modes and variables changed by the previous case do not carry
    // over.
    TearDown();
    SetUp();
    WriteAccounts("alice,1,u,\n");
    c.arrange();
    try {
      Append("bob,2,u,");
      ADD_FAILURE() << c.what << ": no exception";
    } catch (const RunTimeError& error) {
      EXPECT_NE(std::string(error.what()).find(c.message_part), std::string::npos)
          << c.what << ": " << error.what();
    }
    ::chmod(Folder().c_str(), 0700);
    ::chmod(AccountsPath().c_str(), 0600);
    ::setenv("APPDATA", root_.c_str(), 1);
    const std::string what = c.what;
    // These two cases are skipped here because neither leaves the original "alice,1,u,\n" to
    // compare against: one replaced the file by a folder, the other wrote its own large contents.
    if (what == "folder in place of the file" || what == "result too large") continue;
    // Modes are checked as such, so the refusals hold for root as well.
    const bool linked = what == "link to a folder others may write";
    // In the linked case the file is read through the real folder that the link points to.
    std::ifstream in(root_ + (linked ? "/real" : "/taviron") + "/config.file");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "alice,1,u,\n") << c.what;
  }
}

// Each case leaves an accounts file that cannot be read: reading it throws a
// message that names the file and the reason, and so does a change, which
// leaves it as it was.
TEST_F(AccountsFileTest, UnreadableFilesAreReportedWithPathAndReason) {
  struct UnreadableCase {
    const char* what;
    std::function<void()> arrange;
    const char* reason;
  };
  const std::vector<UnreadableCase> cases = {
      {"a folder", [this] { ::mkdir(AccountsPath().c_str(), 0700); }, "Is a directory"},
      {"a FIFO", [this] { ::mkfifo(AccountsPath().c_str(), 0600); },
       "it is not a regular file"},
      {"a link",
       [this] {
         std::ofstream(root_ + "/elsewhere") << "alice,1\n";
         ::symlink((root_ + "/elsewhere").c_str(), AccountsPath().c_str());
       },
       "it is a symbolic link, which is not followed"},
      {"a sparse file of 3 GB",
       [this] {
         WriteAccounts("alice,1\n");
         // The file is stretched to 3LL << 30 = 3221225472 bytes without writing data, so the size
         // alone must cause the refusal.
         ASSERT_EQ(::truncate(AccountsPath().c_str(), 3LL << 30), 0);
       },
       "it is larger than the 1048576 bytes that an accounts file may hold"},
      {"text that is not UTF-8", [this] { WriteAccounts("alice,1\nb\xffob,2\n"); },
       "line 2 is not UTF-8 text"},
  };
  for (const UnreadableCase& c : cases) {
    TearDown();
    SetUp();
    ::mkdir(Folder().c_str(), 0700);
    c.arrange();
    // The whole message is compared, not just a part: the prefix, the path and the reason.
    const std::string expected = "Cannot read the accounts file " + AccountsPath() + ": " + c.reason;
    std::vector<std::string> lines;
    try {
      ReadAccountLines(lines);
      ADD_FAILURE() << c.what << ": read without an exception";
    } catch (const RunTimeError& error) {
      EXPECT_EQ(error.what(), expected) << c.what;
    }
    // Reading refuses text that is not UTF-8, but a change still goes through and writes the
    // undecoded line back byte for byte.
    if (std::string(c.what) == "text that is not UTF-8") {
      // A change keeps the lines it does not understand.
      Append("carol,3");
      EXPECT_EQ(ReadAccounts(), "alice,1\nb\xffob,2\ncarol,3\n");
      continue;
    }
    // Every other unreadable form makes a change fail as well.
    EXPECT_THROW(Append("bob,2"), RunTimeError) << c.what;
  }
}

// A link to a folder that the user owns at 0700 is accepted, and the file lands in the real
// folder.
TEST_F(AccountsFileTest, AFolderLinkOfTheUserIsFollowed) {
  const std::string real = root_ + "/dotfiles/taviron";
  ::mkdir((root_ + "/dotfiles").c_str(), 0700);
  ::mkdir(real.c_str(), 0700);
  ASSERT_EQ(::symlink(real.c_str(), Folder().c_str()), 0);
  Append("alice,1,u,");
  std::vector<std::string> lines;
  ASSERT_TRUE(ReadAccountLines(lines));
  EXPECT_EQ(lines, std::vector<std::string>{"alice,1,u,"});
  std::ifstream in(real + "/config.file");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "alice,1,u,\n");
  // A link to nothing is a missing folder to a reader.
  ASSERT_EQ(::rename(real.c_str(), (real + ".moved").c_str()), 0);
  EXPECT_FALSE(ReadAccountLines(lines));
}

TEST_F(AccountsFileTest, StaleTemporariesAreRemovedByTheNextChange) {
  WriteAccounts("alice,1\n");
  // Stale files under the plain temporary name and under two suffixed names hold text that the
  // next change must remove.
  for (const char* name : {"temp.file", "temp.file.Ab12Cd", "temp.file.zzzzzz"}) {
    std::ofstream(Folder() + "/" + name) << "deleted,secret-token\n";
  }
  // This name only shares the prefix, so it must survive.
  std::ofstream(Folder() + "/temp.filed") << "not ours\n";
  Append("bob,2");
  EXPECT_TRUE(TemporaryFiles(Folder()) == std::vector<std::string>{"temp.filed"});
  EXPECT_EQ(ReadAccounts(), "alice,1\nbob,2\n");
}

// A lock that another holder keeps: the change waits, calling the check
// between attempts, until the holder lets go or the check throws.
TEST_F(AccountsFileTest, AChangeWaitsForAHeldLockAndCanBeInterrupted) {
  WriteAccounts("alice,1\n");
  // This flock is taken on its own open file description, so the rewrite's lock attempt conflicts
  // even though it runs in the same process.
  const int held = ::open((Folder() + "/config.lock").c_str(), O_RDONLY | O_CREAT, 0600);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  int checks = 0;
  struct Interrupted {};
  EXPECT_THROW(RewriteAccountLines([](std::vector<std::string>& lines) { lines.clear(); },
                                   [&checks] {
                                     // The fifth check throws; the exception reaches the caller as
                                     // it is, and the file keeps its line.
                                     if (++checks == 5) throw Interrupted{};
                                   }),
               Interrupted);
  EXPECT_EQ(ReadAccounts(), "alice,1\n");
  checks = 0;
  RewriteAccountLines([](std::vector<std::string>& lines) { lines.push_back("bob,2"); },
                      [&checks, held] {
                        // The third check releases the lock, so the next attempt succeeds and no
                        // further check is made.
                        if (++checks == 3) ::flock(held, LOCK_UN);
                      });
  // Exactly three checks confirm that the waiting stopped as soon as the lock came free.
  EXPECT_EQ(checks, 3);
  EXPECT_EQ(ReadAccounts(), "alice,1\nbob,2\n");
  ::close(held);
}

TEST_F(AccountsFileTest, AFolderOfAnotherUserIsRefused) {
  // Giving the folder to uid 65534 needs root, so the test skips otherwise.
  if (::geteuid() != 0) GTEST_SKIP() << "needs to give the folder away";
  WriteAccounts("alice,1,u,\n");
  ASSERT_EQ(::chown(Folder().c_str(), 65534, 65534), 0);
  EXPECT_THROW(Append("bob,2,u,"), RunTimeError);
  std::vector<std::string> lines;
  EXPECT_THROW(ReadAccountLines(lines), RunTimeError);
}

// Appends line, again for as long as the change gives up on the lock, which
// leaves the file as it was: writers that change it back to back can keep
// one of their number from the lock for that long on a busy machine.
void AppendUntilMade(const std::string& line) {
  for (;;) {
    try {
      Append(line);
      return;
    } catch (const RunTimeError& error) {
      // Only a lock timeout, recognised by the "kept it for" text, is retried; any other error
      // ends the test.
      if (std::string(error.what()).find("kept it for") == std::string::npos) throw;
    }
  }
}

// Eight threads each append 25 distinct lines, so 200 lines must remain and no temporary file may
// be left behind.
TEST_F(AccountsFileTest, ConcurrentRewritesLoseNothing) {
  constexpr int kThreads = 8;
  constexpr int kEach = 25;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < kEach; ++i) {
        AppendUntilMade("n" + std::to_string(t) + "_" + std::to_string(i));
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  std::vector<std::string> lines;
  ASSERT_TRUE(ReadAccountLines(lines));
  EXPECT_EQ(lines.size(), static_cast<std::size_t>(kThreads * kEach));
  EXPECT_TRUE(TemporaryFiles(Folder()).empty());
}

}  // namespace

}  // namespace taviron
