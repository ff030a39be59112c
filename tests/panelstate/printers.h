// Readable failure messages for the values these tests compare.
#pragma once

#include <ostream>

#include <QString>

#include "task_summary.h"

inline void PrintTo(const QString& text, std::ostream* os) {
  *os << '"' << text.toStdString() << '"';
}

namespace talvenor {
inline void PrintTo(const TaskSummary& s, std::ostream* os) {
  *os << "{\"" << s.Caption.toStdString() << "\", \"" << s.Digest.toStdString() << "\", "
      << (s.Active ? "active" : "inactive") << "}";
}
}  // namespace talvenor
