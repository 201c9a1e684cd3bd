/*
 * Shows catalogue boxes as modal Qt message boxes. It sets the arrow pointer while a box is open
 * and can undo every override pointer the program has set.
 */
#include "base/QtMessageSink.h"

#include <QApplication>
#include <QMessageBox>

namespace vantrel {

Answer QtMessageSink::show(const MessageBox& box) {
    // A box without a title gets kProgramTitle. An exclamation icon shows as Qt's warning icon.
    QMessageBox dialog(box.icon == Icon::Exclamation ? QMessageBox::Warning : QMessageBox::NoIcon,
                       box.title.isEmpty() ? kProgramTitle : box.title, box.text,
                       box.buttons == Buttons::YesNo ? QMessageBox::Yes | QMessageBox::No
                                                     : QMessageBox::Ok);
    // Whatever pointer a step had set, a box is answered with the normal arrow.
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    const int pressed = dialog.exec();
    QApplication::restoreOverrideCursor();
    // An Ok box answers Ok however it was closed; only a Yes/No box reads the button pressed.
    if (box.buttons == Buttons::Ok) {
        return Answer::Ok;
    }
    return pressed == QMessageBox::Yes ? Answer::Yes : Answer::No;
}

void QtMessageSink::normalPointer() {
    // Each setOverrideCursor pushes one entry on Qt's stack, so the loop pops until none is left.
    while (QApplication::overrideCursor()) {
        QApplication::restoreOverrideCursor();
    }
}

} // namespace vantrel
