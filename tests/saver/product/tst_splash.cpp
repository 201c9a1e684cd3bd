/*
 * Qt Test cases for frmSplash: its version caption and supported-systems line, that neither keys,
 * clicks nor close() end it and only its own timer does, whether shown plainly or through the
 * blocking showModal, and that the drawn product pictures cover enough pixels.
 */
#include "product/ProductArt.h"
#include "product/frmSplash.h"

#include <QLabel>
#include <QTest>
#include <QTimer>

using namespace vantrel;

class TestSplash : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void showsTheVersion() {
        frmSplash splash;
        QCOMPARE(splash.versionCaption(), QStringLiteral("Version 3.4"));
        // The supported-systems line names the systems this build runs on, and nothing else.
        const auto labels = splash.findChildren<QLabel*>();
        QVERIFY(std::any_of(labels.begin(), labels.end(),
                            [](QLabel* l) { return l->text() == QStringLiteral("Linux (X11)"); }));
        for (const QLabel* l : labels) {
            QVERIFY2(!l->text().contains(QLatin1String("Windows")), qPrintable(l->text()));
        }
    }

    // Keys, clicks and the close request leave it up; only its own timer closes it.
    void inputDoesNotCloseIt() {
        // The argument is the display time in milliseconds; one minute keeps the timer from
        // closing the splash while the input is sent.
        frmSplash splash(60 * 1000); // its time is far off
        splash.show();
        QVERIFY(QTest::qWaitForWindowExposed(&splash));
        QTest::keyClick(&splash, Qt::Key_Escape);
        QTest::keyClick(&splash, Qt::Key_Return);
        QTest::mouseClick(&splash, Qt::LeftButton);
        splash.close();
        QVERIFY(splash.isVisible());
    }

    void modalShowReturnsByItself() {
        bool upWhileModal = false;
        // The lambda runs inside showModal's event loop, so upWhileModal records that Escape and
        // close() left it visible, and showModal returning afterwards shows that the timer ended
        // it.
        QTimer::singleShot(0, [&] {
            auto* up = qobject_cast<frmSplash*>(QApplication::activeModalWidget());
            QVERIFY(up);
            QTest::keyClick(up, Qt::Key_Escape);
            up->close();
            upWhileModal = up->isVisible();
        });
        frmSplash::showModal(200); // a splash whose time is up soon
        QVERIFY(upWhileModal);
    }

    void productPicturesAreDrawn() {
        for (const QImage& art : {productPicture({186, 92}), productLogo({187, 55})}) {
            QVERIFY(!art.isNull());
            int painted = 0;
            for (int y = 0; y < art.height(); ++y) {
                for (int x = 0; x < art.width(); ++x) {
                    painted += qAlpha(art.pixel(x, y)) > 0;
                }
            }
            // More than a fifth of the pixels must have non-zero alpha, which rejects blank or
            // nearly empty art; the count is printed on failure.
            QVERIFY2(painted > art.width() * art.height() / 5,
                     qPrintable(QString::number(painted)));
        }
    }
};

QTEST_MAIN(TestSplash)
#include "tst_splash.moc"
