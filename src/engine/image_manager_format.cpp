// Output format settings: GetFormatExt, ProcFormat and the icon size table.
#include "image_manager.h"

#include <algorithm>
#include <array>

#include "record_fields.h"

namespace talvenor {

// Any value at or past the table's end gives the empty string instead of reading outside
// fields::kFormats. That includes a negative one, which the cast turns into a huge unsigned
// number.
QString TPBImageManager::GetFormatExt(TImageFormat Format) {
  if (static_cast<std::size_t>(Format) >= fields::kFormats.size()) return {};
  return QString::fromLatin1(fields::FormatInfo(Format).Ext);
}

namespace {
// Icon size bits in the order entries are added.
constexpr std::array<std::pair<std::uint8_t, int>, 7> kIconSizes{
    {{0x01, 256}, {0x02, 128}, {0x04, 64}, {0x08, 48}, {0x10, 32}, {0x20, 24}, {0x40, 16}}};
// AddIconSizes never lets a table grow beyond this many entries, the end entry included.
constexpr std::size_t kIconTableSize = 16;

// UpdateExifThumbnail sets two flags, so EXIF is kept exactly when its thumbnail is also
// regenerated; IPTC follows its own setting.
void applyMetadataRule(imaging::WriteParams& wp, bool keepIptc, bool updateExifThumbnail) {
  wp.Metadata.KeepIptc = keepIptc;
  wp.Metadata.KeepExif = updateExifThumbnail;
  wp.Metadata.RegenerateExifThumbnail = updateExifThumbnail;
}
}  // namespace

// Example: 100 x 40 gives side 100, which reaches 24, 32, 48 and 64 but not 128, so the mask is
// 0x40 | 0x20 | 0x10 | 0x08 | 0x04 = 0x7C.
std::uint8_t TPBImageManager::AutoIconSizeMask(int width, int height) {
  const int side = std::max(width, height);
  std::uint8_t mask = 0x40;
  for (const auto& [bit, size] : kIconSizes)
    if (size > 16 && side >= size) mask |= bit;
  return mask;
}

void TPBImageManager::AddIconSizes(std::vector<imaging::IconEntry>& table, std::uint8_t mask,
                                   int bits) {
  // Works on a fixed copy of at most 16 entries, and anything past that in table is dropped.
  // Example: an empty table, mask 0x41 and bits 32 give (32, 256), (32, 16), end. A second call
  // with bits 8 starts at the old end entry and leaves four entries plus a new end.
  std::array<imaging::IconEntry, kIconTableSize> full{};
  std::copy_n(table.begin(), std::min(table.size(), kIconTableSize), full.begin());
  std::size_t i = 0;
  while (i < kIconTableSize && full[i].Size != 0) ++i;
  for (const auto& [bit, size] : kIconSizes)
    if ((mask & bit) && i < kIconTableSize) full[i++] = imaging::IconEntry{bits, size};
  if (i < kIconTableSize) full[i] = imaging::IconEntry{};
  // The table holds the entries up to and including the end entry.
  std::size_t used = 0;
  while (used < kIconTableSize && full[used].Size != 0) ++used;
  // A table holding all 16 entries keeps no end entry, since used + 1 is capped at 16.
  table.assign(full.begin(), full.begin() + std::min(used + 1, kIconTableSize));
}

void TPBImageManager::ProcFormat(TConvertInfo& job) {
  imaging::WriteParams& wp = FIevt.writeParams();
  // Reset first so that no setting of the previous image carries over to this one.
  wp = imaging::WriteParams{};
  // A record of another format than the job's counts as no record.
  bool matches = false;
  switch (job.Format) {
    case ifJpg:
      matches = std::holds_alternative<TJpegInfo>(job.PFormatInfo);
      break;
    case ifBmp:
      matches = std::holds_alternative<TBmpInfo>(job.PFormatInfo);
      break;
    case ifPng:
      matches = std::holds_alternative<TPngInfo>(job.PFormatInfo);
      break;
    case ifPdf:
      matches = std::holds_alternative<TPdfFormatInfo>(job.PFormatInfo);
      break;
    case ifTga:
      matches = std::holds_alternative<TTgaInfo>(job.PFormatInfo);
      break;
    case ifTiff:
      matches = std::holds_alternative<TTiffInfo>(job.PFormatInfo);
      break;
    case ifGif:
      matches = std::holds_alternative<TGifInfo>(job.PFormatInfo);
      break;
    case ifPsd:
      matches = std::holds_alternative<TPsdInfo>(job.PFormatInfo);
      break;
    case ifPcx:
      matches = std::holds_alternative<TPcxInfo>(job.PFormatInfo);
      break;
    case ifIco:
      matches = std::holds_alternative<TIcoInfo>(job.PFormatInfo);
      break;
  }
  // The job's metadata choice comes on top of any format record's.
  const auto strip = [&job](imaging::MetadataRule& rule) {
    if (!job.StripMetadata) return;
    rule.StripGps = true;
    if (*job.StripMetadata == mdsAll) rule.KeepExif = rule.KeepIptc = false;
  };
  strip(wp.Metadata);
  if (!matches) return;

  // The resolution comes only from a by-size resize with a positive value; otherwise Dpi keeps its
  // default.
  if (job.PSizeInfo)
    if (const TBySizeInfo* bySize = job.PSizeInfo->bySize(); bySize && bySize->Resolution > 0)
      wp.Dpi = bySize->Resolution;

  // The writer applies the record itself (blending, colour depth, compression); what needs the
  // job or the image is decided here.
  wp.Format = job.PFormatInfo;
  if (const auto* jpeg = std::get_if<TJpegInfo>(&job.PFormatInfo)) {
    applyMetadataRule(wp, jpeg->KeepIptc, jpeg->UpdateExifThumbnail);
    strip(wp.Metadata);
  } else if (const auto* tiff = std::get_if<TTiffInfo>(&job.PFormatInfo)) {
    applyMetadataRule(wp, tiff->KeepIptc, tiff->UpdateExifThumbnail);
    strip(wp.Metadata);
  } else if (std::holds_alternative<TGifInfo>(job.PFormatInfo)) {
    wp.GifDisposal = 3;  // restore previous
  } else if (auto* ico = std::get_if<TIcoInfo>(&job.PFormatInfo)) {
    // The record is changed inside the job itself. wp.Format was copied before the change, so it
    // is refreshed here so the writer sees the chosen mask.
    if (ico->AutoSizes) ico->SizeMask = AutoIconSizeMask(FIevt.width(), FIevt.height());
    wp.Format = *ico;
    wp.IconTable.clear();
    // The 32-bit entries come first and the 8-bit ones are appended after them, each group going
    // from 256 down to 16.
    AddIconSizes(wp.IconTable, ico->SizeMask, 32);
    if (ico->IncludeLowColor) AddIconSizes(wp.IconTable, ico->SizeMask, 8);
  }
}

}  // namespace talvenor
