#include "show/TickerLabel.h"

#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QRasterWindow>
#include <algorithm>
#include <cmath>

namespace vantrel {

namespace {

/// Wider lines are painted as text each time (no server pixmap takes them anyway).
constexpr int kWidestKeptLine = 16384;

} // namespace

/// The band's own surface: it paints the line at the offset into a backing store of the band's
/// size. Input passes through it to the saver window below.
class BandSurface final : public QRasterWindow {
public:
    BandSurface() { setFlag(Qt::WindowTransparentForInput); }

    void show(const QImage& line, const QColor& back, int offset) {
        m_line = line;
        m_back = back;
        m_offset = offset;
        update();
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        painter.fillRect(event->rect(), m_back);
        painter.drawImage(QPoint(m_offset, 0), m_line);
    }

private:
    QImage m_line;
    QColor m_back;
    int m_offset = 0;
};

TickerLabel::TickerLabel(QWidget* parent) : QWidget(parent) {
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(14.25);
    setFont(font);
    setAttribute(Qt::WA_OpaquePaintEvent); // every pixel is painted: nothing below repaints
    setAttribute(Qt::WA_TransparentForMouseEvents);
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        // A window of its own on the server, so the server can move the line in it.
        setAttribute(Qt::WA_DontCreateNativeAncestors);
        setAttribute(Qt::WA_NativeWindow);
    } else if (QGuiApplication::platformName() == QLatin1String("wayland")) {
        m_surface = new BandSurface;
        m_surfaceHolder = QWidget::createWindowContainer(m_surface, this);
        m_surfaceHolder->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
}

void TickerLabel::setCaption(const QString& caption) {
    m_caption = caption;
    m_extent = fontMetrics().horizontalAdvance(caption);
    textChanged();
}

void TickerLabel::setTextColor(const QColor& colour) {
    m_text = colour;
    textChanged();
}

void TickerLabel::setTextBackColor(const QColor& colour) {
    m_back = colour;
    textChanged();
}

void TickerLabel::setTextOffset(int offset) {
    if (offset == m_offset) {
        return;
    }
    m_offset = offset;
    m_movedOnServer = moveOnServer();
    if (m_surface) {
        showOnSurface();
    } else if (!m_movedOnServer) {
        update();
    }
}

void TickerLabel::showOnSurface() {
    m_surface->show(line(), m_back, m_offset);
}

void TickerLabel::textChanged() {
    m_lineMade = false;
    m_line = QImage();
    m_server.release();
    if (m_surface) {
        showOnSurface();
    }
    update();
}

void TickerLabel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_surfaceHolder) {
        m_surfaceHolder->setGeometry(rect());
    }
    textChanged();
}

void TickerLabel::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        m_extent = fontMetrics().horizontalAdvance(m_caption);
        textChanged();
    }
}

// The caption laid out once, exactly as it would be painted straight onto the label.
const QImage& TickerLabel::line() {
    if (!m_lineMade) {
        m_lineMade = true;
        const int width = m_extent + 1;
        const qreal ratio = devicePixelRatioF();
        if (width <= kWidestKeptLine && height() > 0) {
            m_line = QImage((QSizeF(width, height()) * ratio).toSize(), QImage::Format_RGB32);
            m_line.setDevicePixelRatio(ratio);
            m_line.fill(m_back);
            QPainter painter(&m_line);
            painter.setFont(font());
            painter.setPen(m_text);
            painter.drawText(QRect(0, 0, width, height()), Qt::AlignLeft | Qt::AlignVCenter,
                             m_caption);
        }
    }
    return m_line;
}

// The server holds the line with a label's width of background on either side, so one copy of
// a label's width from the right place fills the whole label.
bool TickerLabel::moveOnServer() {
    if (m_serverRefused || !isVisible() || !testAttribute(Qt::WA_NativeWindow)) {
        return false;
    }
    const qreal ratio = devicePixelRatioF();
    const QSize device = (QSizeF(size()) * ratio).toSize();
    if (m_server.loaded() && m_serverWindow != winId()) {
        m_server.release(); // the window was made anew
    }
    if (!m_server.loaded()) {
        const QImage& text = line();
        if (text.isNull()) {
            return false;
        }
        QImage padded(text.width() + 2 * device.width(), device.height(), QImage::Format_RGB32);
        padded.fill(m_back);
        QImage raw = text;
        raw.setDevicePixelRatio(1.0); // device pixels, as they are
        QPainter painter(&padded);
        painter.drawImage(QPoint(device.width(), 0), raw);
        painter.end();
        m_serverWindow = winId();
        if (!m_server.load(m_serverWindow, padded)) {
            m_serverRefused = true; // this window's server takes no such picture: paint
            return false;
        }
    }
    const int x = int(std::lround(m_offset * ratio));
    const int textWidth = line().width();
    m_server.show(std::clamp(device.width() - x, 0, device.width() + textWidth), device);
    return true;
}

void TickerLabel::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.fillRect(event->rect(), m_back);
    const QImage& text = line();
    if (!text.isNull()) {
        painter.drawImage(QPoint(m_offset, 0), text);
        return;
    }
    painter.setPen(m_text);
    painter.drawText(QRect(m_offset, 0, m_extent + 1, height()), Qt::AlignLeft | Qt::AlignVCenter,
                     m_caption);
}

} // namespace vantrel
