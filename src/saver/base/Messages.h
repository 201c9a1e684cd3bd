#pragma once

#include "base/Failure.h"

#include <QString>
#include <QStringList>
#include <new>

namespace vantrel {

/// The common title of the program's message boxes, and the title of a box shown without one.
inline const QString kCommonTitle = QStringLiteral("VANTREL CONFIRMATION");
inline const QString kProgramTitle = QStringLiteral("Vantrel3");

enum class Buttons { Ok, YesNo };
enum class Icon { None, Exclamation };
enum class Answer { Ok, Yes, No };

/// One modal message box: what it says and how it looks.
struct MessageBox {
    QString text;
    QString title;
    Buttons buttons = Buttons::Ok;
    Icon icon = Icon::None;

    friend bool operator==(const MessageBox&, const MessageBox&) = default;
};

/// Every message box the program shows, besides the error report.
enum class MessageId {
    RemoveImages,
    RemoveSounds,
    MoveOnlyOnePicture,
    PauseOutOfRange,
    PauseNotNumber,
    WallpaperSaved,
    PictureLoadFailed, ///< arguments: failure text, picture path
    CouldNotOpen,      ///< argument: the target that failed to open
    BrowserNotFound,
    WebPageNotOpened,
    PasswordChangeFailed,
    AlbumNotAdded, ///< arguments: the folder, why it was not added
};

/// The box of the catalogue, with its arguments filled in.
MessageBox message(MessageId id, const QStringList& arguments = {});

/// Where message boxes go. The program shows Qt message boxes; tests record and answer them.
class MessageSink {
public:
    virtual ~MessageSink() = default;
    virtual Answer show(const MessageBox& box) = 0;
    /// Sets the mouse pointer back to the normal arrow, whatever a step had set.
    virtual void normalPointer() {}
};

/// Sets the sink that every message box goes through (not owned; nullptr for none).
void setMessageSink(MessageSink* sink);

/// Shows a box modally and returns the button pressed. Without a sink the text goes to
/// standard error and the answer is Ok, or No for a question.
Answer showMessage(const MessageBox& box);

/// Sets the program's mouse pointer back to the normal arrow (through the sink; without one
/// there is no pointer).
void showNormalPointer();

/// The three lines of the error report for `failure` in `operation`.
QString errorReportText(const QString& operation, const Failure& failure);

/// Shows the error report and ends the program at once: no window's close steps run.
[[noreturn]] void ReportError(const QString& operation, const Failure& failure);

/// What ends the program after an error report. Tests put one here that throws.
using Terminator = void (*)();
void setTerminator(Terminator terminator);

/// Runs `step` under a failure handler that reports every failure as `operation`.
template <class Step> decltype(auto) underHandler(const QString& operation, Step&& step) {
    try {
        return step();
    } catch (const Failure& f) {
        ReportError(operation, f);
    } catch (const std::bad_alloc&) {
        ReportError(operation, Failure(failure::OutOfMemory));
    }
}

} // namespace vantrel
