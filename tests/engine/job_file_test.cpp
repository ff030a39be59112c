// Reading jobs from JSON.
#include "job_file.h"

#include <gtest/gtest.h>

namespace talvenor {
namespace {

// One job touches most records at once. The base folder "/jobs" is joined to relative paths
// (DesFolder, SrcFiles, DesFiles, rotate file names), while "/abs/b.jpg" is kept as given. Enum
// fields are read from their names, and nested records land in the optional and variant members
// checked below.
TEST(JobFile, ReadsTheRecordsByTheirFieldNames) {
  // Numbers may carry a fraction where the field is a float (Height 600.5), and large integers
  // read whole: Background 16777215 is 0xFFFFFF, checked below. An explicit null, as for IwmInfo,
  // leaves the record unset, just as leaving the key out does.
  const QByteArray json = R"({
    "Format": "ifIco", "DesFolder": "out", "EdtName": "x",
    "SrcFiles": ["a.png", "/abs/b.jpg"], "DesFiles": ["out/a.ico", "skip"],
    "PFormatInfo": {"AutoSizes": true, "SizeMask": 16},
    "PSizeInfo": {"ResizeType": "rtBySize", "PInfo": {"Width": 800, "Height": 600.5, "Rule": 2,
                  "Background": 16777215}, "Width": 10},
    "PRotate": {"InfoList": [{"FileName": "a.png", "Rotate": 90}]},
    "PWMInfo": {"TwmInfo": {"TextInfo": {"FontStyle": 3, "FontAlign": "saCenter",
                                         "WarterMarkList": [["one", "two"], []]},
                            "Shadow": {"Blur": 2.5}, "Align": {"ModeIdx": "amButtomRight"},
                            "Mode": "wmTile"},
                "IwmInfo": null},
    "PCrop": {"PCropAuto": {"ScaleWidth": 4, "ScaleHeight": 3, "Orientation": "coVertical"}},
    "PBorder": {"ApplyBorder": true, "Left": 5},
    "Answers": {"SameName": "Overwrite", "SizeExceeded": "Cancel"},
    "CancelAfter": 3
  })";
  JobFile job;
  QString error;
  ASSERT_TRUE(ParseJob(json, "/jobs", job, error)) << error.toStdString();
  const TConvertInfo& info = job.Job;
  EXPECT_EQ(info.Format, ifIco);
  EXPECT_EQ(info.DesFolder, "/jobs/out");
  EXPECT_EQ(info.SrcFiles, QStringList({"/jobs/a.png", "/abs/b.jpg"}));
  // The relative "out/a.ico" gets the base folder, but the "skip" entry is left exactly as
  // written.
  EXPECT_EQ(info.DesFiles, QStringList({"/jobs/out/a.ico", "skip"}));
  EXPECT_EQ(info.ImageCount, 2) << "defaults to the number of sources";
  // The Format ifIco selects TIcoInfo as the alternative that PFormatInfo is read into. The ASSERT
  // guards the std::get calls below, which would throw on another alternative.
  ASSERT_TRUE(std::holds_alternative<TIcoInfo>(info.PFormatInfo));
  EXPECT_TRUE(std::get<TIcoInfo>(info.PFormatInfo).AutoSizes);
  EXPECT_EQ(std::get<TIcoInfo>(info.PFormatInfo).SizeMask, 16);
  // bySize() is dereferenced on the next lines, so both the optional and the by-size record must
  // be present before going on.
  ASSERT_TRUE(info.PSizeInfo && info.PSizeInfo->bySize());
  EXPECT_FLOAT_EQ(info.PSizeInfo->bySize()->Height, 600.5f);
  EXPECT_EQ(info.PSizeInfo->bySize()->Rule, 2);
  EXPECT_EQ(info.PSizeInfo->bySize()->Background, 0xFFFFFFu);
  EXPECT_EQ(info.PSizeInfo->Width, 10);
  ASSERT_EQ(info.PRotate->InfoList.size(), 1u);
  // The rotate entry's "a.png" gets the same base folder as the sources, so it equals SrcFiles[0],
  // "/jobs/a.png".
  EXPECT_EQ(info.PRotate->InfoList[0].FileName, info.SrcFiles[0]);
  const TTextWatermarkInfo& text = *info.PWMInfo->TwmInfo;
  // FontStyle 3 reads as a bit set: the bold and italic flags together.
  EXPECT_EQ(text.TextInfo.FontStyle, FontStyleBold | FontStyleItalic);
  EXPECT_EQ(text.TextInfo.FontAlign, saCenter);
  ASSERT_EQ(text.TextInfo.WarterMarkList.size(), 2u);
  // The list keeps its nesting, one string list per entry; the second entry, an empty array, still
  // counts.
  EXPECT_EQ(text.TextInfo.WarterMarkList[0], QStringList({"one", "two"}));
  EXPECT_FLOAT_EQ(text.Shadow->Blur, 2.5f);
  EXPECT_EQ(text.Align.ModeIdx, amButtomRight);
  EXPECT_EQ(text.Mode, wmTile);
  EXPECT_FALSE(info.PWMInfo->IwmInfo);
  EXPECT_EQ(info.PCrop->PCropAuto->Orientation, coVertical);
  // Only PCropAuto was given, so the manual crop stays empty.
  EXPECT_FALSE(info.PCrop->PCropManual);
  EXPECT_EQ(info.PBorder->Left, 5);
  EXPECT_FALSE(info.PCorrect);
  // SameName has its own field on JobFile, while other answers such as SizeExceeded go into the
  // Answers map keyed by MessageId.
  EXPECT_EQ(job.SameNameAnswer, mrOverwrite);
  EXPECT_EQ(job.Answers.at(MessageId::SizeExceeded), mrCancel);
  EXPECT_EQ(job.CancelAfter, 3);
}

