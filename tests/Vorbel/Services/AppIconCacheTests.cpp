/*
 * Checks how seldom the icon cache goes back to the desktop. A fake workspace counts each kind of
 * question and draws plain coloured squares, so a test can tell from the counters what was
 * remembered and from the colour where an image came from. An app is looked up by its identifier
 * first, and the process is asked only when no installed app is found.
 */
#include <gtest/gtest.h>

#include <map>

#include "Vorbel/Services/AppIconCache.h"

namespace vorbel {
namespace {

class CountingWorkspace final : public AppIconWorkspace {
 public:
  std::map<std::string, std::filesystem::path> entries;  // installed apps
  std::map<int, QColor> processes;                        // running processes with an icon
  int appLookups = 0, iconReads = 0, processReads = 0;

  std::optional<std::filesystem::path> installedApp(const std::string& appID) override {
    // Counted before the search, so lookups that find nothing show up as well.
    ++appLookups;
    auto found = entries.find(appID);
    if (found == entries.end()) return std::nullopt;
    return found->second;
  }
  QImage iconForApp(const std::filesystem::path&) override {
    ++iconReads;
    return filled(Qt::green);
  }
  QImage iconForProcess(int pid) override {
    ++processReads;
    auto found = processes.find(pid);
    // A null image is how a process without an icon answers.
    return found == processes.end() ? QImage() : filled(found->second);
  }

 private:
  static QImage filled(QColor colour) {
    QImage image(8, 8, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
  }
};

TEST(AppIconCacheTest, AnInstalledAppIsLookedUpOnceAndSharesOneImage) {
  CountingWorkspace workspace;
  workspace.entries["org.gnome.Nautilus"] = "/usr/share/applications/org.gnome.Nautilus.desktop";
  AppIconCache cache(workspace);
  AppIcon first = cache.icon("org.gnome.Nautilus", 10);
  AppIcon second = cache.icon("org.gnome.Nautilus", 20);
  ASSERT_TRUE(first);
  // The pointers are equal, so the image is shared, not merely alike, although the process ids
  // differ.
  EXPECT_EQ(first.get(), second.get());
  EXPECT_EQ(workspace.appLookups, 1);
  EXPECT_EQ(workspace.iconReads, 1);
  EXPECT_EQ(workspace.processReads, 0);
}

TEST(AppIconCacheTest, AToolWithoutAnAppIsAskedByProcessOnlyWhenItsProcessChanges) {
  CountingWorkspace workspace;
  workspace.processes[200] = Qt::red;
  AppIconCache cache(workspace);
  EXPECT_FALSE(cache.icon("ollama", 100));  // a process without an icon is remembered too
  EXPECT_FALSE(cache.icon("ollama", 100));
  AppIcon later = cache.icon("ollama", 200);
  ASSERT_TRUE(later);
  EXPECT_EQ(later->pixelColor(0, 0), QColor(Qt::red));
  EXPECT_EQ(cache.icon("ollama", 200).get(), later.get());
  // Four calls, two reads: one for process 100, one for process 200.
  EXPECT_EQ(workspace.processReads, 2);
  // The failed lookup is remembered too and not repeated for the new process.
  EXPECT_EQ(workspace.appLookups, 1);
}

TEST(AppIconCacheTest, NoIdentifierGivesNoIcon) {
  CountingWorkspace workspace;
  AppIconCache cache(workspace);
  EXPECT_FALSE(cache.icon(std::nullopt, 5));
  // Without an identifier even the given process is not asked.
  EXPECT_EQ(workspace.appLookups + workspace.processReads, 0);
}

}  // namespace
}  // namespace vorbel
