// How the image list's long operations (adding, downloading) report progress and ask for
// cancellation, and how they report what they could not add.
//
// The window answers with its progress window and its "Can't Add These Images" report; tests and
// other callers with scripted objects. All calls come from the thread that started the operation
// (the window's thread); processEvents is where pending window events run, so a Cancel click is
// seen at the next isCancelled().
#pragma once

#include <QString>
#include <QStringList>

namespace talvenor {

class ListProgress {
 public:
  virtual ~ListProgress() = default;
  virtual void begin(int count, const QString& text) = 0;  // shows the window, not cancelled
  virtual void setMaximum(int count) = 0;
  virtual void step(int increment) = 0;
  virtual bool isCancelled() const = 0;
  virtual void end() = 0;  // called once for every begin
  virtual void processEvents() = 0;
};

// The report shown after an add or a download: files already in the list, then files (or
// addresses) that could not be added. Called only when at least one list is not empty.
class AddReport {
 public:
  virtual ~AddReport() = default;
  virtual void showReport(const QStringList& existing, const QStringList& invalid) = 0;
};

// Progress that shows nothing and is never cancelled.
class SilentListProgress : public ListProgress {
 public:
  void begin(int, const QString&) override {}
  void setMaximum(int) override {}
  void step(int) override {}
  bool isCancelled() const override { return false; }
  void end() override {}
  void processEvents() override {}
};

}  // namespace talvenor
