/*
 * Picks one profile from a list by a typed name: an exact match returns at once, even after
 * case-insensitive matches were seen; otherwise case-insensitive matches are collected and used
 * only when there is exactly one.
 */
#include "profile_lookup.h"

#include <QStringList>

#include "record_listing.h"

namespace talvenor {

ProfileMatch FindProfileByName(const std::vector<TProfile>& profiles, const QString& name) {
  std::vector<const TProfile*> loose;
  for (const TProfile& p : profiles) {
    if (p.Name == name) return {p, {}};
    if (p.Name.compare(name, Qt::CaseInsensitive) == 0) loose.push_back(&p);
  }
  // With "web" typed and both "Web" and "WEB" stored, this fails, and the error names both.
  if (loose.size() == 1) return {*loose.front(), {}};
  if (loose.empty())
    return {std::nullopt, QStringLiteral("no profile named %1").arg(QuotedText(name))};
  QStringList candidates;
  for (const TProfile* p : loose) candidates << QuotedText(p->Name);
  return {std::nullopt, QStringLiteral("several profiles match %1: %2")
                            .arg(QuotedText(name), candidates.join(QStringLiteral(", ")))};
}

}  // namespace talvenor
