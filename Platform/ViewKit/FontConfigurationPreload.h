#pragma once
// Loads the installed fonts' configuration on a thread of its own while the program starts up.
// The first text drawn with one of the kit's own font files needs it too (Qt asks it how to
// hint and smooth the glyphs), and loaded there it would hold up the first picture by the parse
// of every configuration file the system has. Made once, before the application object.
#include <functional>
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

  // Returns once the load has ended; at once when it had. Called before the first text is drawn,
  // so that the drawing does not load the same configuration a second time beside it.
  void waitUntilLoaded();

  static void loadInstalledFontConfiguration();

 private:
  std::thread thread_;
};

}  // namespace vorbel
