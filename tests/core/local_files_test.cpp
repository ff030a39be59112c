#include "local_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDir>

#include <gtest/gtest.h>

#include "temp_dir.h"

using namespace talvenor;

namespace {

struct NameCase {
  const char* name;
  QByteArray bytes;
  const char* printed;  // PrintableFileName of the decoded text, as UTF-8
};

// Byte strings a file system may hold: valid UTF-8 decodes as Qt decodes it, every other byte is
// kept and comes back unchanged.
const NameCase kNames[] = {
    {"ascii", "photo 1.png", "photo 1.png"},
    {"utf8Accent", "caf\xc3\xa9.png", "caf\xc3\xa9.png"},
    {"utf8Astral", "\xf0\x9f\x93\xb7.jpg", "\xf0\x9f\x93\xb7.jpg"},
    {"latin1Byte", "caf\xe9.png", "caf\\xe9.png"},
    {"loneContinuation", "a\x80z", "a\\x80z"},
    {"highBytes", "\xfe\xff", "\\xfe\\xff"},
    {"truncatedSequence", "x\xe2\x82", "x\\xe2\\x82"},
    {"overlongSlash", "\xc0\xaf", "\\xc0\\xaf"},
    {"encodedSurrogate", "\xed\xb2\x80", "\\xed\\xb2\\x80"},
    {"pastLastCodePoint", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
    // A kept byte right after a character made of a surrogate pair whose second half looks like
    // a kept byte (U+1F480 is D83D DC80).
    {"pairThenByte", "\xf0\x9f\x92\x80\x80", "\xf0\x9f\x92\x80\\x80"},
    {"validThenInvalid", "\xc3\xa9\xe9", "\xc3\xa9\\xe9"},
};

class FileNameBytes : public ::testing::TestWithParam<NameCase> {};

TEST_P(FileNameBytes, DecodeKeepsEveryByte) {
  const NameCase& c = GetParam();
  const QString text = DecodeFileName(c.bytes);
  EXPECT_EQ(EncodeFileName(text), c.bytes);
  EXPECT_EQ(PrintableFileName(text), QString::fromUtf8(c.printed));
  const bool valid = QString::fromUtf8(c.bytes).toUtf8() == c.bytes;
  EXPECT_EQ(HoldsRawBytes(text), !valid);
  if (valid) {
    EXPECT_EQ(text, QString::fromUtf8(c.bytes));
    EXPECT_EQ(text, QFile::decodeName(c.bytes));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, FileNameBytes, ::testing::ValuesIn(kNames),
                         [](const auto& info) { return std::string(info.param.name); });

// A file made with a byte name (as another program would make it), removed by its bytes.
class ByteNamedFile {
 public:
  ByteNamedFile(const QString& folder, const QByteArray& name, const QByteArray& contents)
      : m_path(QFile::encodeName(folder) + '/' + name) {
    const int fd = ::open(m_path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(::write(fd, contents.constData(), size_t(contents.size())), contents.size());
    ::close(fd);
  }
  ~ByteNamedFile() { ::unlink(m_path.constData()); }
  QString path() const { return DecodeFileName(m_path); }

 private:
  QByteArray m_path;
};

TEST(LocalFiles, AByteNameIsListedFoundAndOpened) {
  test::ScratchDir dir;
  const ByteNamedFile latin(dir.path(), "caf\xe9.png", "latin");
  const ByteNamedFile plain(dir.path(), "b.png", "plain");
  ASSERT_TRUE(QDir(dir.path()).mkdir("sub"));

  // Qt leaves the name out of its listing; ours keeps it, sorted with the others.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList("b.png"));
  const QStringList files = FolderEntryNames(dir.path(), FolderEntries::Files);
  ASSERT_EQ(files.size(), 2);
  EXPECT_EQ(files[0], "b.png");
  EXPECT_EQ(EncodeFileName(files[1]), QByteArray("caf\xe9.png"));
  EXPECT_EQ(FolderEntryNames(dir.path(), FolderEntries::Folders), QStringList("sub"));

  const QString path = dir.path() + u'/' + files[1];
  EXPECT_EQ(path, latin.path());
  const FileStatus status = StatPath(path);
  EXPECT_TRUE(status.Exists);
  EXPECT_TRUE(status.IsFile);
  EXPECT_EQ(status.Size, 5);
  EXPECT_TRUE(status.Modified.isValid());
  EXPECT_TRUE(PathExists(path));
  EXPECT_FALSE(IsFolderPath(path));
  EXPECT_EQ(CanonicalFilePath(path), CanonicalFilePath(dir.path()) + u'/' + files[1]);
  QFile file;
  ASSERT_TRUE(OpenFile(file, path, QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), QByteArray("latin"));

  // The same name made with a replacement character names no file.
  const QString lossy = QFile::decodeName(QFile::encodeName(dir.path()) + "/caf\xe9.png");
  EXPECT_FALSE(PathExists(lossy));
  QString why;
  EXPECT_FALSE(OpenFile(file, lossy, QIODevice::ReadOnly, &why));
  EXPECT_FALSE(why.isEmpty());
  // A folder is refused as QFile refuses it.
  QFile folder;
  EXPECT_FALSE(OpenFile(folder, dir.path(), QIODevice::ReadOnly, &why));
}

TEST(LocalFiles, WritingCreatingAndRemovingByteNames) {
  test::ScratchDir dir;
  const QString folder = dir.path() + u'/' + DecodeFileName("d\xe9");
  ASSERT_TRUE(MakeFolder(folder));
  EXPECT_TRUE(IsFolderPath(folder));
  const QString name = folder + u'/' + DecodeFileName("\xff.txt");
  QFile file;
  ASSERT_TRUE(OpenFile(file, name, QIODevice::WriteOnly | QIODevice::NewOnly));
  file.write("abc");
  file.close();
  EXPECT_FALSE(OpenFile(file, name, QIODevice::WriteOnly | QIODevice::NewOnly));
  EXPECT_EQ(StatPath(name).Size, 3);
  EXPECT_TRUE(IsWritablePath(name));
  EXPECT_TRUE(RemoveFile(name));
  EXPECT_FALSE(PathExists(name));
  EXPECT_EQ(::rmdir(EncodeFileName(folder).constData()), 0);
}

TEST(LocalFiles, AbsolutePathsAsQtMakesThem) {
  for (const QString& path : {QStringLiteral("a/./b//c.png"), QStringLiteral("../x.png"),
                              QStringLiteral("/tmp//y/../z/"), QStringLiteral("/")})
    EXPECT_EQ(AbsoluteFilePath(path), QFileInfo(path).absoluteFilePath()) << path.toStdString();
  const QString raw = DecodeFileName("in/./caf\xe9.png");
  EXPECT_EQ(EncodeFileName(AbsoluteFilePath(raw)),
            QFile::encodeName(QDir::currentPath()) + "/in/caf\xe9.png");
}

}  // namespace
