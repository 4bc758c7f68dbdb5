// The hosting widget with synthetic Qt events on the offscreen platform.
#include "Platform/Desktop/Hosting/HostingView.h"
#include "Platform/Base/FakeClock.h"
#include "Platform/Base/Observable.h"
#include "Platform/Desktop/QtTestSupport.h"
#include "Platform/Desktop/Windows/MenuTitles.h"
#include "Platform/ViewKit/Animation/Transaction.h"
#include "Platform/ViewKit/Canvas.h"
#include "Platform/ViewKit/Controls.h"
#include "Platform/ViewKit/Layers/BlurredPictures.h"
#include "Platform/ViewKit/Layers/LayerHost.h"
#include "Platform/ViewKit/Shape.h"
#include "Platform/ViewKit/Text.h"
#include "Support/MenuSchemes.h"
#include "Support/ScopedEnvironment.h"
#include "tests/Platform/ViewKit/FakeClipboard.h"

#include <QAccessible>
#include <QBackingStore>
#include <QVBoxLayout>
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QAbstractButton>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QTextDocument>
#include <QToolTip>
#include <gtest/gtest.h>

namespace vorbel {
namespace {

template <class T>
Binding<T> bound(T& v) {
  return Binding<T>([&v] { return v; }, [&v](T n) { v = std::move(n); });
}

void click(QWidget& w, QPointF at, Qt::MouseButton button = Qt::LeftButton) {
  QMouseEvent press(QEvent::MouseButtonPress, at, w.mapToGlobal(at), button, button, Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, at, w.mapToGlobal(at), button, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(&w, &press);
  QApplication::sendEvent(&w, &release);
}

struct Shown {
  HostingView view;
  explicit Shown(View v, EnvironmentValues environment = userEnvironment()) : view(nullptr, std::move(environment)) {
    view.setRootView(std::move(v));
    view.flush();
    view.resize(view.sizeHint());
    view.show();
    QCoreApplication::processEvents();
  }
};

TEST(HostingView, ReportsItsIdealSizeAndFollowsContentThatGrows) {
  bool wide = false;
  int sizeChanges = 0;
  auto content = [&] { return Rectangle().frame(FixedFrame{.width = wide ? 120.0 : 60.0, .height = 30}); };
  Shown s(content());
  s.view.setOnSizeChange([&] { ++sizeChanges; });
  EXPECT_EQ(s.view.sizeHint(), QSize(60, 30));
  wide = true;
  s.view.setRootView(content());
  s.view.flush();
  EXPECT_EQ(s.view.sizeHint(), QSize(120, 30));
  EXPECT_EQ(sizeChanges, 1);
}

// Charts' time labels and last-seen times read these: the user's date setting and zone, not
// the kit's fixed defaults.
TEST(HostingView, ItsViewsStartWithTheUsersDateLocaleAndTimeZone) {
  const testing::ScopedEnvironment lcAll("LC_ALL", std::nullopt);
  const testing::ScopedEnvironment lcTime("LC_TIME", "de_DE.UTF-8");
  const testing::ScopedEnvironment lang("LANG", "en_US.UTF-8");
  const testing::ScopedEnvironment tz("TZ", "Europe/Berlin");
  HostingView view;
  EXPECT_EQ(view.graph().environment().locale, "de_DE");
  EXPECT_EQ(view.graph().environment().timeZone, "Europe/Berlin");
}

// What the views' deadlines and tasks hand to the main thread reaches them in a window.
TEST(HostingView, DeadlinesAndTasksHandTheirWorkToTheMainThread) {
  FakeClock clock;
  bool due = false, handed = false;
  Shown s(Text("CPU")
              .onDeadline(clock.now(), clock, [&] { due = true; })
              .task([&](TaskContext& task) { task.onMain([&] { handed = true; }); }));
  ASSERT_TRUE(clock.waitForSleepers(1));
  clock.advance(std::chrono::seconds(1));
  EXPECT_TRUE(testing::runEventsUntil([&] { return due && handed; }));
}

TEST(HostingView, RoutesClicksAndKeysAndRedrawsOnlyWhenSomethingChanged) {
  int taps = 0;
  std::string text;
  Shown s(VStack(0, {Button("Tap", [&] { ++taps; }).buttonStyle(ButtonStyle::plain).frame(FixedFrame{.width = 80, .height = 20}),
                     TextField("Name", bound(text)).frame(FixedFrame{.width = 80})}));
  click(s.view, {40, 10});
  EXPECT_EQ(taps, 1);
  // Tab goes to the views' own focus stops, not to Qt's focus chain.
  QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
  QApplication::sendEvent(&s.view, &tab);
  EXPECT_TRUE(s.view.graph().focusedId().has_value());
  QKeyEvent a(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
  QApplication::sendEvent(&s.view, &a);
  EXPECT_EQ(text, "a");
  // Nothing changed: nothing is redrawn, however often the event loop turns.
  QCoreApplication::processEvents();
  int paints = s.view.paintCount();
  s.view.flush();
  QCoreApplication::processEvents();
  EXPECT_EQ(s.view.paintCount(), paints);
}

// A chart of bars `shift` points left of where they started, over a still grid, under a label.
View slidingChart(int shift, const std::string& label, double width = 240, double height = 80) {
  auto rect = [](double x, double y, double w, double h) {
    Path p;
    p.addRect(Rect{{x, y}, {w, h}});
    return p;
  };
  return ZStack(Alignment::topLeading(),
                {Canvas(0,
                        [rect](GraphicsContext& g, Size size) {
                          g.fill(rect(0, 0, size.width, size.height), Shading(Color::sRGB(0.09, 0.08, 0.07)));
                          for (double x : {60.0, 120.0, 180.0}) g.fill(rect(x, 0, 1, size.height), Shading(Color::sRGB(0.2, 0.2, 0.22)));
                        }),
                 Canvas(shift,
                        [rect, shift](GraphicsContext& g, Size size) {
                          for (int i = 0; i < 90; ++i) {
                            const double height = double((i * 37) % 60 + 4);
                            g.fill(rect(3.0 * i - shift, size.height - height, 2, height),
                                   Shading(Color::sRGB(0.32, 0.27, 0.86).withOpacity(0.8)));
                          }
                        }),
                 Text(label).padding(4)})
      .frame(FixedFrame{.width = width, .height = height});
}

// What the window shows: its backing store's pixels over the view.
QImage shownPixels(HostingView& view) {
  const auto* shown = static_cast<const QImage*>(view.backingStore()->paintDevice());
  return shown->copy(QRect(QPoint(0, 0), view.size() * view.devicePixelRatio())).convertToFormat(QImage::Format_RGB32);
}

TEST(HostingView, AChartThatSlidIsMovedOnScreenAndShowsWhatAWholeRepaintShows) {
  Shown s(slidingChart(0, "50%"));
  s.view.setOpaque(true);
  s.view.setMovesSlidPixels(true);
  QCoreApplication::processEvents();
  struct Step {
    int shift;
    std::string label;
    bool hiddenFirst = false;  // closed and shown again: its picture is made anew
  };
  // Steps of one and two points, one whose label changed too, and one after a close.
  for (const Step& step : {Step{1, "50%"}, Step{2, "50%"}, Step{4, "50%"}, Step{5, "60%"}, Step{6, "60%", true}}) {
    SCOPED_TRACE(step.shift);
    if (step.hiddenFirst) {
      s.view.hide();
      s.view.show();
      QCoreApplication::processEvents();
    }
    QImage repaintedWhole;
    {
      Shown whole(slidingChart(step.shift, step.label));
      repaintedWhole = shownPixels(whole.view);
    }
    QCoreApplication::processEvents();  // the window beneath it shown again
    s.view.setRootView(slidingChart(step.shift, step.label));
    s.view.flush();
    QCoreApplication::processEvents();
    EXPECT_EQ(shownPixels(s.view), repaintedWhole);
    long painted = 0;
    for (const QRect& r : s.view.lastPaintRegion()) painted += long(r.width()) * r.height();
    EXPECT_LT(painted, 240 * 80 / 2) << "the rest was moved, not painted";
  }
}

// The areas that may slide change sizes from frame to frame (one chart slides, then another of
// another size, then both, in either order of size): each frame shows what a whole repaint shows.
TEST(HostingView, SlidAreasWhoseSizesChangeBetweenFramesShowWhatAWholeRepaintShows) {
  auto charts = [](int wide, int narrow) {
    const View stack = VStack(24, {slidingChart(wide, "50%"), slidingChart(narrow, "50%", 160, 48)});
    // An opaque view covers every pixel: the space between and beside the charts too.
    const View ground = Canvas(0, [](GraphicsContext& g, Size size) {
      Path p;
      p.addRect(Rect{{0, 0}, size});
      g.fill(p, Shading(Color::sRGB(0.1, 0.1, 0.1)));
    });
    return ZStack({ground, stack});
  };
  Shown s(charts(0, 0));
  s.view.setOpaque(true);
  s.view.setMovesSlidPixels(true);
  QCoreApplication::processEvents();
  struct Step {
    int wide, narrow;
  };
  for (const Step& step : {Step{1, 1}, Step{1, 2}, Step{2, 2}, Step{2, 3}, Step{4, 3}, Step{5, 5}, Step{5, 7}, Step{6, 7}}) {
    SCOPED_TRACE(std::to_string(step.wide) + " " + std::to_string(step.narrow));
    QImage repaintedWhole;
    {
      Shown whole(charts(step.wide, step.narrow));
      repaintedWhole = shownPixels(whole.view);
    }
    QCoreApplication::processEvents();
    s.view.setRootView(charts(step.wide, step.narrow));
    s.view.flush();
    QCoreApplication::processEvents();
    EXPECT_EQ(shownPixels(s.view), repaintedWhole);
    long painted = 0;
    for (const QRect& r : s.view.lastPaintRegion()) painted += long(r.width()) * r.height();
    EXPECT_LT(painted, (240 * 80 + 160 * 48) / 2) << "the rest was moved, not painted";
  }
}

TEST(HostingView, TextFieldsPasteWithShiftInsertAndSelectAWordOnADoubleClick) {
  std::string text;
  Shown s(TextField("Name", bound(text)).textFieldStyle(TextFieldStyle::plain).frame(FixedFrame{.width = 200, .height = 20}));
  QGuiApplication::clipboard()->setText(QStringLiteral("first second"));
  s.view.graph().focus("Name");
  QKeyEvent paste(QEvent::KeyPress, Qt::Key_Insert, Qt::ShiftModifier);
  QApplication::sendEvent(&s.view, &paste);
  EXPECT_EQ(text, "first second");
  const QPointF inFirst(4, 10);
  QMouseEvent doubleClick(QEvent::MouseButtonDblClick, inFirst, s.view.mapToGlobal(inFirst), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
  QApplication::sendEvent(&s.view, &doubleClick);
  QKeyEvent typed(QEvent::KeyPress, Qt::Key_T, Qt::NoModifier, "third");
  QApplication::sendEvent(&s.view, &typed);
  EXPECT_EQ(text, "third second");
}

// The middle button pastes the primary selection into a field, as on any X11 desktop, and
// presses nothing else; nor do the side buttons (back, forward).
TEST(HostingView, TheMiddleButtonPastesThePrimarySelectionAndPressesNothingElse) {
  std::string text;
  int taps = 0;
  testing::FakeClipboard clipboard;
  clipboard.selected = "picked";
  EnvironmentValues environment = userEnvironment();
  environment.set<ClipboardKey>(&clipboard);
  Shown s(VStack(0, {Button("Tap", [&] { ++taps; }).buttonStyle(ButtonStyle::plain).frame(FixedFrame{.width = 80, .height = 20}),
                     TextField("Name", bound(text)).frame(FixedFrame{.width = 80, .height = 20})}),
          environment);
  const QPointF onButton(40, 10), onField(40, 30);
  for (Qt::MouseButton button : {Qt::MiddleButton, Qt::BackButton, Qt::ForwardButton}) click(s.view, onButton, button);
  EXPECT_EQ(taps, 0);
  click(s.view, onField, Qt::BackButton);
  EXPECT_EQ(text, "");
  click(s.view, onField, Qt::MiddleButton);
  EXPECT_EQ(text, "picked");
  click(s.view, onButton);
  EXPECT_EQ(taps, 1);
}

TEST(HostingView, HidingTheWindowCommitsWhatWasTypedIntoItsFocusedField) {
  std::string text;
  std::vector<std::string> commits;
  Shown s(TextField("Name", bound(text), [&] { commits.push_back(text); }).frame(FixedFrame{.width = 80}));
  s.view.graph().focus("Name");
  QKeyEvent typed(QEvent::KeyPress, Qt::Key_7, Qt::NoModifier, "7");
  QApplication::sendEvent(&s.view, &typed);
  s.view.hide();
  EXPECT_EQ(commits, std::vector<std::string>{"7"});
  EXPECT_EQ(s.view.graph().focusedId(), "Name") << "focus is kept for when it shows again";
}

// A model the views read, as the app's models are; the label counts its body's evaluations.
struct Reading : Observable {
  Observed<int> value{registrar(), 0};
};

struct ReadingLabel {
  Reading* model;
  int* evaluations;
  bool operator==(const ReadingLabel& o) const { return model == o.model && evaluations == o.evaluations; }
  View body(BodyContext&) const {
    ++*evaluations;
    return Text("Reading " + std::to_string(model->value.get()));
  }
};

bool showsText(HostingView& view, const std::string& text) {
  return view.graph().accessibilityTree().outline().find(text) != std::string::npos;
}

// A window that is not on screen does no work for changes of what its views read: a minimised
// one keeps its tree and takes the changes in when restored; a closed one lets its tree go and
// makes it anew when it shows, at the latest reading, with the focus where it was.
TEST(HostingView, AViewNotOnScreenRunsNoBodiesAndAClosedOneLetsItsTreeGo) {
  enum class Away { minimised, closed };
  for (Away away : {Away::minimised, Away::closed}) {
    SCOPED_TRACE(away == Away::closed ? "closed" : "minimised");
    Reading model;
    int evaluations = 0;
    std::string text;
    Shown s(VStack(0, {View(ReadingLabel{&model, &evaluations}), TextField("Name", bound(text)).frame(FixedFrame{.width = 80})}));
    s.view.graph().focus("Name");
    model.value = 1;
    QCoreApplication::processEvents();
    EXPECT_TRUE(showsText(s.view, "Reading 1"));
    QImage shadow(16, 16, QImage::Format_ARGB32_Premultiplied);
    shadow.fill(Qt::black);
    BlurredPictures::Source drawn(shadow);
    BlurredPictures::shared().blurred(drawn, 2);  // as a blurred layer of the window keeps it
    if (away == Away::closed)
      s.view.hide();
    else
      s.view.setWindowState(Qt::WindowMinimized);
    QCoreApplication::processEvents();
    EXPECT_EQ(s.view.holdsTree(), away == Away::minimised);
    EXPECT_EQ(BlurredPictures::shared().count() > 0, away == Away::minimised) << "what drawing kept, let go after a close";
    const int evaluated = evaluations, paints = s.view.paintCount();
    for (int value : {2, 3, 4}) {
      model.value = value;
      QCoreApplication::processEvents();
    }
    EXPECT_EQ(evaluations, evaluated) << "no body runs for a window that is not on screen";
    EXPECT_EQ(s.view.paintCount(), paints);
    if (away == Away::closed)
      s.view.show();
    else
      s.view.setWindowState(Qt::WindowNoState);
    QCoreApplication::processEvents();
    EXPECT_TRUE(s.view.holdsTree());
    EXPECT_TRUE(showsText(s.view, "Reading 4"));
    EXPECT_EQ(evaluations, evaluated + 1) << "the changes meanwhile are taken in at once";
    EXPECT_EQ(s.view.graph().focusedId(), "Name");
  }
}

// A chart that slides as far as its model reads.
struct SlidingReading {
  Reading* model;
  bool operator==(const SlidingReading& o) const { return model == o.model; }
  View body(BodyContext&) const { return slidingChart(model->value.get(), "50%"); }
};

// A change is laid out, painted and shown in the turn of the event loop that takes it in, not in
// a turn of its own after it; what the window shows is what a whole repaint shows, whether it
// moves what slid or paints it again.
TEST(HostingView, AChangeIsPaintedInTheTurnThatTakesItIn) {
  for (bool movesSlidPixels : {false, true}) {
    SCOPED_TRACE(movesSlidPixels ? "moving slid pixels" : "painting them");
    Reading model;
    Shown s{View(SlidingReading{&model})};
    s.view.setOpaque(true);
    s.view.setMovesSlidPixels(movesSlidPixels);
    QCoreApplication::processEvents();
    for (int shift : {1, 2, 4}) {
      SCOPED_TRACE(shift);
      QImage repaintedWhole;
      {
        Shown whole(slidingChart(shift, "50%"));
        repaintedWhole = shownPixels(whole.view);
      }
      QCoreApplication::processEvents();  // the window beneath it shown again
      const int paints = s.view.paintCount(), inPlace = s.view.paintsInPlace();
      model.value = shift;
      // Only the update the change scheduled (a queued call), no update request after it.
      QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
      EXPECT_EQ(s.view.paintCount(), paints + 1);
      EXPECT_EQ(s.view.paintsInPlace(), inPlace + 1);
      EXPECT_EQ(shownPixels(s.view), repaintedWhole);
    }
  }
}

// A widget beneath a hosting view, counting the paints Qt sends it.
class PaintsCounted : public QWidget {
 public:
  int paints = 0;

 protected:
  void paintEvent(QPaintEvent*) override { ++paints; }
};

// A view given a backdrop draws it beneath its views with its own painter: a change repaints the
// view alone, never the widget it covers, and where its views leave it bare the backdrop shows.
TEST(HostingView, AViewWithABackdropDrawsItBeneathItsViewsAndRepaintsAlone) {
  const QRgb backdrop = qRgb(200, 30, 40);
  Reading model;
  PaintsCounted beneath;
  auto* view = new HostingView(&beneath);
  view->setRootView(View(SlidingReading{&model}));
  view->setBackdrop([backdrop](QPainter& painter, const QRectF& part) { painter.fillRect(part, QColor(backdrop)); });
  beneath.resize(240, 100);  // the chart, 80 points high, leaves the 20 below it bare
  view->setGeometry(beneath.rect());
  beneath.show();
  QCoreApplication::processEvents();
  const int paintsBeneath = beneath.paints, paints = view->paintCount();
  for (int shift : {1, 2}) {
    model.value = shift;
    QCoreApplication::processEvents();
  }
  EXPECT_EQ(view->paintCount(), paints + 2);
  EXPECT_EQ(beneath.paints, paintsBeneath) << "the widget beneath painted under the view";
  const auto* store = static_cast<const QImage*>(beneath.backingStore()->paintDevice());
  const QImage shown = store->copy(QRect(QPoint(0, 0), beneath.size() * beneath.devicePixelRatio()));
  const double ratio = beneath.devicePixelRatio();
  for (auto [x, y] : {std::pair{100, 84}, {5, 95}, {235, 99}}) {
    EXPECT_EQ(shown.pixel(int(x * ratio), int(y * ratio)), backdrop) << "bare at " << x << "," << y;
  }
  EXPECT_NE(shown.pixel(int(30 * ratio), int(14 * ratio)), backdrop) << "the chart drawn over it";
}

// A view is built when it is first shown or measured, not when it is given its content.
TEST(HostingView, AViewNeverShownBuildsNothingUntilItIsMeasured) {
  Reading model;
  int evaluations = 0;
  HostingView view;
  view.setRootView(View(ReadingLabel{&model, &evaluations}));
  model.value = 1;
  QCoreApplication::processEvents();
  EXPECT_EQ(evaluations, 0);
  EXPECT_GT(view.sizeHint().width(), 0);
  EXPECT_EQ(evaluations, 1);
  QCoreApplication::processEvents();
  EXPECT_FALSE(view.holdsTree()) << "measured while hidden, it is let go again";
  model.value = 2;
  QCoreApplication::processEvents();
  EXPECT_EQ(evaluations, 1);
}

// Sends what an input method sends; true when the widget took it.
bool sendInputMethod(QWidget& w, const QString& preedit, const QString& commit, int replacementStart = 0,
                     int replacementLength = 0) {
  QInputMethodEvent event(preedit, {QInputMethodEvent::Attribute(QInputMethodEvent::Cursor, int(preedit.size()), 1)});
  event.setCommitString(commit, replacementStart, replacementLength);
  QCoreApplication::sendEvent(&w, &event);
  return event.isAccepted();
}

QRect caretRectangle(const QWidget& w) { return w.inputMethodQuery(Qt::ImCursorRectangle).toRect(); }

// An input method types into the focused field: what it composes shows at the caret without
// entering the text, what it commits is typed there, over the stretch it replaces.
TEST(HostingView, TextFieldsTakeWhatAnInputMethodComposesAndCommits) {
  struct Case {
    const char* name;
    std::string before;
    QString preedit, commit;
    int replacementStart, replacementLength;
    std::string after;
  };
  const Case cases[] = {
      {"composing", "ab", "ni", "", 0, 0, "ab"},
      {"committed", "ab", "", QString::fromUtf8("你好"), 0, 0, "ab你好"},
      {"a dead key's letter", "caf", "", QString::fromUtf8("é"), 0, 0, "café"},
      {"the letter before replaced", "abc", "", "X", -1, 1, "abX"},
      {"a stretch past the text clamped", "abc", "", "Y", -2, 9, "aY"},
      {"a stretch removed", "abc", "", "", -3, 2, "c"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = c.before;
    Shown s(TextField("Name", bound(text)).frame(FixedFrame{.width = 200}));
    s.view.graph().focus("Name");
    s.view.flush();
    const QRect caret = caretRectangle(s.view);
    EXPECT_TRUE(sendInputMethod(s.view, c.preedit, c.commit, c.replacementStart, c.replacementLength));
    EXPECT_EQ(text, c.after);
    EXPECT_EQ(s.view.inputMethodQuery(Qt::ImSurroundingText).toString().toStdString(), c.after);
    if (!c.preedit.isEmpty()) {
      EXPECT_GT(caretRectangle(s.view).left(), caret.left()) << "the caret stands after what is composed";
      sendInputMethod(s.view, "", c.preedit);
      EXPECT_EQ(text, c.before + c.preedit.toStdString());
    }
  }
}

// The input method is on only while a text field has the focus, and is told where its caret is:
// inside the field, moving along as text is typed.
TEST(HostingView, TheInputMethodFollowsTheFocusedFieldAndItsCaret) {
  std::string text;
  Shown s(VStack(0, {Button("Tap", [] {}).focusable(true, "tap").frame(FixedFrame{.width = 80, .height = 20}),
                     TextField("Name", bound(text)).frame(FixedFrame{.width = 200})}));
  const auto enabled = [&] { return s.view.inputMethodQuery(Qt::ImEnabled).toBool(); };
  s.view.graph().focus("tap");
  s.view.flush();
  EXPECT_FALSE(enabled());
  EXPECT_FALSE(s.view.testAttribute(Qt::WA_InputMethodEnabled));
  s.view.graph().focus("Name");
  s.view.flush();
  EXPECT_TRUE(enabled());
  EXPECT_TRUE(s.view.testAttribute(Qt::WA_InputMethodEnabled));
  const AccessibilityNode tree = s.view.graph().accessibilityTree();
  const AccessibilityNode* field = tree.find("Name");
  ASSERT_NE(field, nullptr);
  const Rect& f = field->frame;
  const QRect empty = caretRectangle(s.view);
  EXPECT_TRUE(QRectF(f.minX(), f.minY(), f.width(), f.height()).contains(QRectF(empty).center())) << "at the field";
  QKeyEvent typed(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "abc");
  QApplication::sendEvent(&s.view, &typed);
  EXPECT_GT(caretRectangle(s.view).left(), empty.left());
  EXPECT_EQ(s.view.inputMethodQuery(Qt::ImCursorPosition).toInt(), 3);
  s.view.graph().focus("tap");
  s.view.flush();
  EXPECT_FALSE(enabled());
}

TEST(HostingView, ClicksPassThroughWhenAsked) {
  int taps = 0;
  Shown s(Button("Tap", [&] { ++taps; }).frame(FixedFrame{.width = 80, .height = 20}));
  s.view.setPassesClicksThrough(true);
  EXPECT_TRUE(s.view.testAttribute(Qt::WA_TransparentForMouseEvents));
  EXPECT_TRUE(s.view.passesClicksThrough());
}

QWidget* shownPopover(const QWidget& presenter) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w != &presenter && (w->windowFlags() & Qt::Popup)) return w;
  return nullptr;
}

TEST(HostingView, APopoverOpensAsAWindowAndClosingItClearsTheBinding) {
  bool open = false;
  auto content = [&] {
    return Button("Options", [&] { open = !open; }).popover(bound(open), Edge::bottom, Text("Inside").padding(8));
  };
  Shown s(content());
  click(s.view, {10, 5});
  s.view.setRootView(content());
  s.view.flush();
  ASSERT_TRUE(open);
  auto presented = s.view.graph().presentations();
  ASSERT_EQ(presented.size(), 1u);
  QWidget* window = shownPopover(s.view);
  ASSERT_NE(window, nullptr);
  window->hide();  // what a click outside the popover does
  EXPECT_FALSE(open);
}

// The keys typed while a popover is open reach its views: Tab walks their stops and Space
// presses the focused one.
TEST(HostingView, APopoverTakesTheKeysForItsViews) {
  bool open = false;
  int presses = 0;
  auto content = [&] {
    return Button("Options", [&] { open = !open; })
        .popover(bound(open), Edge::bottom,
                 Button("Inside", [&] { ++presses; }).focusable(true, "inside").pressedBySpaceAndReturn().padding(8));
  };
  Shown s(content());
  click(s.view, {10, 5});
  s.view.setRootView(content());
  s.view.flush();
  QWidget* window = shownPopover(s.view);
  ASSERT_NE(window, nullptr);
  auto* inside = dynamic_cast<HostingView*>(window->focusWidget());
  ASSERT_NE(inside, nullptr) << "the popover's keys go to its hosted views";
  for (auto key : {Qt::Key_Tab, Qt::Key_Space}) {
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, key == Qt::Key_Space ? " " : "");
    QApplication::sendEvent(window->focusWidget(), &event);
  }
  EXPECT_EQ(inside->graph().focusedId(), "inside");
  EXPECT_EQ(presses, 1);
  window->hide();
}

// While a popover it opened has the keys, the button behind it keeps the focus but not its
// ring: one ring shows, in the popover. The ring comes back when the popover closes.
TEST(HostingView, OnlyTheWindowThatHasTheKeysShowsAFocusRing) {
  bool open = false;
  auto content = [&] {
    return Button("Options", [&] { open = !open; })
        .focusable(true, "options")
        .pressedBySpaceAndReturn()
        .padding(8)
        .popover(bound(open), Edge::bottom,
                 Button("Inside", [] {}).focusable(true, "inside").pressedBySpaceAndReturn().padding(8));
  };
  Shown s(content());
  s.view.activateWindow();
  s.view.setFocus();
  const QImage plain = s.view.grab().toImage();
  for (auto key : {Qt::Key_Tab, Qt::Key_Space}) {
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, key == Qt::Key_Space ? " " : "");
    QApplication::sendEvent(&s.view, &event);
    if (key == Qt::Key_Tab) {
      ASSERT_NE(s.view.grab().toImage(), plain) << "the focused button wears its ring";
    }
  }
  const QImage ringed = s.view.grab().toImage();
  s.view.setRootView(content());
  s.view.flush();
  QWidget* window = shownPopover(s.view);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(s.view.graph().focusedId(), "options");
  EXPECT_EQ(s.view.grab().toImage(), plain) << "no ring behind the popover";
  window->hide();
  s.view.setRootView(content());
  s.view.flush();
  EXPECT_EQ(s.view.grab().toImage(), ringed) << "the ring is back once the popover closes";
}

TEST(HostingView, APopoverIsDarkWhenTheViewPresentingItIs) {
  bool open = false;
  auto content = [&] {
    return Text("Options").popover(bound(open), Edge::bottom, Text("Inside").padding(8)).colorScheme(ColorScheme::dark);
  };
  Shown s(content());
  open = true;
  s.view.setRootView(content());
  s.view.flush();
  QWidget* window = shownPopover(s.view);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->autoFillBackground());
  EXPECT_LT(window->palette().color(QPalette::Window).lightness(), 128) << "white text on a light window";
  open = false;
  s.view.setRootView(Text("Options"));
  s.view.flush();
}

// A popover keeps within the available area of the screen it opens on: it opens on the other
// side of its button where only that side has room, and slides back from an edge it would run
// past (the options button sits in a window's top right corner, often at the screen's edge).
TEST(HostingView, APopoverStaysWithinTheScreensAvailableArea) {
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  const QSize button(40, 20), popover(200, 120);
  ASSERT_GT(area.width(), 2 * popover.width());
  ASSERT_GT(area.height(), 3 * popover.height());
  enum class Side { below, above, before, after };
  struct Case {
    const char* name;
    Edge edge;
    QPoint buttonAt;
    Side side;
  };
  const int middleX = area.center().x(), middleY = area.center().y();
  const int rightEdge = area.left() + area.width() - button.width();
  const int bottomEdge = area.top() + area.height() - button.height();
  const Case cases[] = {
      {"room all round", Edge::bottom, {middleX, middleY}, Side::below},
      {"at the right edge", Edge::bottom, {rightEdge, area.top() + 40}, Side::below},
      {"in the bottom right corner", Edge::bottom, {rightEdge, bottomEdge}, Side::above},
      {"at the left edge", Edge::bottom, {area.left(), middleY}, Side::below},
      {"above, at the top edge", Edge::top, {middleX, area.top()}, Side::below},
      {"after, at the right edge", Edge::trailing, {rightEdge, middleY}, Side::before},
      {"before, at the left edge", Edge::leading, {area.left(), area.top()}, Side::after},
  };
  for (const Case& c : cases) {
    bool open = false;
    auto content = [&] {
      return Rectangle()
          .frame(FixedFrame{double(button.width()), double(button.height())})
          .popover(bound(open), c.edge, Rectangle().frame(FixedFrame{double(popover.width()), double(popover.height())}));
    };
    Shown s(content());
    s.view.move(c.buttonAt);
    QCoreApplication::processEvents();
    open = true;
    s.view.setRootView(content());
    s.view.flush();
    const QWidget* window = shownPopover(s.view);
    ASSERT_NE(window, nullptr) << c.name;
    const QRect shown = window->frameGeometry(), anchor(s.view.mapToGlobal(QPoint(0, 0)), button);
    EXPECT_TRUE(area.contains(shown)) << c.name << ": " << shown.x() << ", " << shown.y() << " " << shown.width()
                                      << " x " << shown.height();
    switch (c.side) {
      case Side::below: EXPECT_GE(shown.top(), anchor.bottom()) << c.name; break;
      case Side::above: EXPECT_LE(shown.bottom(), anchor.top()) << c.name; break;
      case Side::before: EXPECT_LE(shown.right(), anchor.left()) << c.name; break;
      case Side::after: EXPECT_GE(shown.left(), anchor.right()) << c.name; break;
    }
    if (&c == &cases[0]) {
      EXPECT_NEAR(shown.center().x(), anchor.center().x(), 1) << "centred on its button";
    }
    open = false;
    s.view.setRootView(content());
    s.view.flush();
  }
}

// Keys as the desktop reports them against Ctrl (the Command of shortcuts) and "+", "a" and
// Shift-"a": "+" typed with Shift (as on a US keyboard) or on the keypad is still "+"; Shift
// on a letter stays a modifier of its own.
TEST(HostingView, ShortcutsMatchTheCharacterAKeyTypes) {
  std::string fired;
  Shown s(VStack({Button("Bigger", [&] { fired += "+"; }).keyboardShortcut({Key::character, "+"}),
                  Button("All", [&] { fired += "a"; }).keyboardShortcut({Key::character, "a"}),
                  Button("Add", [&] { fired += "A"; })
                      .keyboardShortcut({Key::character, "a", KeyModifiers::command | KeyModifiers::shift})}));
  struct Case {
    const char* name;
    int key;
    Qt::KeyboardModifiers modifiers;
    const char* text;
    const char* fires;
  };
  const Case cases[] = {
      {"Ctrl and Shift-= (US)", Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier, "+", "+"},
      {"Ctrl and keypad +", Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier, "+", "+"},
      {"Ctrl and + without Shift (German)", Qt::Key_Plus, Qt::ControlModifier, "+", "+"},
      {"Shift-= without Ctrl", Qt::Key_Plus, Qt::ShiftModifier, "+", ""},
      {"Ctrl, Alt and Shift-=", Qt::Key_Plus, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier, "+", ""},
      {"Ctrl and Shift-+ (German *)", Qt::Key_Asterisk, Qt::ControlModifier | Qt::ShiftModifier, "*", ""},
      {"Ctrl and A", Qt::Key_A, Qt::ControlModifier, "\x01", "a"},
      {"Ctrl, Shift and A", Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier, "\x01", "A"},
  };
  for (const Case& c : cases) {
    fired.clear();
    QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers, QString::fromLatin1(c.text));
    QApplication::sendEvent(&s.view, &press);
    EXPECT_EQ(fired, c.fires) << c.name;
  }
}

