/*
 * Marks converted reports whose outputs were all written again by a later report, walking the
 * reports by descending Index so that the first writer stored for a path is its last one.
 */
#include "source_report.h"

#include <algorithm>
#include <map>

namespace talvenor {

void MarkOverwrittenOutputs(std::vector<SourceReport>& reports) {
  std::vector<SourceReport*> byIndex;
  for (SourceReport& r : reports) byIndex.push_back(&r);
  std::stable_sort(
      byIndex.begin(), byIndex.end(),
      [](const SourceReport* a, const SourceReport* b) { return a->Index < b->Index; });
  // The last writer of each path, walking from the end.
  std::map<QString, const SourceReport*> lastWriter;
  for (auto it = byIndex.rbegin(); it != byIndex.rend(); ++it) {
    SourceReport& r = **it;
    // Reports that were not converted claim no path.
    if (!IsConverted(r.Outcome) || r.Outputs.isEmpty()) continue;
    const SourceReport* laterWriter = nullptr;
    bool allReplaced = true;
    for (const QString& out : r.Outputs) {
      const auto found = lastWriter.find(out);
      if (found == lastWriter.end()) {
        allReplaced = false;
      } else if (!laterWriter) {
        laterWriter = found->second;
      }
    }
    // try_emplace keeps the later writer already stored; e.g. B (Index 1) writes x and y, then A
    // (Index 0) writes x, so A becomes Overwritten, naming B.
    for (const QString& out : r.Outputs) lastWriter.try_emplace(out, &r);
    if (allReplaced && laterWriter) {
      r.Outcome = SourceOutcome::Overwritten;
      r.Reason = QStringLiteral("its output was replaced by that of %1").arg(laterWriter->Source);
    }
  }
}

}  // namespace talvenor
