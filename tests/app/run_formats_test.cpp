// talvenor-cli run, end to end: output formats and one-document outputs, checked with tools
// that have nothing to do with the program (ImageMagick's identify, tiffinfo, pdfinfo, qpdf,
// exiftool). A check whose tool is not installed is skipped.
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "engine_fixtures.h"
#include "engine_texts.h"
#include "run_support.h"
#include "temp_dir.h"

namespace talvenor {
namespace {

using imaging::DocumentWriter;
using test::CliResult;
using test::counts;
using test::runTool;

// Each test builds source pictures, writes a job as JSON (a Format, then either SrcFiles with
// DesFiles, or InOneDoc with EdtName and DesFolder for one document), runs it through runJob or
// test::runCli, and checks the Converted/Total counts on stdout and the message lines on stderr.
// The files written are then read back in one of three ways: with outside tools through runTool,
// by parsing their bytes (iconDirectory, the PCX header byte), or with the engine's own loader.
// Table-driven tests name each output by its case index, so all cases can share one folder, and
// SCOPED_TRACE labels each failure with its case. A check whose tool is absent is passed over in
// one of four ways: continue, a found flag, haveTool, or TALVENOR_REQUIRE_TOOL.
class RunFormats : public test::CliRunTest {};

// A picture with many colours (and, on request, a transparent left half) written to path.
void makeGradient(const QString& path, int width, int height, bool alpha = false) {
  // Filled pixel by pixel: red grows along x, green down y, and blue wraps every 256 steps of x+y,
  // so neighbouring pixels differ. At width 64, x = 32 gives red 32*255/64 = 127.
  QImage q(width, height, QImage::Format_ARGB32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      q.setPixel(x, y,
                 qRgba(x * 255 / width, y * 255 / height, (x + y) % 256,
                       alpha && x < width / 2 ? 0 : 255));
  // Without alpha the picture is first turned into RGB32, so that source has no alpha channel at
  // all. With alpha, every pixel with x < width/2 (x < 32 at width 64) gets alpha 0.
  imaging::WorkImage image;
  ASSERT_TRUE(imaging::fromQImage(image, alpha ? q : q.convertToFormat(QImage::Format_RGB32)).ok());
  ASSERT_TRUE(imaging::saveImage(image, path).ok());
}

// Every line of `text` that matches `pattern`, trimmed.
QStringList matching(const QString& text, const QString& pattern) {
  QStringList out;
  // The pattern is matched against the untrimmed line, so ^ anchors at the tool's own column 0,
  // and only the stored copy is trimmed.
  const QRegularExpression re(pattern);
  for (const QString& line : text.split('\n'))
    if (re.match(line).hasMatch()) out << line.trimmed();
  return out;
}

// ---- Per-file outputs, one table ---------------------------------------------------------------

TEST_F(RunFormats, WriterParametersShowInTheFilesIndependentToolsRead) {
  // One row per writer setting: the job's PFormatInfo record, the tool that reads the output, and
  // patterns that must or must not match a line of that tool's report.
  struct Case {
    const char* name;
    const char* format;
    const char* ext;
    const char* record;  // PFormatInfo
    bool alphaSource;
    const char* tool;
    std::vector<const char*> present;  // regular expressions, each must match a line
    std::vector<const char*> absent;
  };
  const std::vector<Case> cases = {
      {"jpeg q83 progressive",
       "ifJpg",
       "jpg",
       R"({"Quality": 83, "Progressive": true})",
       false,
       "identify",
       {R"(Quality: 83$)", R"(Interlace: JPEG$)"},
       {}},
      {"jpeg q40 baseline",
       "ifJpg",
       "jpg",
       R"({"Quality": 40, "OptimalHuffman": true})",
       false,
       "identify",
       {R"(Quality: 40$)", R"(Interlace: None$)"},
       {}},
      {"png interlaced, alpha added",
       "ifPng",
       "png",
       R"({"Interlaced": true, "ColorMode": 0})",
       false,
       "identify",
       {R"(Interlace: PNG$)", R"(png:IHDR.color_type: 6 )"},
       {}},
      {"png alpha dropped",
       "ifPng",
       "png",
       R"({"ColorMode": 1, "Compression": 9, "Filter": 2})",
       true,
       "identify",
       {R"(Interlace: None$)", R"(png:IHDR.color_type: 2 )"},
       {}},
      {"png palette",
       "ifPng",
       "png",
       R"({"ColorMode": 2})",
       false,
       "identify",
       {R"(png:IHDR.color_type: 3 )"},
       {}},
      {"gif",
       "ifGif",
       "gif",
       R"({"DelayTime": 25, "Interlaced": true})",
       false,
       "identify",
       {R"(Delay: 25x100$)", R"(Dispose: Previous$)", R"(Interlace: GIF$)"},
       {}},
      {"gif not interlaced",
       "ifGif",
       "gif",
       R"({"DelayTime": 7})",
       false,
       "identify",
       {R"(Delay: 7x100$)", R"(Interlace: None$)"},
       {}},
      {"bmp 24-bit",
       "ifBmp",
       "bmp",
       R"({"ColorMode": 0, "Compression": 0})",
       false,
       "identify",
       {R"(Compression: None$)", R"(Type: TrueColor$)"},
       {}},
      {"bmp 256 colours rle",
       "ifBmp",
       "bmp",
       R"({"ColorMode": 1, "Compression": 1})",
       false,
       "identify",
       {R"(Compression: RLE$)", R"(Type: Palette$)"},
       {}},
      {"tga rle keeps alpha",
       "ifTga",
       "tga",
       R"({"Compressed": 1})",
       true,
       "identify",
       {R"(Compression: RLE$)", R"(Alpha: )"},
       {}},
      {"tga plain rgb",
       "ifTga",
       "tga",
       R"({"Compressed": 0, "ColorMode": 1})",
       true,
       "identify",
       {R"(Compression: None$)"},
       {R"(Alpha: )"}},
      {"pcx 24-bit",
       "ifPcx",
       "pcx",
       R"({"Compression": 1, "ColorMode": 0})",
       false,
       "identify",
       {R"(Type: TrueColor$)"},
       {}},
      {"pcx 256 colours",
       "ifPcx",
       "pcx",
       R"({"Compression": 0, "ColorMode": 1})",
       false,
       "identify",
       {R"(Type: Palette$)"},
       {}},
      {"psd", "ifPsd", "psd", R"({})", true, "identify", {R"(Format: PSD )", R"(Alpha: )"}, {}},
      {"tiff none",
       "ifTiff",
       "tif",
       R"({"Compression": 0})",
       false,
       "tiffinfo",
       {R"(Compression Scheme: None$)"},
       {}},
      {"tiff lzw",
       "ifTiff",
       "tif",
       R"({"Compression": 5, "JpegQuality": 10})",
       false,
       "tiffinfo",
       {R"(Compression Scheme: LZW$)"},
       {}},
      {"tiff jpeg",
       "ifTiff",
       "tif",
       R"({"Compression": 7, "JpegQuality": 60})",
       false,
       "tiffinfo",
       {R"(Compression Scheme: JPEG$)"},
       {}},
      {"tiff packbits",
       "ifTiff",
       "tif",
       R"({"Compression": 8})",
       false,
       "tiffinfo",
       {R"(Compression Scheme: PackBits$)"},
       {}},
      {"tiff zip",
       "ifTiff",
       "tif",
       R"({"Compression": 9, "ZipLevel": 9})",
       false,
       "tiffinfo",
       {R"(Compression Scheme: AdobeDeflate$)"},
       {}},
      {"tiff deflate",
       "ifTiff",
       "tif",
       R"({"Compression": 10})",
       false,
       "tiffinfo",
       {R"(Compression Scheme: Deflate$)"},
       {}},
      // Fax codes exist for black and white only: the colour picture is made 1-bit first.
      {"tiff g4 of a colour picture",
       "ifTiff",
       "tif",
       R"({"Compression": 4})",
       false,
       "tiffinfo",
       {R"(Compression Scheme: CCITT Group 4$)", R"(Bits/Sample: 1$)"},
       {}},
      {"tiff palette",
       "ifTiff",
       "tif",
       R"({"Compression": 5, "ColorMode": 1})",
       false,
       "tiffinfo",
       {R"(Photometric Interpretation: palette)", R"(Bits/Sample: 8$)"},
       {}},
      {"pdf",
       "ifPdf",
       "pdf",
       R"({"PageW": 300, "pageH": 400, "Compression": 4, "Title": "Holiday", "Author": "Ann"})",
       false,
       "pdfinfo",
       {R"(^Pages:\s+1$)", R"(^Page size:\s+300 x 400 pts)", R"(^Title:\s+Holiday$)",
        R"(^Author:\s+Ann$)"},
       {}},
  };
  // Both sources are made once, and every case reads one of them, picked by alphaSource.
  makeGradient(p("rgb.png"), 64, 48);
  makeGradient(p("alpha.png"), 64, 48, true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The case's index keeps each output name unique in the shared folder, e.g. the fourth row,
    // "png alpha dropped", writes out-3.png.
    const QString out = QStringLiteral("out-%1.%2").arg(&c - cases.data()).arg(c.ext);
    const CliResult r =
        runJob(QStringLiteral(R"({"Format": "%1", "SrcFiles": ["%2"],
        "DesFiles": ["%3"], "PFormatInfo": %4})")
                   .arg(c.format, c.alphaSource ? "alpha.png" : "rgb.png", out, c.record)
                   .toUtf8());
    // ASSERT here leaves the whole test at the first case that wrote nothing, since every later
    // check of that case reads the output file.
    ASSERT_EQ(r.out, counts(1, 1)) << r.errLines.join('\n').toStdString();
    EXPECT_TRUE(r.errLines.isEmpty()) << r.errLines.join('\n').toStdString();
    QStringList args{p(out)};
    // identify prints the Quality, Interlace, Type and png:IHDR lines only in its -verbose report;
    // tiffinfo and pdfinfo take the bare path.
    if (QLatin1String(c.tool) == QLatin1String("identify")) args.prepend("-verbose");
    const test::ToolResult tool = runTool(c.tool, args);
    // continue also passes over the PCX byte check and the qpdf check below, so those run only
    // when the case's own tool is there.
    if (!tool.found) continue;  // this check needs a tool that is missing here
    EXPECT_EQ(tool.exitCode, 0) << tool.out.toStdString();
    for (const char* re : c.present)
      EXPECT_FALSE(matching(tool.out, re).isEmpty()) << "no line matching " << re;
    for (const char* re : c.absent)
      EXPECT_TRUE(matching(tool.out, re).isEmpty()) << "a line matches " << re;
    // identify does not report the encoding of PCX files: byte 2 of the header is 1 for
    // run-length, 0 for none.
    if (QLatin1String(c.ext) == QLatin1String("pcx")) {
      // The expected byte comes from the case's record text: "pcx 24-bit" holds "Compression": 1
      // and expects 1, "pcx 256 colours" holds 0 and expects 0.
      EXPECT_EQ(int(test::fileBytes(p(out)).at(2)),
                QByteArray(c.record).contains("\"Compression\": 1") ? 1 : 0);
    }
    if (QLatin1String(c.ext) == QLatin1String("pdf")) {
      // qpdf --check reads the whole file structure, which pdfinfo alone does not.
      const test::ToolResult check = runTool("qpdf", {"--check", p(out)});
      if (check.found) {
        EXPECT_EQ(check.exitCode, 0) << check.out.toStdString();
      }
    }
  }
}

// The icon directory of an .ico file: (bit count, width) per entry, read from its bytes.
std::vector<std::pair<int, int>> iconDirectory(const QString& path) {
  // ICO layout: a 6-byte header whose entry count is a little-endian u16 at offset 4, followed by
  // 16-byte directory entries.
  const QByteArray b = test::fileBytes(path);
  std::vector<std::pair<int, int>> out;
  // A file shorter than the header yields an empty table, which compares unequal to every expected
  // one.
  if (b.size() < 6) return out;
  const auto u16 = [&](int at) { return quint8(b[at]) | quint8(b[at + 1]) << 8; };
  const int count = u16(4);
  // The loop stops at the count or at the first entry that would run past the end of the bytes,
  // whichever comes first.
  for (int i = 0; i < count && 6 + 16 * (i + 1) <= b.size(); ++i) {
    const int at = 6 + 16 * i;
    // A width byte of 0 stands for 256 in the ICO directory, since 256 does not fit in one byte.
    const int width = quint8(b[at]) == 0 ? 256 : quint8(b[at]);
    int bits = u16(at + 6);
    // A PNG-compressed entry (the 256 size): its own header tells the depth, whatever the
    // directory says.
    const qsizetype offset = qsizetype(quint32(u16(at + 12)) | quint32(u16(at + 14)) << 16);
    // After the 8-byte PNG signature and the IHDR length, type, width and height fields, the bit
    // depth sits at offset 24 and the colour type at 25, so 26 bytes must be present.
    if (offset + 26 <= b.size() && b.mid(offset, 4) == QByteArray("\x89PNG", 4)) {
      const int depth = quint8(b[offset + 24]), colourType = quint8(b[offset + 25]);
      // PNG colour type 6 is RGBA and 2 is RGB: depth 8 gives 32 and 24 bits. Any other type keeps
      // the depth alone.
      bits = colourType == 6 ? 4 * depth : colourType == 2 ? 3 * depth : depth;
    }
    out.emplace_back(bits, width);
  }
  return out;
}

TEST_F(RunFormats, IconTablesFollowTheSizeMaskAndTheLowColourSwitch) {
  // entries lists (bits, size) pairs in directory order: the full-colour entries from largest to
  // smallest, then the 8-bit ones, which appear only with IncludeLowColor.
  struct Case {
    const char* name;
    int side;
    const char* record;
    std::vector<std::pair<int, int>> entries;  // (bits, size)
  };
  // SizeMask 127 sets the low seven bits and yields all seven sizes from 256 down to 16. For the
  // 40-pixel source the automatic rows hold no size above 32.
  const std::vector<Case> cases = {
      {"40x40 automatic with low colour",
       40,
       R"({"AutoSizes": true, "IncludeLowColor": true})",
       {{32, 32}, {32, 24}, {32, 16}, {8, 32}, {8, 24}, {8, 16}}},
      // AutoSizes rewrites the mask, whatever it held.
      {"40x40 automatic",
       40,
       R"({"AutoSizes": true, "SizeMask": 1})",
       {{32, 32}, {32, 24}, {32, 16}}},
      {"mask as given", 100, R"({"SizeMask": 80})", {{32, 32}, {32, 16}}},
      {"every size with low colour",
       300,
       R"({"SizeMask": 127, "IncludeLowColor": true})",
       {{32, 256},
        {32, 128},
        {32, 64},
        {32, 48},
        {32, 32},
        {32, 24},
        {32, 16},
        {8, 256},
        {8, 128},
        {8, 64},
        {8, 48},
        {8, 32},
        {8, 24},
        {8, 16}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString src = QStringLiteral("src%1.png").arg(c.side);
    // A source is made once per side, so the two 40-pixel cases share src40.png.
    if (!QFile::exists(p(src))) makeGradient(p(src), c.side, c.side);
    const QString out = QStringLiteral("icon-%1.ico").arg(&c - cases.data());
    const CliResult r = runJob(QStringLiteral(R"({"Format": "ifIco", "SrcFiles": ["%1"],
        "DesFiles": ["%2"], "PFormatInfo": %3})")
                                   .arg(src, out, c.record)
                                   .toUtf8());
    ASSERT_EQ(r.out, counts(1, 1)) << r.errLines.join('\n').toStdString();
    EXPECT_EQ(iconDirectory(p(out)), c.entries);
    // identify prints one "%w %h" line per icon entry, in directory order, so its list must equal
    // the sizes expected from the table.
    const test::ToolResult tool = runTool("identify", {"-format", "%w %h\n", p(out)});
    if (!tool.found) continue;
    EXPECT_EQ(tool.exitCode, 0) << tool.out.toStdString();
    QStringList sizes;
    // Icon entries are square, so each size is printed twice, e.g. "32 32".
    for (const auto& [bits, size] : c.entries) sizes << QStringLiteral("%1 %1").arg(size);
    EXPECT_EQ(tool.out.split('\n', Qt::SkipEmptyParts), sizes);
  }
}

// ---- Metadata ---------------------------------------------------------------------------------

TEST_F(RunFormats, ExifIsKeptWithANewThumbnailOrClearedAndIptcKeptOrDropped) {
  TALVENOR_REQUIRE_TOOL("exiftool");
  ASSERT_TRUE(QFile::copy(test::testDataDir() + "/photos/Canon_40D.jpg", p("photo.jpg")));
  // The copied photograph gets owner read and write, so exiftool's -overwrite_original can rewrite
  // it in place.
  QFile::setPermissions(p("photo.jpg"), QFile::ReadOwner | QFile::WriteOwner);
  // The photograph carries EXIF with a thumbnail; IPTC and XMP are added here.
  ASSERT_EQ(runTool("exiftool", {"-q", "-overwrite_original", "-IPTC:Keywords=talvenor-iptc",
                                 "-XMP-dc:Subject=talvenor-xmp", p("photo.jpg")})
                .exitCode,
            0);
  // The camera's thumbnail bytes are kept, so that a thumbnail in an output can be shown to be a
  // new one.
  const QByteArray oldThumbnail =
      runTool("exiftool", {"-b", "-ThumbnailImage", p("photo.jpg")}).raw;
  ASSERT_FALSE(oldThumbnail.isEmpty());

  // format and ext choose the writer, updateThumbnail and keepIptc go into the job, and the four
  // last fields are the expected outcome.
  struct Case {
    const char* format;
    const char* ext;
    bool updateThumbnail;
    bool keepIptc;
    bool exifKept, thumbnail, iptcKept, xmpKept;
  };
  // By these rows, EXIF and XMP survive only with UpdateExifThumbnail true, while IPTC follows
  // KeepIptc alone.
  const Case cases[] = {
      {"ifJpg", "jpg", true, true, true, true, true, true},
      {"ifJpg", "jpg", true, false, true, true, false, true},
      {"ifJpg", "jpg", false, true, false, false, true, false},
      {"ifJpg", "jpg", false, false, false, false, false, false},
      // TIFF outputs never carry an EXIF thumbnail.
      {"ifTiff", "tif", true, true, true, false, true, true},
      {"ifTiff", "tif", false, false, false, false, false, false},
  };
  for (const Case& c : cases) {
    // Pointer subtraction on the plain array gives the row index, e.g. meta-4.tif for the first
    // TIFF row.
    const QString out = QStringLiteral("meta-%1.%2").arg(&c - cases).arg(c.ext);
    SCOPED_TRACE(out.toStdString());
    const CliResult r = runJob(
        QStringLiteral(R"({"Format": "%1", "SrcFiles": ["photo.jpg"],
        "DesFiles": ["%2"], "PFormatInfo": {"UpdateExifThumbnail": %3, "KeepIptc": %4}})")
            .arg(c.format, out, c.updateThumbnail ? "true" : "false", c.keepIptc ? "true" : "false")
            .toUtf8());
    ASSERT_EQ(r.out, counts(1, 1)) << r.errLines.join('\n').toStdString();
    // Only these four tags are requested, so each contains() below can match nothing but its own
    // tag's output.
    const QString tags = runTool("exiftool", {"-s", "-G1", "-IFD0:Model", "-IPTC:Keywords",
                                              "-XMP-dc:Subject", "-IFD1:ThumbnailLength", p(out)})
                             .out;
    EXPECT_EQ(tags.contains("Canon EOS 40D"), c.exifKept) << tags.toStdString();
    EXPECT_EQ(tags.contains("talvenor-iptc"), c.iptcKept) << tags.toStdString();
    EXPECT_EQ(tags.contains("talvenor-xmp"), c.xmpKept) << tags.toStdString();
    EXPECT_EQ(tags.contains("ThumbnailLength"), c.thumbnail) << tags.toStdString();
    if (c.thumbnail) {
      const QByteArray thumbnail = runTool("exiftool", {"-b", "-ThumbnailImage", p(out)}).raw;
      // Made anew from the output: not the camera's 68 x 46 one, but the output's shape at
      // 160 pixels.
      test::writeBytes(p("thumb.jpg"), thumbnail);
      // The thumbnail bytes are written to a file only so that imageSize can read its dimensions.
      EXPECT_EQ(test::imageSize(p("thumb.jpg")), QSize(160, 109));
      EXPECT_NE(thumbnail, oldThumbnail);
    }
  }
}

// ---- One-document outputs ----------------------------------------------------------------------

TEST_F(RunFormats, ThreeJpegsMakeOnePdfOfThreePages) {
  test::makeImage(p("a.jpg"), 30, 30);
  test::makeImage(p("b.jpg"), 40, 30);
  test::makeImage(p("c.jpg"), 30, 50);
  // With InOneDoc the output is named EdtName plus the format's extension, in DesFolder, and no
  // DesFiles are given.
  const CliResult r = runJob(R"({"Format": "ifPdf", "InOneDoc": true, "EdtName": "Album",
      "DesFolder": ".", "SrcFiles": ["a.jpg", "b.jpg", "c.jpg"],
      "PFormatInfo": {"PageW": 420, "pageH": 297, "Compression": 2, "Title": "Trip",
        "Author": "Ann", "Subject": "Coast", "KeyWords": "sea, sand", "Creator": "Talvenor",
        "Producer": "Talvenor test"}})");
  EXPECT_EQ(r.exitCode, 0);
  // One document counts as one converted and one in total, whatever the number of sources.
  EXPECT_EQ(r.out, counts(1, 1));
  EXPECT_TRUE(r.errLines.isEmpty()) << r.errLines.join('\n').toStdString();
  // filter(".pdf") keeps names containing that text, so exactly one PDF must have been written.
  EXPECT_EQ(outputs().filter(".pdf"), QStringList("Album.pdf"));
  TALVENOR_REQUIRE_TOOL("pdfinfo");
  // -f 1 -l 3 makes pdfinfo print a "Page N size" line for each of the three pages.
  const test::ToolResult info = runTool("pdfinfo", {"-f", "1", "-l", "3", p("Album.pdf")});
  EXPECT_EQ(info.exitCode, 0) << info.out.toStdString();
  EXPECT_EQ(matching(info.out, R"(^Pages:)"), QStringList("Pages:           3"));
  // Every page takes PageW by pageH (420 x 297 points), whatever the picture's own size.
  EXPECT_EQ(matching(info.out, R"(^Page\s+\d size:\s+420 x 297 pts)").size(), 3)
      << info.out.toStdString();
  for (const char* re :
       {R"(^Title:\s+Trip$)", R"(^Author:\s+Ann$)", R"(^Subject:\s+Coast$)",
        R"(^Keywords:\s+sea, sand$)", R"(^Creator:\s+Talvenor$)", R"(^Producer:\s+Talvenor test$)"})
    EXPECT_EQ(matching(info.out, re).size(), 1) << re << "\n" << info.out.toStdString();
  const test::ToolResult check = runTool("qpdf", {"--check", p("Album.pdf")});
  if (check.found) {
    EXPECT_EQ(check.exitCode, 0) << check.out.toStdString();
  }
}

// Page sizes of a TIFF file in order, from tiffinfo.
QStringList tiffPageSizes(const QString& path) {
  // tiffinfo prints one "Image Width: W Image Length: L" line per directory, and globalMatch walks
  // them in file order, e.g. "30x20".
  const test::ToolResult info = runTool("tiffinfo", {path});
  QStringList sizes;
  const QRegularExpression re(R"(Image Width: (\d+) Image Length: (\d+))");
  for (auto it = re.globalMatch(info.out); it.hasNext();) {
    const auto m = it.next();
    sizes << m.captured(1) + "x" + m.captured(2);
  }
  return sizes;
}

TEST_F(RunFormats, AMultiPageTiffAndAPngMakeOneTiffOfFourPages) {
  // The three TIFF pages and the PNG each become a page, four in all, in SrcFiles order.
  test::makePages(p("three.tif"), DocumentWriter::Kind::Tiff, {{30, 20}, {31, 21}, {32, 22}});
  test::makeImage(p("one.png"), 40, 10);
  const CliResult r = runJob(R"({"Format": "ifTiff", "InOneDoc": true, "EdtName": "Album",
      "DesFolder": ".", "SrcFiles": ["three.tif", "one.png"],
      "PFormatInfo": {"Compression": 5}})");
  EXPECT_EQ(r.out, counts(1, 1));
  EXPECT_TRUE(r.errLines.isEmpty()) << r.errLines.join('\n').toStdString();
  TALVENOR_REQUIRE_TOOL("tiffinfo");
  EXPECT_EQ(tiffPageSizes(p("Album.tif")), QStringList({"30x20", "31x21", "32x22", "40x10"}));
  // Each of the four pages reports its own compression line, so all four must be LZW.
  EXPECT_EQ(matching(runTool("tiffinfo", {p("Album.tif")}).out, "Compression Scheme: LZW").size(),
            4);
}

