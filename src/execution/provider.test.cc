/*
 * Tests the provider inside the SettingsSandbox fixture, which gives each test its own settings
 * folder. The tests write the accounts file with WriteAccounts and read it back with ReadAccounts,
 * so they can compare its exact bytes. They cover the order in which the constructor picks its
 * fields, the url refusals, the backend lookup, and saving, deleting and listing accounts.
 */
#include "execution/provider.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "execution/backend.h"
#include "execution/testing/settings_sandbox.h"
#include "foundation/exceptions.h"

namespace taviron {

namespace {

using ProviderTest = SettingsSandbox;

// One constructor case: the accounts file's contents (or no file), the three arguments, and the
// fields expected after construction.
struct ConstructorCase {
  std::optional<std::string> file;  // nullopt: no accounts file
  std::string token, url, name;     // arguments
  std::string expected_name, expected_token, expected_url;
};

TEST_F(ProviderTest, AccountComesFromArgumentsThenFileThenDefaults) {
  const std::string url = kDefaultUrl;
  // The file's url is everything after the second comma, so ",inst" stays in it. A CRLF line end
  // leaves no CR in the token. A blank first line gives the defaults even though the next line
  // holds an account.
  const std::vector<ConstructorCase> cases = {
      {std::nullopt, "", "", "", kDefaultAccountName, kDefaultToken, url},
      {"alice,tok1\n", "", "", "", "alice", "tok1", url},
      {"justaname\n", "", "", "", "justaname", kDefaultToken, url},
      {"alice,tok1,https://x.io,inst\nbob,tok2\n", "", "", "", "alice", "tok1",
       "https://x.io,inst"},
      {"alice,tok1\n", "mytoken", "", "", "alice", "mytoken", url},
      {"alice,tok1\n", "", "", "bob", "bob", "tok1", url},
      {"alice,tok1\n", "", "https://my.host/api", "", "alice", "tok1", "https://my.host/api"},
      // The file's url is taken without the pattern check.
      {"alice,tok1,NOT A URL:99\n", "", "", "", "alice", "tok1", "NOT A URL:99"},
      {"alice,tok1\r\n", "", "", "", "alice", "tok1", url},
      {"\nbob,tok2\n", "", "", "", kDefaultAccountName, kDefaultToken, url},
      {"", "", "", "", kDefaultAccountName, kDefaultToken, url},
  };
  // Each case first removes the file left by the previous case, so the no-file case really has
  // none.
  for (const ConstructorCase& c : cases) {
    ::unlink(AccountsPath().c_str());
    if (c.file) WriteAccounts(*c.file);
    const TavironProvider provider(c.token, c.url, c.name);
    EXPECT_EQ(provider.name, c.expected_name) << c.file.value_or("(no file)");
    EXPECT_EQ(provider.token, c.expected_token) << c.file.value_or("(no file)");
    EXPECT_EQ(provider.url, c.expected_url) << c.file.value_or("(no file)");
    EXPECT_EQ(provider.active_account(),
              (StringPairs{{"name", c.expected_name}, {"token", c.expected_token}}));
  }
}

TEST_F(ProviderTest, RefusesUrlsOutsideThePattern) {
  // Each of these is refused with the same message: an uppercase host, a port, a query, localhost,
  // and a path long enough to pass 2,048 bytes.
  for (const std::string& url : std::vector<std::string>{
           "https://Example.com", "https://example.com:8080", "https://example.com/x?q=1",
        "https://localhost", "https://example.com/abcdefghijklmnopqrstuvwxyz0123?q=1",
        "https://example.com/" + std::string(2100, 'p')}) {
    try {
      TavironProvider provider("", url);
      ADD_FAILURE() << "accepted " << url;
    } catch (const RunTimeError& error) {
      EXPECT_STREQ(error.what(), "The url provided is invalid");
    }
  }
  // A url without a scheme passes the check and is kept as given.
  EXPECT_EQ(TavironProvider("", "example.com/path").url, "example.com/path");
}

TEST_F(ProviderTest, NamesOneBackendAndCreatesANewOneEachTime) {
  const TavironProvider provider;
  EXPECT_EQ(provider.backends("anything"), std::vector<std::string>{"velmora_taviron"});
  const std::shared_ptr<BackendV2> first = provider.get_backend("velmora_taviron");
  const std::shared_ptr<BackendV2> second = provider.get_backend("velmora_taviron");
  ASSERT_TRUE(first && second);
  // Different pointers show that every call builds a new backend.
  EXPECT_NE(first, second);
  // Near misses: another case, a trailing space, empty, and a prefix.
  for (const char* wrong : {"Velmora_taviron", "velmora_taviron ", "", "velmora"}) {
    try {
      provider.get_backend(wrong);
      ADD_FAILURE() << "found " << wrong;
    } catch (const RunTimeError& error) {
      EXPECT_STREQ(error.what(), "Backend not found");
    }
  }
}

TEST_F(ProviderTest, SaveWithOverwriteMovesTheLineToTheEnd) {
  const TavironProvider provider;
  provider.save_account("t1", "u1", "i1", "alice");
  provider.save_account("t2", "u2", "", "bob");
  // Overwrite removes alice's first line and appends the new one, so alice now comes after bob.
  // The empty instance leaves bob's line ending in a comma.
  provider.save_account("t3", "u3", "i3", "alice", false, true);
  EXPECT_EQ(ReadAccounts(), "bob,t2,u2,\nalice,t3,u3,i3\n");
  EXPECT_EQ(provider.saved_accounts(), (StringPairs{{"bob", "t2"}, {"alice", "t3"}}));
  // The provider keeps its own account.
  EXPECT_EQ(provider.active_account(),
            (StringPairs{{"name", kDefaultAccountName}, {"token", kDefaultToken}}));
}

TEST_F(ProviderTest, SaveWithoutOverwriteKeepsBothLines) {
  const TavironProvider provider;
  provider.save_account("t1", "u", "i", "alice", false, false);
  provider.save_account("t2", "u", "i", "bob", false, false);
  provider.save_account("t3", "u", "i", "alice", false, false);
  EXPECT_EQ(ReadAccounts(), "alice,t1,u,i\nbob,t2,u,i\nalice,t3,u,i\n");
  // Entries stand where each name first occurs; the later token wins.
  EXPECT_EQ(provider.saved_accounts(), (StringPairs{{"alice", "t3"}, {"bob", "t2"}}));
}

TEST_F(ProviderTest, DeleteKeepsOtherAccountsAndEndsEveryLine) {
  const TavironProvider provider;
  // The last line has no newline; after the rewrite every line ends in one. Deleting "ali" keeps
  // "alice" because whole names are compared.
  WriteAccounts("alice,1,u,i\nali,2\nbob,3");
  EXPECT_TRUE(provider.delete_account("ali"));
  EXPECT_EQ(ReadAccounts(), "alice,1,u,i\nbob,3\n");
  EXPECT_TRUE(provider.delete_account("nobody"));
  EXPECT_EQ(ReadAccounts(), "alice,1,u,i\nbob,3\n");
  // No line has an empty name, so deleting "" changes nothing.
  EXPECT_TRUE(provider.delete_account(""));
  EXPECT_EQ(ReadAccounts(), "alice,1,u,i\nbob,3\n");
}

// A caller that lets other threads run during a change reads the settings
// folder before: the change goes there, whatever the environment names by
// the time it writes.
TEST_F(ProviderTest, ChangesGoToTheSettingsFolderTheyAreGiven) {
  const TavironProvider provider;
  // The folder is read before APPDATA is pointed elsewhere, and each change below is given that
  // folder.
  const std::string folder = SettingsFolder();
  ::setenv("APPDATA", (root_ + "/elsewhere").c_str(), 1);
  provider.save_account("t1", "u", "i", "alice", false, true, {}, folder);
  provider.save_account("t2", "u", "i", "bob", false, true, {}, folder);
  EXPECT_TRUE(provider.delete_account("alice", {}, folder));
  EXPECT_EQ(ReadAccounts(), "bob,t2,u,i\n");
  // saved_accounts takes no folder, so it reads where APPDATA now points, finds nothing written
  // there, and returns no entries.
  EXPECT_EQ(provider.saved_accounts(), StringPairs{});
}

TEST_F(ProviderTest, DeleteWithoutFileCreatesAnEmptyOne) {
  EXPECT_EQ(ReadAccounts(), std::nullopt);
  EXPECT_TRUE(TavironProvider().delete_account("alice"));
  // The rewrite creates the file even when nothing is removed.
  EXPECT_EQ(ReadAccounts(), "");
}

TEST_F(ProviderTest, SavedAccountsReadsEmptyAndMissingFiles) {
  const TavironProvider provider;
  EXPECT_TRUE(provider.saved_accounts().empty());
  WriteAccounts("alice,1\n\nbob\r\n");
  // A blank line yields an empty name and token, and a line holding only a name yields an empty
  // token.
  EXPECT_EQ(provider.saved_accounts(), (StringPairs{{"alice", "1"}, {"", ""}, {"bob", ""}}));
}

TEST_F(ProviderTest, RefusesFieldsThatWouldBreakTheFile) {
  const TavironProvider provider;
  WriteAccounts("alice,1,u,i\n");
  struct FieldCase {
    std::string token, url, instance, name;
  };
  // Each case puts a comma, LF or CR into one field.
  const std::vector<FieldCase> cases = {
      {"t", "u", "i", "ev,il"},   {"t\n", "u", "i", "n"}, {"t", "u\r", "i", "n"},
      {"t", "u", "i,x", "n"},     {"t", "u", "i", "x\ninjected,line"},
  };
  for (const FieldCase& c : cases) {
    EXPECT_THROW(provider.save_account(c.token, c.url, c.instance, c.name), RunTimeError);
  }
  // Refused before anything changes, overwrite included.
  EXPECT_THROW(provider.save_account("t", "u", "i,", "alice"), RunTimeError);
  EXPECT_EQ(ReadAccounts(), "alice,1,u,i\n");
}

TEST_F(ProviderTest, FieldsAreWrittenUpToANul) {
  const TavironProvider provider;
  // Explicit lengths keep the NUL inside the strings; each field is written only up to it.
  provider.save_account(std::string("to\0ken", 6), "u", "i", std::string("bo\0b", 4));
  EXPECT_EQ(ReadAccounts(), "bo,to,u,i\n");
}

}  // namespace

}  // namespace taviron
