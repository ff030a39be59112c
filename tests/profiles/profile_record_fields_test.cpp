// The field descriptions against the readers, writers and listing that walk them: every field
// of every record is poked to its own non-default value and must come back from JSON and from the
// profile file, and must show in the listing. A member missing from its description does not
// compile (see FieldsOf in record_fields.h).
#include <QJsonDocument>

#include <gtest/gtest.h>

#include "job_file.h"
#include "profile_description.h"
#include "profile_fields.h"
#include "profile_file.h"
#include "record_json.h"
#include "record_listing.h"

namespace talvenor {
namespace {

using namespace fields;

// Texts that exercise the escapes of each format in turn.
const QString kAwkward[] = {QStringLiteral("plain"),
                            QStringLiteral("<x> & \"q\""),
                            QStringLiteral("tab\tand\nline"),
                            QStringLiteral("cr\r\n"),
                            QString(QChar(0)) + QStringLiteral("nul"),
                            QString::fromUtf8("ü 漢字 \xF0\x9F\x98\x80")};

// Sets every leaf of a record to a value of its own, different from the default. `round` picks
// the alternatives of variants (and with them their selectors); the leaf numbered `skip` keeps
// its default.
class Poker {
 public:
  // A skip of -1 matches no leaf number, so every leaf gets its distinct value.
  Poker(int round, int skip = -1) : m_round(round), m_skip(skip) {}

  // The counter runs across nested records and vector items, so after record() it is the total
  // number of leaves.
  int leaves() const { return m_counter; }
  // Leaf numbers of fields that select a variant's alternative.
  const std::vector<int>& selectors() const { return m_selectors; }

  template <Described R>
  void record(R& r) {
    // Holds the leaf counter at the moment each field of this record is reached. A variant can
    // find its selector's leaf number here only if the selector was visited before it.
    std::vector<std::pair<const char*, int>> seen;  // leaf number of each field by name
    ForEachField(r, [&](const auto& f, auto& value) {
      seen.emplace_back(f.Name, m_counter);
      poke(r, f, value, seen);
    });
  }

 private:
  template <typename R, typename F, typename T>
  void poke(R& rec, const F& f, T& value, const std::vector<std::pair<const char*, int>>& seen) {
    // Vectors of records get two items, and each item is poked in turn, so their leaves are
    // numbered one after the other. A vector<QStringList> is a single leaf handled by distinct().
    if constexpr (IsVector<T> && !std::is_same_v<T, std::vector<QStringList>>) {
      value.resize(2);
      for (auto& item : value) record(item);
    } else if constexpr (OptionalEnum<T>) {
      const int n = m_counter++;
      if (n != m_skip) value = distinct(n, typename T::value_type{}, f.Opt);
    } else if constexpr (IsOptional<T>) {
      value.emplace();
      record(*value);
    } else if constexpr (IsVariant<T>) {
      // Index 0 is never chosen. With 11 alternatives, rounds 0 to 9 give 1 to 10, and round 10
      // would wrap back to 1.
      const std::size_t alternative = m_round % (std::variant_size_v<T> - 1) + 1;
      EmplaceAlternative(value, alternative);
      std::visit(
          [&](auto& alt) {
            if constexpr (Described<std::remove_cvref_t<decltype(alt)>>) record(alt);
          },
          value);
      // The selector field named in f.Opt.SelectedBy is overwritten with alternative - 1,
      // replacing the distinct value it got earlier. This keeps selector k paired with alternative
      // k + 1.
      ForEachField(rec, [&](const auto& g, auto& selector) {
        using S = std::remove_cvref_t<decltype(selector)>;
        if constexpr (std::is_enum_v<S>)
          if (std::string_view(g.Name) == f.Opt.SelectedBy)
            selector = static_cast<S>(alternative - 1);
      });
      // The selector's leaf is remembered because the line above overwrites it. Skipping it would
      // change nothing, so expectEveryLeafListed must leave it out.
      for (const auto& [name, leaf] : seen)
        if (std::string_view(name) == f.Opt.SelectedBy) m_selectors.push_back(leaf);
    } else if constexpr (Described<T>) {
      record(value);
    } else {
      const int n = m_counter++;
      if (n != m_skip) value = distinct(n, value, f.Opt);
    }
  }