// Leaving StripMetadata out keeps the optional empty; the names "gps" and "all" read as mdsGps and
// mdsAll.
TEST(JobFile, MetadataStripIsOptional) {
  JobFile job;
  QString error;
  ASSERT_TRUE(ParseJob(R"({"Format": "ifJpg"})", {}, job, error)) << error.toStdString();
  EXPECT_FALSE(job.Job.StripMetadata) << "absent: the format record alone decides";
  // The same job object is reused for both parses, so each check shows the value the latest parse
  // stored.
  for (const auto& [text, value] : {std::pair{"gps", mdsGps}, std::pair{"all", mdsAll}}) {
    ASSERT_TRUE(ParseJob(QByteArray(R"({"StripMetadata": ")") + text + R"("})", {}, job, error))
        << error.toStdString();
    EXPECT_EQ(job.Job.StripMetadata, value);
  }
}

// A numeric ResizeType of 255 reads as rtNone with no PInfo alternative, and an explicit null
// empties PCorrect. An ImageCount that is given wins over the source count: here there are zero
// sources against 7.
TEST(JobFile, ResizeTypeNoneAndNils) {
  JobFile job;
  QString error;
  ASSERT_TRUE(ParseJob(R"({"PSizeInfo": {"ResizeType": 255}, "PCorrect": null, "ImageCount": 7})",
                       {}, job, error))
      << error.toStdString();
  EXPECT_EQ(job.Job.PSizeInfo->ResizeType, rtNone);
  EXPECT_TRUE(std::holds_alternative<std::monostate>(job.Job.PSizeInfo->PInfo));
  EXPECT_FALSE(job.Job.PCorrect);
  EXPECT_EQ(job.Job.ImageCount, 7);
  EXPECT_TRUE(std::holds_alternative<std::monostate>(job.Job.PFormatInfo));
}

// The PCrop case also holds an array of objects under SrcFiles and an unknown key x, yet the
// duplicate is what is reported. The key "a", once in each of two separate objects, is no
// duplicate.
TEST(JobFile, MalformedJobsNameTheKeyAndTheProblem) {
  struct Case {
    const char* json;
    const char* error;
  };
  // Every message starts with the key's path, with dots between record levels and [i] for array
  // items, then names the problem. Integer fields refuse fractions (Percent 12.5) and text. A key
  // known only to another format's record, such as Quality under ifPng, is an unknown key. Format
  // takes names only, while ResizeType takes the number 255 but refuses 3.
  const Case cases[] = {
      {R"({"Format": "ifPnx"})", "Format: unknown value \"ifPnx\""},
      {R"({"Format": 2})", "Format: expected one of ifJpg"},
      {R"({"SrcFiles": "a.png"})", "SrcFiles: expected an array of strings, got a string"},
      {R"({"SrcFiles": ["a.png", 3]})", "SrcFiles[1]: expected a string, got a number"},
      {R"({"InOneDoc": "yes"})", "InOneDoc: expected true or false, got a string"},
      {R"({"PSizeInfo": {"ResizeType": "rtBySize", "PInfo": {"Rule": "x"}}})",
       "PSizeInfo.PInfo.Rule: expected an integer, got a string"},
      {R"({"PSizeInfo": {"ResizeType": 3}})", "PSizeInfo.ResizeType: expected rtBySize"},
      {R"({"PSizeInfo": {"ResizeType": "rtByPercent", "PInfo": {"Percent": 12.5}}})",
       "PSizeInfo.PInfo.Percent: expected an integer"},
      {R"({"PFormatInfo": {"SizeMask": 300}, "Format": "ifIco"})",
       "PFormatInfo.SizeMask: expected an integer from 0 to 255"},
      {R"({"PFormatInfo": {"Quality": 80}, "Format": "ifPng"})",
       "PFormatInfo.Quality: unknown key"},
      {R"({"PRotate": {"InfoList": [{"FileName": "a", "Rotate": "90"}]}})",
       "PRotate.InfoList[0].Rotate: expected a number"},
      {R"({"PWMInfo": {"TwmInfo": {"Mode": "wmTiled"}}})", "PWMInfo.TwmInfo.Mode: unknown value"},
      {R"({"Answers": {"SameName": "Yes"}})", "Answers.SameName: unknown value \"Yes\""},
      {R"({"Formt": "ifJpg"})", "Formt: unknown key"},
      {R"({"CancelAfter": -1})", "CancelAfter: must not be negative"},
      {R"({"StripMetadata": "gpss"})", "StripMetadata: unknown value \"gpss\""},
      {R"([1, 2])", "the job must be a JSON object"},
      {R"({"Format": )", "not valid JSON"},
      // A key given twice is an error, not a silent choice of the last one.
      {R"({"Format": "ifJpg", "Format": "ifPng"})", "Format: given twice"},
      {R"({"PBorder": {"Left": 1, "Top": 2, "Left": 3}})", "PBorder.Left: given twice"},
      {R"({"SrcFiles": [{"a": 1}, {"a": 2}], "PCrop": {"x": {"y": 1, "y": 2}}})",
       "PCrop.x.y: given twice"},
      // A NUL would cut the path short in every file function.
      {"{\"SrcFiles\": [\"a.png\"], \"DesFiles\": [\"b\\u0000.png\"]}",
       "DesFiles: a path holds a NUL character"},
  };
  // Each case gets a fresh job and error. The check is a prefix match, so a message may go on past
  // the part given here.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    JobFile job;
    QString error;
    EXPECT_FALSE(ParseJob(c.json, {}, job, error));
    EXPECT_TRUE(error.startsWith(QString::fromUtf8(c.error))) << error.toStdString();
  }
}

