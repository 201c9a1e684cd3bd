/*
 * Tests the slide decoding wrapper made by decodingForSlides, the caption text and the caption
 * plate drawing, using a fake decoder whose result depends only on the path. Each wrapper test
 * builds a decode function from a SlideLook and the fake, asks it for a slideRequest of a picture
 * and an optional partner at a bound, and checks the returned DecodedPicture's load result,
 * pairing flag, frame and overlay region. The fake's sizes decide pairing: a path containing
 * "tall" gives a portrait picture, any other a landscape one, and "broken" gives a not-found
 * result. captionText and drawCaption are also checked on their own, the latter against places of
 * shrinking size.
 */
#include "decoding/LoadResult.h"
#include "display/Caption.h"
#include "display/ViewGeometry.h"
#include "show/SlideOnView.h"

#include <QTest>

using namespace vantrel;

namespace {

/// Decodes "names" of pictures: a path's file name gives its size ("tall" 60x90, "wide" 90x60,
/// "broken" does not load), every picture one colour, taken on 2024-05-17 at noon.
DecodedPicture fakeDecode(const QString& path, QSize) {
    // The broken branch returns before any image is set, so its image stays null and only
    // loadResult tells the caller that it failed.
    DecodedPicture picture;
    if (path.contains(u"broken")) {
        picture.loadResult = loadresult::FileNotFound;
        return picture;
    }
    // Portrait only for paths containing "tall": "/al/tall-b.png" gives 60x90, while "wide-a" or
    // any other loadable name gives 90x60.
    picture.image =
        QImage(path.contains(u"tall") ? QSize(60, 90) : QSize(90, 60), QImage::Format_RGB32);
    // Keying on "b." paints the partner file "tall-b.png" blue and "tall-a.png" red, which is how
    // the pair test tells the left half from the right one.
    picture.image.fill(path.contains(u"b.") ? Qt::blue : Qt::red);
    // fullSize equals the decoded size, so the fake never claims to have reduced a picture.
    picture.fullSize = picture.image.size();
    // A fixed capture time gives every caption a day to print; the caption text test passes its
    // own times instead.
    picture.taken = QDateTime(QDate(2024, 5, 17), QTime(12, 0));
    return picture;
}

} // namespace

class SlideLookTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aPictureAndItsPartnerPairWhenBothStandUpright_data() {
        QTest::addColumn<QString>("partner");
        QTest::addColumn<QSize>("bound");
        QTest::addColumn<bool>("paired");
        // Only two portrait pictures on a landscape bound pair up; each later row takes away one
        // of those conditions: a landscape partner, no partner, a partner that fails to load, or a
        // bound taller than wide.
        QTest::newRow("two upright") << "/al/tall-b.png" << QSize(320, 180) << true;
        QTest::newRow("upright, then landscape") << "/al/wide-b.png" << QSize(320, 180) << false;
        QTest::newRow("no partner (last in the list)") << QString() << QSize(320, 180) << false;
        QTest::newRow("the partner does not load") << "/al/broken.png" << QSize(320, 180) << false;
        QTest::newRow("an upright screen") << "/al/tall-b.png" << QSize(180, 320) << false;
    }
    void aPictureAndItsPartnerPairWhenBothStandUpright() {
        QFETCH(QString, partner);
        QFETCH(QSize, bound);
        QFETCH(bool, paired);
        // The colour given first in the look is the one the paired case expects in the gap at the
        // frame's centre.
        const auto decode = decodingForSlides(SlideLook{Qt::green}, fakeDecode);
        // An empty QString partner is how a request for the last picture in the list looks.
        const DecodedPicture slide = decode(slideRequest("/al/tall-a.png", partner), bound);
        QCOMPARE(slide.loadResult, loadresult::Ok);
        QCOMPARE(slide.paired, paired);
        // The frame matches the bound whether paired or not.
        QCOMPARE(slide.frame.size(), bound);
        // The probes below sit 5 pixels inside each edge of the image's fitted place, at mid
        // height, so they land on the left and the right picture whatever the gap between them.
        const QRect place = fitRect(slide.image.size(), bound);
        if (paired) {
            // Red on the left, blue on the right, each within its half.
            QCOMPARE(slide.frame.pixelColor(place.left() + 5, bound.height() / 2), QColor(Qt::red));
            QCOMPARE(slide.frame.pixelColor(place.right() - 5, bound.height() / 2),
                     QColor(Qt::blue));
            QCOMPARE(slide.frame.pixelColor(bound.width() / 2, bound.height() / 2),
                     QColor(Qt::green));
        } else {
            // Unpaired, the image is the first picture's own 60x90, with nothing of the partner
            // merged into it.
            QCOMPARE(slide.image.size(), QSize(60, 90)); // the first picture alone
        }
    }

    // A landscape picture never pairs, so its partner is not decoded with it: it comes later,
    // in its own turn.
    void aLandscapePictureLeavesItsPartnerAlone() {
        // Records every path that reaches the inner decoder.
        QStringList decoded;
        const auto decode =
            decodingForSlides(SlideLook{Qt::green}, [&](const QString& path, QSize bound) {
                decoded << path;
                return fakeDecode(path, bound);
            });
        // "wide-a" decodes as 90x60, a landscape picture, so the pair is refused whatever the
        // partner is.
        QVERIFY(!decode(slideRequest("/al/wide-a.png", "/al/tall-b.png"), {320, 180}).paired);
        // Only the first path was decoded, so the partner was skipped rather than decoded and
        // thrown away.
        QCOMPARE(decoded, QStringList{"/al/wide-a.png"});
    }

    void aBrokenPictureComesBackAsOneThatDoesNotLoad() {
        // With the third field true, the look puts captions on pictures that load; a failed first
        // picture still gets no plate and no pairing.
        const auto decode = decodingForSlides(SlideLook{Qt::green, false, true}, fakeDecode);
        const DecodedPicture slide =
            decode(slideRequest("/al/broken.png", "/al/tall-b.png"), {320, 180});
        QCOMPARE(slide.loadResult, loadresult::FileNotFound);
        QVERIFY(!slide.paired);
        QVERIFY(slide.overlay.isEmpty());
    }

    // The caption: the album and the day, on a plate in the picture's top right corner, one for
    // each picture of a pair; the picture itself is kept without it.
    void captionsStandInTheTopRightCornerOfEachPicture() {
        const auto decode = decodingForSlides(SlideLook{Qt::green, false, true}, fakeDecode);
        const QSize bound(640, 360);
        // A lone landscape picture with captions on gives exactly one plate in the overlay.
        const DecodedPicture alone = decode(slideRequest("/al/wide-a.png", {}), bound);
        const QRect place = fitRect(alone.image.size(), bound);
        QCOMPARE(alone.overlay.rectCount(), 1);
        const QRect plate = alone.overlay.boundingRect();
        QVERIFY(place.contains(plate));
        // Right of the place's centre and above it: the plate lies in the top right quarter of the
        // picture.
        QVERIFY(plate.right() > place.center().x() && plate.bottom() < place.center().y());
        // The frame under the plate is not the picture's red, so the plate is painted into the
        // frame.
        QVERIFY(alone.frame.pixelColor(plate.center()) != QColor(Qt::red));
        // Both top corners of the image stay red: the caption is drawn only into the frame, never
        // into the kept picture.
        for (const QPoint corner : {QPoint(0, 0), QPoint(alone.image.width() - 1, 0)}) {
            QCOMPARE(alone.image.pixelColor(corner), QColor(Qt::red));
        }

        const DecodedPicture pair = decode(slideRequest("/al/tall-a.png", "/al/tall-b.png"), bound);
        QVERIFY(pair.paired);
        QCOMPARE(pair.overlay.rectCount(), 2);
        // QRegion yields its rectangles top to bottom, then left to right, so with two plates on
        // one band the last is the right one and the first the left.
        const QRect right = *(pair.overlay.end() - 1);
        QVERIFY(right.left() > bound.width() / 2);
        QVERIFY(pair.overlay.begin()->right() < bound.width() / 2);

        // The look with only a colour draws no caption at all.
        const auto plain = decodingForSlides(SlideLook{Qt::green}, fakeDecode);
        QVERIFY(plain(slideRequest("/al/wide-a.png", {}), bound).overlay.isEmpty());
    }

    void captionTextNamesTheAlbumAndTheDay_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QDateTime>("taken");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        const QDateTime may(QDate(2024, 5, 17), QTime(12, 0));
        // The album is the name of the folder holding the file; a middle dot separates it from the
        // long date in the given locale's words.
        QTest::newRow("English") << "/d/albums/Summer/a.jpg" << may << "en_GB"
                                 << QString::fromUtf8("Summer \u00b7 Friday, 17 May 2024");
        QTest::newRow("German") << "/d/albums/Sommer/a.jpg" << may << "de_DE"
                                << QString::fromUtf8("Sommer \u00b7 Freitag, 17. Mai 2024");
        // An invalid QDateTime leaves the album alone, without the separator.
        QTest::newRow("no date known") << "/d/albums/Summer/a.jpg" << QDateTime() << "en_GB"
                                       << "Summer";
    }
    void captionTextNamesTheAlbumAndTheDay() {
        QFETCH(QString, path);
        QFETCH(QDateTime, taken);
        QFETCH(QString, locale);
        QFETCH(QString, text);
        // The locale is passed in, so the result does not depend on the machine's own locale.
        QCOMPARE(captionText(path, taken, QLocale(locale)), text);
    }

    // However small the place, the plate stays inside it, or is left out.
    void aCaptionNeverLeavesItsPicture() {
        // A full-size place, a narrow tall one and one too small for any text.
        for (const QSize size : {QSize(640, 360), QSize(80, 300), QSize(12, 12)}) {
            QImage frame(QSize(640, 360), QImage::Format_RGB32);
            frame.fill(Qt::gray);
            // The place starts at 10,10 and is capped at 630x350, so it never passes the 640x360
            // frame's edge.
            const QRect place(QPoint(10, 10), size.boundedTo(QSize(630, 350)));
            const QRect plate =
                drawCaption(frame, place, QStringLiteral("A long album name · 17 May 2024"));
            // An empty plate means the caption was left out; otherwise it must lie within the
            // place. A failure names the width that broke it.
            QVERIFY2(plate.isEmpty() || place.contains(plate),
                     qPrintable(QString::number(size.width())));
        }
    }
};

// QTEST_MAIN makes a GUI application object, which drawing caption text into images needs for its
// fonts.
QTEST_MAIN(SlideLookTest)
#include "tst_SlideLook.moc"
