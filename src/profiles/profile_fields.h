// The field descriptions of the profile records (profile_records.h); see record_fields.h for how
// they are used. The element and attribute names of the profile file are the Xml names here.
#pragma once

#include "profile_records.h"
#include "record_fields.h"

namespace talvenor::fields {

// Xml "pdf" is the kind attribute value that names this alternative of FormatPointer in the file.
template <>
struct Record<TPdfProfileInfo> {
  static constexpr const char* Name = "TPdfProfileInfo";
  static constexpr const char* Xml = "pdf";
  using R = TPdfProfileInfo;
  // The fields have no range options, so reading a file does not range-check them.
  static constexpr auto Fields = std::tuple{
      field("PageSizeIdx", &R::PageSizeIdx),
      field("Compression", &R::Compression),
      field("InOneDoc", &R::InOneDoc),
  };
};

template <>
struct Record<TTiffProfileInfo> {
  static constexpr const char* Name = "TTiffProfileInfo";
  static constexpr const char* Xml = "tiff";
  using R = TTiffProfileInfo;
  // Reading a file rejects JpegQuality outside 1 .. 100 and ZipLevel outside 0 .. 9; the other
  // fields have no range check.
  static constexpr auto Fields = std::tuple{
      field("Compression", &R::Compression),
      field("InOneDoc", &R::InOneDoc),
      field("ColorMode", &R::ColorMode),
      field("JpegQuality", &R::JpegQuality, {.Min = 1, .Max = 100}),
      field("ZipLevel", &R::ZipLevel, {.Min = 0, .Max = 9}),
      field("UpdateExifThumbnail", &R::UpdateExifThumbnail),
      field("KeepIptc", &R::KeepIptc),
  };
};

template <>
struct Record<TProfile> {
  static constexpr const char* Name = "TProfile";
  // The root element name; profile_file.cpp checks it against its own kRoot.
  static constexpr const char* Xml = "TalvenorProfile";
  using R = TProfile;
  // The writer puts scalar fields as attributes and the rest as child elements, both in this
  // order; the reader fills them in the same order. With KindAttribute, the FormatInfo element
  // carries a kind attribute naming the alternative.
  static constexpr auto Fields = std::tuple{
      field("Format", &R::Format, {.Xml = "format"}),
      field("Name", &R::Name),
      field("Category", &R::Category),
      field("Description", &R::Description),
      field("FormatPointer", &R::FormatPointer,
            {.Xml = "FormatInfo", .SelectedBy = "Format", .KindAttribute = true}),
      field("SizePointer", &R::SizePointer, {.Xml = "Size"}),
      field("WatermarkPointer", &R::WatermarkPointer, {.Xml = "Watermark"}),
      field("CorrectionPointer", &R::CorrectionPointer, {.Xml = "Correction"}),
      field("RenamePointer", &R::RenamePointer, {.Xml = "Rename"}),
      field("BorderPointer", &R::BorderPointer, {.Xml = "Border"}),
      field("CropPointer", &R::CropPointer, {.Xml = "Crop"}),
  };
};

}  // namespace talvenor::fields
