/*
 * Builds the controls from a few node types: one for whatever is pressed, one for text fields, one
 * for sliders and one for dividers. The functions at the end read the bindings, choose look,
 * traits and action, and pack them into a ControlSpec, so buttons, toggles, pickers and menus
 * share one path from press to action. The node types are immutable descriptions: values live in
 * the bindings, while a press in progress or an edit lives in `node.hooks`, made on first use.
 * Input handlers change one of these, and drawing and accessibility read them back.
 */
#include "Platform/ViewKit/Controls.h"

#include "Platform/ViewKit/Clipboard.h"
#include "Platform/ViewKit/Image.h"
#include "Platform/ViewKit/Internal/Drawing.h"
#include "Platform/ViewKit/Internal/Interactive.h"
#include "Platform/ViewKit/Internal/LineEditor.h"
#include "Platform/ViewKit/Internal/ResolvedText.h"
#include "Platform/ViewKit/Internal/TextEngine.h"
#include "Platform/ViewKit/Shape.h"
#include "Platform/ViewKit/Text.h"

#include <fmt/format.h>

#include <QString>

#include <algorithm>
#include <cmath>

namespace vorbel {
namespace {

// What a control does and how it reads to a screen reader.
struct ControlSpec {
  std::function<void()> action;
  AccessibilityTrait traits = AccessibilityTrait::isButton;
  // What a screen reader hears as the state, such as "1" for a toggle that is on or the chosen
  // title of a picker.
  std::string value;
  bool bezel = false;                         // drawn as a push button in the automatic style
  std::vector<MenuItem> menu;                 // a menu shown instead of running an action
  // Also set for a toggle in the button style while it is on; it fills the bezel with the accent
  // colour.
  bool highlighted = false;                   // a selected segment
};

// Walks the nodes depth first, a parent's label before its children's, and puts one space between
// labels that are not empty: "Volume" with a child "high" gives "Volume high".
void joinLabels(const std::vector<AccessibilityNode>& nodes, std::string& out) {
  for (const auto& n : nodes) {
    if (!n.label.empty()) out += (out.empty() ? "" : " ") + n.label;
    joinLabels(n.children, out);
  }
}

// Hangs in `node.hooks` from the first press on; a control without hooks has not been pressed yet.
struct Pressed {
  bool down = false;
};

// A control around a label: the whole rectangle takes clicks; pressing dims it; releasing
// inside acts (or opens its menu).
class ControlNode final : public Modifier<ControlNode>, public Responder {
 public:
  ControlNode(View label, ControlSpec spec) : Modifier(std::move(label)), spec_(std::move(spec)) {}
  bool paintsUnderChildren() const override { return true; }  // its bezel
  bool equals(const ViewNode&) const override { return false; }  // actions cannot be compared
  bool laysOutAlike(const ViewNode&) const override { return true; }  // its bezel's room is in its children
  // Its bezel and highlight are all it draws of its own: new actions or menus, made at every
  // evaluation of the view around it, do not draw it again.
  bool drawsAlike(const ViewNode& previous) const override {
    // The cast expects `previous` to be a ControlNode as well. Anything new that draw() takes from
    // the spec must be compared here too, or a change of it may not be drawn.
    const auto& before = static_cast<const ControlNode&>(previous);
    return spec_.bezel == before.spec_.bezel && spec_.highlighted == before.spec_.highlighted;
  }
  std::span<const View> heldChildViews() const override { return {}; }  // made for the button style
  ViewList childViews(Node& node) const override {
    // The bezel's room is added as padding around the label instead of being computed by this
    // node, which is why laysOutAlike can answer true whatever the spec holds. The plain style
    // gets the bare label.
    if (!spec_.bezel || node.env->get<ButtonStyleKey>() == ButtonStyle::plain) return {content()};
    return {content().padding(EdgeInsets{3, 10, 3, 10}).frame(FlexibleFrame{.minHeight = 22})};
  }
  bool hitsSelf(const Node& node, Point p) const override { return node.frame.contains(p); }
  bool takesPress(const Node& node) const override { return node.env->isEnabled; }
  void pressBegan(Node& node, const PointerEvent&) const override { setDown(node, true); }
  void pressEnded(Node& node, Point, Point, bool inside) const override {
    // The dimming ends wherever the button is released, and before the action runs; a release
    // outside does nothing more.
    setDown(node, false);
    if (inside) act(node);
  }
  bool activate(Node& node) const override {
    // This way in does not pass through takesPress, so it tests the enabled state itself. The
    // answer says whether the control acted.
    if (!node.env->isEnabled) return false;
    act(node);
    return true;
  }
  void draw(const Node& node, DrawContext& cx) const override {
    QPainter& p = *cx.painter;
    bool down = node.hooks && static_cast<Pressed*>(node.hooks.get())->down;
    bool bordered = spec_.bezel && node.env->get<ButtonStyleKey>() == ButtonStyle::automatic;
    // A highlighted control is filled even without a bezel, as the segments of a picker are; the
    // outline belongs to the bordered look alone.
    if (bordered || spec_.highlighted) {
      Path bezel;
      // The half-point inset keeps the outline, 1 wide and centred on its path, wholly inside the
      // frame.
      bezel.addRoundedRect(node.frame.insetBy(0.5, 0.5), 5);
      Color fill = spec_.highlighted ? Color::accent() : Color::controlBackground();
      p.fillPath(toQPainterPath(bezel), QBrush(toQColor(down ? fill.withOpacity(0.7) : fill, node.env->colorScheme)));
      if (bordered) p.strokePath(toQPainterPath(bezel), QPen(toQColor(Color::separator(), node.env->colorScheme), 1));
    }
    // The painter is shared with whatever is drawn next, so the dimming has to end here. It
    // multiplies the opacity already set: 0.5 becomes 0.35 while pressed.
    p.save();
    if (down) p.setOpacity(p.opacity() * 0.7);
    ViewNode::draw(node, cx);
    p.restore();
  }
  void accessibility(const Node& node, std::vector<AccessibilityNode>& out) const override {
    // The label's own nodes are gathered apart and folded into one element, so a screen reader
    // meets a single control and not its text and images one by one.
    std::vector<AccessibilityNode> inner;
    ViewNode::accessibility(node, inner);
    AccessibilityNode e;
    e.frame = node.frame;
    joinLabels(inner, e.label);
    e.traits = spec_.traits;
    e.value = spec_.value;
    e.isEnabled = node.env->isEnabled;
    // Kept by the tree a screen reader holds: the node is looked up again when pressed.
    e.activate = [self = std::static_pointer_cast<const ControlNode>(node.view), h = const_cast<Node&>(node).handle()] {
      // The handle may outlive its node, hence the lookup and the null test. Whether the control
      // is enabled is asked at the time of the press, since it may have changed after the tree was
      // made.
      if (Node* n = Node::from(h); n && n->env->isEnabled) self->act(*n);
    };
    out.push_back(std::move(e));
  }

