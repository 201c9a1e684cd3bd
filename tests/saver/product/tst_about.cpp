/*
 * Qt Test cases for frmAbout: its captions and link labels, which keys close it, the Exit button
 * under a modal show, the hidden picture that a timer moves and a double-click on bare surface
 * reveals, the placement arithmetic of emberPlace, and the address each click hands to the URL
 * handler. RecordingHandler is built with a set of tools and scheme-handler types and records
 * every call it receives, while test::RecordingMessages captures message boxes so their content
 * can be compared. Tests that click a link build both before the box. Each test makes its own
 * frmAbout, and only the program-wide generator, reseeded in one test, is shared.
 */
#include "RecordingHandler.h"
#include "TestSupport.h"
#include "base/Random.h"
#include "desktop/WebPages.h"
#include "product/frmAbout.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace vantrel;
using test::RecordingHandler;

namespace {

// Scheme-handler MIME types given to RecordingHandler so the https and mailto links find an
// opener; with an empty list, as in missingBrowserLeavesTheBoxOpen, the click ends in the
// BrowserNotFound message.
const QString kHttps = QStringLiteral("x-scheme-handler/https");
const QString kMailto = QStringLiteral("x-scheme-handler/mailto");

// findChild searches all descendants by objectName and returns nullptr when no child has that
// name, so callers QVERIFY the result where the name might be absent.
QLabel* labelNamed(const frmAbout& box, const QString& name) {
    return box.findChild<QLabel*>(name);
}

// A point of the box's own surface, away from every label, picture and button.
QPoint emptyPoint(const frmAbout& box) {
    // Scans from the bottom row upward, each row left to right, and returns the first pixel that
    // childAt reports as uncovered. When children cover every pixel it returns (-1, -1), which
    // callers detect through x() >= 0.
    for (int y = box.height() - 1; y >= 0; --y) {
        for (int x = 0; x < box.width(); ++x) {
            if (box.childAt(x, y) == nullptr) {
                return {x, y};
            }
        }
    }
    return {-1, -1};
}

} // namespace

