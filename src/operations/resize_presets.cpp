// Preset folder, preset files and the two preset lists of TPBResizeManager.
//
// A preset file is one XML document: the root's "Name" attribute names the preset, its first
// "SizeSettings" child holds the setting, whose first "BySize" or "ByPercent" child gives the
// values as attributes. Further settings in the same file are ignored: one file, one preset.
#include "resize_manager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

#include "utility.h"

namespace talvenor {

namespace {

// What one preset file yields: a preset, nothing (no "Name", no setting), or an error.
struct ParsedPreset {
  bool HasName = false;
  bool HasSetting = false;
  TResizePreset Preset;
  QString Error;
};

class AttributeReader {
 public:
  explicit AttributeReader(const QXmlStreamAttributes& attributes) : m_attributes(attributes) {}

  // A signed decimal integer, or fallback when the attribute is missing. Any other text is an
  // error of the file.
  std::int32_t integer(const QString& name, std::int32_t fallback) {
    if (!m_attributes.hasAttribute(name)) return fallback;
    const QString text = m_attributes.value(name).toString();
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    if (!ok && m_error.isEmpty())
      m_error = QStringLiteral("The attribute \"%1\" is not an integer: \"%2\"").arg(name, text);
    return ok ? value : fallback;
  }
  bool isTrue(const QString& name) const {
    return m_attributes.value(name) == QLatin1String("true");
  }
  QString error() const { return m_error; }

 private:
  const QXmlStreamAttributes& m_attributes;
  QString m_error;
};

// Codes outside their tables and sizes that cannot make a picture come only from hand-edited
// files; they take the defaults of the file format instead.
TBySizeInfo ReadBySize(AttributeReader& a) {
  TBySizeInfo s;
  const std::int32_t width = a.integer(QStringLiteral("width"), 1204);
  const std::int32_t height = a.integer(QStringLiteral("height"), 768);
  s.Width = static_cast<float>(width > 0 ? width : 1204);
  s.Height = static_cast<float>(height > 0 ? height : 768);
  const std::int32_t unit = a.integer(QStringLiteral("unit"), 0);
  s.Unit = static_cast<std::uint8_t>(unit >= 0 && unit <= 2 ? unit : 0);
  const std::int32_t resolution = a.integer(QStringLiteral("resolution"), 300);
  s.Resolution = resolution > 0 ? resolution : 300;
  const std::int32_t rule = a.integer(QStringLiteral("rule"), 0);
  s.Rule = static_cast<std::uint8_t>(rule >= 0 && rule <= 3 ? rule : 0);
  s.Switch = a.isTrue(QStringLiteral("switch"));
  const std::int32_t mode = a.integer(QStringLiteral("mode"), 0);
  s.Mode = static_cast<std::uint8_t>(mode >= 0 && mode <= 2 ? mode : 0);
  const std::int32_t filter = a.integer(QStringLiteral("filter"), 1);
  s.Filter = filter >= 0 && filter <= 2 ? filter : 1;
  const std::int32_t background = a.integer(QStringLiteral("background"), 0);
  s.Background = background >= 0 && background <= 0xFFFFFF ? static_cast<TColor>(background) : 0;
  return s;
}

TByPercentInfo ReadByPercent(AttributeReader& a) {
  TByPercentInfo p;
  const std::int32_t percent = a.integer(QStringLiteral("percent"), 100);
  p.Percent = percent > 0 ? percent : 100;
  const std::int32_t filter = a.integer(QStringLiteral("filter"), 1);
  p.Filter = filter >= 0 && filter <= 2 ? filter : 1;
  return p;
}

// Reads the whole document, so that a file broken after its setting is still reported.
ParsedPreset ParsePresetFile(const QString& path) {
  ParsedPreset result;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    result.Error = QStringLiteral("Cannot open the preset file \"%1\": %2")
                       .arg(QDir::toNativeSeparators(path), file.errorString());
    return result;
  }
  QXmlStreamReader xml(&file);
  int depth = 0;
  bool inSettings = false;  // inside the first "SizeSettings" child of the root
  bool settingsSeen = false;
  while (!xml.atEnd()) {
    const QXmlStreamReader::TokenType token = xml.readNext();
    if (token == QXmlStreamReader::StartElement) {
      ++depth;
      const QStringView name = xml.name();
      if (depth == 1) {
        const QXmlStreamAttributes attributes = xml.attributes();
        result.HasName = attributes.hasAttribute(QStringLiteral("Name"));
        result.Preset.Name = attributes.value(QStringLiteral("Name")).toString();
      } else if (depth == 2 && name == QLatin1String("SizeSettings") && !settingsSeen) {
        settingsSeen = true;
        inSettings = true;
      } else if (depth == 3 && inSettings && result.HasName && !result.HasSetting &&
                 (name == QLatin1String("BySize") || name == QLatin1String("ByPercent"))) {
        const QXmlStreamAttributes attributes = xml.attributes();
        AttributeReader reader(attributes);
        TResizeInfo& info = result.Preset.Info;
        if (name == QLatin1String("BySize")) {
          info.ResizeType = rtBySize;
          info.PInfo = ReadBySize(reader);
        } else {
          info.ResizeType = rtByPercent;
          info.PInfo = ReadByPercent(reader);
        }
        if (!reader.error().isEmpty()) {
          result.Error = QStringLiteral("%1 (%2, line %3)")
                             .arg(reader.error(), QDir::toNativeSeparators(path))
                             .arg(xml.lineNumber());
          return result;
        }
        result.HasSetting = true;
      }
    } else if (token == QXmlStreamReader::EndElement) {
      if (depth == 2) inSettings = false;
      --depth;
    }
  }
  if (xml.hasError()) {
    result.Error = QStringLiteral("The preset file \"%1\" is not well-formed XML: %2 (line %3)")
                       .arg(QDir::toNativeSeparators(path), xml.errorString())
                       .arg(xml.lineNumber());
  }
  return result;
}

}  // namespace

