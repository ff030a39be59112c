// A profile by the name a person typed: exact wins, else the one case-insensitive match.
#include "profile_lookup.h"

#include <gtest/gtest.h>

namespace talvenor {
namespace {

// Builds profiles that differ only in Name, converted from UTF-8 so that non-ASCII names compare
// correctly.
std::vector<TProfile> named(std::initializer_list<const char*> names) {
  std::vector<TProfile> list;
  for (const char* n : names) {
    TProfile p = InitProfile();
    p.Name = QString::fromUtf8(n);
    list.push_back(p);
  }
  return list;
}

TEST(ProfileLookup, ExactThenTheOnlyLooseMatch) {
  // "Web" and "WEB" both exist. "web" therefore matches neither exactly and two loosely, and both
  // are named in the error. "üNÏCODE" checks case folding beyond ASCII, and the empty text finds
  // nothing.
  const std::vector<TProfile> list = named({"Web", "WEB", "Print", "Ünïcode"});
  const struct {
    const char* typed;
    const char* found;     // nullptr: none
    const char* errorHas;  // part of the reason when none
  } cases[] = {
      {"Web", "Web", ""},
      {"WEB", "WEB", ""},
      {"print", "Print", ""},
      {"PRINT", "Print", ""},
      {"üNÏCODE", "Ünïcode", ""},
      {"web", nullptr, "several profiles match \"web\": \"Web\", \"WEB\""},
      {"Mail", nullptr, "no profile named \"Mail\""},
      {"", nullptr, "no profile named \"\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    // An exact match must leave Error empty. Without a match, only a part of the reason is
    // checked.
    const ProfileMatch m = FindProfileByName(list, QString::fromUtf8(c.typed));
    if (c.found) {
      ASSERT_TRUE(m.Profile.has_value()) << m.Error.toStdString();
      EXPECT_EQ(m.Profile->Name, QString::fromUtf8(c.found));
      EXPECT_TRUE(m.Error.isEmpty());
    } else {
      EXPECT_FALSE(m.Profile.has_value());
      EXPECT_TRUE(m.Error.contains(QString::fromUtf8(c.errorHas))) << m.Error.toStdString();
    }
  }
}

}  // namespace
}  // namespace talvenor
