#pragma once

#include "platform/ServerStrip.h"

#include <QColor>
#include <QImage>
#include <QWidget>

namespace vantrel {

/// The label of the quotes and facts band: one line of text drawn at a horizontal offset, in
/// device-independent pixels, so the band can scroll it. It repaints only itself. The line is
/// laid out once per text and kept as a picture; on an X server that picture stays on the server
/// and a move is one copy there, with nothing painted. On Wayland the band is a surface of its
/// own, so a move sends the compositor the band alone rather than the whole screen's picture.
class BandSurface;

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
    /// Whether the last move was made by the display server alone.
    bool movedOnServer() const { return m_movedOnServer; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void textChanged();
    const QImage& line();
    bool moveOnServer();
    void showOnSurface();

    QString m_caption;
    QColor m_text = Qt::white;
    QColor m_back = Qt::black;
    int m_offset = 0;
    int m_extent = 0;
    QImage m_line; ///< the caption on its background, as painted; null when not made yet
    bool m_lineMade = false;
    platform::ServerStrip m_server;
    WId m_serverWindow = 0;
    bool m_serverRefused = false;
    bool m_movedOnServer = false;
    BandSurface* m_surface = nullptr; ///< Wayland only
    QWidget* m_surfaceHolder = nullptr;
};

} // namespace vantrel