TEST(HostingView, AConfirmationWithOnlyADestructiveChoiceCanStillBeTurnedDown) {
  bool asking = true;
  int deleted = 0;
  Shown s(Text("Result").confirmationDialog("Delete this?", bound(asking),
                                           {{"Delete", ButtonRole::destructive, [&] { ++deleted; }}}, "It goes."));
  QMessageBox* box = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* found = qobject_cast<QMessageBox*>(w); found && found->isVisible()) box = found;
  ASSERT_NE(box, nullptr);
  QAbstractButton* cancel = box->button(QMessageBox::Cancel);
  ASSERT_NE(cancel, nullptr);
  cancel->click();
  QCoreApplication::processEvents();
  EXPECT_EQ(deleted, 0);
  EXPECT_FALSE(asking);
}

TEST(HostingView, TheScreenReaderSeesTheHostedElements) {
  int taps = 0;
  Shown s(VStack({Text("Memory"), Button("Reset", [&] { ++taps; })}));
  QAccessibleInterface* root = QAccessible::queryAccessibleInterface(&s.view);
  ASSERT_NE(root, nullptr);
  ASSERT_EQ(root->childCount(), 2);
  EXPECT_EQ(root->child(0)->text(QAccessible::Name), "Memory");
  QAccessibleInterface* button = root->child(1);
  EXPECT_EQ(button->role(), QAccessible::Button);
  auto* actions = button->actionInterface();
  ASSERT_NE(actions, nullptr);
  actions->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(taps, 1);
}