// Each private slot is a test function; a slot ending in _data fills the table that QFETCH reads
// in its namesake, giving one run per newRow.
class TestAbout : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // One row per link label: the objectName looked up and the exact text it must show; the mail
    // row takes its text from kSupportMailAddress rather than a literal.
    void showsVersionAndLinks_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::newRow("mail") << QStringLiteral("lblMailVantrel") << kSupportMailAddress;
        QTest::newRow("home") << QStringLiteral("lblVantrel") << QStringLiteral("www.example.com");
        QTest::newRow("partner") << QStringLiteral("lblPartnerSite")
                                 << QStringLiteral("www.example.net");
        QTest::newRow("support") << QStringLiteral("Label1")
                                 << QStringLiteral("www.example.com/support/3x");
        QTest::newRow("developer")
            << QStringLiteral("lblDeveloperSite") << QStringLiteral("www.example.org");
    }
    void showsVersionAndLinks() {
        QFETCH(QString, name);
        QFETCH(QString, text);
        frmAbout box;
        QCOMPARE(box.windowTitle(), QStringLiteral("About..."));
        QCOMPARE(box.versionCaption(), QStringLiteral("Vantrel version 3.4"));
        const QLabel* link = labelNamed(box, name);
        QVERIFY(link);
        QCOMPARE(link->text(), text);
        // Every link must look like a hyperlink: pure blue WindowText, an underlined font and a
        // pointing-hand cursor.
        QCOMPARE(link->palette().color(QPalette::WindowText), QColor(0, 0, 255));
        QVERIFY(link->font().underline());
        QCOMPARE(link->cursor().shape(), Qt::PointingHandCursor);
        // Sized to its text and wholly inside the box.
        QVERIFY(link->width() >= link->fontMetrics().horizontalAdvance(text));
        // QVERIFY2 puts the label's name in the failure output, since the geometry check alone
        // would not say which row failed.
        QVERIFY2(box.rect().contains(link->geometry()), qPrintable(name));
    }

    // Escape must leave the box up, while Return closes it with result Accepted; waiting for
    // exposure first makes the key clicks reach a mapped window.
    void enterClosesEscapeDoesNot() {
        frmAbout box;
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QTest::keyClick(&box, Qt::Key_Escape);
        QVERIFY(box.isVisible());
        QTest::keyClick(&box, Qt::Key_Return);
        QVERIFY(!box.isVisible());
        QCOMPARE(box.result(), int(QDialog::Accepted));
    }

    // showAboutBox runs the box modally and blocks until it closes, so the checks run from a
    // zero-delay timer that fires inside the modal event loop; clicking cmdOK there lets
    // showAboutBox return and the test finish.
    void exitButtonClosesAModalBox() {
        QTimer::singleShot(0, [] {
            QWidget* up = QApplication::activeModalWidget();
            QVERIFY(up);
            auto* exit = up->findChild<QPushButton*>(QStringLiteral("cmdOK"));
            QVERIFY(exit && exit->isDefault());
            QCOMPARE(exit->text(), QStringLiteral("Exit"));
            exit->click();
        });
        // owner only serves as the parent argument and is never shown.
        QWidget owner;
        showAboutBox(&owner);
    }

    // The picture is hidden at first; the timer moves it all the same, and a double-click on
    // the bare surface reveals it where the last tick put it.
    void doubleClickRevealsTheMovedPicture() {
        frmAbout box;
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QLabel* ember = labelNamed(box, QStringLiteral("imgEmber"));
        QVERIFY(!ember->isVisible());
        auto* tmrEmber = box.findChild<QTimer*>(QStringLiteral("tmrEmber"));
        QVERIFY(tmrEmber->isActive());
        QCOMPARE(tmrEmber->interval(), 1000);
        // moveEmber performs one tick by hand instead of waiting out the 1000 ms interval.
        box.moveEmber();
        const QPoint moved = ember->pos();
        // The double-click has to land on the box itself, not on a child, to reveal the picture;
        // emptyPoint finds such a point or returns x = -1.
        const QPoint empty = emptyPoint(box);
        QVERIFY(empty.x() >= 0);
        QTest::mouseDClick(&box, Qt::LeftButton, {}, empty);
        QVERIFY(ember->isVisible());
        // Revealing does not reposition: the picture appears exactly where the last tick put it,
        // and the timer keeps running.
        QCOMPARE(ember->pos(), moved);
        QVERIFY(tmrEmber->isActive());
    }

    void doubleClickOnAControlKeepsItHidden_data() {
        QTest::addColumn<QString>("name");
        // Each of these labels and pictures covers part of the surface, so a double-click on it
        // must not reach the box's reveal handling; Label1 is a link, hence the message capture
        // and handler below.
        for (const char* name : {"lblVersion", "Label2", "Label7", "Label1", "Image1", "Image2"}) {
            QTest::newRow(name) << QString::fromLatin1(name);
        }
    }
    void doubleClickOnAControlKeepsItHidden() {
        QFETCH(QString, name);
        test::RecordingMessages messages; // the link's click may find no browser
        // Tools::None with no handler types, so a click on a link opens nothing and any resulting
        // message goes to messages.
        RecordingHandler handler(RecordingHandler::Tools::None, {});
        frmAbout box;
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QLabel* control = labelNamed(box, name);
        QVERIFY(control);
        // The click goes to the control's centre in its own coordinates, so the event is delivered
        // to that child rather than to the box.
        QTest::mouseDClick(control, Qt::LeftButton, {}, control->rect().center());
        QVERIFY(!labelNamed(box, QStringLiteral("imgEmber"))->isVisible());
    }

    // Each tick draws r1 for the left edge, then r2 for the top, over the box's outer size:
    // frame and title bar count, as they always have.
    void ticksMoveThePictureWithinTheBox() {
        frmAbout box;
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        // frameGeometry includes the window frame and title bar; the check that it exceeds the
        // client size on both axes makes sure outer and inner bounds differ, or the test below
        // could not tell them apart.
        const QSize outer = box.frameGeometry().size();
        QVERIFY(outer.width() > box.width() && outer.height() > box.height());
        const QLabel* ember = labelNamed(box, QStringLiteral("imgEmber"));
        // Positions are in client coordinates, so the allowed area is the outer size placed at the
        // origin, which is larger than rect() on both axes.
        const QRect bounds({0, 0}, outer);
        // A known start, so the run does not hang on what drew from the generator before.
        programRandom() = Random(20261213);
        bool pastTheInside = false;
        QSet<int> lefts;
        for (int tick = 0; tick < 200; ++tick) {
            // Copies the generator to predict the next two draws without consuming them; moveEmber
            // then draws the same two from programRandom() itself, so r1 and r2 match what the
            // tick uses.
            Random next = programRandom();
            const double r1 = next.draw();
            const double r2 = next.draw();
            box.moveEmber();
            // Each tick's position must equal emberPlace applied to the predicted draws, the outer
            // size and the picture's size.
            QCOMPARE(ember->pos(), emberPlace(r1, r2, outer, ember->size()));
            QVERIFY(bounds.contains(ember->geometry()));
            // Records whether any tick put the picture partly outside the client area, which only
            // a range based on the outer size allows.
            pastTheInside = pastTheInside || !box.rect().contains(ember->geometry());
            lefts.insert(ember->x());
        }
        // Over 200 ticks, more than 20 distinct left edges show that the draws are spread out
        // rather than stuck.
        QVERIFY(lefts.size() > 20);
        QVERIFY(pastTheInside);
    }

    void placesSpanTheDesignRange() {
        const double justBelowOne = 1.0 - 1e-12;
        // Draws of 0 give the origin, while draws just under 1 give the largest left and top edges
        // the design sizes kAboutTwips and kEmberTwips allow, (3449, 3584).
        QCOMPARE(emberPlace(0, 0, kAboutTwips, kEmberTwips), QPoint(0, 0));
        QCOMPARE(emberPlace(justBelowOne, justBelowOne, kAboutTwips, kEmberTwips),
                 QPoint(3449, 3584));
    }

    // Each row pairs a clickable label with the single address handed to the handler: web links
    // come from endpointAddress, the mail link is a mailto literal, and the hidden picture has its
    // own EmberPage.
    void clicksOpenTheirAddresses_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("opened");
        QTest::newRow("support") << QStringLiteral("Label1")
                                 << endpointAddress(Endpoint::SupportPage);
        QTest::newRow("home") << QStringLiteral("lblVantrel")
                              << endpointAddress(Endpoint::HomePage);
        QTest::newRow("developer")
            << QStringLiteral("lblDeveloperSite") << endpointAddress(Endpoint::DeveloperHome);
        QTest::newRow("partner") << QStringLiteral("lblPartnerSite")
                                 << endpointAddress(Endpoint::PartnerSite);
        QTest::newRow("mail") << QStringLiteral("lblMailVantrel")
                              << QStringLiteral("mailto:support@example.com");
        QTest::newRow("hidden picture")
            << QStringLiteral("imgEmber") << endpointAddress(Endpoint::EmberPage);
    }
    void clicksOpenTheirAddresses() {
        QFETCH(QString, name);
        QFETCH(QString, opened);
        test::RecordingMessages messages;
        // XdgUtils with both scheme handlers registered, so every row's address has an opener and
        // no message should appear.
        RecordingHandler handler(RecordingHandler::Tools::XdgUtils, {kHttps, kMailto});
        frmAbout box;
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        // The reveal is needed only for the imgEmber row, whose label must be visible to be
        // clicked; for the other rows it changes nothing.
        QTest::mouseDClick(&box, Qt::LeftButton, {}, emptyPoint(box)); // reveals the picture
        QLabel* target = labelNamed(box, name);
        QVERIFY(target->isVisible());
        QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
        // waitForCalls(1) waits until one call is recorded; the recorded list must then hold
        // exactly one call whose only argument is the address.
        QVERIFY(handler.waitForCalls(1));
        QCOMPARE(handler.calls(), QList<QStringList>{{opened}});
        QVERIFY(box.isVisible());
        QCOMPARE(messages.shown.size(), 0);
    }

    // Without a browser the message comes, and the box stays open behind it.
    void missingBrowserLeavesTheBoxOpen() {
        test::RecordingMessages messages;
        // XdgUtils with no scheme handlers, so the home link finds no browser.
        RecordingHandler handler(RecordingHandler::Tools::XdgUtils, {});
        frmAbout box;
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QLabel* home = labelNamed(box, QStringLiteral("lblVantrel"));
        QTest::mouseClick(home, Qt::LeftButton, {}, home->rect().center());
        // Exactly one message must be shown, equal to the catalogue entry that
        // message(BrowserNotFound) returns.
        QCOMPARE(messages.shown, QList<MessageBox>{message(MessageId::BrowserNotFound)});
        QVERIFY(box.isVisible());
    }
};

// QTEST_MAIN builds the QApplication that these widget tests need and runs every private slot; the
// moc include is required because the Q_OBJECT class lives in a .cpp file.
QTEST_MAIN(TestAbout)
#include "tst_about.moc"