TEST_F(RunFormats, CancellingKeepsThePagesOfTheSourcesDoneAndCountsNoTotal) {
  // pages lists the page sizes expected in Album.tif after the cancel, in order.
  struct Case {
    const char* name;
    int cancelAfter;
    QStringList pages;
  };
  // Sources: a 3-page TIFF, then four single images of different sizes.
  const Case cases[] = {
      // The multi-page source moves the progress once.
      {"after the first source", 1, {"10x10", "11x10", "12x10"}},
      {"after the second of five", 2, {"10x10", "11x10", "12x10", "20x20"}},
  };
  test::makePages(p("pages.tif"), DocumentWriter::Kind::Tiff, {{10, 10}, {11, 10}, {12, 10}});
  // s0 to s3 are 20x20 to 23x20, so a page from each is told apart by its width.
  for (int i = 0; i < 4; ++i) test::makeImage(p(QStringLiteral("s%1.png").arg(i)), 20 + i, 20);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The last case's Album.tif is removed first, so the next run does not meet an existing
    // document.
    QFile::remove(p("Album.tif"));
    const CliResult r = runJob(QStringLiteral(R"({"Format": "ifTiff", "InOneDoc": true,
        "EdtName": "Album", "DesFolder": ".",
        "SrcFiles": ["pages.tif", "s0.png", "s1.png", "s2.png", "s3.png"], "CancelAfter": %1})")
                                   .arg(c.cancelAfter)
                                   .toUtf8());
    // A cancelled one-document run still reports one converted, with a total of 0.
    EXPECT_EQ(r.out, counts(1, 0));
    // The page check runs only with tiffinfo, while the counts above are checked either way.
    if (test::haveTool("tiffinfo")) {
      EXPECT_EQ(tiffPageSizes(p("Album.tif")), c.pages);
    }
  }
}