// What the bridge tells a screen reader while a test runs.
struct HeardEvents {
  struct Heard {
    QAccessible::Event type;
    QString name;
    QAccessible::State state;
  };
  std::vector<Heard> heard;
  HeardEvents() {
    setHostingAccessibilityEventSink([this](QAccessibleEvent& e) {
      QAccessibleInterface* about = e.accessibleInterface();
      QAccessible::State state;  // what changed, or the element's state
      if (e.type() == QAccessible::StateChanged)
        state = static_cast<QAccessibleStateChangeEvent&>(e).changedStates();
      else if (about)
        state = about->state();
      heard.push_back({e.type(), about ? about->text(QAccessible::Name) : QString(), state});
    });
  }
  ~HeardEvents() { setHostingAccessibilityEventSink(nullptr); }
};

void press(QWidget& w, Qt::Key key, const QString& text = {}) {
  QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, text);
  QApplication::sendEvent(&w, &e);
}

// A stop that presses, and a switch that Space flips.
struct ResetAndSwitch {
  bool operator==(const ResetAndSwitch&) const = default;
  View body(BodyContext& cx) const {
    const Binding<bool> on = cx.state(false).binding();
    return VStack({Button("Reset", [] {}).focusable(true, "reset"),
                   Toggle("Show panel", on).focusable(true, "show").onKeyPress(Key::space, [on] {
                     on.set(!on.get());
                     return KeyPressResult::handled;
                   })});
  }
};

