#pragma once
// FontConfigurationPreload: loads the installed fonts' configuration on a thread of its own.
// The first text drawn with one of the kit's own font files needs it (Qt asks it how to hint
// and smooth the glyphs), and loaded there it would hold that drawing up by the parse of every
// configuration file the system has. The app starts it once its tray item's first picture is
// on the screen, which draws no text; text drawn while it runs waits for it instead of loading
// the same configuration a second time beside it.
#include <functional>
#include <future>
#include <thread>

namespace vorbel {

class FontConfigurationPreload {
 public:
  using Load = std::function<void()>;
  // Starts `load` at once; by default fontconfig's own, which later callers then find done.
  explicit FontConfigurationPreload(Load load = loadInstalledFontConfiguration);
  FontConfigurationPreload(const FontConfigurationPreload&) = delete;
  FontConfigurationPreload& operator=(const FontConfigurationPreload&) = delete;
  // Waits for the load, as `waitUntilLoaded` does.
  ~FontConfigurationPreload();

  // Returns once the load has ended; at once when it had.
  void waitUntilLoaded();

  // Returns once the load of the preload now alive has ended; at once when there is none or it
  // had ended. Any thread may ask.
  static void waitForLoadUnderWay();

  static void loadInstalledFontConfiguration();

 private:
  std::shared_future<void> loaded_;
  std::thread thread_;
};

}  // namespace vorbel
