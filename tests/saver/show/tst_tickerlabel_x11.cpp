/*
 * Tests that a TickerLabel shows its caption exactly as text drawn straight onto a plain image at
 * the label's current offset would show it. Each test builds a 700x60 window holding a
 * 25-pixel-high label with fixed colours and a fixed caption, then waits until the window is
 * exposed. Each check reads the label back in two ways. painted() uses the widget's own paint
 * path. onScreen() grabs the label's native window, so it sees content the server has moved.
 * drawnStraight() builds the reference, and all three images use RGB32 so QCOMPARE can match them
 * pixel for pixel.
 */
#include "show/TickerLabel.h"

#include <QPainter>
#include <QScreen>
#include <QTest>

using namespace vantrel;

// The band's label on a real X server: whether painted or moved by the server, it shows the line
// exactly as drawing the text straight onto the label shows it.
class TestTickerLabelX11 : public QObject {
    Q_OBJECT

    std::unique_ptr<QWidget> m_window;
    TickerLabel* m_label = nullptr;

    static constexpr QRgb kBack = qRgb(0, 96, 0);
    static constexpr QRgb kText = qRgb(255, 255, 160);

    /// The line drawn as text onto a picture of the label's size, at the label's offset.
    QImage drawnStraight() const {
        // The reference uses the label's own size and RGB32, the format painted() and onScreen()
        // convert to, so a comparison is exact rather than format-dependent.
        QImage image(m_label->size(), QImage::Format_RGB32);
        image.fill(kBack);
        QPainter painter(&image);
        painter.setFont(m_label->font());
        painter.setPen(QColor(kText));
        // The rectangle starts at TextOffset(), which may be negative or past the width, so the
        // image clips the text the same way the label's edges do.
        painter.drawText(
            QRect(m_label->TextOffset(), 0, m_label->TextExtent() + 1, m_label->height()),
            Qt::AlignLeft | Qt::AlignVCenter, m_label->Caption());
        return image;
    }

    QImage painted() const {
        // grab() renders the widget through its paint code, independent of what the server
        // currently shows.
        return m_label->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    // grabWindow on the label's own window id reads back what the screen holds, including content
    // the server has scrolled.
    QImage onScreen() const {
        return m_label->screen()
            ->grabWindow(m_label->winId())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }

private Q_SLOTS:
    void init() {
        m_window = std::make_unique<QWidget>();
        m_window->resize(700, 60);
        m_label = new TickerLabel(m_window.get());
        m_label->setGeometry(0, 10, 700, 25);
        m_label->setTextColor(QColor(kText));
        m_label->setTextBackColor(QColor(kBack));
        m_label->setCaption(QStringLiteral("Honey never spoils: jars of it are thousands of "
                                           "years old, and quite edible. Wqjy!"));
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void cleanup() { m_window.reset(); }

    void showsTheLineAsDrawnStraight_data() {
        QTest::addColumn<int>("offset");
        QTest::newRow("whole line inside") << 3;
        QTest::newRow("running out on the right") << 400;
        QTest::newRow("half gone on the left") << -200;
        // With an extent under 1000, checked in the test itself, an offset of -999 leaves at most
        // the text's last pixel column within the label.
        QTest::newRow("one pixel left") << 1 - 1000;
        // 900 is past the label's 700-pixel width, so nothing of the text is drawn yet.
        QTest::newRow("not yet in") << 900;
        QTest::newRow("gone") << -2000;
    }
    void showsTheLineAsDrawnStraight() {
        QFETCH(int, offset);
        QVERIFY(m_label->TextExtent() < 1000);
        // Stepping to offset+1 first makes the next call a one-pixel move, the kind the band makes
        // and the kind movedOnServer() reports.
        m_label->setTextOffset(offset + 1);
        m_label->setTextOffset(offset); // a move as the band makes it
        const QImage expected = drawnStraight();
        QCOMPARE(painted(), expected);
        QVERIFY(m_label->movedOnServer());
        // The server's copy can lag behind the call, so the comparison is retried until it matches
        // or times out.
        QTRY_COMPARE(onScreen(), expected);
    }

    void aNewCaptionReplacesTheLineOnTheServer() {
        // The offset is set before and after the new caption, so the later move must carry the new
        // line rather than the old one's pixels.
        m_label->setTextOffset(20);
        m_label->setCaption(QStringLiteral("Another, shorter line."));
        m_label->setTextOffset(30);
        QVERIFY(m_label->movedOnServer());
        QTRY_COMPARE(onScreen(), drawnStraight());
    }
};

QTEST_MAIN(TestTickerLabelX11)
#include "tst_tickerlabel_x11.moc"
