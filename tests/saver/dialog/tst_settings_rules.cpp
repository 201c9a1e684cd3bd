// The dialog's rules that need no window: the pause check, the colour numbers and the
// picture-loading message.
#include "TestSupport.h"
#include "dialog/PauseCheck.h"
#include "dialog/PictureLoadMessage.h"
#include "dialog/clsCommonDialog.h"

#include <QTest>

using namespace vantrel;
using namespace vantrel::test;

// Lets PauseVerdict be a column type in the data tables below, since QTest::addColumn and QFETCH
// need the type registered with the meta-type system.
Q_DECLARE_METATYPE(vantrel::PauseVerdict)

namespace {

/// Breaks down at the first box it is asked to show, as a failing platform box would.
class FailingFirstBox : public RecordingMessages {
public:
    // Throws OutOfMemory on the first call only and passes every later box to the recording base,
    // so a test sees how the code under test goes on once a box has failed.
    Answer show(const MessageBox& box) override {
        if (!m_failed) {
            m_failed = true;
            throw Failure(failure::OutOfMemory);
        }
        return RecordingMessages::show(box);
    }

private:
    // Set on the first call and never cleared, so each instance throws exactly once.
    bool m_failed = false;
};

} // namespace

class TestSettingsRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Rows show checkPause's rules. Text that is not wholly a number is NotNumber, and this counts
    // inf and nan as words. Otherwise the number is rounded down and must then lie from 2 to 60.
    // Blanks around it are allowed but trailing words are not, and an exponent is read, so 1e1 is
    // 10 and stored.
    void pauseVerdict_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<PauseVerdict>("verdict");
        QTest::newRow("empty") << "" << PauseVerdict::NotNumber;
        QTest::newRow("blanks") << "   " << PauseVerdict::NotNumber;
        QTest::newRow("words") << "abc" << PauseVerdict::NotNumber;
        QTest::newRow("number then words") << "5 seconds" << PauseVerdict::NotNumber;
        QTest::newRow("inf is a word") << "inf" << PauseVerdict::NotNumber;
        QTest::newRow("nan is a word") << "nan" << PauseVerdict::NotNumber;
        QTest::newRow("one") << "1" << PauseVerdict::OutOfRange;
        // Rounding is downward, not to the nearest, so 1.9 becomes 1 (below 2) and -0.5 becomes -1
        // rather than 0.
        QTest::newRow("1.9 rounds down to 1") << "1.9" << PauseVerdict::OutOfRange;
        QTest::newRow("61") << "61" << PauseVerdict::OutOfRange;
        QTest::newRow("-0.5 rounds down to -1") << "-0.5" << PauseVerdict::OutOfRange;
        QTest::newRow("two") << "2" << PauseVerdict::Store;
        QTest::newRow("2.5") << "2.5" << PauseVerdict::Store;
        QTest::newRow("60") << "60" << PauseVerdict::Store;
        QTest::newRow("60.9 rounds down to 60") << "60.9" << PauseVerdict::Store;
        QTest::newRow("blanks around") << " 7 " << PauseVerdict::Store;
        QTest::newRow("exponent") << "1e1" << PauseVerdict::Store;
        // Extreme lengths. 100000 letters are still NotNumber. 400 nines form a number far above
        // 60. 5 followed by 5000 decimal ones is still about 5.1 and stored.
        QTest::newRow("long words") << QString(100000, u'x') << PauseVerdict::NotNumber;
        QTest::newRow("digits past any range") << QString(400, u'9') << PauseVerdict::OutOfRange;
        QTest::newRow("long but small")
            << QStringLiteral("5.") + QString(5000, u'1') << PauseVerdict::Store;
    }
    void pauseVerdict() {
        QFETCH(QString, text);
        QFETCH(PauseVerdict, verdict);
        QCOMPARE(checkPause(text), verdict);
    }

    // Store yields no box. Both refusals carry the same text but differ in title and icon, so
    // changing one box must leave the other as it is.
    void refusedPausesShowTheirOwnBox() {
        QCOMPARE(pauseMessage(PauseVerdict::Store), std::nullopt);
        const MessageBox words = message(pauseMessage(PauseVerdict::NotNumber).value());
        QCOMPARE(words.text, QStringLiteral("A numeric value between 2 and 60 must be entered"));
        QCOMPARE(words.title, QStringLiteral("Vantrel3"));
        QCOMPARE(words.icon, Icon::None);
        const MessageBox range = message(pauseMessage(PauseVerdict::OutOfRange).value());
        QCOMPARE(range.text, words.text);
        QCOMPARE(range.title, QStringLiteral("VANTREL CONFIRMATION"));
        QCOMPARE(range.icon, Icon::Exclamation);
    }

    // colorRef puts red in the low byte, green in the next and blue in the third. So white is
    // 0xFFFFFF = 16777215, and the mixed row is 1 + 512 + 196608 = 197121. colourOfRef must give
    // back the same colour.
    void colourNumbers_data() {
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<qint32>("ref");
        QTest::newRow("black") << QColor(Qt::black) << 0;
        QTest::newRow("white") << QColor(Qt::white) << 16777215;
        QTest::newRow("red") << QColor(255, 0, 0) << 255;
        QTest::newRow("green") << QColor(0, 255, 0) << 65280;
        QTest::newRow("blue") << QColor(0, 0, 255) << 16711680;
        QTest::newRow("mixed") << QColor(1, 2, 3) << 1 + 2 * 256 + 3 * 65536;
    }
    void colourNumbers() {
        QFETCH(QColor, colour);
        QFETCH(qint32, ref);
        QCOMPARE(colorRef(colour), ref);
        QCOMPARE(colourOfRef(ref), colour);
    }

    // Reading a number back keeps only its low 24 bits. 0x7f0000ff keeps 0x0000ff, pure red, and
    // -1 keeps 0xffffff, white.
    void colourNumbersKeepTheirLow24Bits() {
        QCOMPARE(colourOfRef(0x7f0000ff), QColor(255, 0, 0));
        QCOMPARE(colourOfRef(-1), QColor(Qt::white));
    }

    // Each known code maps to one fixed sentence, compared whole, double blanks after full stops
    // included.
    void pictureLoadWords_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("words");
        QTest::newRow("0") << 0 << "No error.";
        QTest::newRow("-1") << -1 << "Cannot find the image file.";
        QTest::newRow("-2")
            << -2 << "The image file type is unknown or unable to read the image file type.";
        QTest::newRow("-3") << -3 << "Cannot lock memory.";
        QTest::newRow("-4") << -4 << "Cannot dither the image.";
        QTest::newRow("-5") << -5 << "Cannot quantize the image palette.";
        QTest::newRow("-6") << -6 << "Error reading the file.";
        QTest::newRow("-7") << -7 << "Cannot allocate memory for the image.";
        QTest::newRow("-8") << -8 << "Image load was canceled.";
        QTest::newRow("-11") << -11 << "Invalid image format.";
        QTest::newRow("-13") << -13 << "Invalid palette file.";
        QTest::newRow("-17") << -17 << "Image format not supported.";
        QTest::newRow("-20") << -20
                             << "Attempting to read a GIF file and the GifPassword property is "
                                "not set correctly.  GIF requires licensing from Unisys Corp.";
        QTest::newRow("-22") << -22
                             << "Attempting to read a password protected ePIC file and the "
                                "password in the PICPassword property does not match the "
                                "password in the file.";
        QTest::newRow("-24") << -24
                             << "Specified palette index does not lie within the number of "
                                "palette entries for the current image.";
        QTest::newRow("-29") << -29
                             << "Loading a JPEG or ePIC image failed because the PICCropEnabled "
                                "property was set to True and the PICCropX or PICCropY property "
                                "was out of range for the specified image.";
        QTest::newRow("-300") << -300 << "Captured image does not exist.";
        QTest::newRow("-301") << -301 << "Image capture failed.";
        QTest::newRow("-500") << -500 << "Printer does not support the StretchDIBits API function.";
        QTest::newRow("-501") << -501 << "Cannot print outside the valid print area.";
        // Codes absent from the table give an empty string. These include gaps such as -9 and -10,
        // positive codes and the lowest qint16.
        QTest::newRow("-9 has none") << -9 << "";
        QTest::newRow("-10 has none") << -10 << "";
        QTest::newRow("1 has none") << 1 << "";
        QTest::newRow("-32768 has none") << -32768 << "";
    }
    void pictureLoadWords() {
        QFETCH(int, code);
        QFETCH(QString, words);
        QCOMPARE(pictureLoadFailureText(static_cast<qint16>(code)), words);
    }

    void pictureLoadMessageNamesThePhoto_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("text");
        // The box text is Error, the sentence, With the photo, the path and a closing full stop,
        // joined by single blanks.
        QTest::newRow("missing") << -1 << "/home/u/Pictures/Vantrel/albums/Summer/pic0001.jpg"
                                 << "Error Cannot find the image file. With the photo "
                                    "/home/u/Pictures/Vantrel/albums/Summer/pic0001.jpg.";
        // An unknown code gives empty words, so the blanks on either side of them meet.
        QTest::newRow("unknown code: two blanks") << -9 << "/a/b.png"
                                                  << "Error  With the photo /a/b.png.";
        QTest::newRow("no error") << 0 << "x.jpg"
                                  << "Error No error. With the photo x.jpg.";
        // Percent markers in the path come out as written, so the path is not taken as a pattern
        // for further substitution.
        QTest::newRow("markers in the path stay")
            << -6 << "/a/%1 %2.jpg"
            << "Error Error reading the file. With the photo /a/%1 %2.jpg.";
    }
    void pictureLoadMessageNamesThePhoto() {
        QFETCH(int, code);
        QFETCH(QString, path);
        QFETCH(QString, text);
        // The box reaches this recorder without it being passed to ShowPictureLoadError, so the
        // recorder takes boxes for as long as it lives.
        RecordingMessages messages;
        ShowPictureLoadError(static_cast<qint16>(code), path);
        QCOMPARE(messages.shown.size(), 1);
        QCOMPARE(messages.shown[0], (MessageBox{text, QStringLiteral("VANTREL CONFIRMATION"),
                                                Buttons::Ok, Icon::None}));
    }

    // When showing the box throws, the failure comes out of reportOf as its report. That report is
    // what errorReportText gives for the heading Write Settings and the OutOfMemory failure.
    void aBoxThatCannotBeShownEndsInTheReport() {
        FailingFirstBox messages;
        const QString report =
            reportOf(messages, [] { ShowPictureLoadError(-1, QStringLiteral("/a.jpg")); });
        QCOMPARE(report,
                 errorReportText(QStringLiteral("Write Settings"), Failure(failure::OutOfMemory)));
    }
};

QTEST_MAIN(TestSettingsRules)
#include "tst_settings_rules.moc"
