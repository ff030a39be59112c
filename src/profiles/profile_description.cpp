/*
 * Lists a profile as text by running the record listing over its fields.
 */
#include "profile_description.h"

#include "profile_fields.h"

namespace talvenor {

QStringList DescribeProfile(const TProfile& profile) { return DescribeRecord(profile); }

}  // namespace talvenor
