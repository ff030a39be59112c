/*
 * Checks how program information is read from data/const.dat and how the open-dialog image filter
 * is built from data/filter.xml. ParseProgramData and ParseImageFilter are tested on text held in
 * memory. LoadProgramData and LoadImageFilter are tested on files in a scratch folder and on the
 * shipped data under GetProgramDir. The loaders return nullopt and a message naming the expected
 * file when it is missing, and DialogNameFilters turns the filter string into dialog entries.
 */
#include "program_data.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include "temp_dir.h"
#include "test_files.h"
#include "utility.h"

using namespace talvenor;

namespace {

TEST(ProgramData, KeysAreSplitAtTheFirstEqualsAndComparedExactly) {
  // The text starts with a UTF-8 byte order mark and mixes \r\n and \n line ends. Neither may stop
  // the first key from being read.
  const TProgramInfo info = ParseProgramData(
      "\xEF\xBB\xBF[Settings]\r\n"
      "AppName=Foo=Bar\r\n"
      "appname=Foo\r\n"
      "AppName =Spaced\r\n"
      "VersionInfo=1.0\r\n"
      "VersionInfo=2.0\r\n"
      "AppfAQUR=https://faq\r\n"
      "AppDownloadFAQUR=https://dl-faq\r\n"
      "AppFeedbackURL=https://feedback\n"
      "AppHelpURL=\n"
      "SupportMail\n"
      "[Other]\n"
      "Unknown=1\n");
  // Only the first '=' splits key from value, so "Foo=Bar" stays whole. "appname" and "AppName "
  // do not match the key exactly and are ignored.
  EXPECT_EQ(info.AppName, "Foo=Bar");
  // For a repeated key, the last line wins.
  EXPECT_EQ(info.VersionInfo, "2.0");
  // FAQUR is filled from the key spelt "AppfAQUR", compared exactly.
  EXPECT_EQ(info.FAQUR, "https://faq");
  EXPECT_EQ(info.DownloadFAQUR, "https://dl-faq");
  EXPECT_EQ(info.FeedbackURL, "https://feedback");
  EXPECT_EQ(info.AppHelpURL, "");
  // A line with nothing after '=', or with no '=' at all, leaves its field empty. Keys that are
  // absent from the text leave their fields empty too.
  EXPECT_EQ(info.SupportMail, "");
  EXPECT_EQ(info.AppPublisher, "");
}

TEST(ProgramData, MissingFileGivesTheMessageAndNoInformation) {
  test::ScratchDir dir;
  QString message;
  EXPECT_FALSE(LoadProgramData(dir.path(), &message).has_value());
  // The message joins its lines with "\n\r" and names data/const.dat under the folder that was
  // passed in.
  EXPECT_EQ(message,
            "Can't load program data.\n\rCheck file \"" + dir.path() + "/data/const.dat\" exists.");

  test::writeBytes(dir.file("data/const.dat"), "AppName=Here\n");
  // Loading also works when the folder is given with a trailing '/'.
  const auto info = LoadProgramData(dir.path() + "/", &message);
  ASSERT_TRUE(info.has_value());
  EXPECT_EQ(info->AppName, "Here");
}

TEST(ProgramData, ShippedFilesLoad) {
  QString message;
  const auto info = LoadProgramData(GetProgramDir(), &message);
  ASSERT_TRUE(info.has_value()) << message.toStdString();
  EXPECT_EQ(info->AppName, "Talvenor");
  EXPECT_FALSE(info->AppPublisherURL.isEmpty());
  EXPECT_FALSE(info->FeedbackURL.isEmpty());

  const auto filter = LoadImageFilter(GetProgramDir(), &message);
  ASSERT_TRUE(filter.has_value()) << message.toStdString();
  EXPECT_TRUE(message.isEmpty());
  // The filter string is a run of "name|patterns|" pairs, so it always ends with '|'.
  EXPECT_TRUE(filter->startsWith("All Supported Files|*.jpg;"));
  EXPECT_TRUE(filter->contains("|JPEG Files|*.jpg;*.jpeg;*.jpe|"));
  EXPECT_TRUE(filter->endsWith("|"));
}

TEST(ImageFilter, EntriesNeedANameAndAnExtensionFirst) {
  // An F entry counts only if it has a Name and its first child element is an Extension with a
  // Value attribute. An empty Value still counts, which gives "C||". A nested Extension is not
  // read, and element names are case-sensitive. For malformed XML, error is set and the text read
  // before the fault is still returned.
  const struct {
    const char* name;
    const char* xml;
    const char* expected;
    bool malformed;
  } cases[] = {
      {"twoEntries",
       R"(<Filters><F Name="JPEG Files"><Extension Value="*.jpg;*.jpeg"/></F>
          <F Name="PNG"><Extension Value="*.png"/></F></Filters>)",
       "JPEG Files|*.jpg;*.jpeg|PNG|*.png|", false},
      {"firstChildNotExtensionSkippedEvenWithALaterOne",
       R"(<r><F Name="A"><Other/><Extension Value="*.a"/></F><F Name="B"><Extension Value="*.b"/></F></r>)",
       "B|*.b|", false},
      {"noNameOrNoValueSkipped",
       R"(<r><F><Extension Value="*.a"/></F><F Name="B"><Extension/></F><F Name="C"><Extension Value=""/></F></r>)",
       "C||", false},
      {"commentsAndTextBeforeTheFirstChild",
       R"(<?xml version="1.0"?><!-- c --><r><F Name="A"><!-- note -->
            text <Extension Value="*.a"><Deep Name="x"><Extension Value="*.no"/></Deep></Extension></F></r>)",
       "A|*.a|", false},
      {"elementNamesAreCaseSensitive", R"(<r><F Name="A"><extension Value="*.a"/></F></r>)", "",
       false},
      {"emptyRoot", "<r/>", "", false},
      {"cutShortKeepsWhatWasRead",
       R"(<r><F Name="A"><Extension Value="*.a"/></F><F Name="B"><Extension Value="*.b"/></F><F Name=)",
       "A|*.a|B|*.b|", true},
      {"notXml", "this is not xml", "", true},
      {"emptyDocument", "", "", true},
      {"mismatchedTags", R"(<r><F Name="A"><Extension Value="*.a"/></G></r>)", "A|*.a|", true},
  };
  for (const auto& c : cases) {
    // error starts non-empty, so a well-formed case proves that the parser clears it.
    QString error = "unset";
    EXPECT_EQ(ParseImageFilter(QByteArray(c.xml), &error).toStdString(), c.expected) << c.name;
    EXPECT_EQ(!error.isEmpty(), c.malformed) << c.name << ": " << error.toStdString();
  }
}

