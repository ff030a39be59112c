// A readable listing of a profile for people (talvenor-cli profiles show, logs): the record
// listing of record_listing.h over the profile's field descriptions.
#pragma once

#include <QString>
#include <QStringList>

#include "profile_records.h"
#include "record_listing.h"

namespace talvenor {

QStringList DescribeProfile(const TProfile& profile);

}  // namespace talvenor
