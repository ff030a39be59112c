#include "writer_p.h"

namespace talvenor::imaging::detail {

ImageError applyMetadata(const WorkImage&, const QString&, bool) { return {}; }

}  // namespace talvenor::imaging::detail