TEST(HostingView, TheScreenReaderHearsWhereTabPutsTheFocusAndWhatSpaceChanged) {
  HeardEvents events;
  Shown s(View(ResetAndSwitch{}));
  QAccessibleInterface* root = QAccessible::queryAccessibleInterface(&s.view);
  ASSERT_EQ(root->childCount(), 2);
  EXPECT_TRUE(root->child(0)->state().focusable);
  EXPECT_FALSE(root->child(0)->state().focused);
  EXPECT_EQ(root->focusChild(), nullptr);
  struct Step {
    Qt::Key key;
    QString text;
    QAccessible::Event heard;
    QString about;
  };
  const Step steps[] = {{Qt::Key_Tab, {}, QAccessible::Focus, "Reset"},
                        {Qt::Key_Tab, {}, QAccessible::Focus, "Show panel"},
                        {Qt::Key_Space, " ", QAccessible::StateChanged, "Show panel"}};
  for (const Step& step : steps) {
    events.heard.clear();
    press(s.view, step.key, step.text);
    ASSERT_EQ(events.heard.size(), 1u) << step.about.toStdString();
    EXPECT_EQ(events.heard[0].type, step.heard);
    EXPECT_EQ(events.heard[0].name, step.about);
    QAccessibleInterface* focused = root->focusChild();
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(focused->text(QAccessible::Name), step.about);
    EXPECT_TRUE(focused->state().focused);
  }
  EXPECT_TRUE(events.heard[0].state.checked) << "what changed is whether it is checked";
  EXPECT_TRUE(root->focusChild()->state().checked);
}

