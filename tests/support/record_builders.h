// Settings records for tests, written with designated initialisers so that a case says which
// fields it sets:
//
//   test::resize(TBySizeInfo{.Width = 800, .Height = 600, .Rule = 2, .Filter = 2})
//   test::resize(TByPercentInfo{.Percent = 50})
#pragma once

#include "records.h"

namespace talvenor::test {

inline TResizeInfo resize(const TBySizeInfo& size) {
  return TResizeInfo{.ResizeType = rtBySize, .PInfo = size};
}
inline TResizeInfo resize(const TByPercentInfo& percent) {
  return TResizeInfo{.ResizeType = rtByPercent, .PInfo = percent};
}

}  // namespace talvenor::test