TEST_F(RunFormats, DocumentsOfSourcesThatAllFailAreNotCreatedButCountAsOne) {
  // The corrupt JPEG fails silently and the folder fails with a message, so no source gives a
  // page.
  ASSERT_TRUE(QFile::copy(test::testDataDir() + "/app/corrupted.jpg", p("corrupted.jpg")));
  ASSERT_TRUE(QDir(dir.path()).mkdir("folder.png"));
  for (const char* format : {"ifTiff", "ifGif", "ifPdf"}) {
    SCOPED_TRACE(format);
    const CliResult r = runJob(QStringLiteral(R"({"Format": "%1", "InOneDoc": true,
        "EdtName": "Album", "DesFolder": ".", "SrcFiles": ["corrupted.jpg", "folder.png"]})")
                                   .arg(format)
                                   .toUtf8());
    // With no page written, the document is never created, yet it counts as one converted and one
    // in total.
    EXPECT_EQ(r.out, counts(1, 1));
    EXPECT_EQ(r.errLines, QStringList(QStringLiteral("MESSAGE error: ") + texts::kCannotOpen +
                                      p("folder.png") + " -> OK"));
    // outputs() lists only files, so the folder.png folder is absent and nothing besides the
    // copied source may be there.
    EXPECT_EQ(outputs(), QStringList("corrupted.jpg"));  // (files only: the folder is not listed)
  }
}

