/*
 * Tests the profile XML format through ProfileToXml and ProfileFromXml, and the check on profile
 * names. Written profiles must read back equal and stay well-formed whatever text they hold,
 * missing fields keep their defaults, and each malformed or out-of-range input yields no profile
 * and a non-empty error, which for range checks starts by naming the field and its element.
 */
#include "profile_file.h"

#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include "profile_fixtures.h"

namespace talvenor {
namespace {

// Each fixture variant must read back equal to what was written; the XML is printed on failure so
// the differing element can be seen.
TEST(ProfileFile, EveryVariantSurvivesWriteAndRead) {
  for (const test::ProfileCase& c : test::profileVariants()) {
    SCOPED_TRACE(c.label);
    const QByteArray xml = ProfileToXml(c.profile);
    QString error;
    const std::optional<TProfile> back = ProfileFromXml(xml, &error);
    ASSERT_TRUE(back.has_value()) << error.toStdString() << "\n" << xml.toStdString();
    EXPECT_TRUE(*back == c.profile) << xml.toStdString();
  }
}

// The same awkward text goes into the name, the description and the rename pattern, and each must
// come back exactly.
TEST(ProfileFile, AwkwardTextsStayWellFormedAndExact) {
  for (const QString& text : test::awkwardTexts()) {
    SCOPED_TRACE(text.toStdString());
    TProfile p = InitProfile();
    p.Name = text;
    p.Description = text;
    p.RenamePointer = TRenameInfo{0, text, false};
    const QByteArray xml = ProfileToXml(p);

    // Any XML reader must accept the file, not only ours.
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) reader.readNext();
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();

    const std::optional<TProfile> back = ProfileFromXml(xml);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->Name, text);
    EXPECT_EQ(back->Description, text);
    EXPECT_EQ(back->RenamePointer->Wild, text);
  }
}

// Only the root, the JPEG quality and the percent are given; every other field of those records
// takes its default, and panels with no element stay empty.
TEST(ProfileFile, AbsentFieldsKeepDefaults) {
  const std::optional<TProfile> p = ProfileFromXml(
      "<TalvenorProfile version=\"1\"><FormatInfo kind=\"jpeg\" Quality=\"60\"/>"
      "<Size ResizeType=\"1\"><ByPercent Percent=\"50\"/></Size></TalvenorProfile>");
  ASSERT_TRUE(p.has_value());
  EXPECT_EQ(p->Format, ifJpg);
  TJpegInfo jpeg;
  jpeg.Quality = 60;
  EXPECT_TRUE(p->FormatPointer == TProfileFormatInfo(jpeg));
  ASSERT_TRUE(p->SizePointer.has_value());
  ASSERT_NE(p->SizePointer->byPercent(), nullptr);
  EXPECT_EQ(p->SizePointer->byPercent()->Percent, 50);
  EXPECT_EQ(p->SizePointer->byPercent()->Filter, 0);
  EXPECT_FALSE(p->WatermarkPointer || p->CorrectionPointer || p->RenamePointer ||
               p->BorderPointer || p->CropPointer);
}

