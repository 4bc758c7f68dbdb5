/*
 * Drives LoginItem against a scripted service, so the switch, its error text and its notices can
 * be checked without touching the desktop's real startup entries. The service is owned by the
 * item, while the list of requests belongs to the test and can be read afterwards. A last test
 * builds a small folder tree to check which program paths count as an installed copy.
 */
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>

#include "MonitorModel/LoginItem.h"
#include "Platform/Base/TempFolder.h"

namespace vorbel {
namespace {

using Status = LoginItemStatus;

// A login-item service whose answers the test sets, recording the requests it got.
class FakeLoginItemService final : public LoginItemService {
 public:
  // The service reports the first status until a register or unregister request arrives, and the
  // second from then on.
  struct Script {
    Status status = Status::off;
    Status afterRequest = Status::off;
    bool refuses = false;  // requests fail with the system's error
  };
  static constexpr const char* refusal = "Operation not permitted";
  // Keeps a reference to the caller's list, so the list has to outlive the LoginItem that owns
  // this service. The tests declare it first for that reason.
  FakeLoginItemService(Script script, std::vector<std::string>& requests)
      : script_(std::move(script)), requests_(requests) {}

  // Moves on after a refused request too, which lets a script combine an error with a changed
  // status.
  Status status() const override { return requested_ ? script_.afterRequest : script_.status; }
  Expected<void, std::string> registerItem() override { return request("register"); }
  Expected<void, std::string> unregisterItem() override { return request("unregister"); }
  // Recorded, but not counted as a request that moves the status on.
  void openLoginItems() override { requests_.push_back("open"); }
  // The registration changed on the desktop, outside the app.
  void changeOutside(Status status) { script_.status = script_.afterRequest = status; }

 private:
  // The request is noted before it may be refused, so refused attempts also appear in the list.
  Expected<void, std::string> request(std::string name) {
    requests_.push_back(std::move(name));
    requested_ = true;
    if (script_.refuses) return unexpected(std::string(refusal));
    return {};
  }