  template <typename T>
  static T distinct(int n, const T& current, const Options& opt) {
    if constexpr (std::is_same_v<T, bool>) {
      // bool has only two values, so flipping is the one way to differ from the current value.
      return !current;
    } else if constexpr (std::is_enum_v<T>) {
      const auto& names = EnumNames<T>::Values;
      const std::size_t count = std::size(names);
      // Takes the n-th enumerator, wrapping around. With 3 names, n = 4 picks index 1, or index 2
      // if index 1 equals the current value.
      T v = static_cast<T>(names[static_cast<std::size_t>(n) % count].Value);
      if (v == current) v = static_cast<T>(names[(static_cast<std::size_t>(n) + 1) % count].Value);
      return v;
    } else if constexpr (std::is_integral_v<T>) {
      // Colours get a top bit set, for example 0x80A0B0C3 for n = 3. Other integers stay in 3..122
      // so they fit narrow types. A clash with the current value is moved up by one.
      T v = opt.Show == Style::Colour ? static_cast<T>(0x80A0B0C0u + static_cast<unsigned>(n))
                                      : static_cast<T>(n % 120 + 3);
      if (v == current) ++v;
      return v;
    } else if constexpr (std::is_floating_point_v<T>) {
      // Adding 0.375 gives values that are exact in binary, so a correct writer returns them bit
      // for bit.
      return static_cast<T>(n) + static_cast<T>(0.375);
    } else if constexpr (std::is_same_v<T, QString>) {
      if (opt.Show != Style::Plain) return QStringLiteral("/p/file%1.png").arg(n);
      // Plain texts cycle through kAwkward. For n = 8 the value is "v8 " followed by the tab and
      // newline text.
      return QStringLiteral("v%1 ").arg(n) + kAwkward[n % std::size(kAwkward)];
    } else if constexpr (std::is_same_v<T, QStringList>) {
      // A PathOrSkip list pairs a path with kSkipEntry, so the skip marker is carried too.
      if (opt.Show == Style::PathOrSkip) return {QStringLiteral("/out/%1.jpg").arg(n), kSkipEntry};
      if (opt.Show == Style::Path)
        return {QStringLiteral("/in/%1.jpg").arg(n), QStringLiteral("/in/%1b.jpg").arg(n)};
      return {QStringLiteral("line %1").arg(n), kAwkward[n % std::size(kAwkward)]};
    } else if constexpr (std::is_same_v<T, std::vector<QStringList>>) {
      return {{QStringLiteral("first %1").arg(n)}, {}, {QStringLiteral("a"), kAwkward[2]}};
    }
  }

  int m_round;
  int m_skip;
  // Shared by all nested record() calls, which is what numbers the leaves globally.
  int m_counter = 0;
  std::vector<int> m_selectors;
};

template <typename T>
concept VectorOfRecords = IsVector<T> && Described<typename T::value_type>;

// The path of the first field where a and b differ, or empty when they are equal.
template <Described R>
QString firstDifference(const R& a, const R& b, const QString& path = {});

template <typename T>
QString differs(const T& a, const T& b, const QString& path) {
  if constexpr (IsOptional<T>) {
    // A set value against an empty one is reported at this path without looking inside.
    if (a.has_value() != b.has_value()) return path + QStringLiteral(" (nil on one side)");
    return a ? differs(*a, *b, path) : QString();
  } else if constexpr (IsVariant<T>) {
    if (a.index() != b.index()) return path + QStringLiteral(" (other record)");
    return std::visit(
        [&](const auto& x) -> QString {
          using A = std::remove_cvref_t<decltype(x)>;
          // An alternative without fields, such as an empty state, has nothing to compare, so
          // equal indexes are enough.
          if constexpr (Described<A>)
            return firstDifference(x, std::get<A>(b), path);
          else
            return QString();
        },
        a);
  } else if constexpr (VectorOfRecords<T>) {
    // A length mismatch is reported before any item. Items are paths with [i] appended.
    if (a.size() != b.size()) return path + QStringLiteral(" (length)");
    for (std::size_t i = 0; i < a.size(); ++i)
      if (QString d = firstDifference(a[i], b[i], path + QStringLiteral("[%1]").arg(i));
          !d.isEmpty())
        return d;
    return QString();
  } else if constexpr (Described<T>) {
    return firstDifference(a, b, path);
  } else {
    return a == b ? QString() : path;
  }
}

template <Described R>
QString firstDifference(const R& a, const R& b, const QString& path) {
  QString out;
  // A comma fold over FieldsOf<R>(). Once out holds a path, the remaining fields are not compared,
  // so only the first difference is reported, for example ".Name".
  std::apply(
      [&](const auto&... f) {
        ((out.isEmpty() ? (void)(out = differs(a.*(f.Member), b.*(f.Member),
                                               path + u'.' + QLatin1String(f.Name)))
                        : (void)0),
         ...);
      },
      FieldsOf<R>());
  return out;
}

// Enough rounds to visit every format record of a job and of a profile.
constexpr int kRounds = 10;

TEST(RecordFields, EveryJobFieldSurvivesJson) {
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    TConvertInfo job;
    Poker(round).record(job);
    // The job goes through JSON text, not just the object, so serialising and parsing are both
    // exercised.
    const QByteArray json = QJsonDocument(ToJson(job)).toJson();
    JobFile back;
    QString error;
    ASSERT_TRUE(ParseJob(json, QStringLiteral("/base"), back, error)) << error.toStdString() << "\n"
                                                                      << json.toStdString();
    EXPECT_EQ(firstDifference(job, back.Job), QString()) << json.toStdString();
  }
}

TEST(RecordFields, EveryProfileFieldSurvivesTheProfileFileAndJson) {
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    TProfile profile;
    Poker(round).record(profile);

    const QByteArray xml = ProfileToXml(profile);
    QString error;
    const std::optional<TProfile> fromXml = ProfileFromXml(xml, &error);
    ASSERT_TRUE(fromXml.has_value()) << error.toStdString() << "\n" << xml.toStdString();
    // The field path pinpoints a difference, and operator== below checks that the record's own
    // comparison agrees.
    EXPECT_EQ(firstDifference(profile, *fromXml), QString()) << xml.toStdString();
    EXPECT_TRUE(*fromXml == profile);

    TProfile fromJson;
    // Errors are gathered into error, which is only checked after finish().
    JsonObjectReader reader(ToJson(profile), QString(), error, QString());
    ReadJsonFields(reader, fromJson);
    reader.finish();
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(firstDifference(profile, fromJson), QString());
  }
}

