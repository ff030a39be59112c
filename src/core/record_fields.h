// The one description of every record's fields, of the enumeration value names and of the
// output formats.
//
// Everything that reads, writes, lists or binds a record walks this description instead of
// naming the fields itself: the JSON job reader and writer (record_json.h), the profile file
// (profiles/profile_file.cpp), the readable listing (record_listing.h), and the window's panels
// and task summaries. A field is added in two places: the record (records.h or
// profiles/profile_records.h) and its Record<> specialisation below. Forgetting the second does
// not compile: FieldsOf<R>() compares the number of described fields with the number of members
// of the aggregate.
//
// Usage:
//
//   fields::ForEachField(border, [](const auto& field, auto& value) {
//     // field.Name is "Left", "Right", ...; field.Opt holds the XML name, value names,
//     // labels, the range a panel offers and how the value is shown; value is the member
//     // (const when border is const).
//   });
//
//   fields::FormatInfo(ifTiff).Ext     // "tif"
//   fields::FormatOfExtension("jpeg")  // ifJpg
//   fields::EnumName(amCenter)         // "amCenter"
//
// What a field's C++ type means to every walker:
//   bool, integers, float, double        one value; an integer may be shown as a colour or hex
//   an enumeration                       one of the value names of its table (EnumNames<E>)
//   QString, QStringList                 text, lines of text (a path with Style Path)
//   std::vector<QStringList>             lines per source
//   a described record                   nested; std::optional<record>: nested or nil
//   std::optional<enumeration>           one of its value names, or nil
//   std::vector<record>                  a list of nested records
//   std::variant<std::monostate, ...>    one record of several; Opt.SelectedBy names the sibling
//                                        enumeration whose value + 1 is the alternative's index
//                                        (any other value: nil)
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include <QString>
#include <QStringList>

#include "records.h"

namespace talvenor::fields {

// One named value of an enumeration.
struct ValueName {
  std::int64_t Value;
  const char* Name;
};

// How a value is shown and stored beyond what its type says.
enum class Style : std::uint8_t {
  Plain,
  Colour,      // an integer written as 0xXXXXXXXX in files and listings
  Hex,         // an integer listed in hexadecimal (bit masks)
  Path,        // a file or folder path (text or lines): relative paths in jobs are resolved
  PathOrSkip,  // like Path, but the literal "skip" stays as it is
};

struct Options {
  // The element or attribute name in profile files when it differs from the field's name.
  const char* Xml = nullptr;
  Style Show = Style::Plain;
  // Readable labels of the integer codes 0, 1, 2, ... (listings, panel choices).
  std::span<const char* const> Labels = {};
  // The range a panel offers. Readers check only what the type can hold, as files always did.
  std::int64_t Min = std::numeric_limits<std::int64_t>::min();
  std::int64_t Max = std::numeric_limits<std::int64_t>::max();
  // Enumerations: a number also accepted in JSON besides the names (the "no resize" 255).
  std::optional<std::int64_t> JsonNumber = std::nullopt;
  // Variant fields: the sibling enumeration that selects the alternative (see above).
  const char* SelectedBy = nullptr;
  // Variant fields in profile files: one element named Xml whose "kind" attribute is the
  // alternative's Record<>::Xml (true), or the alternative's own element (false).
  bool KindAttribute = false;
  // Numbers: the values a job or profile file may hold; a reader refuses a file with a value
  // outside (or not finite), naming the field. Far wider than what a panel offers, so that old
  // files keep loading, but narrow enough that the engine's arithmetic never overflows and no
  // step asks for a huge allocation.
  double FileMin = -std::numeric_limits<double>::infinity();
  double FileMax = std::numeric_limits<double>::infinity();
};

// Whether a number read from a file is one the field may hold (see Options::FileMin).
inline bool InFileRange(const Options& o, double value) {
  return std::isfinite(value) && value >= o.FileMin && value <= o.FileMax;
}
// The reader's words for a value outside that range.
inline QString FileRangeProblem(const Options& o, double value) {
  const auto text = [](double v) { return QString::number(v, 'g', 12); };
  if (!std::isfinite(value)) return QStringLiteral("%1 is not a finite number").arg(text(value));
  return QStringLiteral("%1 is out of range (%2 to %3)")
      .arg(text(value), text(o.FileMin), text(o.FileMax));
}

// File ranges shared by many fields: picture sides and positions in pixels (no picture a writer
// accepts comes near), and percentages of a picture.
inline constexpr double kFilePixels = 1'000'000;
inline constexpr double kFilePercent = 100'000;

template <typename R, typename T>
struct Field {
  using Record = R;
  using Type = T;
  const char* Name;  // the record's field name: JSON key, listing label, binding key
  T R::*Member;
  Options Opt;

