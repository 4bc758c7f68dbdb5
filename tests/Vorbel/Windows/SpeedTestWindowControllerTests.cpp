// The speed test window from end to end: its controller, model and view over the live service,
// which drives the engine against a fake Ollama on loopback; the result card, the saved files
// and the history folder are checked.
#include "Vorbel/Windows/SpeedTestWindowController.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QWidget>

#include "Support/FakeOllama.h"
#include "Support/FixtureTree.h"
#include "Support/ScopedEnvironment.h"
#include "Support/ThisProcessAsOllama.h"
#include "SpeedTestEngine/SpeedTestFakes.h"
#include "SpeedTestUI/SpeedTestWords.h"
#include "tests/Vorbel/Windows/SmallScreen.h"

namespace vorbel {
namespace {

using namespace vorbel::testing;

struct WindowHarness {
  FakeOllama ollama;
  FixtureTree folder;
  ManualExecutor main;
  std::vector<std::string> offered;
  std::vector<bool> replaceable;
  std::optional<std::string> answer;
  std::unique_ptr<SpeedTestWindowController> controller;

  std::vector<std::string> linksOpened;

  // `installed`: none runs Ollama (the fake); else no Ollama answers, installed or not.
  explicit WindowHarness(WindowPlacement placement = {}, std::optional<bool> installed = std::nullopt) {
    SpeedTestService::LiveParts parts;
    const int port = ollama.port();
    parts.locate = [port, installed]() -> std::optional<OllamaLocalServer> {
      if (installed) return std::nullopt;
      return OllamaLocalServer(::getpid(), port, thisProcessAsOllama());
    };
    parts.isInstalled = [installed] { return installed.value_or(true); };
    parts.makeSampler = [] { return std::make_unique<FakeSampler>(); };
    parts.machine = [] { return SpeedTestMachine{"M4 Pro", 48.0, 20, "Debian GNU/Linux 12", false}; };
    SpeedTestWindowModel::Setup setup;
    setup.live = SpeedTestService::live("1.0", parts);
    setup.demo = SpeedTestService::demo([](Duration, std::stop_token) { return true; });
    setup.historyStore = SpeedTestHistory(folder.root() / "Speed Tests");
    setup.writeResult = [](const SpeedTestResult& result, const std::filesystem::path& path) {
      return SpeedTestFile::write(result, path);
    };
    setup.main = &main;
    SpeedTestWindowController::Environment environment;
    environment.main = &main;
    environment.placement = std::move(placement);
    environment.openLink = [this](const std::string& url) { linksOpened.push_back(url); };
    environment.askSavePath = [this](const std::string& name, const std::string&, bool canReplace) {
      offered.push_back(name);
      replaceable.push_back(canReplace);
      return answer;
    };
    controller = std::make_unique<SpeedTestWindowController>(std::move(setup), std::move(environment));
  }

  SpeedTestWindowModel& model() { return controller->model(); }
  void until(const std::function<bool()>& done) {
    while (!done()) {
      ASSERT_TRUE(main.waitForWork());
      main.runOne();
    }
  }
};

TEST(SpeedTestWindowControllerTests, RunsATestAgainstOllamaAndKeepsAndSavesItsResult) {
  WindowHarness h;
  // A home with a Pictures folder and no Documents folder.
  h.folder.folder("home/Pictures");
  const ScopedEnvironment home("HOME", (h.folder.root() / "home").string());
  const ScopedEnvironment config("XDG_CONFIG_HOME", (h.folder.root() / "config").string());
  h.controller->saveCard();
  EXPECT_TRUE(h.offered.empty()) << "no window, no dialog";
  h.controller->show();
  DesktopWindow* window = h.controller->window();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->title(), "Speed Test");
  h.until([&] { return h.model().canRun(); });
  EXPECT_EQ(h.model().selectedModel.get(), kModel);

  h.controller->saveResult();
  EXPECT_TRUE(h.offered.empty()) << "no result yet";
  ASSERT_TRUE(h.model().run());
  h.until([&] { return !h.model().isRunning(); });
  const auto result = h.model().finishedResult();
  ASSERT_TRUE(result) << h.model().phase.get().message;
  EXPECT_EQ(result->identity.model, kModel);
  EXPECT_EQ(result->headline->validRuns, 3);
  ASSERT_EQ(h.model().history.get().size(), 1u);
  EXPECT_EQ(SpeedTestHistory(h.folder.root() / "Speed Tests").list().size(), 1u);

  h.answer = (h.folder.root() / "card.png").string();
  h.controller->saveCard();
  EXPECT_EQ(QImage(QString::fromStdString(*h.answer)).width(), 880);
  EXPECT_EQ(h.model().saveMessage.get(), std::string(SpeedTestWords::savedCard));

