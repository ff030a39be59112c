// Sample profiles for the profile tests: one with every record set to values that differ from
// the defaults (texts with characters XML cannot carry literally), and a table of variants that
// together visit every format record and every optional branch.
#pragma once

#include <string>
#include <vector>

#include <QString>
#include <QStringList>

#include "profile_records.h"

namespace talvenor::test {

// Texts a user can type or paste that a careless writer would lose or mangle.
inline QStringList awkwardTexts() {
  // The null QChar, the control characters, the lone high surrogate 0xD800 and U+FFFF cannot
  // appear literally in XML. Each writer therefore has to encode them so that they read back
  // equal. The list also covers surrounding spaces, CR LF pairs and characters outside the BMP,
  // and ends with an empty QString.
  return {QStringLiteral("plain"),
          QStringLiteral("  leading and trailing  "),
          QStringLiteral("<tag> & \"quotes\" 'apos' ]]> &amp;"),
          QStringLiteral("tab\there\nnew line"),
          QStringLiteral("carriage\r\nreturn"),
          QString::fromUtf8("ü ß 漢字 \xF0\x9F\x98\x80"),
          QString(QChar(0)) + QStringLiteral("nul and \x01\x1F control"),
          QString(QChar(0xD800)) + QStringLiteral(" unpaired surrogate"),
          QString(QChar(0xFFFF)),
          QString()};
}

// Starts from InitProfile, so any field not set here keeps its default. The name can be chosen
// because the store keeps a profile under the name it was saved under. Tests that compare a
// reloaded profile pass that save name here.
inline TProfile fullProfile(const QString& name = QStringLiteral("Full")) {
  TProfile p = InitProfile();
  p.Format = ifGif;
  p.Name = name;
  p.Category = QStringLiteral("Web & print");
  p.Description = QStringLiteral("line one\nline two\r\n<three>");
  // Matches Format = ifGif, so the format record agrees with the selected format.
  p.FormatPointer = TGifInfo{250, true, true};

  TBySizeInfo bySize;
  // 1024.25 is exact in binary and 0.1 is not, so a text writer must print enough digits for
  // Height to come back equal.
  bySize.Width = 1024.25f;
  bySize.Height = 0.1f;
  bySize.Unit = 2;
  bySize.Resolution = 300;
  bySize.Rule = 3;
  bySize.Switch = true;
  bySize.Mode = 1;
  bySize.Filter = 2;
  // The colour values have a zero top byte here and a set top bit in EdgeColor and FontColor
  // below. A writer or reader that goes through a signed value meets both signs.
  bySize.Background = 0x00FFEEDD;
  p.SizePointer = TResizeInfo{rtBySize, bySize, 640, 480};

  TTextWatermarkInfo text;
  text.TextInfo.Text = awkwardTexts();
  text.TextInfo.EdgeEnable = true;
  text.TextInfo.EdgeThickness = 2.5f;
  text.TextInfo.EdgeColor = 0x80112233;
  text.TextInfo.FontName = QString::fromUtf8("DejaVu Sans «Bold»");
  text.TextInfo.FontColor = 0xFFFF0000;
  // Two flags are or-ed together, so the value is not one enumerator and must be stored as a
  // number or a set.
  text.TextInfo.FontStyle = FontStyleBold | FontStyleStrikeout;
  text.TextInfo.FontAlign = saRight;
  text.TextInfo.Count = 3;
  text.TextInfo.IsPre = true;
  // A two-entry list with an empty second text, an empty list and the full awkward list. Empty
  // lists and empty entries inside lists must both survive.
  text.TextInfo.WarterMarkList = {{QStringLiteral("a"), QString()}, {}, awkwardTexts()};
  text.Shadow = TShadowInfo{-45, 7, 60, 40.0f, 0x00123456};
  text.Align = TAlignInfo{amButtomRight, -5, 12};
  text.Mode = wmTile;
  // 0.333333343f is the float nearest to one third. It needs nine significant digits to read back
  // as the same float.
  text.Scale = 0.333333343f;
  text.Rotate = -12.75f;
  text.Gap = 9;
  text.Opacity = 55;

  TImageWatermarkInfo image;
  image.ImageFileName = QString::fromUtf8("/home/u/Bilder/logo ü.png");
  image.Shadow = TShadowInfo{90, 3, 100, 0.5f, 0x00FFFFFF};
  image.Align = TAlignInfo{amCenter, 0, -100};
  image.Mode = wmManual;
  image.Scale = 1.5f;
  image.rotate = 359.5f;
  image.Gap = 0;
  image.Opacity = 1;
  p.WatermarkPointer = TWatermarkInfo{text, image};

  p.CorrectionPointer = TCorrectionInfo{-100, 100, 37, 5, 0, true, true};
  // The pattern holds a real backslash before x, which catches writers or readers that treat
  // backslash as an escape.
  p.RenamePointer = TRenameInfo{2, QStringLiteral("<Name>_<Counter>\\x"), true};
  p.BorderPointer = TBorderInfo{1, 2, 3, 4, 0x00ABCDEF, 1, true, true};
  // Both the automatic and the manual crop are set, so neither optional branch is left empty.
  p.CropPointer = TCropInfo{TCropAutoInfo{4, 16, 9, coVertical}, TCropManualInfo{10, 20, 30, 40}};
  return p;
}

// label names the case in assertion messages and traces, and add() also copies it into the profile
// Name.
struct ProfileCase {
  std::string label;
  TProfile profile;
};

// Every format record, each resize payload, each watermark alone, crop alone, and all nil.
inline std::vector<ProfileCase> profileVariants() {
  std::vector<ProfileCase> cases;
  // The profile is named after its label so that a store, which keys profiles by name, keeps every
  // case apart.
  const auto add = [&cases](std::string label, TImageFormat format, TProfileFormatInfo info) {
    TProfile p = InitProfile();
    p.Name = QString::fromStdString(label);
    p.Format = format;
    p.FormatPointer = std::move(info);
    cases.push_back({std::move(label), std::move(p)});
  };
  // std::monostate leaves the profile with no format record while Format still says ifJpg.
  add("AllNil", ifJpg, std::monostate{});
  add("Jpeg", ifJpg, TJpegInfo{91, 0, 80, true, false, true, true});
  add("Bmp", ifBmp, TBmpInfo{0, 1});
  add("Png", ifPng, TPngInfo{0, 9, 2, true});
  add("Pdf", ifPdf, TPdfProfileInfo{12, 3, true});
  add("Tga", ifTga, TTgaInfo{1, 0, 0.75});
  add("Tiff", ifTiff, TTiffProfileInfo{5, true, 3, 42, 7, false, false});
  add("Gif", ifGif, TGifInfo{0, false, true});
  add("Psd", ifPsd, TPsdInfo{-1});
  add("Pcx", ifPcx, TPcxInfo{1, 2});
  add("Ico", ifIco, TIcoInfo{true, true, 0x7F});

  TProfile percent = InitProfile();
  percent.Name = QStringLiteral("ByPercent");
  percent.SizePointer = TResizeInfo{rtByPercent, TByPercentInfo{37, 1}, 0, 0};
  cases.push_back({"ByPercent", percent});

  TProfile noResize = InitProfile();
  noResize.Name = QStringLiteral("ResizeOff");
  // A default-constructed resize record, set but holding no payload values of its own.
  noResize.SizePointer = TResizeInfo{};
  cases.push_back({"ResizeOff", noResize});

  TProfile textOnly = InitProfile();
  textOnly.Name = QStringLiteral("TextOnly");
  textOnly.WatermarkPointer = TWatermarkInfo{TTextWatermarkInfo{}, std::nullopt};
  cases.push_back({"TextOnly", textOnly});

  TProfile imageOnly = InitProfile();
  imageOnly.Name = QStringLiteral("ImageOnly");
  imageOnly.WatermarkPointer = TWatermarkInfo{std::nullopt, TImageWatermarkInfo{}};
  cases.push_back({"ImageOnly", imageOnly});

  TProfile emptyWatermark = InitProfile();
  emptyWatermark.Name = QStringLiteral("EmptyWatermark");
  // A watermark record whose members are both left at their defaults.
  emptyWatermark.WatermarkPointer = TWatermarkInfo{};
  cases.push_back({"EmptyWatermark", emptyWatermark});

  TProfile manualCrop = InitProfile();
  manualCrop.Name = QStringLiteral("ManualCrop");
  manualCrop.CropPointer = TCropInfo{std::nullopt, TCropManualInfo{0, 0, 100, 50}};
  cases.push_back({"ManualCrop", manualCrop});

  // The full profile comes last, under the name "Full".
  cases.push_back({"Full", fullProfile()});
  return cases;
}

}  // namespace talvenor::test