 private:
  void act(Node& node) const {
    // A menu wins over an action and opens at the control's lower left corner. With neither, a
    // press does nothing.
    if (!spec_.menu.empty()) {
      showMenu(*node.graph, spec_.menu, {node.frame.minX(), node.frame.maxY()});
      return;
    }
    if (spec_.action) spec_.action();
  }
  static void setDown(Node& node, bool down) {
    if (!node.hooks) node.hooks = std::make_shared<Pressed>();
    static_cast<Pressed*>(node.hooks.get())->down = down;
    node.graph->setNeedsDisplay(node);
  }
  ControlSpec spec_;
};

View control(View label, ControlSpec spec) { return View(std::make_shared<ControlNode>(std::move(label), std::move(spec))); }

// A control as a stop of the keyboard's Tab walk that Space and Return press.
View keyboardControl(View control, std::string id) { return control.focusable(true, std::move(id)).pressedBySpaceAndReturn(); }

// The check box or switch drawn for a toggle.
View toggleIndicator(bool on, ToggleStyle style) {
  // The switch's track; the box further down chooses its own colours, because it has another look
  // when off.
  Color fill = on ? Color::accent() : Color::quaternaryLabel();
  if (style == ToggleStyle::switchStyle) {
    return ZStack(Alignment{on ? HorizontalAlignment::trailing : HorizontalAlignment::leading, VerticalAlignment::center},
                  {Capsule().fill(fill), Circle().fill(Color::white()).padding(2)})
        .frame(FixedFrame{.width = 32, .height = 18});
  }
  View box = RoundedRectangle(3).fill(on ? Color::accent() : Color::controlBackground())
                 .overlay(RoundedRectangle(3).strokeBorder(Color::separator(), 1));
  if (on) box = box.overlay(Image::systemName("checkmark").font(Font::system(10, FontWeight::bold)).foregroundStyle(Color::white()));
  return box.frame(FixedFrame{.width = 14, .height = 14});
}

// A one-line text field: the text lives in the binding; the caret and the selection in the node.
struct Editing {
  // Holds good only while `shown` equals the binding's text; editor() and current() compare the
  // two before using it.
  LineEditor line;
  std::string shown;   // the text the field last saw or wrote: any other came from outside
  bool edited = false; // typed into since the last commit
  QString preedit;     // what an input method is composing at the caret, not yet in the text
  // Counted from the start of `preedit` and kept within its length by compose().
  int preeditCaret = 0;
  // Written by draw() and read by positionAt() and textInputState(), so clicks and the reported
  // caret follow what is on screen.
  double offset = 0;   // where the text was drawn from the box's left edge, by its alignment or
                       // moved left to keep the caret in view
};

// An edit goes through editor(), which brings the line up to date with the binding, then changes
// the line, then tookEdit(), which writes it back. commit() tells the owner that an edit is
// finished. Methods with a mutable node may create the Editing; those with a const node have to
// manage without one.
class TextFieldNode final : public ViewNode, public Responder {
 public:
  TextFieldNode(std::string prompt, Binding<std::string> text, std::function<void()> onCommit)
      : prompt_(std::move(prompt)), text_(std::move(text)), onCommit_(std::move(onCommit)) {}
  bool equals(const ViewNode&) const override { return false; }
  Size sizeThatFits(Node& node, ProposedSize p) const override {
    editing(node);  // made before the first drawing, which notes where it put the text for clicks
    double line = style(node).lineHeight;
    // A missing or infinite offer cannot be filled, so the field falls back to 100.
    double width = p.width && std::isfinite(*p.width) ? *p.width : 100;
    // The 6 is the 3 points that textBox() takes off above and below. The 3 in baseline() is the
    // same inset, so these three change together.
    return {width, line + (bordered(node) ? 6 : 0)};
  }
  std::optional<double> baseline(Node& node, ProposedSize, bool) const override {
    return style(node).ascent + (bordered(node) ? 3 : 0);
  }
  bool hitsSelf(const Node& node, Point p) const override { return node.frame.contains(p); }
  bool isFocusStop(const Node& node) const override { return node.env->isEnabled; }
  bool focusesOnClick(const Node&) const override { return true; }
  std::string focusId(const Node& node) const override {
    // Without an identifier of its own a field is known by its prompt, so fields with equal
    // prompts need identifiers to be told apart.
    const std::string* id = ownIdentifier(node);
    return id ? *id : prompt_;
  }
  bool editsText(const Node&) const override { return true; }
  // Taking focus reloads the text from the binding. Losing it calls commit() whether or not
  // anything was typed, unlike endEditing(), which asks first.
  void focusChanged(Node& node, bool focused) const override {
    if (focused) startOver(editing(node));
    if (!focused) {
      editing(node).preedit.clear();  // a composition left unfinished goes with the focus
      commit(node);
    }
  }
  void endEditing(Node& node) const override {
    if (edited(node)) commit(node);
  }
  // A field that goes away with an edit in it commits it, like one that loses focus.
  void disappearing(Node& node) const override {
    if (!edited(node) || !onCommit_) return;
    // edited() was true, so the hooks exist and the cast holds. Clearing the flag keeps
    // endEditing() from committing the same edit again; the callback itself is handed to the graph
    // instead of being run in the middle of the removal.
    static_cast<Editing*>(node.hooks.get())->edited = false;
    node.graph->schedule(LifecyclePhase::disappear, onCommit_);
  }
  // A click places the caret, a shift-click or a drag selects up to it, a double click selects
  // a word. What the mouse or the keys select becomes the primary selection, as on any X11
  // desktop, which a middle click pastes here or elsewhere.
  bool takesPress(const Node& node) const override { return node.env->isEnabled; }
  void pressBegan(Node& node, const PointerEvent& e) const override {
    // Has to come before positionAt(), which reads the hooks without testing them: editor()
    // creates them and puts the line in step with the binding.
    LineEditor& line = editor(node);
    const int at = positionAt(node, e.location);
    if (e.clickCount >= 2)
      line.selectWordAt(at);
    else
      line.moveCaret(at, contains(e.modifiers, KeyModifiers::shift));
    node.graph->setNeedsDisplay(node);
  }
  void pressMoved(Node& node, Point, Point now) const override {
    LineEditor& line = editor(node);
    line.moveCaret(positionAt(node, now), true);
    node.graph->setNeedsDisplay(node);
  }
  // The selection is offered once, at the release, and not for each move of a drag.
  void pressEnded(Node& node, Point, Point, bool) const override { offerSelection(node); }
  void pasteSelection(Node& node, Point at) const override {
    LineEditor& line = editor(node);
    // The caret moves without extending, so the pasted text goes in where the click fell and does
    // not replace what was selected.
    line.moveCaret(positionAt(node, at), false);
    line.insert(QString::fromStdString(clipboardOf(node).selectionText()));
    tookEdit(node);
  }
  KeyPressResult keyPressed(Node& node, const KeyPress& key) const override {
    // Return is handled even when there is neither a submit action nor a commit callback. The
    // submit action runs first, then the commit.
    if (key.key == Key::returnKey) {
      auto submit = node.env->get<SubmitActionKey>();
      if (submit.action && *submit.action) (*submit.action)();
      commit(node);
      return KeyPressResult::handled;
    }
    // Keys the line does not know go on to others. A key that only moves the caret also reaches
    // tookEdit(), which then redraws but leaves the binding alone.
    if (editor(node).apply(key, clipboardOf(node)) == KeyPressResult::ignored) return KeyPressResult::ignored;
    tookEdit(node);
    offerSelection(node);
    return KeyPressResult::handled;
  }
  bool compose(Node& node, const TextComposition& c) const override {
    if (!node.env->isEnabled) return false;
    // Fetched before the composition is stored, because editor() may start the line over, and that
    // clears `preedit`.
    LineEditor& line = editor(node);
    // The committed text enters the line first, since the new composition is shown at the caret
    // this leaves behind.
    line.commitComposition(QString::fromStdString(c.commit), c.replacementStart, c.replacementLength);
    Editing& e = editing(node);
    e.preedit = QString::fromStdString(c.preedit);
    // Draw() cuts the shown text at this position, so a caret outside the composition is pulled
    // back to its nearer end.
    e.preeditCaret = std::clamp(c.preeditCaret, 0, int(e.preedit.size()));
    // Needed even when nothing was committed, as the changed composition has to be drawn.
    tookEdit(node);
    return true;
  }
  std::optional<TextInputState> textInputState(const Node& node) const override {
    const LineEditor line = current(node);
    const auto* e = static_cast<const Editing*>(node.hooks.get());
    const QString preedit = e ? e->preedit : QString();
    const double caretX = widthOf(node, shownWith(line, preedit).left(line.caret() + (e ? e->preeditCaret : 0)));
    const Rect box = textBox(node);
    const double lineHeight = style(node).lineHeight;
    // Uses the offset of the last drawing, so the reported caret stands where the user sees it.
    // The rectangle is centred in the box by line height, as the text is.
    const Rect caret{{box.minX() + (e ? e->offset : 0) + caretX, box.minY() + (box.height() - lineHeight) / 2},
                     {1, lineHeight}};
    // The text is reported without the composition; the last value tells that one is under way.
    return TextInputState{caret, line.text().toStdString(), line.caret(), line.anchor(), !preedit.isEmpty()};
  }
  void draw(const Node& node, DrawContext& cx) const override {
    QPainter& p = *cx.painter;
    const EnvironmentValues& env = *node.env;
    if (bordered(node)) {
      Path bezel;
      bezel.addRoundedRect(node.frame.insetBy(0.5, 0.5), 4);
      p.fillPath(toQPainterPath(bezel), QBrush(toQColor(Color::controlBackground(), env.colorScheme)));
      p.strokePath(toQPainterPath(bezel), QPen(toQColor(Color::separator(), env.colorScheme), 1));
    }
    const Rect box = textBox(node);
    const bool focused = cx.focused == &node;
    // Only the focused field shows a caret, a selection or a composition; any other draws the
    // binding's text directly.
    const LineEditor line = focused ? current(node) : LineEditor();
    const auto* e = static_cast<const Editing*>(node.hooks.get());
    const QString preedit = focused && e ? e->preedit : QString();
    // A composition shows at the caret, underlined, with the input method's caret inside it.
    const QString shown = focused ? shownWith(line, preedit) : QString::fromStdString(text_.get());
    const bool empty = shown.isEmpty();
    // The prompt stands in for an empty text in the layout too, so its width decides the
    // alignment.
    TextLayout l = layoutText(empty ? prompt_ : shown.toStdString(), resolveText(TextAttributes{}, env).style,
                              oneLine(env), ProposedSize::unspecified());
    // A composition is taken only from an existing `e`, so a non-empty one means the pointer is
    // set.
    const double caretX = focused ? widthOf(node, shown.left(line.caret() + (preedit.isEmpty() ? 0 : e->preeditCaret))) : 0;
    // Worked out afresh at every drawing from the caret alone; no earlier scroll position enters
    // into it. The hooks are a shared object, so the result can be stored although the node is
    // const.
    const double offset = textOffset(box.width(), l.size.width, caretX, env.multilineTextAlignment);
    if (node.hooks) static_cast<Editing*>(node.hooks.get())->offset = offset;
    p.save();
    // A text longer than the box is moved left or runs on to the right, and would otherwise cover
    // the bezel.
    p.setClipRect(QRectF(box.minX(), box.minY(), box.width(), box.height()), Qt::IntersectClip);
    Rect at{{box.minX() + offset, box.minY() + (box.height() - l.size.height) / 2}, l.size};
    // Painted before the text so that it lies beneath it. It is left out during a composition,
    // whose inserted characters shift the drawn text away from the line's own positions.
    if (focused && line.hasSelection() && preedit.isEmpty()) {
      const double from = widthBefore(node, line, line.selectionStart());
      const double to = widthBefore(node, line, line.selectionEnd());
      p.fillRect(QRectF(at.minX() + from, at.minY(), to - from, l.lineHeight),
                 toQColor(env.get<TintKey>().value_or(Color::accent()).withOpacity(0.4), env.colorScheme));
    }
    ShapeStyle ink = empty ? ShapeStyle(Color::tertiaryLabel()) : env.foregroundStyle.value_or(ShapeStyle(env.primaryColor()));
    drawText(p, l, at, TextAlignment::leading, toQBrush(ink, at, env));
    if (!preedit.isEmpty()) {
      // The underline runs from the caret over the length of the composition, 1 thick and 1.5
      // below the baseline.
      const double from = widthBefore(node, line, line.caret());
      const double to = widthOf(node, shown.left(line.caret() + preedit.size()));
      p.fillRect(QRectF(at.minX() + from, at.minY() + l.ascent + 1.5, to - from, 1),
                 toQColor(env.resolvedForeground(), env.colorScheme));
    }
    if (focused) {
      p.fillRect(QRectF(at.minX() + caretX, at.minY(), 1, l.lineHeight), toQColor(env.resolvedForeground(), env.colorScheme));
    }
    p.restore();
  }
  void accessibility(const Node& node, std::vector<AccessibilityNode>& out) const override {
    AccessibilityNode e;
    e.label = prompt_;
    e.value = text_.get();
    e.traits = AccessibilityTrait::isTextField;
    e.frame = node.frame;
    e.isEnabled = node.env->isEnabled;
    const LineEditor line = current(node);
    // The anchor comes first and may lie after the caret, when the selection was made backwards.
    e.textSelection = TextSelection{line.anchor(), line.caret()};
    out.push_back(std::move(e));
    // Comes after the push because it refers to the element by its index in `out`.
    if (isFocusStop(node)) markFocusStop(node, out, out.size() - 1);
  }

