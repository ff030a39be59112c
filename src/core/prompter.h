// The questions and messages a conversion asks the user, as an interface.
//
// The engine never opens a window: every message box and the same-name question go through a
// Prompter. The window program implements it with modal dialogs, tests and talvenor-cli with
// ScriptedInteraction. Calls happen on the thread that runs the conversion and block until the
// answer is known. Answers are modal results (the constants below).
#pragma once

#include <cstdint>

#include <QString>

namespace talvenor {

enum class MessageKind { Information, Warning, Error, Confirmation };

// Buttons of a message box, combinable.
enum MessageButton : std::uint32_t { mbOK = 0x01, mbCancel = 0x02, mbYes = 0x04, mbNo = 0x08 };
using MessageButtons = std::uint32_t;

// Modal results. Overwrite shares the value of OK.
constexpr int mrNone = 0;
constexpr int mrOk = 1;
constexpr int mrCancel = 2;
constexpr int mrRename = 4;
constexpr int mrSkip = 5;
constexpr int mrYes = 6;
constexpr int mrNo = 7;
constexpr int mrOverwrite = 1;

// Which question a message is, so that scripted answers need not match texts.
enum class MessageId {
  SourceMissingBeforeRun,  // OK skips all missing sources, Cancel converts nothing
  SourceMissingDuringRun,  // Yes skips it and later ones, No ends the run
  SizeExceeded,            // OK continues, Cancel ends the run
  CantOverwrite,           // Yes renames, No skips
  FileNameEmpty,           // notice (OK only)
  CannotOpen,              // notice
  CannotCreate,            // notice
  SourceKept,              // notice: an output was renamed so as not to replace another source
  Other
};

struct Message {
  MessageKind Kind = MessageKind::Information;
  QString Text;
  MessageButtons Buttons = mbOK;
  MessageId Id = MessageId::Other;
};

// The same-name window's answer: Rename, Overwrite, Skip or Cancel (closing it is Cancel).
struct SameNameAnswer {
  int Choice = mrCancel;
  bool ApplyToAll = false;  // always false when the box was not shown
};

class Prompter {
 public:
  virtual ~Prompter() = default;
  // Shows a modal message box and returns the modal result of the button pressed.
  virtual int showMessage(const Message& message) = 0;
  // The same-name window: `tip` above the (fitted) file name, the "Apply to all" box shown
  // exactly when showApplyToAll is true.
  virtual SameNameAnswer askSameName(const QString& tip, const QString& fileName,
                                     bool showApplyToAll) = 0;
};

}  // namespace talvenor