  Script script_;
  std::vector<std::string>& requests_;
  bool requested_ = false;
};

TEST(LoginItem, ChangesTheRegistrationOnlyWhenTheSwitchMustMove) {
  // A request goes out only if the switch has to move. Waiting for approval already counts as on:
  // turning it on sends nothing, turning it off unregisters. A request that succeeds but leaves
  // the status off is still reported as an error.
  const struct {
    const char* name;
    FakeLoginItemService::Script script;
    bool wanted;
    std::vector<std::string> requests;
    Status status;
    std::optional<std::string> error;
  } cases[] = {
      {"on from off", {Status::off, Status::on}, true, {"register"}, Status::on, std::nullopt},
      {"on, then waiting for approval", {Status::off, Status::needsApproval}, true, {"register"},
       Status::needsApproval, std::nullopt},
      {"on, but the system still says off", {Status::off, Status::off}, true, {"register"},
       Status::off, "The system did not record the change"},
      {"on, refused", {Status::off, Status::off, true}, true, {"register"}, Status::off,
       "Operation not permitted"},
      {"off from waiting for approval", {Status::needsApproval, Status::off}, false,
       {"unregister"}, Status::off, std::nullopt},
      {"on while waiting for approval only reads again", {Status::needsApproval, Status::on},
       true, {}, Status::needsApproval, std::nullopt},
      {"unavailable asks nothing", {Status::unavailable, Status::on}, true, {},
       Status::unavailable, std::nullopt},
  };
  for (const auto& c : cases) {
    std::vector<std::string> requests;
    LoginItem item(std::make_unique<FakeLoginItemService>(c.script, requests), true);
    item.setOn(c.wanted);
    EXPECT_EQ(requests, c.requests) << c.name;
    // In the rows without requests this stays at the first scripted status, since nothing has
    // moved the service on.
    EXPECT_EQ(item.status(), c.status) << c.name;
    EXPECT_EQ(item.lastError(), c.error) << c.name;
  }
}

TEST(LoginItem, FollowersHearOnlyOfRealChanges) {
  std::vector<std::string> requests;
  LoginItem item(std::make_unique<FakeLoginItemService>(
                     FakeLoginItemService::Script{Status::off, Status::off}, requests),
                 false);
  EXPECT_FALSE(item.isOn());
  EXPECT_FALSE(item.isInstalledCopy());
  int notices = 0;
  auto follow = [&] {
    // Follows the error and the status together, so a change to either one would be counted.
    withObservationTracking([&] { (void)item.lastError(), (void)item.status(); }, [&] { ++notices; });
  };
  follow();
  item.setOn(false);  // clears an absent error and reads the same status
  item.refresh();
  EXPECT_EQ(notices, 0);
  item.setOn(true);  // the system did not take it
  // The status is still off, so the notice comes from the new error text.
  EXPECT_EQ(notices, 1);
  EXPECT_EQ(note(Status::needsApproval), "Needs approval in the system settings");
  EXPECT_EQ(note(Status::unavailable), "Check the startup apps in the system settings");
  EXPECT_EQ(note(Status::on), std::nullopt);
  item.openLoginItems();
  // Turning the switch off while it was already off left no request behind.
  EXPECT_EQ(requests, (std::vector<std::string>{"register", "open"}));
}

TEST(LoginItem, AnErrorLastsUntilTheStatusMovesOnOrTheSwitchIsUsedAgain) {
  std::vector<std::string> requests;
  auto service = std::make_unique<FakeLoginItemService>(
      FakeLoginItemService::Script{Status::off, Status::unavailable, true}, requests);
  // Kept before ownership moves to the item, and valid only as long as the item lives.
  FakeLoginItemService* desktop = service.get();
  LoginItem item(std::move(service), true);
  item.setOn(true);  // refused, and the folder can no longer be written
  EXPECT_EQ(item.status(), Status::unavailable);
  // The error outlives the status change that came with the same refused request.
  ASSERT_EQ(item.lastError(), "Operation not permitted");
  item.refresh();
  EXPECT_EQ(item.lastError(), "Operation not permitted") << "nothing changed: the error still holds";
  // Sets both scripted statuses, so the new answer holds whether or not a request has been made.
  desktop->changeOutside(Status::off);  // the folder can be written again
  item.refresh();
  EXPECT_EQ(item.status(), Status::off);
  // The error is dropped by the refresh because the status has moved from unavailable to off.
  EXPECT_EQ(item.lastError(), std::nullopt);
}

TEST(LoginItem, EachUseOfTheSwitchIsAnnouncedForOtherViewsToReadAgain) {
  std::vector<std::string> requests;
  LoginItem item(std::make_unique<FakeLoginItemService>(FakeLoginItemService::Script{Status::off, Status::on}, requests),
                 true);
  int changes = 0;
  std::optional<Status> statusTold;
  // Reads the status inside the callback to catch the order: announcing before reading again would
  // still show off here.
  item.whenChanged([&] {
    ++changes;
    statusTold = item.status();
  });
  item.refresh();
  // A refresh is not a use of the switch. If it were announced, views that refresh in reply could
  // keep setting each other off.
  EXPECT_EQ(changes, 0);
  item.setOn(true);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(statusTold, Status::on) << "read again before the others are told";
  item.setOn(true);  // already on: only read again
  // Using the switch is announced even when no request was needed.
  EXPECT_EQ(changes, 2);
}

TEST(LoginItem, TheInstalledCopyRunsFromAnInstalledPlaceWithLinksResolved) {
  testing::TempFolder temp;
  const auto home = temp / "home";
  std::filesystem::create_directories(home / ".local" / "bin");
  std::filesystem::create_directories(home / "src" / "vorbel" / "build");
  // Begins with the same letters as .local, so a plain text comparison of paths would wrongly
  // accept it.
  std::filesystem::create_directories(home / ".localOld" / "bin");
  // The links below need an existing target to resolve to.
  testing::writeBytes(home / "src" / "vorbel" / "build" / "vorbel", "");
  std::filesystem::create_symlink(home / "src" / "vorbel" / "build" / "vorbel",
                                  home / ".local" / "bin" / "linked-vorbel");
  // A link to the folder, not to the program: resolved, it leads into .local and counts as
  // installed.
  std::filesystem::create_symlink(home / ".local", home / "dot-local");
  // Installed with a prefix of the user's choice: the data folder beside the program's folder.
  const auto prefix = temp / "inst test" / "prefix";
  std::filesystem::create_directories(prefix / "bin");
  std::filesystem::create_directories(prefix / "share" / "vorbel");
  // Makes the home folder itself a valid prefix, which is why home/bin/vorbel is expected to
  // count.
  std::filesystem::create_directories(home / "share" / "vorbel");
  std::filesystem::create_symlink(home / "src" / "vorbel" / "build" / "vorbel", prefix / "bin" / "linked-vorbel");
  // Links are followed before the place is judged: linked-vorbel sits in an installed folder but
  // leads to the build folder, so it doesn't count. "inst test/bin" has no share/vorbel beside it
  // and fails, while the prefix has one and passes. With an empty home the .local rule can't
  // apply, but the system folders and the prefix still do.
  const struct {
    std::filesystem::path program;
    std::filesystem::path home;
    bool expected;
  } cases[] = {
      {"/usr/bin/vorbel", home, true},
      {"/usr/local/bin/vorbel", home, true},
      {"/opt/vorbel/bin/vorbel", home, true},
      {home / ".local" / "bin" / "vorbel", home, true},
      {home / "dot-local" / "bin" / "vorbel", home, true},
      {home / "src" / "vorbel" / "build" / "vorbel", home, false},
      {home / ".local" / "bin" / "linked-vorbel", home, false},
      {home / ".localOld" / "bin" / "vorbel", home, false},
      {prefix / "bin" / "vorbel", home, true},
      {prefix / "bin" / "vorbel", "", true},
      {home / "bin" / "vorbel", home, true},
      {prefix / "bin" / "linked-vorbel", home, false},
      {temp / "inst test" / "bin" / "vorbel", home, false},
      {"/usr-old/bin/vorbel", home, false},
      {home / ".local" / "bin" / "vorbel", "", false},
      {"/usr/bin/vorbel", "", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LoginItem::isInstalledCopy(c.program, c.home), c.expected)
        << c.program << " with home " << c.home;
  }
}

}  // namespace
}  // namespace vorbel
