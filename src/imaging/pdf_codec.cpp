#include "writer_p.h"

namespace talvenor::imaging::detail {

ImageError writePdfFile(const WorkImage&, const QString&, const ProgressFn&) {
  return makeError(ImageErrorKind::Other, QStringLiteral("PDF output is not available yet"));
}

}  // namespace talvenor::imaging::detail
