// The clipboard and opening links and folders; the desktop's handlers are stood in for by
// Qt's URL handler hooks, so nothing is launched.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMessageBox>
#include <QTextEdit>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QObject>
#include <QUrl>

#include "Platform/Desktop/Services/DesktopServices.h"
#include "Support/FixtureTree.h"

namespace vorbel {
namespace {

using testing::FixtureTree;

// Receives what Qt would have handed to the desktop.
class Opener : public QObject {
  Q_OBJECT
 public:
  QStringList opened;
 public Q_SLOTS:
  void open(const QUrl& url) { opened << url.toString(); }
};

class DesktopServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* scheme : {"https", "http", "mailto", "file", "ftp", "javascript"}) {
      QDesktopServices::setUrlHandler(scheme, &opener_, "open");
    }
  }
  void TearDown() override {
    for (const char* scheme : {"https", "http", "mailto", "file", "ftp", "javascript"}) {
      QDesktopServices::unsetUrlHandler(scheme);
    }
  }

  Opener opener_;
  QtDesktopServices services_;
};

TEST_F(DesktopServicesTest, OnlyWebMailAndFolderLinksOfTheirOwnKindAreOpened) {
  FixtureTree folder;
  EXPECT_TRUE(services_.openWebLink("https://example.org/releases?v=1.0"));
  EXPECT_TRUE(services_.openMailLink("mailto:support@example.org?subject=Vorbel%20Feedback"));
  EXPECT_TRUE(services_.openFolder(folder.root()));
  EXPECT_FALSE(services_.openWebLink("mailto:support@example.org")) << "a mail link is not a web link";
  EXPECT_FALSE(services_.openWebLink("ftp://example.org/file"));
  EXPECT_FALSE(services_.openWebLink("javascript:alert(1)"));
  EXPECT_FALSE(services_.openWebLink("not a url at all"));
  EXPECT_FALSE(services_.openMailLink("https://example.org"));
  EXPECT_FALSE(services_.openFolder(folder.root() / "missing"));
  EXPECT_FALSE(services_.openFolder("relative/folder"));
  EXPECT_EQ(opener_.opened, (QStringList{"https://example.org/releases?v=1.0",
                                         "mailto:support@example.org?subject=Vorbel Feedback",
                                         QUrl::fromLocalFile(QString::fromStdString(folder.root().string())).toString()}));
}

TEST_F(DesktopServicesTest, CopiedTextIsOnTheClipboard) {
  services_.copyText("Vorbel 1.0 (1)\nReadings:\n  none yet");
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "Vorbel 1.0 (1)\nReadings:\n  none yet");
}

QMessageBox* shownBox() {
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (auto* box = qobject_cast<QMessageBox*>(top); box && box->isVisible()) return box;
  }
  return nullptr;
}

// The shown text informs only: it leaves the app's other windows usable while it is open.
TEST_F(DesktopServicesTest, ShownTextBlocksNoOtherWindow) {
  services_.showCopyableText("Open in a Browser", "No web browser was found.", "https://example.org");
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "a modal box is open";
  QMessageBox* box = shownBox();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->windowModality(), Qt::NonModal);
  box->close();
}

// The text the message points at shows without a further click: a line under the message, a
// longer text in details that are open from the start.
TEST_F(DesktopServicesTest, TheTextShowsAtOnce) {
  services_.showCopyableText("Startup Apps", "It belongs here:", "/home/erin/.config/autostart");
  QMessageBox* line = shownBox();
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->informativeText(), "/home/erin/.config/autostart");
  line->close();
  QCoreApplication::processEvents();

  services_.showCopyableText("Feedback", "Please send the diagnostics below.", "To: a@b\n\nVorbel 1.0");
  QMessageBox* details = shownBox();
  ASSERT_NE(details, nullptr);
  EXPECT_EQ(details->detailedText(), "To: a@b\n\nVorbel 1.0");
  const auto* detailsView = details->findChild<QTextEdit*>();
  ASSERT_NE(detailsView, nullptr);
  EXPECT_TRUE(detailsView->isVisible()) << "the details wait for a click";
  details->close();
}

}  // namespace
}  // namespace vorbel

#include "DesktopServicesTests.moc"