// Each leaf on its own: left at its default, the listing must change.
template <Described R>
void expectEveryLeafListed(int round) {
  // The fully poked record is the reference. Each pass below leaves exactly one leaf at its
  // default.
  R full;
  Poker poker(round);
  poker.record(full);
  const QStringList listing = DescribeRecord(full);
  for (int leaf = 0; leaf < poker.leaves(); ++leaf) {
    if (std::count(poker.selectors().begin(), poker.selectors().end(), leaf)) continue;
    R without;
    Poker(round, leaf).record(without);
    const QString missing = firstDifference(full, without);
    // Checks that the skip really changed a field. If it did not, a missing listing line could not
    // be told apart from an unused leaf number.
    ASSERT_FALSE(missing.isEmpty()) << "leaf " << leaf;
    // If the listing is unchanged, that leaf is not shown in it.
    EXPECT_NE(DescribeRecord(without), listing)
        << "the listing does not show " << missing.toStdString();
  }
}

TEST(RecordFields, TheListingShowsEveryField) {
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    expectEveryLeafListed<TConvertInfo>(round);
    expectEveryLeafListed<TProfile>(round);
  }
  // The profile's own description must equal the generic field walk, here on default values.
  EXPECT_EQ(DescribeProfile(TProfile{}), DescribeRecord(TProfile{}));
}

TEST(RecordFields, FormatTable) {
  for (const FormatEntry& f : kFormats) {
    EXPECT_EQ(FormatInfo(f.Format).Name, f.Name);
    // Each extension must map back to its format, bare and also with a leading dot in upper case.
    EXPECT_EQ(FormatOfExtension(QString::fromLatin1(f.Ext)), f.Format);
    EXPECT_EQ(FormatOfExtension(QStringLiteral(".") + QString::fromLatin1(f.Ext).toUpper()),
              f.Format);
    EXPECT_STREQ(EnumName(f.Format), f.Name);
  }
  // "jpeg" and "TIFF" are accepted as other spellings, while an extension missing from the table
  // gives nullopt.
  EXPECT_EQ(FormatOfExtension(QStringLiteral("jpeg")), ifJpg);
  EXPECT_EQ(FormatOfExtension(QStringLiteral("TIFF")), ifTiff);
  EXPECT_EQ(FormatOfExtension(QStringLiteral("webp")), std::nullopt);
  EXPECT_EQ(EnumOfName<TAlignMode>("amButtomRight"), amButtomRight);
  // Names match enumerators exactly, so only the spelling "amButtomRight" is accepted.
  EXPECT_EQ(EnumOfName<TAlignMode>("amBottomRight"), std::nullopt);
}

}  // namespace
}  // namespace talvenor
