#pragma once

#include <QColor>
#include <QWidget>

namespace vantrel {

/// The label of the quotes and facts band: one line of text drawn at a horizontal offset, in
/// device-independent pixels, so the band can scroll it. It repaints only itself.
class TickerLabel : public QWidget {
    Q_OBJECT

public:
    explicit TickerLabel(QWidget* parent = nullptr);

    QString Caption() const { return m_caption; }
    void setCaption(const QString& caption);
    void setTextColor(const QColor& colour);
    void setTextBackColor(const QColor& colour);
    QColor TextBackColor() const { return m_back; }
    int TextOffset() const { return m_offset; }
    void setTextOffset(int offset);
    /// The width of the caption's text.
    int TextExtent() const { return m_extent; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_caption;
    QColor m_text = Qt::white;
    QColor m_back = Qt::black;
    int m_offset = 0;
    int m_extent = 0;
};

} // namespace vantrel