TEST_F(RunFormats, AnimationFramesAreCentredOnTheCommonFrameSize) {
  // Different shapes and colours make the placement of each frame visible.
  test::makeImage(p("wide.png"), 800, 600, QColor(200, 0, 0));
  test::makeImage(p("tall.png"), 600, 800, QColor(0, 0, 200));
  // Both frames come out 800x800, the size given in PSizeInfo; DelayTime is checked later as
  // identify's %T value.
  const CliResult r = runJob(R"({"Format": "ifGif", "InOneDoc": true, "EdtName": "Anim",
      "DesFolder": ".", "SrcFiles": ["wide.png", "tall.png"],
      "PSizeInfo": {"ResizeType": 255, "Width": 800, "Height": 800},
      "PFormatInfo": {"DelayTime": 50, "Animated": true}})");
  EXPECT_EQ(r.out, counts(1, 1));
  EXPECT_TRUE(r.errLines.isEmpty()) << r.errLines.join('\n').toStdString();

  // Each frame: white bars where the picture does not reach, the picture in the middle.
  struct Probe {
    QPoint at;
    bool white;
  };
  // An 800x600 picture centred in 800x800 leaves 100-row bars above and below: y = 50 and y = 750
  // are in the bars, y = 400 is in the picture. The tall frame has the same bars at the left and
  // right.
  const std::vector<Probe> wideProbes{{{400, 50}, true}, {{400, 750}, true}, {{400, 400}, false}};
  const std::vector<Probe> tallProbes{{{50, 400}, true}, {{750, 400}, true}, {{400, 400}, false}};
  for (int page = 0; page < 2; ++page) {
    SCOPED_TRACE(page);
    imaging::WorkImage frame;
    imaging::LoadOptions options;
    options.Page = page;
    // Page selects the animation frame, so frame 0 holds the wide picture and frame 1 the tall
    // one.
    ASSERT_TRUE(imaging::loadImage(p("Anim.gif"), frame, options).ok());
    const QImage q = imaging::toQImage(frame);
    ASSERT_EQ(q.size(), QSize(800, 800));
    for (const Probe& probe : page == 0 ? wideProbes : tallProbes) {
      const QColor c = q.pixelColor(probe.at);
      // A tolerance of > 240 per channel lets a colour quantised for GIF still count as white.
      EXPECT_EQ(c.red() > 240 && c.green() > 240 && c.blue() > 240, probe.white)
          << probe.at.x() << "," << probe.at.y();
    }
  }
  TALVENOR_REQUIRE_TOOL("identify");
  // identify prints one line per frame, and %T is the frame delay in hundredths of a second, so
  // DelayTime 50 shows as 50.
  const test::ToolResult tool = runTool("identify", {"-format", "%w %h %T\n", p("Anim.gif")});
  EXPECT_EQ(tool.out.split('\n', Qt::SkipEmptyParts), QStringList({"800 800 50", "800 800 50"}));
}