TPBResizeManager::TPBResizeManager() = default;
TPBResizeManager::~TPBResizeManager() = default;

TPBResizeManager& ResizeManager() {
  static TPBResizeManager manager;
  return manager;
}

void TPBResizeManager::Init(const QString& PresetPath) {
  if (PresetPath.isEmpty()) return;
  QString folder = PresetPath;
  folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
  if (QFileInfo(folder).isDir() || ForceFolders(folder)) FPresetPath = IncludeTrailingSlash(folder);
}

bool TPBResizeManager::LoadResizePreset(QString* errorMessage) {
  // Without a preset folder there is nothing to scan (never the current working folder).
  if (FPresetPath.isEmpty()) return true;
  const QDir dir(FPresetPath);
  // Hidden and system entries count too; name order keeps the lists the same on every run.
  const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
  for (const QString& name : names) {
    if (QFileInfo(name).suffix().toLower() != QLatin1String("xml")) continue;
    ParsedPreset parsed = ParsePresetFile(FPresetPath + name);
    if (!parsed.Error.isEmpty()) {
      if (errorMessage) *errorMessage = parsed.Error;
      return false;
    }
    if (!parsed.HasName || !parsed.HasSetting) continue;
    auto preset = std::make_unique<TResizePreset>(std::move(parsed.Preset));
    if (preset->Info.ResizeType == rtBySize) {
      FSizePersets.push_back(std::move(preset));
    } else {
      const std::int32_t percent = preset->Info.byPercent()->Percent;
      auto at = std::find_if(FPercentPresets.begin(), FPercentPresets.end(),
                             [percent](const std::unique_ptr<TResizePreset>& p) {
                               return p->Info.byPercent()->Percent > percent;
                             });
      FPercentPresets.insert(at, std::move(preset));
    }
  }
  return true;
}

void TPBResizeManager::Shutdown() {}

PResizePreset TPBResizeManager::GetPercentPreset(int Index) const {
  if (Index < 0 || Index >= PercentPresetCount()) return nullptr;
  return FPercentPresets[static_cast<std::size_t>(Index)].get();
}

PResizePreset TPBResizeManager::GetSizePreset(int Index) const {
  if (Index < 0 || Index >= SizePresetCount()) return nullptr;
  return FSizePersets[static_cast<std::size_t>(Index)].get();
}

}  // namespace talvenor