 private:
  struct Metrics {
    double lineHeight;
    double ascent;
  };
  static Metrics style(const Node& node) {
    // Taken from the font alone, so an empty field is as tall as a filled one. The descender is
    // negative, so subtracting it adds: with 2000 units per em, ascender 1900, descender -500, no
    // gap and size 13, the line is 15.6 high and the ascent 12.35.
    ResolvedText r = resolveText(TextAttributes{}, *node.env);
    const FontFace& face = fontFace(r.style.font);
    double scale = r.style.font.size / face.unitsPerEm();
    return {(face.ascender() - face.descender() + face.lineGap()) * scale, face.ascender() * scale};
  }
  // Where the text starts in a box `room` wide: placed by its alignment while it fits, else from
  // the leading edge; moved left as far as keeps the caret in view.
  static double textOffset(double room, double textWidth, double caretX, TextAlignment alignment) {
    // In a box 100 wide, a trailing text of 60 has 40 to spare, but with the caret at its end it
    // starts at 38. A text of 150 with the caret at its end starts at -52, which puts the caret at
    // 98. The 2 leaves room for the caret's own width.
    const double spare = std::max(0.0, room - textWidth);
    const double aligned = alignment == TextAlignment::center ? spare / 2 : alignment == TextAlignment::trailing ? spare : 0;
    return std::min(aligned, room - 2 - caretX);
  }
  static bool bordered(const Node& node) { return node.env->get<TextFieldStyleKey>() == TextFieldStyle::automatic; }
  static Rect textBox(const Node& node) { return bordered(node) ? node.frame.insetBy(4, 3) : node.frame; }
  static TextOptions oneLine(const EnvironmentValues& env) {
    // The line limit and the scale override what the environment asks for: a text that wrapped or
    // shrank to fit would no longer match the widths measured for the caret.
    TextOptions options = resolveText(TextAttributes{}, env).options;
    options.lineLimit = 1;
    options.minimumScaleFactor = 1;
    return options;
  }
  // How wide `text` is drawn in the field.
  static double widthOf(const Node& node, const QString& text) {
    // The same style and options as in draw(), so measured positions agree with drawn ones. Each
    // call lays the text out anew.
    return layoutText(text.toStdString(), resolveText(TextAttributes{}, *node.env).style, oneLine(*node.env),
                      ProposedSize::unspecified())
        .size.width;
  }
  // How wide the text before `position` is drawn.
  static double widthBefore(const Node& node, const LineEditor& line, int position) {
    return widthOf(node, line.text().left(position));
  }
  // The field's text as shown: a composition in progress stands at the caret.
  static QString shownWith(const LineEditor& line, const QString& preedit) {
    // With "abcd", the caret at 2 and "XY" being composed, this gives "abXYcd". The insertion is
    // made in a copy; the line keeps only committed text.
    if (preedit.isEmpty()) return line.text();
    QString shown = line.text();
    shown.insert(line.caret(), preedit);
    return shown;
  }
  // The line changed by a key or an input method: drawn again, and written to the binding.
  void tookEdit(Node& node) const {
    node.graph->setNeedsDisplay(node);
    Editing& e = editing(node);
    std::string next = e.line.text().toStdString();
    // A moved caret or a changed composition ends here: the owner hears of changed text only.
    if (next == e.shown) return;
    // Noted before the binding is written, so the next editor() finds both equal and keeps the
    // caret. If the owner stores something else instead, they differ and the line starts over.
    e.shown = next;
    e.edited = true;
    text_.set(std::move(next));
  }
  // The caret position nearest to `p` in the text as last drawn.
  static int positionAt(Node& node, Point p) {
    // Callers must have called editor() first, as the hooks are not tested here.
    const LineEditor& line = static_cast<const Editing*>(node.hooks.get())->line;
    // Measured from the left edge of the text as drawn, which lies left of the box when a long
    // text has been moved.
    const double x = p.x - textBox(node).minX() - static_cast<const Editing*>(node.hooks.get())->offset;
    // The positions where a caret may stand, in rising order. The search below halves them at each
    // step, which matters because every width it asks for is a text layout.
    const std::vector<int>& stops = line.boundaries();
    // The first position drawn at or right of x (widths grow along the line), or its neighbour.
    auto after = std::partition_point(stops.begin(), stops.end(),
                                      [&](int stop) { return widthBefore(node, line, stop) < x; });
    if (after == stops.end()) return stops.back();
    if (after == stops.begin()) return *after;
    // With neighbours drawn at 10 and 18, a click at 13 is 3 from the left one and 5 from the
    // right one, so the left one is taken. It also wins a tie.
    const double right = widthBefore(node, line, *after) - x;
    const double left = x - widthBefore(node, line, *(after - 1));
    return left <= right ? *(after - 1) : *after;
  }
  static Clipboard& clipboardOf(const Node& node) {
    // A null pointer in the environment means the desktop's clipboard, the same as the key's
    // default.
    Clipboard* clipboard = node.env->get<ClipboardKey>();
    return clipboard ? *clipboard : Clipboard::system();
  }
  // The selected text becomes the primary selection; selecting nothing leaves it as it was.
  void offerSelection(Node& node) const {
    const LineEditor& line = editor(node);
    if (line.hasSelection())
      clipboardOf(node).setSelectionText(
          line.text().mid(line.selectionStart(), line.selectionEnd() - line.selectionStart()).toStdString());
  }
  static bool edited(const Node& node) { return node.hooks && static_cast<const Editing*>(node.hooks.get())->edited; }
  void commit(Node& node) const {
    // Cleared before the callback runs, so an endEditing() reached from inside it finds nothing
    // left to commit.
    editing(node).edited = false;
    if (onCommit_) onCommit_();
  }
  static Editing& editing(Node& node) {
    // Every cast of the hooks in this class relies on nothing but an Editing being put there.
    if (!node.hooks) node.hooks = std::make_shared<Editing>();
    return *static_cast<Editing*>(node.hooks.get());
  }
  // The editor over the binding's text; a text put there from outside (a value clamped by its
  // owner, an edit thrown away) puts the caret at its end and selects nothing.
  LineEditor& editor(Node& node) const {
    Editing& e = editing(node);
    if (e.shown != text_.get()) startOver(e);
    return e.line;
  }
  void startOver(Editing& e) const {
    // Leaves `edited` alone, so a pending commit survives a text put in from outside.
    e.shown = text_.get();
    e.line = LineEditor(QString::fromStdString(e.shown));
    e.preedit.clear();
  }
  LineEditor current(const Node& node) const {
    // The read-only counterpart of editor(), for drawing and accessibility: when the text has
    // changed outside, it answers with a fresh line and leaves the stored one as it is.
    const auto* e = static_cast<const Editing*>(node.hooks.get());
    const std::string& text = text_.get();
    if (e && e->shown == text) return e->line;
    return LineEditor(QString::fromStdString(text));
  }
  std::string prompt_;
  Binding<std::string> text_;
  std::function<void()> onCommit_;
};

// The knob is 16 wide and its centre runs from 8 inside the left edge to 8 inside the right one.
// draw() turns the value into a position and setFrom() does the reverse, so both must use the same
// knob width.
class SliderNode final : public ViewNode, public Responder {
 public:
  // The upper bound is raised to the lower one if it lies beneath it, since std::clamp needs them
  // in order.
  SliderNode(Binding<double> value, double lo, double hi, std::optional<double> step)
      : value_(std::move(value)), lo_(lo), hi_(std::max(lo, hi)), step_(step) {}
  bool equals(const ViewNode&) const override { return false; }
  Size sizeThatFits(Node&, ProposedSize p) const override {
    return {p.width && std::isfinite(*p.width) ? *p.width : 160, 20};
  }
  bool hitsSelf(const Node& node, Point p) const override { return node.frame.contains(p); }
  bool takesPress(const Node& node) const override { return node.env->isEnabled; }
  void pressBegan(Node& node, const PointerEvent& e) const override { setFrom(node, e.location); }
  void pressMoved(Node& node, Point, Point now) const override { setFrom(node, now); }
  void draw(const Node& node, DrawContext& cx) const override {
    QPainter& p = *cx.painter;
    const Rect& f = node.frame;
    // Equal bounds put the knob at the left end instead of dividing by zero. A value out of range
    // is drawn at the nearer end, but the binding is not corrected.
    double t = hi_ > lo_ ? std::clamp((value_.get() - lo_) / (hi_ - lo_), 0.0, 1.0) : 0;
    // In a frame 160 wide the centre travels 144, so a value halfway along the range is drawn at 8
    // + 72 = 80.
    double knob = 16, left = f.minX() + knob / 2, width = std::max(0.0, f.width() - knob);
    Path track, filled, thumb;
    track.addRoundedRect({{left, f.midY() - 2}, {width, 4}}, 2);
    filled.addRoundedRect({{left, f.midY() - 2}, {width * t, 4}}, 2);
    thumb.addEllipse({{left + width * t - knob / 2, f.midY() - knob / 2}, {knob, knob}});
    ColorScheme s = node.env->colorScheme;
    p.fillPath(toQPainterPath(track), QBrush(toQColor(Color::quaternaryLabel(), s)));
    const Color tint = node.env->get<TintKey>().value_or(Color::accent());
    p.fillPath(toQPainterPath(filled), QBrush(toQColor(tint, s)));
    p.fillPath(toQPainterPath(thumb), QBrush(toQColor(Color::white(), s)));
    p.strokePath(toQPainterPath(thumb), QPen(toQColor(Color::separator(), s), 1));
  }
  void accessibility(const Node& node, std::vector<AccessibilityNode>& out) const override {
    AccessibilityNode e;
    e.frame = node.frame;
    e.value = fmt::format("{:g}", value_.get());
    e.traits = AccessibilityTrait::isAdjustable;
    e.isEnabled = node.env->isEnabled;
    // A slider without steps moves by a tenth of its range for a screen reader: by 0.5 from 0 to
    // 5.
    double by = step_.value_or((hi_ - lo_) / 10);
    e.number = AccessibilityNumber{value_.get(), lo_, hi_, by};
    e.increment = [this, by] { set(value_.get() + by); };
    e.decrement = [this, by] { set(value_.get() - by); };
    out.push_back(std::move(e));
  }