TEST_F(RunFormats, AnExistingDocumentIsRenamedOverwrittenOrLeftAsTheAnswerSays) {
  // Each row sets the job's Answers, the documents present before the run, the expected counts and
  // new file, and the answers expected in stderr, in order.
  struct Case {
    const char* name;
    const char* format;
    const char* ext;
    const char* answers;
    bool readOnly;
    QStringList existing;  // documents there before the run
    const char* out;
    const char* written;   // the new document, or nullptr
    QStringList messages;  // the answers, in order
  };
  // Renaming steps past taken numbers: Album.pdf and Album_001.pdf exist, so the document becomes
  // Album_002.pdf. A read-only Album.tif answered Yes is renamed the same way, to Album_001.tif.
  const std::vector<Case> cases = {
      {"rename past taken numbers",
       "ifPdf",
       "pdf",
       R"({"SameName": "Rename"})",
       false,
       {"Album.pdf", "Album_001.pdf"},
       "Converted: 1\nTotal: 1\n",
       "Album_002.pdf",
       {"Rename"}},
      {"overwrite a writable document",
       "ifPdf",
       "pdf",
       R"({"SameName": "Overwrite"})",
       false,
       {"Album.pdf"},
       "Converted: 1\nTotal: 1\n",
       "Album.pdf",
       {"Overwrite"}},
      {"skip",
       "ifPdf",
       "pdf",
       R"({"SameName": "Skip"})",
       false,
       {"Album.pdf"},
       "Converted: 0\nTotal: 0\n",
       nullptr,
       {"Skip"}},
      {"cancel",
       "ifGif",
       "gif",
       R"({"SameName": "Cancel"})",
       false,
       {"Album.gif"},
       "Converted: 0\nTotal: 0\n",
       nullptr,
       {"Cancel"}},
      {"overwrite read-only, yes",
       "ifTiff",
       "tif",
       R"({"SameName": "Overwrite", "CantOverwrite": "Yes"})",
       true,
       {"Album.tif"},
       "Converted: 1\nTotal: 1\n",
       "Album_001.tif",
       {"Overwrite", "Yes"}},
      {"overwrite read-only, no",
       "ifTiff",
       "tif",
       R"({"SameName": "Overwrite", "CantOverwrite": "No"})",
       true,
       {"Album.tif"},
       "Converted: 0\nTotal: 0\n",
       nullptr,
       {"Overwrite", "No"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::ScratchDir scratch;
    const auto at = [&](const QString& name) { return scratch.file(name); };
    test::makeImage(at("a.png"), 20, 10);
    test::makeImage(at("b.png"), 10, 20);
    for (const QString& name : c.existing) test::writeBytes(at(name), "old document");
    const QString album = at(QStringLiteral("Album.") + c.ext);
    // Read-only as the program sees it: the owner's write bit, which counts even for root.
    if (c.readOnly) {
      // Only the target document is made read-only, in the read-only rows, where Album.tif is also
      // the one existing file.
      ASSERT_EQ(::chmod(QFile::encodeName(album).constData(), 0444), 0);
    }
    test::writeBytes(at("job.json"), QStringLiteral(R"({"Format": "%1", "InOneDoc": true,
        "EdtName": "Album", "DesFolder": ".", "SrcFiles": ["a.png", "b.png"], "Answers": %2})")
                                         .arg(c.format, c.answers)
                                         .toUtf8());
    const CliResult r = test::runCli({"run", at("job.json")});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, c.out);

    QStringList answers;
    // section(" -> ", -1) keeps the text after the last arrow, i.e. the answer given to each
    // question.
    for (const QString& line : r.errLines) answers << line.section(" -> ", -1);
    EXPECT_EQ(answers, c.messages) << r.errLines.join('\n').toStdString();
    if (c.readOnly) {
      // The second question carries \r\n as literal backslash text, which must appear as is in the
      // message line.
      EXPECT_EQ(
          r.errLines.value(1),
          QStringLiteral("MESSAGE error: Can't overwrite file \"") + album +
              QStringLiteral("\"\\r\\nClick yes to rename this file, or no to skip this file -> ") +
              c.messages.last());
    }

    // The expected folder is the old documents, plus the written one if it is new, plus the two
    // sources and job.json, sorted as filesIn lists them.
    QStringList expected = c.existing;
    if (c.written && !expected.contains(c.written)) expected << c.written;
    expected << "a.png"
             << "b.png"
             << "job.json";
    expected.sort();
    EXPECT_EQ(test::filesIn(scratch.path()), expected);
    // Every old document that was not the one written must keep its old bytes, including Album.pdf
    // after a rename.
    for (const QString& name : c.existing)
      if (!c.written || name != QLatin1String(c.written)) {
        EXPECT_EQ(test::fileBytes(at(name)), QByteArray("old document")) << name.toStdString();
      }
    // Two sources make two pages: pdfinfo counts them for a PDF, and the engine's readHeader does
    // so for TIFF and GIF.
    if (c.written && QLatin1String(c.ext) == QLatin1String("pdf")) {
      const test::ToolResult info = runTool("pdfinfo", {at(c.written)});
      if (info.found) {
        EXPECT_EQ(matching(info.out, R"(^Pages:)"), QStringList("Pages:           2"));
      }
    } else if (c.written) {
      imaging::ReadParams params;
      ASSERT_TRUE(imaging::readHeader(at(c.written), params).ok());
      EXPECT_EQ(params.PageCount, 2);
    }
    // The owner's write bit is restored once the case's checks are done.
    if (c.readOnly) ::chmod(QFile::encodeName(album).constData(), 0644);
  }
}

