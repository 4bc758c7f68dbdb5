// Types keys into one window of an X display, as a user at the keyboard would, for end-to-end
// tests: send_keys DISPLAY WINDOW KEY... where a KEY is an X keysym name, with "shift+" before
// it for a shifted key ("shift+Tab", "space", "Escape").
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

bool sendKey(Display* display, Window window, const std::string& spec) {
  const bool shifted = spec.rfind("shift+", 0) == 0;
  const std::string name = shifted ? spec.substr(6) : spec;
  const KeySym sym = XStringToKeysym(name.c_str());
  if (sym == NoSymbol) return false;
  XKeyEvent key{};
  key.display = display;
  key.window = window;
  key.root = DefaultRootWindow(display);
  key.subwindow = None;
  key.time = CurrentTime;
  key.same_screen = True;
  key.keycode = XKeysymToKeycode(display, sym);
  key.state = shifted ? ShiftMask : 0;
  for (int type : {KeyPress, KeyRelease}) {
    key.type = type;
    XSendEvent(display, window, True, type == KeyPress ? KeyPressMask : KeyReleaseMask,
               reinterpret_cast<XEvent*>(&key));
  }
  XFlush(display);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: send_keys DISPLAY WINDOW KEY...\n");
    return 2;
  }
  Display* display = XOpenDisplay(argv[1]);
  if (!display) return 1;
  const Window window = std::strtoul(argv[2], nullptr, 0);
  XSetInputFocus(display, window, RevertToParent, CurrentTime);
  for (int i = 3; i < argc; ++i) {
    if (!sendKey(display, window, argv[i])) return 1;
  }
  XSync(display, False);
  XCloseDisplay(display);
  return 0;
}