// Each case must both return no profile and fill the error. The entity case's &c; expands to only
// 800 characters (10 x 10 x 8), so its refusal cannot rest on size; the deep case nests 100
// unknown elements inside the root.
TEST(ProfileFile, RejectsWhatIsNotAProfile) {
  const QByteArray valid = ProfileToXml(test::fullProfile());
  QByteArray binary;
  for (int i = 0; i < 512; ++i) binary.append(static_cast<char>((i * 37) & 0xFF));
  const QByteArray laughs =
      "<?xml version=\"1.0\"?><!DOCTYPE TalvenorProfile [<!ENTITY a \"aaaaaaaaaa\">"
      "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;\">]>"
      "<TalvenorProfile version=\"1\"><Name>&c;</Name></TalvenorProfile>";
  QByteArray deep = "<TalvenorProfile version=\"1\">";
  for (int i = 0; i < 100; ++i) deep += "<x>";
  for (int i = 0; i < 100; ++i) deep += "</x>";
  deep += "</TalvenorProfile>";

  const struct {
    const char* label;
    QByteArray xml;
  } cases[] = {
      {"empty", QByteArray()},
      {"truncated", valid.left(valid.size() / 2)},
      {"binary", binary},
      {"other root", "<Preset version=\"1\"/>"},
      {"no version", "<TalvenorProfile/>"},
      {"future version", "<TalvenorProfile version=\"2\"/>"},
      {"format out of range", "<TalvenorProfile version=\"1\" format=\"10\"/>"},
      {"bad number",
       "<TalvenorProfile version=\"1\"><FormatInfo kind=\"jpeg\" Quality=\"7x\"/>"
       "</TalvenorProfile>"},
      {"int overflow",
       "<TalvenorProfile version=\"1\"><Correction Contrast=\"4294967296\"/>"
       "</TalvenorProfile>"},
      {"bad bool", "<TalvenorProfile version=\"1\"><Border Mode=\"yes\"/></TalvenorProfile>"},
      {"resize type", "<TalvenorProfile version=\"1\"><Size ResizeType=\"7\"/></TalvenorProfile>"},
      {"align mode",
       "<TalvenorProfile version=\"1\"><Watermark><Image><Align ModeIdx=\"9\"/>"
       "</Image></Watermark></TalvenorProfile>"},
      {"unknown format",
       "<TalvenorProfile version=\"1\"><FormatInfo kind=\"webp\"/>"
       "</TalvenorProfile>"},
      {"bad encoding",
       "<TalvenorProfile version=\"1\"><Name enc=\"utf16\">@@@</Name>"
       "</TalvenorProfile>"},
      {"odd encoding",
       "<TalvenorProfile version=\"1\"><Name enc=\"utf16\">QUJD</Name>"
       "</TalvenorProfile>"},
      {"entities", laughs},
      {"too deep", deep},
      {"two roots", "<TalvenorProfile version=\"1\"/><TalvenorProfile version=\"1\"/>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    QString error;
    EXPECT_FALSE(ProfileFromXml(c.xml, &error).has_value());
    EXPECT_FALSE(error.isEmpty());
  }
}

// The same numbers a job may not hold are refused in a profile, naming the field; the panels'
// own values and the largest accepted ones still read.
TEST(ProfileFile, HugeSizesAndGapsAreRefused) {
  // Wraps a fragment in a version 1 root.
  const auto wrap = [](const char* body) {
    return QByteArray("<TalvenorProfile version=\"1\">") + body + "</TalvenorProfile>";
  };
  // Limits are per field: a Gap of 2147483647 is refused in a text watermark while the same number
  // reads as a border's Right, and 1000 for Gap and Scale is accepted, so that bound is inclusive.
  const struct {
    const char* body;
    const char* error;  // empty: accepted
  } cases[] = {
      {"<Watermark><Text Mode=\"1\" Gap=\"2147483647\"/></Watermark>",
       "bad value of Gap in <Text>: 2147483647 is out of range (0 to 1000)"},
      {"<Watermark><Image Scale=\"inf\"/></Watermark>",
       "bad value of Scale in <Image>: inf is not a finite number"},
      {"<Watermark><Image Scale=\"nan\"/></Watermark>", "bad value of Scale in <Image>"},
      {"<Watermark><Image Gap=\"1000\" Scale=\"1000\"/></Watermark>", ""},
      {"<Border Left=\"100\" Right=\"2147483647\"/>", ""},
      {"<Size ResizeType=\"0\"><BySize Width=\"1e20\"/></Size>", "bad value of Width in <BySize>"},
      {"<Correction Blur=\"1001\"/>", "bad value of Blur in <Correction>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    QString error;
    const std::optional<TProfile> p = ProfileFromXml(wrap(c.body), &error);
    // An empty expected error marks a case that must read; refused cases compare only the start of
    // the error, so detail after it may vary.
    if (*c.error == '\0') {
      EXPECT_TRUE(p.has_value()) << error.toStdString();
      continue;
    }
    EXPECT_FALSE(p.has_value());
    EXPECT_TRUE(error.startsWith(QString::fromUtf8(c.error))) << error.toStdString();
  }
}

// Path separators of either kind, NUL, tab, newline, "." and ".." and a lone low surrogate are
// refused; other leading dots pass. Length counts UTF-8 bytes: 251 ASCII letters pass and 252
// fail, and 125 two-byte ü pass at 250 bytes while 126 fail at 252.
TEST(ProfileFile, ProfileNames) {
  const struct {
    QString name;
    bool valid;
  } cases[] = {
      {QStringLiteral("Web"), true},
      {QString::fromUtf8("a b ü"), true},
      {QStringLiteral("..x"), true},
      {QStringLiteral(".hidden"), true},
      {QStringLiteral("con:colon"), true},
      {QString(), false},
      {QStringLiteral("."), false},
      {QStringLiteral(".."), false},
      {QStringLiteral("../x"), false},
      {QStringLiteral("a/b"), false},
      {QStringLiteral("/etc/passwd"), false},
      {QStringLiteral("..\\x"), false},
      {QStringLiteral("nul") + QChar(0) + QStringLiteral("x"), false},
      {QStringLiteral("tab\tname"), false},
      {QStringLiteral("line\nbreak"), false},
      {QString(QChar(0xDC00)), false},
      {QString(251, QLatin1Char('n')), true},
      {QString(252, QLatin1Char('n')), false},
      {QString(125, QChar(0x00FC)), true},   // 250 bytes in UTF-8
      {QString(126, QChar(0x00FC)), false},  // 252 bytes + ".xml"
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name.toStdString());
    EXPECT_EQ(IsValidProfileName(c.name), c.valid);
  }
}

}  // namespace
}  // namespace talvenor