TEST_F(RunFormats, ADocumentInAFolderThatRefusesFilesIsReportedAndLeavesTheOldOneAlone) {
  struct Case {
    const char* format;
    const char* ext;
    const char* out;
    int messages;  // "Can not create file:" lines
  };
  // Each case expects its counts and how many "Can not create file" messages its failed creations
  // give.
  const Case cases[] = {
      // The PDF document is created before the first source: the run ends there.
      {"ifPdf", "pdf", "Converted: 0\nTotal: 1\n", 1},
      // TIFF and GIF documents are created by their first page: every source tries again.
      {"ifTiff", "tif", "Converted: 1\nTotal: 1\n", 2},
      {"ifGif", "gif", "Converted: 1\nTotal: 1\n", 2},
  };
  test::makeImage(p("a.png"), 20, 10);
  test::makeImage(p("b.png"), 10, 20);
  ASSERT_TRUE(QDir(dir.path()).mkdir("locked"));
  // The old documents are written before the folder is locked, since afterwards it refuses new
  // files.
  for (const Case& c : cases)
    test::writeBytes(p(QStringLiteral("locked/Old.") + c.ext), "old document");
  test::LockedFolder lock(p("locked"));
  // Without a folder that refuses files nothing here can be tested, so the whole test is skipped.
  if (!lock.ok()) GTEST_SKIP() << "cannot make a folder refuse files here";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    const QString old = p(QStringLiteral("locked/Old.") + c.ext);
    const CliResult r = runJob(QStringLiteral(R"({"Format": "%1", "InOneDoc": true,
        "EdtName": "Old", "DesFolder": "locked", "SrcFiles": ["a.png", "b.png"],
        "Answers": {"SameName": "Overwrite"}})")
                                   .arg(c.format)
                                   .toUtf8());
    EXPECT_EQ(r.out, c.out);
    const QString message =
        QStringLiteral("MESSAGE error: ") + texts::kCannotCreate + old + QStringLiteral(" -> OK");
    // QStringList(n, message) holds n copies: one for PDF, and two for TIFF and GIF, one per
    // source.
    EXPECT_EQ(r.errLines.filter(texts::kCannotCreate), QStringList(c.messages, message))
        << r.errLines.join('\n').toStdString();
    EXPECT_EQ(test::fileBytes(old), QByteArray("old document"));
  }
  // After all three runs the locked folder still holds just the three old documents, with no new
  // or temporary file.
  QStringList expected{"Old.gif", "Old.pdf", "Old.tif"};
  EXPECT_EQ(test::filesIn(p("locked")), expected);
}

}  // namespace
}  // namespace talvenor
