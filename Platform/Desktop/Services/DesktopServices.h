#pragma once
// The clipboard and opening things in the user's own apps, through Qt's desktop services
// (xdg-open or the portal; never a shell). Only web links, mail links and existing local
// folders are opened: nothing else the app hands over is run or opened.
#include <filesystem>
#include <string>
#include <vector>

namespace vorbel {

class DesktopServices {
 public:
  virtual ~DesktopServices() = default;
  virtual void copyText(const std::string& text) = 0;
  // An http or https address; false when refused or nothing could open it.
  virtual bool openWebLink(const std::string& url) = 0;
  // A "mailto:" link, handed to the user's mail app as a new message; false when no mail app
  // is set up to take it.
  virtual bool openMailLink(const std::string& url) = 0;
  virtual bool openFolder(const std::filesystem::path& folder) = 0;
  // A small window that says `message` and shows `text` for the user to select and copy.
  virtual void showCopyableText(const std::string& title, const std::string& message, const std::string& text) = 0;
};

class QtDesktopServices final : public DesktopServices {
 public:
  void copyText(const std::string& text) override;
  bool openWebLink(const std::string& url) override;
  bool openMailLink(const std::string& url) override;
  bool openFolder(const std::filesystem::path& folder) override;
  void showCopyableText(const std::string& title, const std::string& message, const std::string& text) override;
};

class FakeDesktopServices final : public DesktopServices {
 public:
  std::string clipboard;
  std::vector<std::string> opened;  // links and folders, in order
  bool opens = true;

  void copyText(const std::string& text) override { clipboard = text; }
  bool openWebLink(const std::string& url) override { return record(url); }
  bool openMailLink(const std::string& url) override { return record(url); }
  bool openFolder(const std::filesystem::path& folder) override { return record(folder.string()); }
  struct Shown {
    std::string title, message, text;
  };
  std::vector<Shown> shownTexts;
  void showCopyableText(const std::string& title, const std::string& message, const std::string& text) override {
    shownTexts.push_back({title, message, text});
  }

 private:
  bool record(const std::string& what) {
    opened.push_back(what);
    return opens;
  }
};

}  // namespace vorbel
