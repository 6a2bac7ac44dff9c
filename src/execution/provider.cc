/*
 * Implements the provider: the constructor takes each of name, token and url from its argument,
 * then the first line of the accounts file, then a built-in default; backend lookup accepts one
 * exact name and builds a new backend on every call. save_account and delete_account each make
 * their change as a single edit inside RewriteAccountLines, and saved_accounts reads the lines and
 * folds repeated names into one entry. The only state is the three public fields, set once by the
 * constructor.
 */
#include "execution/provider.h"

#include <algorithm>
#include <map>

#include "execution/accounts_file.h"
#include "execution/backend.h"
#include "execution/url_check.h"
#include "foundation/exceptions.h"

namespace taviron {

const char* const kBackendName = "velmora_taviron";
const char* const kDefaultAccountName = "TavironDefaultUser";
const char* const kDefaultToken = "mhqz-rtva-kdxe-pwsl";
const char* const kDefaultUrl = "https://velmora.taviron.local/api";

namespace {

// A field is written as a C string would be: up to its first NUL.
std::string UpToNul(const std::string& field) { return field.substr(0, field.find('\0')); }

// A comma would shift the fields of the line and a CR or LF would start a new line; for example, a
// name "ev,il" would read back as name "ev".
bool FitsOneField(const std::string& field) {
  return field.find_first_of(",\n\r") == std::string::npos;
}

// Drops every line whose name field is name.
void RemoveAccount(std::vector<std::string>& lines, const std::string& name) {
  lines.erase(std::remove_if(lines.begin(), lines.end(),
                             [&name](const std::string& line) {
                               // Matches the whole parsed name field, so removing "ali" keeps a
                               // line for "alice".
                               return ParseAccountRecord(line).name == name;
                             }),
              lines.end());
}

// Returns a reference to one of its arguments. In the constructor the default is a temporary
// std::string built from a C string, so the result must be copied within the same expression, as
// the assignments do.
const std::string& FirstNonEmpty(const std::string& first, const std::string& second,
                                 const std::string& fallback) {
  if (!first.empty()) return first;
  if (!second.empty()) return second;
  return fallback;
}

}  // namespace

TavironProvider::TavironProvider(const std::string& token, const std::string& url,
                                 const std::string& name, const std::string& /*instance*/,
                                 bool /*verify*/) {
  AccountRecord saved;
  std::vector<std::string> lines;
  // With no lines, saved stays empty and every field falls through to its default. Only the first
  // line is consulted, even when it is blank and later lines hold an account.
  if (ReadAccountLines(lines) && !lines.empty()) {
    saved = ParseAccountRecord(lines.front());
  }
  this->name = FirstNonEmpty(name, saved.name, kDefaultAccountName);
  this->token = FirstNonEmpty(token, saved.token, kDefaultToken);
  // An empty url skips the check and falls through to the file or the default.
  if (!url.empty() && !IsValidUrl(url)) {
    throw RunTimeError("The url provided is invalid");
  }
  // A url from the file is taken as it is, without the pattern check.
  this->url = FirstNonEmpty(url, saved.rest, kDefaultUrl);
}

std::vector<std::string> TavironProvider::backends(const std::string& /*name*/) const {
  return {kBackendName};
}

std::shared_ptr<BackendV2> TavironProvider::get_backend(const std::string& name) const {
  // Exact comparison: a different case or a trailing space is not found.
  if (name != kBackendName) throw RunTimeError("Backend not found");
  return std::make_shared<BackendV2>();
}

StringPairs TavironProvider::active_account() const {
  return {{"name", name}, {"token", token}};
}

bool TavironProvider::delete_account(const std::string& name, const LockWaitCheck& wait_check,
                                     const std::string& folder) const {
  // Always returns true; a failed rewrite reaches the caller as an exception from
  // RewriteAccountLines.
  RewriteAccountLines([&name](std::vector<std::string>& lines) { RemoveAccount(lines, name); },
                      wait_check, folder);
  return true;
}

void TavironProvider::save_account(const std::string& token, const std::string& url,
                                   const std::string& instance, const std::string& name,
                                   bool /*verify*/, bool overwrite,
                                   const LockWaitCheck& wait_check,
                                   const std::string& folder) const {
  // Each field is cut at its first NUL before checking, so "bo\0b" is written and checked as "bo".
  const std::string fields[] = {UpToNul(name), UpToNul(token), UpToNul(url), UpToNul(instance)};
  for (const std::string& field : fields) {
    if (!FitsOneField(field)) {
      throw RunTimeError(
          "An account's name, token, url and instance must not contain a comma or a line end");
    }
  }
  // One locked rewrite: no other writer comes between the removal and the
  // new line.
  RewriteAccountLines([&](std::vector<std::string>& lines) {
    // Removes by the cut name, the same name that is about to be appended.
    if (overwrite) RemoveAccount(lines, fields[0]);
    lines.push_back(fields[0] + "," + fields[1] + "," + fields[2] + "," + fields[3]);
  }, wait_check, folder);
}

StringPairs TavironProvider::saved_accounts(bool /*defaults*/, const std::string& /*name*/) const {
  StringPairs accounts;
  // Later lines of a name only replace the token, keeping the first position: alice,t1 / bob,t2 /
  // alice,t3 gives [(alice,t3), (bob,t2)].
  std::map<std::string, std::size_t> position;  // name -> its entry
  std::vector<std::string> lines;
  // The boolean is ignored: with no file, lines stay empty and the result has no entries.
  ReadAccountLines(lines);
  for (const std::string& line : lines) {
    AccountRecord record = ParseAccountRecord(line);
    const auto found = position.find(record.name);
    if (found != position.end()) {
      accounts[found->second].second = std::move(record.token);
    } else {
      position.emplace(record.name, accounts.size());
      accounts.emplace_back(std::move(record.name), std::move(record.token));
    }
  }
  return accounts;
}

}  // namespace taviron