// Each kind of element offers a screen reader what it needs to read and work it, and elements
// with nothing to read are left out.
TEST(HostingView, EachElementOffersWhatItsKindNeeds) {
  std::string search = "cpu";
  double size = 120;
  bool showsName = true;
  int model = 0;
  Shown s(VStack({TextField("Search settings", bound(search)), Slider(bound(size), 80, 200, 10).accessibilityLabel("Size"),
                  Toggle("Show name", bound(showsName)),
                  PickerOfTitles("Model", bound(model), {"model-1", "model-2"}, PickerStyle::menu),
                  Rectangle().frame(FixedFrame{.width = 32, .height = 4}).accessibilityIdentifier("grabber")}));
  QAccessibleInterface* root = QAccessible::queryAccessibleInterface(&s.view);
  ASSERT_EQ(root->childCount(), 4) << "the grabber has nothing to read";

  QAccessibleInterface* field = root->child(0);
  EXPECT_EQ(field->role(), QAccessible::EditableText);
  EXPECT_TRUE(field->state().editable);
  QAccessibleTextInterface* text = field->textInterface();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text(0, text->characterCount()), "cpu");
  EXPECT_EQ(text->cursorPosition(), 3);

  QAccessibleInterface* slider = root->child(1);
  EXPECT_EQ(slider->role(), QAccessible::Slider);
  QAccessibleValueInterface* value = slider->valueInterface();
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->currentValue().toDouble(), 120);
  EXPECT_EQ(value->minimumValue().toDouble(), 80);
  EXPECT_EQ(value->maximumValue().toDouble(), 200);
  EXPECT_EQ(value->minimumStepSize().toDouble(), 10);
  value->setCurrentValue(150);
  EXPECT_EQ(size, 150);

  QAccessibleInterface* toggle = root->child(2);
  EXPECT_EQ(toggle->role(), QAccessible::CheckBox);
  EXPECT_TRUE(toggle->state().checkable);
  EXPECT_TRUE(toggle->state().checked);
  ASSERT_NE(toggle->actionInterface(), nullptr);
  toggle->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_FALSE(showsName);

  EXPECT_EQ(root->child(3)->text(QAccessible::Name), "Model, model-1") << "a picker reads its choice";
}

