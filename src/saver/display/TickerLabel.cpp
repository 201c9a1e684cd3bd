/*
 * Provides a band label widget that paints one caption at a horizontal offset. Each setter stores
 * its value and schedules a repaint, and setCaption also measures the text width with the widget's
 * font.
 */
#include "display/TickerLabel.h"

#include <QPaintEvent>
#include <QPainter>

namespace vantrel {

TickerLabel::TickerLabel(QWidget* parent) : QWidget(parent) {
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(14.25);
    setFont(font);
    setAttribute(Qt::WA_OpaquePaintEvent); // every pixel is painted: nothing below repaints
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TickerLabel::setCaption(const QString& caption) {
    m_caption = caption;
    // Measured with the font set in the constructor, so the extent matches what paintEvent draws.
    m_extent = fontMetrics().horizontalAdvance(caption);
    update();
}

void TickerLabel::setTextColor(const QColor& colour) {
    m_text = colour;
    update();
}

void TickerLabel::setTextBackColor(const QColor& colour) {
    m_back = colour;
    update();
}

void TickerLabel::setTextOffset(int offset) {
    m_offset = offset;
    update();
}

void TickerLabel::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.fillRect(event->rect(), m_back);
    painter.setPen(m_text);
    // The text rect starts at the offset and spans the measured width plus one; a negative offset
    // puts its start off the left edge, where the widget clips it.
    painter.drawText(QRect(m_offset, 0, m_extent + 1, height()), Qt::AlignLeft | Qt::AlignVCenter,
                     m_caption);
}

} // namespace vantrel
