/*
 * Checks the program's message layer: error reports built from a module name and a Failure, the
 * catalogue that turns a MessageId (and its arguments) into a MessageBox with text, title, buttons
 * and icon, and how a box gets answered. Showing goes through a process-wide sink set with
 * setMessageSink: RecordingMessages with reportOf captures what would be shown, QtMessageSink puts
 * up a real QMessageBox, and with no sink showMessage answers without asking. The one test that
 * installs a sink sets it back to nullptr, so the other tests keep the no-sink state. The last
 * test also checks that reading a play list leaves the normal pointer.
 */
#include "TestSupport.h"
#include "base/Messages.h"
#include "base/QtMessageSink.h"
#include "storage/ListFiles.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace vantrel;
using vantrel::test::RecordingMessages;
using vantrel::test::reportOf;

// Registers MessageId with Qt's meta-type system, which QTest::addColumn<MessageId> and QFETCH
// need to carry it through data rows.
Q_DECLARE_METATYPE(MessageId)

class TestMessages : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void errorReportHasThreeLinesAndEndsTheProgram() {
        RecordingMessages messages;
        bool after = false;
        // reportOf runs the lambda against the recording messages and hands back the report text
        // that was shown.
        const QString report = reportOf(messages, [&] {
            // ReportError does not return to its caller here: the assignment after it never runs,
            // which the check on `after` proves.
            ReportError(QStringLiteral("Save Play List"), Failure(failure::PermissionDenied));
            after = true;
        });
        // The three lines are joined by CR LF, and there is none after the last one.
        QCOMPARE(report, QStringLiteral("Error occured in module: Save Play List\r\n"
                                        "Error Description: Permission denied\r\n"
                                        "Error Number: 70"));
        QVERIFY(!after);
        QCOMPARE(messages.shown.size(), 1);
        QCOMPARE(messages.shown[0].title, QStringLiteral("VANTREL CONFIRMATION"));
        QCOMPARE(messages.shown[0].buttons, Buttons::Ok);
        QCOMPARE(messages.shown[0].icon, Icon::None);
    }

    void fileNameReportNamesThePath() {
        // errorReportText builds the same text that ReportError shows, without showing anything,
        // so the module text, path included, reaches the first line unchanged.
        const QString text = errorReportText(QStringLiteral("Get Filename.  Path=") +
                                                 QStringLiteral("/home/a/b.jpg"),
                                             Failure(failure::ObjectNotSet));
        QVERIFY(text.startsWith(QStringLiteral("Error occured in module: Get Filename.  "
                                               "Path=/home/a/b.jpg\r\n")));
    }

    void handlerTurnsOutOfMemoryIntoItsReport() {
        RecordingMessages messages;
        const QString report = reportOf(messages, [] {
            // underHandler catches the std::bad_alloc thrown inside and reports it under the
            // module name, rather than letting it escape reportOf.
            underHandler(QStringLiteral("Fill Album"), []() -> int { throw std::bad_alloc(); });
        });
        QVERIFY(report.endsWith(QStringLiteral("Out of memory\r\nError Number: 7")));
    }

    // Each row gives a MessageId, its exact text and title, and whether it asks Yes/No and shows
    // the exclamation icon.
    void catalogue_data() {
        QTest::addColumn<MessageId>("id");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("yesNo");
        QTest::addColumn<bool>("exclamation");
        const QString common = QStringLiteral("VANTREL CONFIRMATION");
        QTest::newRow("remove images")
            << MessageId::RemoveImages
            << "Are you sure you want to remove the selected images from your play list?" << common
            << true << true;
        QTest::newRow("remove sounds")
            << MessageId::RemoveSounds
            << "Are you sure you want to remove the selected sounds from your play list?" << common
            << true << true;
        QTest::newRow("move one")
            << MessageId::MoveOnlyOnePicture
            << "Please select only one picture when moving pictures in the play list." << common
            << false << true;
        QTest::newRow("pause range")
            << MessageId::PauseOutOfRange << "A numeric value between 2 and 60 must be entered"
            << common << false << true;
        // Same text as the pause-range row, but a different title and no icon: the two ids must
        // stay separate entries.
        QTest::newRow("pause no number")
            << MessageId::PauseNotNumber << "A numeric value between 2 and 60 must be entered"
            << "Vantrel3" << false << false;
        QTest::newRow("wallpaper") << MessageId::WallpaperSaved
                                   << "Current picture has been saved as your desktop wallpaper."
                                   << common << false << false;
        QTest::newRow("browser") << MessageId::BrowserNotFound
                                 << "Could not find associated Browser"
                                 << "Browser Not Found" << false << true;
        QTest::newRow("url") << MessageId::WebPageNotOpened << "Web Page not Opened"
                             << "URL Failed" << false << true;
        QTest::newRow("password") << MessageId::PasswordChangeFailed
                                  << "The password change has failed"
                                  << "PW" << false << false;
    }

    void catalogue() {
        QFETCH(MessageId, id);
        QFETCH(QString, text);
        QFETCH(QString, title);
        QFETCH(bool, yesNo);
        QFETCH(bool, exclamation);
        const MessageBox box = message(id);
        QCOMPARE(box.text, text);
        QCOMPARE(box.title, title);
        // Compared as booleans, so any buttons other than YesNo, and any icon other than
        // Exclamation, count as false.
        QCOMPARE(box.buttons == Buttons::YesNo, yesNo);
        QCOMPARE(box.icon == Icon::Exclamation, exclamation);
    }

    void argumentsAreFilledInOnce() {
        const MessageBox load =
            message(MessageId::PictureLoadFailed,
                    {QStringLiteral("File not found"), QStringLiteral("/pics/100%1 sure.jpg")});
        QCOMPARE(load.text,
                 QStringLiteral("Error File not found With the photo /pics/100%1 sure.jpg."));
        const MessageBox open = message(MessageId::CouldNotOpen, {QStringLiteral("vn.htm")});
        QCOMPARE(open.text, QStringLiteral("Could not open vn.htm.  Please make sure the file is "
                                           "there or there is a program to view .txt and .htm "
                                           "files.  EX: a text editor or a Web Browser"));
        QCOMPARE(open.title, QStringLiteral("Vantrel3"));
    }

    // The program runs on Linux: no message names another system or its tools.
    void noMessageNamesAnotherSystem() {
        // Goes through every id from 0 up to PasswordChangeFailed, taking the ids as contiguous
        // with that one last; two arguments are passed so that messages with placeholders are
        // checked filled in.
        for (int id = 0; id <= int(MessageId::PasswordChangeFailed); ++id) {
            const MessageBox box =
                message(MessageId(id), {QStringLiteral("a"), QStringLiteral("b")});
            for (const char* word : {"Windows", "Notepad"}) {
                QVERIFY2(!box.text.contains(QLatin1String(word)), qPrintable(box.text));
            }
        }
    }

    void noSinkAnswersNoToQuestions() {
        // Clearing the sink makes showMessage answer without any box: No for a Yes/No question, Ok
        // for a box with only Ok.
        setMessageSink(nullptr);
        QCOMPARE(showMessage(message(MessageId::RemoveImages)), Answer::No);
        QCOMPARE(showMessage(message(MessageId::WallpaperSaved)), Answer::Ok);
    }

    void qtBoxShowsTheLookAndReturnsTheButton_data() {
        QTest::addColumn<MessageId>("id");
        QTest::addColumn<int>("press");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("icon");
        // Press and answer are stored as ints; the exclamation look must come out as
        // QMessageBox::Warning, no icon as QMessageBox::NoIcon.
        QTest::newRow("yes") << MessageId::RemoveImages << int(QMessageBox::Yes) << int(Answer::Yes)
                             << int(QMessageBox::Warning);
        QTest::newRow("no") << MessageId::RemoveSounds << int(QMessageBox::No) << int(Answer::No)
                            << int(QMessageBox::Warning);
        QTest::newRow("ok") << MessageId::PasswordChangeFailed << int(QMessageBox::Ok)
                            << int(Answer::Ok) << int(QMessageBox::NoIcon);
    }

    void qtBoxShowsTheLookAndReturnsTheButton() {
        QFETCH(MessageId, id);
        QFETCH(int, press);
        QFETCH(int, answer);
        QFETCH(int, icon);
        const MessageBox box = message(id);
        QString seenTitle;
        int seenIcon = -1;
        // A zero-delay timer fires only once the modal box's event loop is running inside
        // sink.show, so the lambda finds the box, records its title and icon, then clicks the
        // button that ends show.
        QTimer::singleShot(0, [&] {
            auto* shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(shown);
            seenTitle = shown->windowTitle();
            seenIcon = shown->icon();
            shown->button(static_cast<QMessageBox::StandardButton>(press))->click();
        });
        QtMessageSink sink;
        // show returns only after the timer has clicked, and its Answer must match the button
        // pressed.
        QCOMPARE(int(sink.show(box)), answer);
        QCOMPARE(seenTitle, box.title);
        QCOMPARE(seenIcon, icon);
    }

    // Reading a play list ends with the normal arrow, however many hourglasses were set before.
    void readingAPlayListBringsBackTheNormalPointer() {
        QTemporaryDir data;
        QVERIFY(data.isValid());
        QtMessageSink sink;
        setMessageSink(&sink);
        // Override cursors stack in Qt; pushing two means ReadPlayList has to restore every one of
        // them, not just the top one.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        TextList paths;
        TextList names;
        // The temporary directory starts empty, so this reads a play list that is not there yet.
        ReadPlayList(data.path(), paths, kPlayListFile, names);
        // Clearing the sink again keeps the global sink from pointing at this local object once it
        // is destroyed.
        setMessageSink(nullptr);
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        // Reading an absent play list leaves the file in place afterwards.
        QVERIFY(QFileInfo::exists(data.filePath(kPlayListFile)));
    }
};

// QTEST_MAIN builds a QApplication because QApplication is included, and QMessageBox needs that to
// show.
QTEST_MAIN(TestMessages)
#include "tst_messages.moc"
