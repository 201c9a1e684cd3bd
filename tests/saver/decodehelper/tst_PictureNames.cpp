#include "RawNames.h"
#include "decodehelper/PictureDecoder.h"
#include "decoding/LoadResult.h"

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

using namespace vantrel;
using namespace vantrel::test;

// A picture is opened by its name's exact bytes, whatever they are.
class TestPictureNames : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void pictureWithANameThatIsNotUtf8IsShown() {
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        QByteArray png;
        QBuffer buffer(&png);
        QVERIFY(buffer.open(QIODevice::WriteOnly) && picture.save(&buffer, "PNG"));
        QTemporaryDir dir;
        const QString path = writeRawFile(dir.path(), kRawName, png);
        QVERIFY(!path.isEmpty());

        const DecodedPicture decoded = decodePicture(path, QSize(800, 600));
        QCOMPARE(decoded.loadResult, qint16(0));
        QCOMPARE(decoded.image.size(), QSize(40, 30));
        QCOMPARE(decoded.image.pixelColor(5, 5), QColor(Qt::blue));

        // A missing file with such a name is still told apart from one that cannot be read.
        QCOMPARE(decodePicture(path + QStringLiteral("x"), {}).loadResult,
                 loadresult::FileNotFound);
        QCOMPARE(decodePicture(dir.path(), {}).loadResult, loadresult::ReadError);
    }
};

QTEST_GUILESS_MAIN(TestPictureNames)
#include "tst_PictureNames.moc"