  const char* xmlName() const { return Opt.Xml ? Opt.Xml : Name; }
};

template <typename R, typename T>
constexpr Field<R, T> field(const char* name, T R::*member, Options options = {}) {
  return Field<R, T>{name, member, options};
}

// Specialised for every described record: Name (the record's type name), Xml (its element name
// in profile files when it stands alone in a variant) and Fields (a tuple of field()).
template <typename R>
struct Record;

template <typename R>
concept Described = requires {
  Record<std::remove_const_t<R>>::Fields;
};

// The value names of an enumeration; specialised below for every enumeration a record holds.
template <typename E>
struct EnumNames;

template <typename E>
concept NamedEnum = std::is_enum_v<E> && requires {
  EnumNames<E>::Values;
};

namespace detail {

// Converts to anything: counts the members of an aggregate by brace-initialising it.
struct AnyValue {
  template <typename T>
  constexpr operator T() const noexcept;  // never defined: used in unevaluated contexts only
};

template <typename T, typename... A>
concept BraceInitialisable = requires {
  T{std::declval<A>()...};
};

template <typename T, typename... A>
constexpr std::size_t memberCount() {
  if constexpr (BraceInitialisable<T, A..., AnyValue>)
    return memberCount<T, A..., AnyValue>();
  else
    return sizeof...(A);
}

template <typename T>
struct IsOptional : std::false_type {};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <typename T>
struct IsVector : std::false_type {};
template <typename T>
struct IsVector<std::vector<T>> : std::true_type {};
template <typename T>
struct IsVariant : std::false_type {};
template <typename... T>
struct IsVariant<std::variant<T...>> : std::true_type {};

}  // namespace detail

template <typename T>
inline constexpr bool IsOptional = detail::IsOptional<std::remove_const_t<T>>::value;
template <typename T>
inline constexpr bool IsVector = detail::IsVector<std::remove_const_t<T>>::value;
template <typename T>
inline constexpr bool IsVariant = detail::IsVariant<std::remove_const_t<T>>::value;

// std::optional of an enumeration (a nil-able value), and of a described record.
template <typename T>
concept OptionalEnum = IsOptional<T> && std::is_enum_v<typename std::remove_const_t<T>::value_type>;
template <typename T>
concept OptionalRecord = IsOptional<T> && Described<typename std::remove_const_t<T>::value_type>;

// The field tuple of R, checked against the record: a member without a description fails here.
template <typename R>
constexpr const auto& FieldsOf() {
  using Plain = std::remove_const_t<R>;
  constexpr std::size_t described =
      std::tuple_size_v<std::remove_cvref_t<decltype(Record<Plain>::Fields)>>;
  static_assert(detail::memberCount<Plain>() == described,
                "a member of this record is missing from its Record<> description "
                "(record_fields.h or profile_fields.h)");
  return Record<Plain>::Fields;
}

// Calls visit(field, value) for each field of `record` in declaration order; value is const
// when the record is.
template <typename R, typename F>
void ForEachField(R& record, F&& visit) {
  std::apply([&](const auto&... f) { (visit(f, record.*(f.Member)), ...); }, FieldsOf<R>());
}

// The name of an enumeration value, or nullptr when it has none.
template <NamedEnum E>
const char* EnumName(E value) {
  for (const ValueName& v : EnumNames<E>::Values)
    if (v.Value == static_cast<std::int64_t>(value)) return v.Name;
  return nullptr;
}

// The value named `name`, or nullopt.
template <NamedEnum E>
std::optional<E> EnumOfName(std::string_view name) {
  for (const ValueName& v : EnumNames<E>::Values)
    if (name == v.Name) return static_cast<E>(v.Value);
  return std::nullopt;
}

// True when `value` is one of the enumeration's named values.
template <NamedEnum E>
bool IsNamedValue(std::int64_t value) {
  for (const ValueName& v : EnumNames<E>::Values)
    if (v.Value == value) return true;
  return false;
}

// The integer value of the sibling field `name` of `record` (an enumeration or integer).
template <typename R>
std::optional<std::int64_t> IntegerField(const R& record, std::string_view name) {
  std::optional<std::int64_t> out;
  ForEachField(record, [&](const auto& f, const auto& value) {
    using T = std::remove_cvref_t<decltype(value)>;
    if constexpr (std::is_enum_v<T> || (std::is_integral_v<T> && !std::is_same_v<T, bool>))
      if (name == f.Name) out = static_cast<std::int64_t>(value);
  });
  return out;
}

// The alternative of a variant field selected by its sibling (0: nil).
template <typename R, typename V>
std::size_t SelectedAlternative(const R& record, const Options& opt) {
  const std::optional<std::int64_t> selector = IntegerField(record, opt.SelectedBy);
  if (!selector || *selector < 0 ||
      *selector + 1 >= static_cast<std::int64_t>(std::variant_size_v<V>))
    return 0;
  return static_cast<std::size_t>(*selector + 1);
}

// Sets `v` to a default-constructed alternative `index` (0 .. size-1).
template <typename V, std::size_t I = 0>
void EmplaceAlternative(V& v, std::size_t index) {
  if constexpr (I < std::variant_size_v<V>) {
    if (index == I)
      v.template emplace<I>();
    else
      EmplaceAlternative<V, I + 1>(v, index);
  }
}

// ---- Output formats ---------------------------------------------------------------------

struct FormatEntry {
  TImageFormat Format;
  const char* Name;      // the enumeration value's name
  const char* Caption;   // what people call it
  const char* Ext;       // the extension outputs get
  const char* OtherExt;  // a second extension read as the same format, or nullptr
  bool MultiPage;        // can gather every source into one document
};

inline constexpr std::array<FormatEntry, 10> kFormats{{
    {ifJpg, "ifJpg", "JPEG", "jpg", "jpeg", false},
    {ifBmp, "ifBmp", "BMP", "bmp", nullptr, false},
    {ifPng, "ifPng", "PNG", "png", nullptr, false},
    {ifPdf, "ifPdf", "PDF", "pdf", nullptr, true},
    {ifTga, "ifTga", "TGA", "tga", nullptr, false},
    {ifTiff, "ifTiff", "TIFF", "tif", "tiff", true},
    {ifGif, "ifGif", "GIF", "gif", nullptr, true},
    {ifPsd, "ifPsd", "PSD", "psd", nullptr, false},
    {ifPcx, "ifPcx", "PCX", "pcx", nullptr, false},
    {ifIco, "ifIco", "ICO", "ico", nullptr, false},
}};

// The entry of `format` (entries are in declaration order).
inline const FormatEntry& FormatInfo(TImageFormat format) {
  return kFormats[static_cast<std::size_t>(format) < kFormats.size() ? format : ifJpg];
}

// The format of an extension, case-insensitive, with or without a leading dot.
inline std::optional<TImageFormat> FormatOfExtension(QString ext) {
  ext = ext.toLower();
  if (ext.startsWith(u'.')) ext.remove(0, 1);
  for (const FormatEntry& f : kFormats)
    if (ext == QLatin1String(f.Ext) || (f.OtherExt && ext == QLatin1String(f.OtherExt)))
      return f.Format;
  return std::nullopt;
}

// ---- Enumeration value names -------------------------------------------------------------

template <>
struct EnumNames<TImageFormat> {
  static constexpr std::array<ValueName, kFormats.size()> Values = [] {
    std::array<ValueName, kFormats.size()> names{};
    for (std::size_t i = 0; i < kFormats.size(); ++i)
      names[i] = {static_cast<std::int64_t>(kFormats[i].Format), kFormats[i].Name};
    return names;
  }();
};
template <>
struct EnumNames<TResizeType> {
  static constexpr ValueName Values[] = {
      {rtBySize, "rtBySize"}, {rtByPercent, "rtByPercent"}, {rtNone, "rtNone"}};
};
template <>
struct EnumNames<TAlignMode> {
  static constexpr ValueName Values[] = {
      {amTopLeft, "amTopLeft"},        {amTopCenter, "amTopCenter"},
      {amTopRight, "amTopRight"},      {amCenterLeft, "amCenterLeft"},
      {amCenter, "amCenter"},          {amCenterRight, "amCenterRight"},
      {amButtomLeft, "amButtomLeft"},  {amButtomCenter, "amButtomCenter"},
      {amButtomRight, "amButtomRight"}};
};
template <>
struct EnumNames<TStringAlign> {
  static constexpr ValueName Values[] = {
      {saLeft, "saLeft"}, {saCenter, "saCenter"}, {saRight, "saRight"}};
};
template <>
struct EnumNames<TWrapMode> {
  static constexpr ValueName Values[] = {{wmManual, "wmManual"}, {wmTile, "wmTile"}};
};
template <>
struct EnumNames<TCropOrientation> {
  static constexpr ValueName Values[] = {
      {coFit, "coFit"}, {coHorizontal, "coHorizontal"}, {coVertical, "coVertical"}};
};
template <>
struct EnumNames<ConvertMode> {
  static constexpr ValueName Values[] = {{cmMiniMode, "cmMiniMode"},
                                         {cmNormalMode, "cmNormalMode"}};
};
template <>
struct EnumNames<TMetadataStrip> {
  static constexpr ValueName Values[] = {{mdsGps, "gps"}, {mdsAll, "all"}};
};
template <>
struct EnumNames<TLayerType> {
  static constexpr ValueName Values[] = {
      {ltNone, "ltNone"}, {ltImage, "ltImage"}, {ltText, "ltText"}};
};
template <>
struct EnumNames<TSortMode> {
  static constexpr ValueName Values[] = {{smByName, "smByName"},
                                         {smByDateModified, "smByDateModified"},
                                         {smByType, "smByType"},
                                         {smBySize, "smBySize"}};
};
template <>
struct EnumNames<TSortType> {
  static constexpr ValueName Values[] = {{stAscend, "stAscend"}, {stDescend, "stDescend"}};
};

// ---- Labels of integer codes ---------------------------------------------------------------

inline constexpr const char* kUnitLabels[] = {"pixels", "inches", "mm"};
inline constexpr const char* kRuleLabels[] = {"Fit", "Stretch", "Center", "Crop"};
inline constexpr const char* kResizeModeLabels[] = {"enlarge or reduce", "only enlarge",
                                                    "only reduce"};
inline constexpr const char* kFilterLabels[] = {"nearest", "bilinear", "bicubic"};
inline constexpr const char* kBorderMethodLabels[] = {"pixels", "percent"};
inline constexpr const char* kRenameIndexLabels[] = {"custom pattern", "source name",
                                                     "source name + counter"};

// Watermark size in percent of the picture, and the gap between tiles in percent of a tile.
inline constexpr double kMaxWatermarkScale = 1000;
inline constexpr double kMaxTileGap = 1000;

// ---- Records -------------------------------------------------------------------------------

template <>
struct Record<TBySizeInfo> {
  static constexpr const char* Name = "TBySizeInfo";
  static constexpr const char* Xml = "BySize";
  using R = TBySizeInfo;
  static constexpr auto Fields = std::tuple{
      field("Width", &R::Width, {.FileMin = 0, .FileMax = kFilePixels}),
      field("Height", &R::Height, {.FileMin = 0, .FileMax = kFilePixels}),
      field("Unit", &R::Unit, {.Labels = kUnitLabels, .Min = 0, .Max = 2}),
      field("Resolution", &R::Resolution, {.FileMin = 0, .FileMax = kFilePixels}),
      field("Rule", &R::Rule, {.Labels = kRuleLabels, .Min = 0, .Max = 3}),
      field("Switch", &R::Switch),
      field("Mode", &R::Mode, {.Labels = kResizeModeLabels, .Min = 0, .Max = 2}),
      field("Filter", &R::Filter, {.Labels = kFilterLabels, .Min = 0, .Max = 2}),
      field("Background", &R::Background, {.Show = Style::Colour}),
  };
};

template <>
struct Record<TByPercentInfo> {
  static constexpr const char* Name = "TByPercentInfo";
  static constexpr const char* Xml = "ByPercent";
  using R = TByPercentInfo;
  static constexpr auto Fields = std::tuple{
      field("Percent", &R::Percent, {.Min = 1}),
      field("Filter", &R::Filter, {.Labels = kFilterLabels, .Min = 0, .Max = 2}),
  };
};

template <>
struct Record<TResizeInfo> {
  static constexpr const char* Name = "TResizeInfo";
  static constexpr const char* Xml = "Size";
  using R = TResizeInfo;
  static constexpr auto Fields = std::tuple{
      field("ResizeType", &R::ResizeType, {.JsonNumber = rtNone}),
      field("PInfo", &R::PInfo, {.SelectedBy = "ResizeType"}),
      field("Width", &R::Width, {.FileMin = 0, .FileMax = kFilePixels}),
      field("Height", &R::Height, {.FileMin = 0, .FileMax = kFilePixels}),
  };
};

template <>
struct Record<TTextInfo> {
  static constexpr const char* Name = "TTextInfo";
  static constexpr const char* Xml = "TextInfo";
  using R = TTextInfo;
  static constexpr auto Fields = std::tuple{
      field("Text", &R::Text, {.Xml = "Lines"}),
      field("EdgeEnable", &R::EdgeEnable),
      field("EdgeThickness", &R::EdgeThickness, {.FileMin = 0, .FileMax = 1000}),
      field("EdgeColor", &R::EdgeColor, {.Show = Style::Colour}),
      field("FontName", &R::FontName),
      field("FontColor", &R::FontColor, {.Show = Style::Colour}),
      field("FontStyle", &R::FontStyle, {.Show = Style::Hex, .Min = 0, .Max = 15}),
      field("FontAlign", &R::FontAlign),
      field("Count", &R::Count),
      field("IsPre", &R::IsPre),
      field("WarterMarkList", &R::WarterMarkList, {.Xml = "Resolved"}),
  };
};

template <>
struct Record<TShadowInfo> {
  static constexpr const char* Name = "TShadowInfo";
  static constexpr const char* Xml = "Shadow";
  using R = TShadowInfo;
  static constexpr auto Fields = std::tuple{
      field("Angle", &R::Angle, {.FileMin = -kFilePixels, .FileMax = kFilePixels}),
      field("Distance", &R::Distance, {.FileMin = -kFilePercent, .FileMax = kFilePercent}),
      field("Opacity", &R::Opacity, {.Min = 0, .Max = 100}),
      field("Blur", &R::Blur, {.FileMin = 0, .FileMax = 1000}),
      field("Color", &R::Color, {.Show = Style::Colour}),
  };
};

template <>
struct Record<TAlignInfo> {
  static constexpr const char* Name = "TAlignInfo";
  static constexpr const char* Xml = "Align";
  using R = TAlignInfo;
  static constexpr auto Fields = std::tuple{
      field("ModeIdx", &R::ModeIdx),
      field("OffsetX", &R::OffsetX,
            {.Min = -100, .Max = 100, .FileMin = -kFilePercent, .FileMax = kFilePercent}),
      field("OffsetY", &R::OffsetY,
            {.Min = -100, .Max = 100, .FileMin = -kFilePercent, .FileMax = kFilePercent}),
  };
};

template <>
struct Record<TTextWatermarkInfo> {
  static constexpr const char* Name = "TTextWatermarkInfo";
  static constexpr const char* Xml = "Text";
  using R = TTextWatermarkInfo;
  static constexpr auto Fields = std::tuple{
      field("TextInfo", &R::TextInfo),
      field("Shadow", &R::Shadow),
      field("Align", &R::Align),
      field("Mode", &R::Mode),
      field("Scale", &R::Scale, {.FileMin = 0, .FileMax = kMaxWatermarkScale}),
      field("Rotate", &R::Rotate, {.FileMin = -kFilePixels, .FileMax = kFilePixels}),
      field("Gap", &R::Gap, {.FileMin = 0, .FileMax = kMaxTileGap}),
      field("Opacity", &R::Opacity, {.Min = 0, .Max = 100}),
  };
};

template <>
struct Record<TImageWatermarkInfo> {
  static constexpr const char* Name = "TImageWatermarkInfo";
  static constexpr const char* Xml = "Image";
  using R = TImageWatermarkInfo;
  static constexpr auto Fields = std::tuple{
      field("ImageFileName", &R::ImageFileName, {.Show = Style::Path}),
      field("Shadow", &R::Shadow),
      field("Align", &R::Align),
      field("Mode", &R::Mode),
      field("Scale", &R::Scale, {.FileMin = 0, .FileMax = kMaxWatermarkScale}),
      field("rotate", &R::rotate, {.FileMin = -kFilePixels, .FileMax = kFilePixels}),
      field("Gap", &R::Gap, {.FileMin = 0, .FileMax = kMaxTileGap}),
      field("Opacity", &R::Opacity, {.Min = 0, .Max = 100}),
  };
};

template <>
struct Record<TWatermarkInfo> {
  static constexpr const char* Name = "TWatermarkInfo";
  static constexpr const char* Xml = "Watermark";
  using R = TWatermarkInfo;
  static constexpr auto Fields = std::tuple{
      field("TwmInfo", &R::TwmInfo, {.Xml = "Text"}),
      field("IwmInfo", &R::IwmInfo, {.Xml = "Image"}),
  };
};

template <>
struct Record<TCorrectionInfo> {
  static constexpr const char* Name = "TCorrectionInfo";
  static constexpr const char* Xml = "Correction";
  using R = TCorrectionInfo;
  static constexpr auto Fields = std::tuple{
      field("Brightness", &R::Brightness, {.Min = -100, .Max = 512}),
      field("Contrast", &R::Contrast, {.Min = -100, .Max = 100}),
      field("Saturation", &R::Saturation, {.Min = -100, .Max = 512}),
      field("Blur", &R::Blur, {.Min = 0, .Max = 10, .FileMin = 0, .FileMax = 1000}),
      field("Sharpen", &R::Sharpen, {.Min = 0, .Max = 100, .FileMin = 0, .FileMax = 10000}),
      field("Grayscale", &R::Grayscale),
      field("IsPre", &R::IsPre),
  };
};

template <>
struct Record<TCropAutoInfo> {
  static constexpr const char* Name = "TCropAutoInfo";
  static constexpr const char* Xml = "Auto";
  using R = TCropAutoInfo;
  static constexpr auto Fields = std::tuple{
      field("RatioIdx", &R::RatioIdx),
      field("ScaleWidth", &R::ScaleWidth, {.FileMin = 0, .FileMax = kFilePixels}),
      field("ScaleHeight", &R::ScaleHeight, {.FileMin = 0, .FileMax = kFilePixels}),
      field("Orientation", &R::Orientation),
  };
};

template <>
struct Record<TCropManualInfo> {
  static constexpr const char* Name = "TCropManualInfo";
  static constexpr const char* Xml = "Manual";
  using R = TCropManualInfo;
  static constexpr auto Fields = std::tuple{
      field("Top", &R::Top, {.Min = 0, .Max = 100}),
      field("Left", &R::Left, {.Min = 0, .Max = 100}),
      field("Width", &R::Width, {.Min = 0, .Max = 100}),
      field("Height", &R::Height, {.Min = 0, .Max = 100}),
  };
};

template <>
struct Record<TCropInfo> {
  static constexpr const char* Name = "TCropInfo";
  static constexpr const char* Xml = "Crop";
  using R = TCropInfo;
  static constexpr auto Fields = std::tuple{
      field("PCropAuto", &R::PCropAuto, {.Xml = "Auto"}),
      field("PCropManual", &R::PCropManual, {.Xml = "Manual"}),
  };
};

template <>
struct Record<TBorderInfo> {
  static constexpr const char* Name = "TBorderInfo";
  static constexpr const char* Xml = "Border";
  using R = TBorderInfo;
  static constexpr auto Fields = std::tuple{
      // Any size: the border's arithmetic saturates and the output-size check refuses what no
      // picture can hold.
      field("Left", &R::Left),
      field("Right", &R::Right),
      field("Top", &R::Top),
      field("Bottom", &R::Bottom),
      field("Color", &R::Color, {.Show = Style::Colour}),
      field("BorderMethod", &R::BorderMethod, {.Labels = kBorderMethodLabels, .Min = 0, .Max = 1}),
      field("ApplyBorder", &R::ApplyBorder),
      field("Mode", &R::Mode),
  };
};

template <>
struct Record<TRotateInfo> {
  static constexpr const char* Name = "TRotateInfo";
  static constexpr const char* Xml = "Rotation";
  using R = TRotateInfo;
  static constexpr auto Fields = std::tuple{
      field("FileName", &R::FileName, {.Show = Style::Path}),
      field("Rotate", &R::Rotate),
  };
};

template <>
struct Record<TRotateInfoList> {
  static constexpr const char* Name = "TRotateInfoList";
  static constexpr const char* Xml = "Rotations";
  using R = TRotateInfoList;
  static constexpr auto Fields = std::tuple{
      field("InfoList", &R::InfoList),
  };
};

template <>
struct Record<TRenameInfo> {
  static constexpr const char* Name = "TRenameInfo";
  static constexpr const char* Xml = "Rename";
  using R = TRenameInfo;
  static constexpr auto Fields = std::tuple{
      field("Index", &R::Index, {.Labels = kRenameIndexLabels, .Min = 0, .Max = 2}),
      field("Wild", &R::Wild),
      field("IsAdvance", &R::IsAdvance),
  };
};

// ---- Format records ----------------------------------------------------------------------
// Xml is the "kind" of the record in a profile's FormatInfo element.

template <>
struct Record<TJpegInfo> {
  static constexpr const char* Name = "TJpegInfo";
  static constexpr const char* Xml = "jpeg";
  using R = TJpegInfo;
  static constexpr auto Fields = std::tuple{
      field("Quality", &R::Quality, {.Min = 1, .Max = 100}),
      field("Dpi", &R::Dpi, {.FileMin = 0, .FileMax = kFilePixels}),
      field("Smooth", &R::Smooth, {.Min = 0, .Max = 100}),
      field("OptimalHuffman", &R::OptimalHuffman),
      field("Progressive", &R::Progressive),
      field("UpdateExifThumbnail", &R::UpdateExifThumbnail),
      field("KeepIptc", &R::KeepIptc),
  };
};

template <>
struct Record<TBmpInfo> {
  static constexpr const char* Name = "TBmpInfo";
  static constexpr const char* Xml = "bmp";
  using R = TBmpInfo;
  static constexpr auto Fields = std::tuple{
      field("ColorMode", &R::ColorMode),
      field("Compression", &R::Compression, {.Min = 0, .Max = 1}),
  };
};

template <>
struct Record<TPngInfo> {
  static constexpr const char* Name = "TPngInfo";
  static constexpr const char* Xml = "png";
  using R = TPngInfo;
  static constexpr auto Fields = std::tuple{
      field("ColorMode", &R::ColorMode),
      field("Compression", &R::Compression, {.Min = 0, .Max = 9}),
      field("Filter", &R::Filter, {.Min = 0, .Max = 2}),
      field("Interlaced", &R::Interlaced),
  };
};

template <>
struct Record<TPdfFormatInfo> {
  static constexpr const char* Name = "TPdfFormatInfo";
  static constexpr const char* Xml = "pdf";
  using R = TPdfFormatInfo;
  static constexpr auto Fields = std::tuple{
      field("Compression", &R::Compression),
      field("PageW", &R::PageW, {.FileMin = 0, .FileMax = kFilePixels}),
      field("pageH", &R::pageH, {.FileMin = 0, .FileMax = kFilePixels}),
      field("Author", &R::Author),
      field("Creator", &R::Creator),
      field("KeyWords", &R::KeyWords),
      field("Producer", &R::Producer),
      field("Subject", &R::Subject),
      field("Title", &R::Title),
  };
};

template <>
struct Record<TTgaInfo> {
  static constexpr const char* Name = "TTgaInfo";
  static constexpr const char* Xml = "tga";
  using R = TTgaInfo;
  static constexpr auto Fields = std::tuple{
      field("ColorMode", &R::ColorMode),
      field("Compressed", &R::Compressed),
      field("AspectRatio", &R::AspectRatio),
  };
};

template <>
struct Record<TTiffInfo> {
  static constexpr const char* Name = "TTiffInfo";
  static constexpr const char* Xml = "tiff";
  using R = TTiffInfo;
  static constexpr auto Fields = std::tuple{
      field("Compression", &R::Compression),
      field("ColorMode", &R::ColorMode),
      field("JpegQuality", &R::JpegQuality, {.Min = 1, .Max = 100}),
      field("ZipLevel", &R::ZipLevel, {.Min = 0, .Max = 9}),
      field("UpdateExifThumbnail", &R::UpdateExifThumbnail),
      field("KeepIptc", &R::KeepIptc),
  };
};

template <>
struct Record<TGifInfo> {
  static constexpr const char* Name = "TGifInfo";
  static constexpr const char* Xml = "gif";
  using R = TGifInfo;
  static constexpr auto Fields = std::tuple{
      field("DelayTime", &R::DelayTime),
      field("Animated", &R::Animated),
      field("Interlaced", &R::Interlaced),
  };
};

template <>
struct Record<TPsdInfo> {
  static constexpr const char* Name = "TPsdInfo";
  static constexpr const char* Xml = "psd";
  using R = TPsdInfo;
  static constexpr auto Fields = std::tuple{
      field("ColorMode", &R::ColorMode),
  };
};

template <>
struct Record<TPcxInfo> {
  static constexpr const char* Name = "TPcxInfo";
  static constexpr const char* Xml = "pcx";
  using R = TPcxInfo;
  static constexpr auto Fields = std::tuple{
      field("Compression", &R::Compression),
      field("ColorMode", &R::ColorMode),
  };
};

template <>
struct Record<TIcoInfo> {
  static constexpr const char* Name = "TIcoInfo";
  static constexpr const char* Xml = "ico";
  using R = TIcoInfo;
  static constexpr auto Fields = std::tuple{
      field("IncludeLowColor", &R::IncludeLowColor),
      field("AutoSizes", &R::AutoSizes),
      field("SizeMask", &R::SizeMask, {.Show = Style::Hex}),
  };
};

// ---- The job -------------------------------------------------------------------------------

template <>
struct Record<TConvertInfo> {
  static constexpr const char* Name = "TConvertInfo";
  static constexpr const char* Xml = "Job";
  using R = TConvertInfo;
  static constexpr auto Fields = std::tuple{
      field("ProgramName", &R::ProgramName),
      field("DesFolder", &R::DesFolder, {.Show = Style::Path}),
      field("EdtName", &R::EdtName),
      field("ImageCount", &R::ImageCount),
      field("Format", &R::Format),
      field("SrcFiles", &R::SrcFiles, {.Show = Style::Path}),
      field("DesFiles", &R::DesFiles, {.Show = Style::PathOrSkip}),
      field("PFormatInfo", &R::PFormatInfo, {.SelectedBy = "Format"}),
      field("PSizeInfo", &R::PSizeInfo),
      field("PRotate", &R::PRotate),
      field("PWMInfo", &R::PWMInfo),
      field("PCorrect", &R::PCorrect),
      field("PBorder", &R::PBorder),
      field("PCrop", &R::PCrop),
      field("PreNameIdx", &R::PreNameIdx),
      field("sufNameIdx", &R::sufNameIdx),
      field("InOneDoc", &R::InOneDoc),
      field("ConvertMode", &R::ConvertMode),
      field("StripMetadata", &R::StripMetadata),
  };
};

}  // namespace talvenor::fields