// Qt leaves popup windows out of the application's children; the dropdown and popovers are
// popups, and a screen reader finds them there with what they show.
TEST(HostingView, TheScreenReaderFindsPopupWindowsUnderTheApplication) {
  bool open = false;
  auto chart = [&] { return Text("Chart").popover(bound(open), Edge::bottom, Button("Last hour", [] {})); };
  Shown s(chart());
  open = true;
  s.view.setRootView(chart());
  s.view.flush();
  QWidget* popover = shownPopover(s.view);
  ASSERT_NE(popover, nullptr);
  QWidget dropdown(nullptr, Qt::Popup | Qt::FramelessWindowHint);
  auto* content = new HostingView(&dropdown);
  content->setRootView(Button("Quit", [] {}));
  content->flush();
  dropdown.resize(content->sizeHint());
  dropdown.show();
  QAccessibleInterface* app = QAccessible::queryAccessibleInterface(qApp);
  for (auto [window, shows] : {std::pair<QWidget*, QString>{&dropdown, "Quit"}, {popover, "Last hour"}}) {
    QAccessibleInterface* found = nullptr;
    for (int i = 0; i < app->childCount() && !found; ++i)
      if (app->child(i)->object() == window) found = app->child(i);
    ASSERT_NE(found, nullptr) << shows.toStdString();
    EXPECT_EQ(found->parent(), app);
    EXPECT_EQ(app->child(app->indexOfChild(found)), found);
    ASSERT_EQ(found->childCount(), 1);
    QAccessibleInterface* hosted = found->child(0);
    ASSERT_GE(hosted->childCount(), 1);
    EXPECT_EQ(hosted->child(0)->text(QAccessible::Name), shows);
  }
  dropdown.hide();
  for (int i = 0; i < app->childCount(); ++i) EXPECT_NE(app->child(i)->object(), &dropdown) << "a hidden popup is not read";
  open = false;
  s.view.setRootView(chart());
  s.view.flush();
}