  h.answer = (h.folder.root() / "result.json").string();
  h.controller->saveResult();
  EXPECT_EQ(h.model().saveMessage.get(), std::string(SpeedTestWords::savedResult));
  h.controller->saveResult();
  EXPECT_EQ(h.model().saveMessage.get(), std::string(SpeedTestWords::fileExists));
  EXPECT_EQ(h.replaceable, (std::vector<bool>{true, false, false})) << "only a picture may be replaced";
  // The card is offered in the Pictures folder, the result (no Documents folder) at home.
  const std::filesystem::path card = h.offered.front(), saved = h.offered.back();
  EXPECT_EQ(card.parent_path(), h.folder.root() / "home" / "Pictures");
  EXPECT_EQ(card.extension(), ".png");
  EXPECT_EQ(saved.parent_path(), h.folder.root() / "home");
  EXPECT_EQ(saved.extension(), ".json");

  h.answer.reset();
  h.controller->saveResult();
  EXPECT_EQ(h.model().saveMessage.get(), std::string(SpeedTestWords::fileExists)) << "cancelling changes nothing";

  h.controller->show();
  EXPECT_EQ(h.controller->window(), window) << "one window, shown again";
}

TEST(SpeedTestWindowControllerTests, ClosingTheWindowStopsARunningTest) {
  WindowHarness h;
  h.ollama.generations = {{{kHead, lines({generation(32)[0]})}, true, nullptr}};  // a warm-up that hangs
  h.controller->show();
  h.until([&] { return h.model().canRun(); });
  h.model().run();
  h.controller->window()->widget()->close();
  EXPECT_EQ(h.model().phase.get().kind, SpeedTestWindowModel::Phase::Kind::stopped);
}

TEST(SpeedTestWindowControllerTests, EscapeClosesTheWindowAndStopsARunningTest) {
  WindowHarness h;
  h.ollama.generations = {{{kHead, lines({generation(32)[0]})}, true, nullptr}};  // a warm-up that hangs
  h.controller->show();
  h.until([&] { return h.model().canRun(); });
  h.model().run();
  QWidget* content = h.controller->window()->widget()->findChild<QWidget*>();
  ASSERT_NE(content, nullptr);
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(content, &escape);
  EXPECT_FALSE(h.controller->window()->isVisible());
  EXPECT_EQ(h.model().phase.get().kind, SpeedTestWindowModel::Phase::Kind::stopped);
}

TEST(SpeedTestWindowControllerTests, AResultScrollsWithinTheScreenTheWindowOpenedOn) {
  PointerOnAShortScreen screens;
  WindowHarness h{WindowPlacement(screens.screens)};
  h.controller->show();
  h.until([&] { return h.model().canRun(); });
  ASSERT_TRUE(h.model().run());
  h.until([&] { return !h.model().isRunning(); });
  ASSERT_TRUE(h.model().finishedResult());
  // What the finished run posted (its history, the window's new size) is done before measuring.
  h.main.runUntilIdle();
  HostingView* content = h.controller->window()->widget()->findChild<HostingView*>();
  drainEvents();
  content->flush();
  drainEvents();
  // The result is taller than any screen here: it scrolls within the short screen's height, less
  // the window's margin, so its last lines can be scrolled into the window.
  EXPECT_LE(content->height(), screens.shortArea.size.height - SpeedTestWindowView::screenMargin + 0.5);
}

// With no Ollama answering, the window tells a machine without Ollama from one where it is only
// stopped, in the AI models settings page's words, and offers the same way to get it.
TEST(SpeedTestWindowControllerTests, WithoutOllamaItSaysWhetherItIsInstalledAndOffersToGetIt) {
  struct Case {
    bool installed;
    SpeedTestModels::Kind kind;
    const char* title;
    bool offersGetOllama;
  };
  const Case cases[] = {{true, SpeedTestModels::Kind::noOllama, "Ollama isn't running", false},
                        {false, SpeedTestModels::Kind::notInstalled, "Ollama is not installed", true}};
  for (const Case& c : cases) {
    WindowHarness h{WindowPlacement(), c.installed};
    h.controller->show();
    h.until([&] { return h.model().models.get().kind != SpeedTestModels::Kind::loading; });
    EXPECT_EQ(h.model().models.get().kind, c.kind) << c.title;
    h.main.runUntilIdle();
    HostingView* content = h.controller->window()->widget()->findChild<HostingView*>();
    drainEvents();
    content->flush();
    const AccessibilityNode tree = content->graph().accessibilityTree();
    EXPECT_NE(tree.outline().find(c.title), std::string::npos) << tree.outline();
    EXPECT_NE(tree.find("Try Again"), nullptr) << c.title;
    const AccessibilityNode* getOllama = tree.find("Get Ollama\u2026");
    ASSERT_EQ(getOllama != nullptr, c.offersGetOllama) << c.title;
    if (getOllama) {
      EXPECT_TRUE(getOllama->perform("press"));
      EXPECT_EQ(h.linksOpened, std::vector<std::string>{"https://ollama.com"});
    }
  }
}

TEST(SpeedTestWindowControllerTests, OnASmallScreenTheWindowFitsAndItsContentScrollsSideways) {
  WindowHarness h;
  h.controller->show();
  EXPECT_TRUE(reachesAllItsContentOn(*h.controller->window()));
}

}  // namespace
}  // namespace vorbel
