#pragma once

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>

namespace vantrel {

/// The hourglass over every window for as long as it lives, however the work it covers ends.
/// Without a screen (a program with no windows) there is no pointer to change.
class BusyCursor {
public:
    BusyCursor() : m_held(qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        if (m_held) {
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        }
    }
    ~BusyCursor() { release(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

    /// The normal pointer again before the work ends, for a message that follows it.
    void release() {
        if (m_held) {
            QGuiApplication::restoreOverrideCursor();
            m_held = false;
        }
    }

private:
    bool m_held;
};

} // namespace vantrel
