// Resize presets: folder set-up, file format with its defaults and checks, list order, errors.
#include "resize_manager.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "temp_dir.h"

namespace talvenor {
namespace {

// Fixture giving each test its own scratch directory and a manager already initialised on a
// "profile/preset" folder inside it. Members are destroyed in reverse order, so the manager goes
// before the scratch directory is removed.
class ResizePresets : public ::testing::Test {
 protected:
  // Init is expected to create the folder and report it with a trailing slash. The ASSERT ends the
  // test early if that fails, because every helper below writes into this folder.
  void SetUp() override {
    folder = scratch.file(QStringLiteral("profile/preset"));
    manager.Init(folder);
    ASSERT_EQ(manager.PresetPath(), folder + QLatin1Char('/'));
  }
  // Writes raw bytes into the preset folder. An ASSERT inside a void helper only returns from the
  // helper, so a failed open leaves the test running without the file.
  void write(const QString& name, const QByteArray& text) {
    QFile f(folder + QLatin1Char('/') + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
  }
  // Builds a minimal percent preset with filter 2. The name is inserted as it stands, so it must
  // not contain characters that XML needs escaped.
  void writePercent(const QString& file, const QString& name, int percent) {
    write(file, QStringLiteral("<Preset Name=\"%1\"><SizeSettings><ByPercent percent=\"%2\" "
                               "filter=\"2\"/></SizeSettings></Preset>")
                    .arg(name)
                    .arg(percent)
                    .toUtf8());
  }
  // Collects names in the manager's list order, which is what the ordering tests compare.
  QStringList percentNames() const {
    QStringList names;
    for (int i = 0; i < manager.PercentPresetCount(); ++i)
      names << manager.GetPercentPreset(i)->Name;
    return names;
  }
  QStringList sizeNames() const {
    QStringList names;
    for (int i = 0; i < manager.SizePresetCount(); ++i) names << manager.GetSizePreset(i)->Name;
    return names;
  }

  test::ScratchDir scratch;
  QString folder;
  TPBResizeManager manager;
};

// Checks that Init created the folder on disk and did not only record the path.
TEST_F(ResizePresets, InitCreatesTheFolder) { EXPECT_TRUE(QDir(folder).exists()); }

// A plain file called "file" makes "file/sub" impossible to create as a directory. Init must then
// fail without replacing the path set up in SetUp.
TEST_F(ResizePresets, InitKeepsTheFolderWhenANewOneCannotBeCreated) {
  QFile blocker(scratch.file(QStringLiteral("file")));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  manager.Init(scratch.file(QStringLiteral("file/sub")));
  EXPECT_EQ(manager.PresetPath(), folder + QLatin1Char('/'));
}

// Backslashes are expected to become forward slashes, both in PresetPath (with the trailing slash
// added) and in the folder actually created.
TEST_F(ResizePresets, InitAcceptsBackslashes) {
  TPBResizeManager other;
  QString path = scratch.file(QStringLiteral("other\\preset"));
  other.Init(path);
  EXPECT_EQ(other.PresetPath(), scratch.file(QStringLiteral("other/preset/")));
  EXPECT_TRUE(QDir(scratch.file(QStringLiteral("other/preset"))).exists());
}

// Presets are expected sorted by percent ascending, 25, 50, 50, 75. The two 50 % presets keep the
// order of their files, p1.xml before p4.xml.
TEST_F(ResizePresets, PercentPresetsAscendingEqualOnesInFileOrder) {
  writePercent(QStringLiteral("p1.xml"), QStringLiteral("first fifty"), 50);
  writePercent(QStringLiteral("p2.xml"), QStringLiteral("quarter"), 25);
  writePercent(QStringLiteral("p3.xml"), QStringLiteral("three quarters"), 75);
  writePercent(QStringLiteral("p4.xml"), QStringLiteral("second fifty"), 50);
  QString error;
  ASSERT_TRUE(manager.LoadResizePreset(&error)) << error.toStdString();
  EXPECT_EQ(percentNames(),
            (QStringList{"quarter", "first fifty", "second fifty", "three quarters"}));
  // Percent files add nothing to the size list.
  EXPECT_EQ(manager.SizePresetCount(), 0);
  const TByPercentInfo* p = manager.GetPercentPreset(0)->Info.byPercent();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->Percent, 25);
  EXPECT_EQ(p->Filter, 2);