// Numbers no setting needs, which the engine could only turn into an overflow or a huge
// allocation, are refused where the job is read; the largest accepted values still read.
TEST(JobFile, HugeSizesAndGapsAreRefused) {
  struct Case {
    const char* json;
    const char* error;  // empty: accepted
  };
  // Ranges are inclusive: Gap 1000 reads and -1 does not. The message prints the number as read,
  // so 3e9 appears as 3000000000 and 1e30 as 1e+30. Widths and page sizes allow up to 1000000,
  // where gaps, blur and edge thickness stop at 1000.
  const Case cases[] = {
      {R"({"PWMInfo": {"TwmInfo": {"Mode": "wmTile", "Gap": 2147483647}}})",
       "PWMInfo.TwmInfo.Gap: 2147483647 is out of range (0 to 1000)"},
      {R"({"PWMInfo": {"IwmInfo": {"Gap": -1}}})",
       "PWMInfo.IwmInfo.Gap: -1 is out of range (0 to 1000)"},
      {R"({"PWMInfo": {"IwmInfo": {"Gap": 1000, "Scale": 1000, "rotate": -720}}})", ""},
      {R"({"PWMInfo": {"TwmInfo": {"Scale": 1e30}}})", "PWMInfo.TwmInfo.Scale: 1e+30 is out of"},
      {R"({"PWMInfo": {"TwmInfo": {"TextInfo": {"EdgeThickness": 100000}}}})",
       "PWMInfo.TwmInfo.TextInfo.EdgeThickness: 100000 is out of range (0 to 1000)"},
      {R"({"PWMInfo": {"TwmInfo": {"Shadow": {"Blur": 2000000000}}}})",
       "PWMInfo.TwmInfo.Shadow.Blur: 2000000000 is out of range"},
      {R"({"PWMInfo": {"TwmInfo": {"Align": {"OffsetX": -2147483648}}}})",
       "PWMInfo.TwmInfo.Align.OffsetX: -2147483648 is out of range"},
      // Borders of any size reach the engine, whose output-size check refuses them.
      {R"({"PBorder": {"Left": 2147483647, "BorderMethod": 1}})", ""},
      {R"({"PSizeInfo": {"ResizeType": "rtBySize", "PInfo": {"Width": 3e9}}})",
       "PSizeInfo.PInfo.Width: 3000000000 is out of range (0 to 1000000)"},
      {R"({"PSizeInfo": {"ResizeType": "rtBySize", "PInfo": {"Resolution": 2147483647}}})",
       "PSizeInfo.PInfo.Resolution: 2147483647 is out of range"},
      {R"({"PCorrect": {"Blur": 100000}})", "PCorrect.Blur: 100000 is out of range (0 to 1000)"},
      {R"({"PCrop": {"PCropAuto": {"ScaleWidth": 2000000000}}})",
       "PCrop.PCropAuto.ScaleWidth: 2000000000 is out of range"},
      {R"({"Format": "ifPdf", "PFormatInfo": {"PageW": 100000000}})",
       "PFormatInfo.PageW: 100000000 is out of range (0 to 1000000)"},
      {R"({"Format": "ifJpg", "PFormatInfo": {"Dpi": 2147483647}})",
       "PFormatInfo.Dpi: 2147483647 is out of range"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    JobFile job;
    QString error;
    const bool read = ParseJob(c.json, {}, job, error);
    // *c.error tests for the empty string; such a case only has to read, and continue skips the
    // message check.
    if (*c.error == '\0') {
      EXPECT_TRUE(read) << error.toStdString();
      continue;
    }
    EXPECT_FALSE(read);
    EXPECT_TRUE(error.startsWith(QString::fromUtf8(c.error))) << error.toStdString();
  }
}

// A text of 1001 lines is refused for the watermark as a whole and reported under PWMInfo with the
// line count, while a two-line text reads.
TEST(JobFile, WatermarkTextsBeyondWhatAPictureHoldsAreRefused) {
  QByteArray lines;
  // Joins 1001 quoted "line" items with commas; the first item gets no leading separator.
  for (int i = 0; i < 1001; ++i) lines += (i ? ", " : "") + QByteArray("\"line\"");
  JobFile job;
  QString error;
  EXPECT_FALSE(ParseJob(R"({"PWMInfo": {"TwmInfo": {"TextInfo": {"Text": [)" + lines + "]}}}}", {},
                        job, error));
  EXPECT_TRUE(error.startsWith("PWMInfo: the watermark text is too long: 1001 lines"))
      << error.toStdString();
  EXPECT_TRUE(ParseJob(R"({"PWMInfo": {"TwmInfo": {"TextInfo": {"Text": ["one", "two"]}}}})", {},
                       job, error))
      << error.toStdString();
}

}  // namespace
}  // namespace talvenor