TEST(HostingView, TooltipsAreShownAsPlainText) {
  const std::string name = "<b>Studio</b> & co";
  Shown s(Rectangle().frame(FixedFrame{.width = 60, .height = 30}).help(name));
  QHelpEvent help(QEvent::ToolTip, QPoint(10, 10), s.view.mapToGlobal(QPoint(10, 10)));
  QApplication::sendEvent(&s.view, &help);
  EXPECT_EQ(QToolTip::text(), Qt::convertFromPlainText(QString::fromStdString(name)));
  QToolTip::hideText();
}

// A menu, a tooltip or a dialog opened from a dark window is dark too, and light from a light one;
// a submenu as well as its menu.
TEST(HostingView, MenusAndTooltipsTakeTheWindowsScheme) {
  for (const ColorScheme scheme : {ColorScheme::dark, ColorScheme::light}) {
    Shown s(Rectangle().frame(FixedFrame{.width = 60, .height = 30}).help("Studio"));
    s.view.setAppearance({scheme, false, true});
    MenuItem layouts{"Layout"};
    layouts.submenu = {MenuItem{"General"}, MenuItem{"Heat"}};
    s.view.showMenu({MenuItem{"Compact"}, layouts}, {5, 5});
    const QMenu* menu = s.view.findChild<QMenu*>();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(testing::menuSchemes(*menu), std::vector<ColorScheme>(2, scheme));
    QHelpEvent help(QEvent::ToolTip, QPoint(10, 10), s.view.mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(&s.view, &help);
    EXPECT_EQ(QToolTip::palette().color(QPalette::ToolTipBase).lightness() < 128, scheme == ColorScheme::dark);
    QToolTip::hideText();
  }
}

// The keyboard's Menu key and Shift+F10 reach the views, which open the focused view's context
// menu beside it.
TEST(HostingView, TheMenuKeyAndShiftF10OpenTheFocusedViewsContextMenu) {
  for (const auto& [key, modifiers] : {std::pair{Qt::Key_Menu, Qt::NoModifier}, std::pair{Qt::Key_F10, Qt::ShiftModifier}}) {
    Shown s(Rectangle()
                .frame(FixedFrame{.width = 60, .height = 30})
                .focusable(true, "tile")
                .contextMenu({MenuItem{"Move Down"}, MenuItem{"Hide"}}));
    ASSERT_TRUE(s.view.graph().focus("tile"));
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(&s.view, &press);
    const QMenu* menu = s.view.findChild<QMenu*>();
    ASSERT_NE(menu, nullptr) << key;
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[0]->text(), "Move Down");
    EXPECT_TRUE(menu->isVisible());
  }
}

