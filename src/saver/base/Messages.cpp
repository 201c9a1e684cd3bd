/*
 * Holds the catalogue of the program's message boxes and sends boxes to a replaceable sink. It
 * also shows the error report and then ends the process. message builds a box from the catalogue,
 * and showMessage passes it to the sink set by setMessageSink, or to standard error without one.
 * ReportError shows the report and then calls the terminator set by setTerminator. If the
 * terminator returns, the process is ended anyway. The sink and terminator are globals shared by
 * every call, so they stay in force until set again.
 */
#include "base/Messages.h"

#include <cstdio>
#include <cstdlib>

namespace vantrel {

namespace {

struct CatalogueEntry {
    MessageId id;
    const char* text;
    Buttons buttons;
    Icon icon;
    const char* title; ///< nullptr: the common title
};

// The title that some entries carry in place of the common title.
constexpr const char* kProgram = "Vantrel3";

// The texts stand exactly as the user has always seen them, except where they named the system
// they ran on: these name the desktop this build runs on.
constexpr CatalogueEntry kCatalogue[] = {
    {MessageId::RemoveImages,
     "Are you sure you want to remove the selected images from your play list?", Buttons::YesNo,
     Icon::Exclamation, nullptr},
    {MessageId::RemoveSounds,
     "Are you sure you want to remove the selected sounds from your play list?", Buttons::YesNo,
     Icon::Exclamation, nullptr},
    {MessageId::MoveOnlyOnePicture,
     "Please select only one picture when moving pictures in the play list.", Buttons::Ok,
     Icon::Exclamation, nullptr},
    {MessageId::PauseOutOfRange, "A numeric value between 2 and 60 must be entered", Buttons::Ok,
     Icon::Exclamation, nullptr},
    {MessageId::PauseNotNumber, "A numeric value between 2 and 60 must be entered", Buttons::Ok,
     Icon::None, kProgram},
    {MessageId::WallpaperSaved, "Current picture has been saved as your desktop wallpaper.",
     Buttons::Ok, Icon::None, nullptr},
    {MessageId::PictureLoadFailed, "Error %1 With the photo %2.", Buttons::Ok, Icon::None, nullptr},
    {MessageId::CouldNotOpen,
     "Could not open %1.  Please make sure the file is there or there is a program to view .txt "
     "and .htm files.  EX: a text editor or a Web Browser",
     Buttons::Ok, Icon::None, kProgram},
    {MessageId::BrowserNotFound, "Could not find associated Browser", Buttons::Ok,
     Icon::Exclamation, "Browser Not Found"},
    {MessageId::WebPageNotOpened, "Web Page not Opened", Buttons::Ok, Icon::Exclamation,
     "URL Failed"},
    {MessageId::PasswordChangeFailed, "The password change has failed", Buttons::Ok, Icon::None,
     "PW"},
    {MessageId::AlbumNotAdded, "The folder %1 could not be added as an album: %2", Buttons::Ok,
     Icon::Exclamation, nullptr},
};

// Not owned: the caller keeps the sink alive for as long as it is set.
MessageSink* g_sink = nullptr;

[[noreturn]] void exitAtOnce() {
    // _Exit runs no atexit handlers and no static destructors.
    std::_Exit(EXIT_FAILURE);
}

// The default terminator, and the one restored when setTerminator gets nullptr.
Terminator g_terminator = exitAtOnce;

} // namespace

// An id not in the catalogue gives an empty MessageBox. For PictureLoadFailed, ["Type mismatch",
// "a.jpg"] gives "Error Type mismatch With the photo a.jpg.".
MessageBox message(MessageId id, const QStringList& arguments) {
    for (const auto& entry : kCatalogue) {
        if (entry.id != id) {
            continue;
        }
        QString text = QString::fromLatin1(entry.text);
        // One pass over the markers, so an argument holding "%1" stays as it is.
        if (arguments.size() == 1) {
            text = text.arg(arguments[0]);
        } else if (arguments.size() == 2) {
            text = text.arg(arguments[0], arguments[1]);
        }
        // An entry without its own title gets kCommonTitle.
        return {text, entry.title ? QString::fromLatin1(entry.title) : kCommonTitle, entry.buttons,
                entry.icon};
    }
    return {};
}

void setMessageSink(MessageSink* sink) {
    g_sink = sink;
}

Answer showMessage(const MessageBox& box) {
    if (g_sink) {
        return g_sink->show(box);
    }
    std::fprintf(stderr, "%s: %s\n", qPrintable(box.title), qPrintable(box.text));
    // Without a sink a question is answered No, so a step that asks for confirmation does not go
    // ahead.
    return box.buttons == Buttons::YesNo ? Answer::No : Answer::Ok;
}

void showNormalPointer() {
    if (g_sink) {
        g_sink->normalPointer();
    }
}

QString errorReportText(const QString& operation, const Failure& failure) {
    // The lines are joined with CR LF. For Disk full in "Save" the last two lines read "Error
    // Description: Disk full" and "Error Number: 61".
    return QStringLiteral("Error occured in module: ") + operation +
           QStringLiteral("\r\nError Description: ") + failure.description() +
           QStringLiteral("\r\nError Number: ") + QString::number(failure.number());
}

void ReportError(const QString& operation, const Failure& failure) {
    showMessage({errorReportText(operation, failure), kCommonTitle, Buttons::Ok, Icon::None});
    // A test terminator can throw here, which leaves ReportError before exitAtOnce is reached.
    g_terminator();
    exitAtOnce(); // a terminator that returned still ends the program
}

void setTerminator(Terminator terminator) {
    g_terminator = terminator ? terminator : exitAtOnce;
}

} // namespace vantrel
