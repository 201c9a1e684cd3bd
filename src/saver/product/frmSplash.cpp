/*
 * Shows a frameless, always-on-top splash that closes itself after a set time and cannot be closed
 * sooner. The constructor lays out pictures and labels in twips and starts a one-shot timer that
 * sets m_timeUp and accepts. reject and closeEvent refuse until that flag is set. showModal runs
 * its own event loop, which finished ends, and skips the loop when the time has already run out by
 * the time show returns.
 */
#include "product/frmSplash.h"

#include "base/Version.h"
#include "platform/Platform.h"
#include "product/ProductArt.h"
#include "widgets/Twips.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QLabel>
#include <QTimer>

namespace vantrel {

namespace {

QLabel* label(QWidget* parent, const QString& text, double points, const QPoint& at,
              Qt::Alignment alignment) {
    auto* l = new QLabel(text, parent);
    l->setFont(pointFont(QStringLiteral("Arial"), points, true));
    l->setAlignment(alignment);
    l->adjustSize();
    l->move(at);
    return l;
}

QLabel* picture(QWidget* parent, const QImage& image, const QRect& place) {
    auto* l = new QLabel(parent);
    l->setPixmap(QPixmap::fromImage(image));
    l->setGeometry(place);
    return l;
}

} // namespace

frmSplash::frmSplash(int showMs, QWidget* parent)
    : QDialog(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    // Every place below is given in twips and turned into pixels for this dialog.
    const auto rect = [this](int l, int t, int w, int h) {
        return twipsRect(*this, l, t, w, h);
    };
    setFixedSize(rect(0, 0, 7290, 2610).size());
    setAutoFillBackground(true);
    setPalette(QPalette(Qt::white));
    picture(this, productPicture(rect(0, 0, 2790, 1380).size()), rect(495, 165, 2790, 1380));
    picture(this, productLogo(rect(0, 0, 2805, 825).size()), rect(3705, 720, 2805, 825));
    label(this, QStringLiteral("Linux (%1)").arg(platform::sessionName()), 15.75,
          twipsPoint(*this, 2730, 1590), Qt::AlignRight);
    m_version = label(this, QStringLiteral("Version ") + versionText(), 12,
                      twipsPoint(*this, 3840, 1905), Qt::AlignCenter);
    // m_timeUp is set before accept, so from then on reject and closeEvent no longer hold the
    // splash open.
    QTimer::singleShot(showMs, Qt::PreciseTimer, this, [this] {
        m_timeUp = true;
        accept();
    });
}

QString frmSplash::versionCaption() const {
    return m_version->text();
}

// Not QDialog::exec: showing a window may already handle events, and a time that is up
// meanwhile would close the splash before exec's loop began, which then never ends.
void frmSplash::showModal(int showMs) {
    frmSplash splash(showMs);
    QEventLoop loop;
    // A finish after the loop starts ends it; a finish during show is caught by the m_timeUp check
    // below.
    connect(&splash, &QDialog::finished, &loop, &QEventLoop::quit);
    splash.setWindowModality(Qt::ApplicationModal);
    splash.show();
    if (!splash.m_timeUp) {
        loop.exec(QEventLoop::DialogExec);
    }
}

void frmSplash::reject() {
    // Escape reaches reject and is ignored until the time is up.
    if (m_timeUp) {
        QDialog::reject();
    }
}

void frmSplash::closeEvent(QCloseEvent* event) {
    if (!m_timeUp) {
        // Ignoring the event keeps the window open when a close is requested early.
        event->ignore();
    }
}

} // namespace vantrel