// A title of any length keeps the menu narrow: it is shortened in the middle and shown whole
// as a tooltip; short titles are drawn as given, "&" included.
TEST(HostingView, MenuTitlesKeepTheMenuNarrowAndTheWholeTitleAtHand) {
  const std::string longName = "Layout " + std::string(240, 'x') + " the end";
  Shown s(Rectangle().frame(FixedFrame{.width = 60, .height = 30}));
  MenuItem submenu{longName};
  submenu.submenu = {MenuItem{longName}};
  s.view.showMenu({MenuItem{"Heat & power"}, MenuItem{longName}, submenu}, {5, 5});
  const QMenu* menu = s.view.findChild<QMenu*>();
  ASSERT_NE(menu, nullptr);
  const QList<QAction*> items = menu->actions();
  ASSERT_EQ(items.size(), 3);
  EXPECT_EQ(items[0]->text(), "Heat && power") << "an ampersand is shown, not taken as a shortcut mark";
  for (const QAction* item : {items[1], items[2], items[2]->menu()->actions().at(0)}) {
    EXPECT_LE(menu->fontMetrics().horizontalAdvance(item->text()), widestMenuTitle);
    EXPECT_TRUE(item->text().startsWith("Layout x")) << item->text().toStdString();
    EXPECT_TRUE(item->text().endsWith("the end")) << item->text().toStdString();
    EXPECT_EQ(item->toolTip().toStdString(), longName);
  }
  EXPECT_TRUE(menu->toolTipsVisible());
  EXPECT_LT(menu->sizeHint().width(), widestMenuTitle + 150);
}

TEST(HostingView, ItsLayerEngineMovesItsViewsAndFollowsTheDesktopsReduceMotion) {
  auto content = [](double gap) {
    return VStack(0, {Rectangle().frame(FixedFrame{.width = 10, .height = gap}), Rectangle().frame(FixedFrame{10, 10}).animatesMoves()});
  };
  Shown s(content(0));
  EXPECT_EQ(s.view.graph().environment().get<LayerEngineKey>(), &s.view.layerEngine());
  EXPECT_TRUE(s.view.frameDriver().isIdle());  // still: no timer armed
  // An animated change arms the frames until it is over ...
  withAnimation(Animation::linear(10), [&] { s.view.setRootView(content(20)); });
  s.view.flush();
  EXPECT_TRUE(s.view.graph().isAnimating());
  EXPECT_FALSE(s.view.frameDriver().isIdle());
  // ... and reduce motion ends it at once, in the views and in the engine.
  s.view.setAppearance({ColorScheme::light, true});
  EXPECT_TRUE(s.view.graph().environment().reduceMotion);
  EXPECT_EQ(s.view.graph().environment().colorScheme, ColorScheme::light);
  EXPECT_TRUE(s.view.layerEngine().reduceMotion());
  EXPECT_FALSE(s.view.layerEngine().isAnimating());
  s.view.flush();
  EXPECT_FALSE(s.view.graph().isAnimating());
}

}  // namespace
}  // namespace vorbel

namespace vorbel {
namespace {

// A layer host whose mark steps along when told, without an animation.
struct SteppingMark : LayerHostView {
  std::shared_ptr<Layer> mark = Layer::make();
  SteppingMark() {
    mark->setBackgroundColor(Color::sRGB(0.9, 0.3, 0.1).withOpacity(0.6));
    mark->setFrame({{0, 0}, {10, 10}});
    layer().addSublayer(mark);
  }
  void step(double x) {
    LayerTransaction tx;
    tx.setDisableActions();
    mark->setPosition({x, 10});
  }
};

View steppingMarkTile() {
  return ZStack({Rectangle().fill(Color::sRGB(0.2, 0.2, 0.25)),
                 Text("Load").padding(3),
                 LayerHost<SteppingMark>([] { return std::make_unique<SteppingMark>(); },
                                         [](SteppingMark&, const EnvironmentValues&) {})})
      .frame(FixedFrame{.width = 80, .height = 30});
}

// A view placed inside its window, its frames started from what it kept beneath the moving mark
// where the window's pixels are: what the window shows is what drawing the view whole shows.
TEST(HostingView, FramesFromKeptPicturesShowInTheWindowWhatAWholeDrawingShows) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  layout->setContentsMargins(13, 7, 5, 5);
  auto* view = new HostingView(&window);
  layout->addWidget(view);
  view->setRootView(steppingMarkTile());
  view->flush();
  window.show();
  QCoreApplication::processEvents();
  auto* host = dynamic_cast<SteppingMark*>(liveLayerHosts(view->graph())[0]);
  QBackingStore* store = window.backingStore();
  ASSERT_TRUE(store && store->paintDevice()->devType() == QInternal::Image);
  for (double x : {20.0, 30.0, 41.5, 55.0}) {
    SCOPED_TRACE("mark at " + std::to_string(x));
    host->step(x);
    view->flush();
    view->repaint();
    const double ratio = view->devicePixelRatioF();
    const QPoint at = view->mapTo(&window, QPoint(0, 0));
    const QImage shown = static_cast<QImage*>(store->paintDevice())
                             ->copy(QRectF(at.x() * ratio, at.y() * ratio, view->width() * ratio, view->height() * ratio).toRect())
                             .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage whole = view->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    whole.setDevicePixelRatio(1);
    EXPECT_TRUE(shown == whole);
  }
  EXPECT_GT(view->graph().keptBackdropPixels(), 0u);
}

// While its layers move, the window keeps what lies beneath them at its pixels; a window
// minimised or closed keeps none.
TEST(HostingView, AWindowKeepsWhatLiesBeneathItsMovingLayersOnlyWhileShown) {
  enum class Away { minimised, closed };
  for (Away away : {Away::minimised, Away::closed}) {
    SCOPED_TRACE(away == Away::closed ? "closed" : "minimised");
    Shown s(steppingMarkTile());
    auto* host = dynamic_cast<SteppingMark*>(liveLayerHosts(s.view.graph())[0]);
    for (double x : {20.0, 30.0}) {
      host->step(x);
      s.view.flush();
      s.view.repaint();
    }
    EXPECT_GT(s.view.graph().keptBackdropPixels(), 0u);
    if (away == Away::closed)
      s.view.hide();
    else
      s.view.setWindowState(Qt::WindowMinimized);
    QCoreApplication::processEvents();
    EXPECT_EQ(s.view.graph().keptBackdropPixels(), 0u);
  }
}

}  // namespace
}  // namespace vorbel