TEST(ImageFilter, LoadingReportsMissingAndDamagedFiles) {
  test::ScratchDir dir;
  QString message;
  EXPECT_FALSE(LoadImageFilter(dir.path(), &message).has_value());
  EXPECT_EQ(message, "Can't load image filter.\n\rCheck file \"" + dir.path() +
                         "/data/filter.xml\" exists.");

  // The file is cut off inside a tag. The entry read before the cut is returned, together with a
  // message naming the file.
  test::writeBytes(dir.file("data/filter.xml"),
                   "<r><F Name=\"A\"><Extension Value=\"*.a\"/></F><F");
  const auto partial = LoadImageFilter(dir.path(), &message);
  ASSERT_TRUE(partial.has_value());
  EXPECT_EQ(*partial, "A|*.a|");
  EXPECT_TRUE(message.contains("filter.xml")) << message.toStdString();

  // Bytes that are not XML give no value at all, only a message.
  test::writeBytes(dir.file("data/filter.xml"), "\xff\xfe garbage");
  EXPECT_FALSE(LoadImageFilter(dir.path(), &message).has_value());
  EXPECT_FALSE(message.isEmpty());
}

TEST(ImageFilter, DialogNameFilters) {
  // Each pair becomes "name (patterns)", with the ';' between patterns replaced by a space.
  EXPECT_EQ(DialogNameFilters("JPEG Files|*.jpg;*.jpeg|All|*.*|"),
            (QStringList{"JPEG Files (*.jpg *.jpeg)", "All (*.*)"}));
  EXPECT_TRUE(DialogNameFilters("").isEmpty());
}

}  // namespace
