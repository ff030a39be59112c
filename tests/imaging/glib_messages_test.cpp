// GLib's messages from inside the codec libraries (GObject warnings and criticals, also those
// logged the structured way) reach Qt's message handler, where the program decides what to show
// (talvenor-cli shows them only when asked to); none is written straight to standard error.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include <vips/vips.h>

#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

#include "imaging.h"
#include "temp_dir.h"

namespace talvenor {
namespace {

QStringList g_messages;

void keepMessage(QtMsgType, const QMessageLogContext&, const QString& text) { g_messages << text; }

// What the code under test wrote to standard error (file descriptor 2).
class StandardErrorCapture {
 public:
  explicit StandardErrorCapture(const QString& file) : m_file(file) {
    std::fflush(stderr);
    m_saved = ::dup(STDERR_FILENO);
    const int fd = ::open(QFile::encodeName(file).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(fd, STDERR_FILENO);
    ::close(fd);
  }
  QByteArray finish() {
    std::fflush(stderr);
    ::dup2(m_saved, STDERR_FILENO);
    ::close(m_saved);
    QFile f(m_file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
  }

 private:
  QString m_file;
  int m_saved = -1;
};

TEST(GLibMessages, GoThroughQtNotToStandardError) {
  ASSERT_TRUE(imaging::initialize("test"));
  test::ScratchDir dir;
  g_messages.clear();
  const QtMessageHandler previous = qInstallMessageHandler(keepMessage);
  StandardErrorCapture capture(dir.file("stderr.txt"));

  // A real GObject warning: a property the object does not have.
  VipsImage* image = vips_image_new();
  g_object_set(image, "no-such-property", 1, nullptr);
  g_object_unref(image);
  g_log("GLib-GObject", G_LOG_LEVEL_CRITICAL, "a critical from %s", "a codec");
  g_log_structured("VIPS", G_LOG_LEVEL_WARNING, "MESSAGE", "a structured %s", "warning");

  const QByteArray written = capture.finish();
  qInstallMessageHandler(previous);
  EXPECT_TRUE(written.isEmpty()) << written.constData();
  ASSERT_EQ(g_messages.size(), 3) << g_messages.join(u'\n').toStdString();
  EXPECT_TRUE(g_messages[0].startsWith("GLib-GObject: ")) << g_messages[0].toStdString();
  EXPECT_TRUE(g_messages[0].contains("no-such-property")) << g_messages[0].toStdString();
  EXPECT_EQ(g_messages[1], "GLib-GObject: a critical from a codec");
  EXPECT_EQ(g_messages[2], "VIPS: a structured warning");
}

}  // namespace
}  // namespace talvenor