  // Nothing is removed before loading: a second load appends the same presets again.
  ASSERT_TRUE(manager.LoadResizePreset());
  // Four files loaded twice give 4 + 4 = 8 entries.
  EXPECT_EQ(manager.PercentPresetCount(), 8);
}

// Exercises every BySize attribute. The unknown <Other/> before SizeSettings is skipped.
TEST_F(ResizePresets, SizePresetAttributesAndDefaults) {
  write(QStringLiteral("a.xml"),
        "<Preset Name=\"Print\"><Other/><SizeSettings><BySize width=\"8\" height=\"10\" "
        "unit=\"1\" resolution=\"200\" rule=\"2\" switch=\"true\" mode=\"2\" filter=\"0\" "
        "background=\"16711680\"/></SizeSettings></Preset>");
  // The root element need not be named Preset; only its Name attribute and the SizeSettings child
  // matter.
  write(QStringLiteral("b.xml"),
        "<Root Name=\"Defaults\"><SizeSettings><BySize/></SizeSettings></Root>");
  // Switch is matched exactly against "true", so "True" leaves it false. The missing width takes
  // the default 1204.
  write(QStringLiteral("c.xml"),
        "<Root Name=\"Switch is exact\"><SizeSettings><BySize switch=\"True\" height=\"300\"/>"
        "</SizeSettings></Root>");
  // An empty ByPercent goes to the percent list, which is why only three names appear in the size
  // list below.
  write(QStringLiteral("d.xml"),
        "<Root Name=\"Percent defaults\"><SizeSettings><ByPercent/></SizeSettings></Root>");
  ASSERT_TRUE(manager.LoadResizePreset());
  ASSERT_EQ(sizeNames(), (QStringList{"Print", "Defaults", "Switch is exact"}));

  const TBySizeInfo* print = manager.GetSizePreset(0)->Info.bySize();
  ASSERT_NE(print, nullptr);
  // The background value 16711680 is 0xFF0000 and is carried through unchanged.
  EXPECT_EQ(*print, (TBySizeInfo{8, 10, 1, 200, 2, true, 2, 0, 0xFF0000}));

  const TBySizeInfo* defaults = manager.GetSizePreset(1)->Info.bySize();
  ASSERT_NE(defaults, nullptr);
  // The all-defaults size record is width 1204, height 768, unit 0, resolution 300, rule 0, switch
  // false, mode 0, filter 1, background 0.
  EXPECT_EQ(*defaults, (TBySizeInfo{1204, 768, 0, 300, 0, false, 0, 1, 0}));

  const TBySizeInfo* sw = manager.GetSizePreset(2)->Info.bySize();
  EXPECT_FALSE(sw->Switch);
  EXPECT_EQ(sw->Width, 1204.0f);
  EXPECT_EQ(sw->Height, 300.0f);

  ASSERT_EQ(manager.PercentPresetCount(), 1);
  // An empty ByPercent defaults to percent 100 and filter 1.
  EXPECT_EQ(*manager.GetPercentPreset(0)->Info.byPercent(), (TByPercentInfo{100, 1}));
}

// Non-positive sizes, codes outside their range, and a negative background each fall back to the
// same default as a missing attribute. The whole record therefore equals the all-defaults record,
// and none of these values is an error.
TEST_F(ResizePresets, CodesOutsideTheirTablesTakeTheDefaults) {
  write(QStringLiteral("a.xml"),
        "<Preset Name=\"Odd\"><SizeSettings><BySize width=\"-5\" height=\"0\" unit=\"3\" "
        "resolution=\"0\" rule=\"9\" mode=\"-1\" filter=\"3\" background=\"-1\"/>"
        "</SizeSettings></Preset>");
  write(QStringLiteral("b.xml"),
        "<Preset Name=\"Odd percent\"><SizeSettings><ByPercent percent=\"0\" filter=\"-2\"/>"
        "</SizeSettings></Preset>");
  ASSERT_TRUE(manager.LoadResizePreset());
  ASSERT_EQ(manager.SizePresetCount(), 1);
  EXPECT_EQ(*manager.GetSizePreset(0)->Info.bySize(),
            (TBySizeInfo{1204, 768, 0, 300, 0, false, 0, 1, 0}));
  ASSERT_EQ(manager.PercentPresetCount(), 1);
  EXPECT_EQ(*manager.GetPercentPreset(0)->Info.byPercent(), (TByPercentInfo{100, 1}));
}

// Only upper.XML adds a preset, so the extension match ignores case. A missing Name, no
// SizeSettings, SizeSettings one level too deep, and a .txt extension each add nothing without
// failing the load.
TEST_F(ResizePresets, FilesThatAddNothing) {
  write(QStringLiteral("no_name.xml"),
        "<Preset><SizeSettings><ByPercent percent=\"50\"/></SizeSettings></Preset>");
  write(QStringLiteral("no_settings.xml"), "<Preset Name=\"Empty\"><Other/></Preset>");
  write(QStringLiteral("nested_too_deep.xml"),
        "<Preset Name=\"Deep\"><x><SizeSettings><ByPercent/></SizeSettings></x></Preset>");
  write(QStringLiteral("not_a_preset.txt"),
        "<Preset Name=\"Text\"><SizeSettings><ByPercent/>"
        "</SizeSettings></Preset>");
  write(QStringLiteral("upper.XML"),
        "<Preset Name=\"Upper\"><SizeSettings><ByPercent percent=\"10\"/></SizeSettings>"
        "</Preset>");
  ASSERT_TRUE(manager.LoadResizePreset());
  EXPECT_EQ(percentNames(), QStringList{"Upper"});
  EXPECT_EQ(manager.SizePresetCount(), 0);
}

// Only the first setting of the first SizeSettings counts. ByPercent 30 is kept; the BySize
// sibling and the second SizeSettings are ignored.
TEST_F(ResizePresets, OneFileOnePreset) {
  write(QStringLiteral("a.xml"),
        "<Preset Name=\"Two\"><SizeSettings><ByPercent percent=\"30\"/><BySize width=\"10\"/>"
        "</SizeSettings><SizeSettings><ByPercent percent=\"40\"/></SizeSettings></Preset>");
  ASSERT_TRUE(manager.LoadResizePreset());
  ASSERT_EQ(manager.PercentPresetCount(), 1);
  EXPECT_EQ(manager.GetPercentPreset(0)->Info.byPercent()->Percent, 30);
  EXPECT_EQ(manager.SizePresetCount(), 0);
}

TEST_F(ResizePresets, ErrorsEndTheLoadAndKeepEarlierPresets) {
  struct Case {
    const char* name;
    QByteArray badFile;
  } cases[] = {
      {"not well-formed", "<Preset Name=\"Bad\"><SizeSettings><ByPercent percent=\"20\">"},
      {"broken after the setting",
       "<Preset Name=\"Bad\"><SizeSettings><ByPercent percent=\"20\"/></SizeSettings><</Preset>"},
      {"fraction",
       "<Preset Name=\"Bad\"><SizeSettings><BySize width=\"8.5\"/></SizeSettings>"
       "</Preset>"},
      {"text",
       "<Preset Name=\"Bad\"><SizeSettings><ByPercent percent=\"half\"/>"
       "</SizeSettings></Preset>"},
      {"empty file", ""},
  };
  // Each case gets a fresh directory and manager so presets from one case cannot leak into the
  // next. Non-integer values ("8.5", "half") are load errors, unlike out-of-range integers, which
  // take defaults. The "broken after the setting" case shows that the whole file is parsed even
  // after the setting has been read.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::ScratchDir dir;
    TPBResizeManager m;
    m.Init(dir.path());
    // Same as the fixture's write helper, but aimed at this case's directory; the ASSERT only
    // returns from the lambda.
    auto put = [&](const QString& name, const QByteArray& text) {
      QFile f(dir.file(name));
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(text);
    };
    put(QStringLiteral("a.xml"),
        "<Preset Name=\"Before\"><SizeSettings><ByPercent percent=\"10\"/></SizeSettings>"
        "</Preset>");
    put(QStringLiteral("b.xml"), c.badFile);
    put(QStringLiteral("c.xml"),
        "<Preset Name=\"After\"><SizeSettings><ByPercent percent=\"5\"/></SizeSettings>"
        "</Preset>");
    QString error;
    // The files are expected to be read in name order. a.xml loads, b.xml stops the load with an
    // error naming it, and c.xml is never reached, so only "Before" remains.
    EXPECT_FALSE(m.LoadResizePreset(&error));
    EXPECT_TRUE(error.contains(QStringLiteral("b.xml"))) << error.toStdString();
    ASSERT_EQ(m.PercentPresetCount(), 1);
    EXPECT_EQ(m.GetPercentPreset(0)->Name, QStringLiteral("Before"));
  }
}

// Both getters return null for a negative index and for an index equal to the count, instead of
// failing.
TEST_F(ResizePresets, IndexOutOfRangeGivesNothing) {
  writePercent(QStringLiteral("p.xml"), QStringLiteral("half"), 50);
  write(QStringLiteral("s.xml"),
        "<Preset Name=\"size\"><SizeSettings><BySize/></SizeSettings></Preset>");
  ASSERT_TRUE(manager.LoadResizePreset());
  EXPECT_EQ(manager.GetSizePreset(-1), nullptr);
  EXPECT_EQ(manager.GetSizePreset(manager.SizePresetCount()), nullptr);
  EXPECT_NE(manager.GetSizePreset(0), nullptr);
  EXPECT_EQ(manager.GetPercentPreset(-1), nullptr);
  EXPECT_EQ(manager.GetPercentPreset(1), nullptr);
}

// Without Init there is no folder: the load still reports success with both lists empty, and
// Shutdown works on a manager that was never initialised.
TEST(ResizePresetsWithoutFolder, LoadsNothing) {
  TPBResizeManager manager;
  EXPECT_TRUE(manager.LoadResizePreset());
  EXPECT_EQ(manager.PercentPresetCount(), 0);
  EXPECT_EQ(manager.SizePresetCount(), 0);
  manager.Shutdown();
}

}  // namespace
}  // namespace talvenor