 private:
  void setFrom(Node& node, Point p) const {
    // In a frame 160 wide, a press 44 from the left gives (44 - 8) / 144 = 0.25, so 2.5 on a range
    // of 0 to 10. The tiny minimum avoids a division by zero in a frame no wider than the knob.
    double knob = 16, width = std::max(1e-9, node.frame.width() - knob);
    set(lo_ + std::clamp((p.x - node.frame.minX() - knob / 2) / width, 0.0, 1.0) * (hi_ - lo_));
  }
  void set(double v) const {
    // Steps count from the lower bound, not from 0: from 1 in steps of 2, a value of 4.3 becomes
    // 5. A step of zero or less is ignored.
    if (step_ && *step_ > 0) v = lo_ + std::round((v - lo_) / *step_) * *step_;
    // Rounding can overshoot: on 0 to 10 in steps of 4, a drag to the end rounds to 12 and is
    // brought back to 10. So the upper bound can be reached even when it is not a whole number of
    // steps away.
    value_.set(std::clamp(v, lo_, hi_));
  }
  Binding<double> value_;
  double lo_, hi_;
  std::optional<double> step_;
};

class DividerNode final : public ViewNode {
 public:
  NodeKind kind() const override { return NodeKind::divider; }
  // There are no fields to compare; the direction and the colour come from the node.
  bool equals(const ViewNode&) const override { return true; }
  Size sizeThatFits(Node& node, ProposedSize p) const override {
    // Runs across its stack: a vertical line between views in a row, a horizontal one anywhere
    // else. Without a finite length on offer it is 10 long.
    if (node.stackAxis == Axis::horizontal) return {1, p.height && std::isfinite(*p.height) ? *p.height : 10};
    return {p.width && std::isfinite(*p.width) ? *p.width : 10, 1};
  }
  void draw(const Node& node, DrawContext& cx) const override {
    const Rect& f = node.frame;
    cx.painter->fillRect(QRectF(f.minX(), f.minY(), f.width(), f.height()),
                         toQColor(Color::separator(), node.env->colorScheme));
  }
};

}  // namespace

View Button(View label, std::function<void()> action, ButtonRole role) {
  ControlSpec spec{.action = std::move(action), .bezel = true};
  // Set on the label alone, so the bezel keeps its usual colours, which ControlNode chooses
  // itself.
  if (role == ButtonRole::destructive) label = label.foregroundStyle(Color::sRGB(1, 0.23, 0.19));
  return control(std::move(label), std::move(spec));
}
View Button(std::string title, std::function<void()> action, ButtonRole role) {
  return Button(Text(std::move(title)), std::move(action), role);
}

View Toggle(View label, Binding<bool> isOn, ToggleStyle style) {
  // The look and the spoken value are fixed when the view is made, while the action reads the
  // binding again at the press, so it flips the value as it is by then.
  bool on = isOn.get();
  ControlSpec spec{.action = [isOn] { isOn.set(!isOn.get()); }, .traits = AccessibilityTrait::isToggle,
                   .value = on ? "1" : "0"};
  // In this style there is no indicator: the highlighted bezel shows that it is on.
  if (style == ToggleStyle::button) {
    spec.bezel = true;
    spec.highlighted = on;
    return control(std::move(label), std::move(spec));
  }
  // The indicator and the label together become the control's content, so a click on the text
  // toggles as well. The spacer pushes a switch away from its label, while a check box stands 6
  // before it.
  View row = style == ToggleStyle::switchStyle ? HStack({std::move(label), Spacer(), toggleIndicator(on, style)})
                                               : HStack(6, {toggleIndicator(on, style), std::move(label)});
  return control(std::move(row), std::move(spec));
}
View Toggle(std::string title, Binding<bool> isOn, ToggleStyle style) {
  return Toggle(Text(std::move(title)), std::move(isOn), style);
}

View PickerOfTitles(std::string label, Binding<int> selected, std::vector<std::string> titles, PickerStyle style) {
  int current = selected.get();
  if (style == PickerStyle::segmented) {
    ViewList segments;
    for (int i = 0; i < int(titles.size()); ++i) {
      // An index outside the titles matches no segment, so none is highlighted.
      bool on = i == current;
      ControlSpec spec{.action = [selected, i] { selected.set(i); },
                       .traits = on ? AccessibilityTrait::isButton | AccessibilityTrait::isSelected : AccessibilityTrait::isButton,
                       .highlighted = on};
      View title = Text(titles[size_t(i)]).padding(EdgeInsets{3, 10, 3, 10});
      // The picker's label goes into the id, as in "Size: Large", so that pickers offering the
      // same titles do not share ids.
      segments.push_back(keyboardControl(control(on ? title.foregroundStyle(Color::white()) : title, std::move(spec)),
                                         label + ": " + titles[size_t(i)]));
    }
    return HStack(0, std::move(segments))
        .arrowKeysSelect(Axis::horizontal)
        .background(RoundedRectangle(5).strokeBorder(Color::separator(), 1))
        .accessibilityElement(AccessibilityChildBehavior::contain)
        .accessibilityLabel(std::move(label));
  }
  std::vector<MenuItem> items;
  for (int i = 0; i < int(titles.size()); ++i)
    items.push_back({.title = titles[size_t(i)], .action = [selected, i] { selected.set(i); }, .checked = i == current});
  // An index out of range, such as -1, shows an empty title instead of reading past the list.
  std::string shown = current >= 0 && current < int(titles.size()) ? titles[size_t(current)] : "";
  View look = HStack(4, {Text(shown), Image::systemName("chevron.up.chevron.down").font(Font::system(9, FontWeight::bold))});
  // No action is given because act() opens the menu; the items write the binding.
  ControlSpec spec{.traits = AccessibilityTrait::isButton, .value = shown, .bezel = true, .menu = std::move(items)};
  // The id is copied from `label` before the move further right: C++17 evaluates the object of a
  // member call before the call's arguments.
  return keyboardControl(control(std::move(look), std::move(spec)), label).accessibilityLabel(std::move(label));
}

View Slider(Binding<double> value, double minimum, double maximum, std::optional<double> step) {
  return View(std::make_shared<SliderNode>(std::move(value), minimum, maximum, step));
}

View Stepper(View label, std::function<void()> onIncrement, std::function<void()> onDecrement) {
  // The arrows are hidden from screen readers because the row below offers both directions as one
  // adjustable element. An empty callback is allowed, as act() tests it before calling.
  auto arrow = [](const char* symbol, std::function<void()> action) {
    return Button(Image::systemName(symbol).font(Font::system(8, FontWeight::bold)).frame(FixedFrame{.width = 14, .height = 9}),
                  std::move(action))
        .buttonStyle(ButtonStyle::plain)
        .accessibilityHidden();
  };
  View arrows = VStack(0, {arrow("chevron.up", onIncrement), arrow("chevron.down", onDecrement)})
                    .background(RoundedRectangle(4).strokeBorder(Color::separator(), 1));
  return HStack({std::move(label), arrows})
      .accessibilityElement(AccessibilityChildBehavior::combine)
      .accessibilityAdjustableAction([onIncrement, onDecrement](AdjustmentDirection d) {
        // The adjustable action does not pass through a button, so the callbacks are tested again
        // here.
        if (d == AdjustmentDirection::increment && onIncrement) onIncrement();
        if (d == AdjustmentDirection::decrement && onDecrement) onDecrement();
      });
}

View TextField(std::string prompt, Binding<std::string> text, std::function<void()> onCommit) {
  return View(std::make_shared<TextFieldNode>(std::move(prompt), std::move(text), std::move(onCommit)));
}

View Menu(View label, std::vector<MenuItem> items) {
  // With no items there is neither a menu nor an action, and a press only dims the control.
  return control(std::move(label), ControlSpec{.bezel = true, .menu = std::move(items)});
}

View Divider() {
  // One node object serves every divider, since it holds no state and each place in the tree
  // brings its own frame and environment.
  static const auto divider = std::make_shared<DividerNode>();
  return View(divider);
}

View Label(std::string title, std::string symbol) {
  // The symbol is hidden from screen readers, so only the title is read.
  return HStack(6, {Image::symbol(std::move(symbol)).accessibilityHidden(), Text(std::move(title))});
}

// Both styles travel in the environment, where the controls look them up when they are laid out
// and drawn; the view itself is not changed.
View View::buttonStyle(ButtonStyle style) const { return environment<ButtonStyleKey>(style); }
View View::textFieldStyle(TextFieldStyle style) const { return environment<TextFieldStyleKey>(style); }

}  // namespace vorbel
