/*
 * Checks how web pages, documents and the help page are handed to the desktop's opener.
 * RecordingHandler stands in for the desktop tools: a Tools value picks xdg-utils, gio, none or a
 * broken set, and a list gives the types that have a registered handler. Each row names a target,
 * the opener arguments expected and the message box expected, and verifyOutcome checks both.
 * initTestCase makes a temporary folder the current directory and creates an awkwardly named file
 * there, which the document rows depend on.
 */
#include "RecordingHandler.h"
#include "TestSupport.h"
#include "base/Messages.h"
#include "desktop/Help.h"
#include "desktop/WebPages.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace vantrel;
using test::RecordingHandler;
using Tools = RecordingHandler::Tools;

// Lets Tools be used as a QTest data column.
Q_DECLARE_METATYPE(Tools)

namespace {

// Association types a row can register: handlers for the https and mailto schemes, and for HTML
// files.
const QString kHttps = QStringLiteral("x-scheme-handler/https");
const QString kMailto = QStringLiteral("x-scheme-handler/mailto");
const QString kHtml = QStringLiteral("text/html");
const QString kMail = QStringLiteral("mailto:support@example.com");
// A file name that a shell would split and an opener would take for an option.
const QString kOddFile = QStringLiteral("-odd name 'single' \"double\" $(x).html");

// Box value meaning no message may be shown at all.
constexpr int kNoBox = -1;

// Appends one row in the column order declared by addColumns.
void addRow(const char* name, Tools tools, const QStringList& registered, const QString& target,
            const QStringList& call, int box) {
    QTest::newRow(name) << tools << registered << target << call << box;
}

void addColumns() {
    QTest::addColumn<Tools>("tools");
    QTest::addColumn<QStringList>("registered");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QStringList>("call"); // the opener's arguments; empty when none is started
    QTest::addColumn<int>("box");          // the message shown, or kNoBox
}

void writeFile(const QString& path, const QString& text) {
    // Creates the parent folders, then writes the text as UTF-8, replacing any earlier content.
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
}

QString readFile(const QString& path) {
    QFile file(path);
    // Empty when the file cannot be opened yet; QTRY_COMPARE keeps polling until it can.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

class TestWebPages : public QObject {
    Q_OBJECT

    QTemporaryDir m_documents;

    // The opener was called exactly as expected, or not at all, and the box was the right one.
    static void verifyOutcome(const RecordingHandler& handler, test::RecordingMessages& messages,
                              const QString& target) {
        // Reads call and box from the current data row, so it works only inside a data-driven
        // test.
        QFETCH(QStringList, call);
        QFETCH(int, box);
        if (call.isEmpty()) {
            QCOMPARE(handler.calls(), QList<QStringList>());
        } else {
            // Waits for the call in case the opener starts asynchronously, then demands exactly
            // one call with these arguments.
            QVERIFY(handler.waitForCalls(1));
            QCOMPARE(handler.calls(), QList<QStringList>{call});
        }
        if (box == kNoBox) {
            QCOMPARE(messages.shown.size(), 0);
        } else {
            // Only CouldNotOpen takes the target as its argument; the other messages take none.
            const QStringList arguments =
                MessageId(box) == MessageId::CouldNotOpen ? QStringList{target} : QStringList{};
            QCOMPARE(messages.shown, QList<MessageBox>{message(MessageId(box), arguments)});
        }
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_documents.isValid());
        // Relative targets such as kOddFile resolve against this folder.
        QVERIFY(QDir::setCurrent(m_documents.path()));
        // The file must exist, or the rows that open it would hit the missing-file case instead.
        QFile odd(kOddFile);
        QVERIFY(odd.open(QIODevice::WriteOnly));
        odd.write("<html><body>odd</body></html>\n");
    }

    void openWebPage_data() {
        addColumns();
        const QString support = endpointAddress(Endpoint::SupportPage);
        // An address with spaces, quotes, a semicolon and shell syntax; it must reach the opener
        // as one unchanged argument.
        const QString odd = QStringLiteral("https://www.example.com/a b\"c'd;$(touch x)&e -f");
        const int notFound = int(MessageId::BrowserNotFound);
        addRow("xdg-open", Tools::XdgUtils, {kHttps}, support, {support}, kNoBox);
        // gio is given "open" before the target.
        addRow("gio", Tools::Gio, {kHttps}, support, {QStringLiteral("open"), support}, kNoBox);
        addRow("spaces and quotes stay one argument", Tools::XdgUtils, {kHttps}, odd, {odd},
               kNoBox);
        addRow("typed without a scheme", Tools::XdgUtils, {QStringLiteral("x-scheme-handler/http")},
               QStringLiteral("www.example.net"), {QStringLiteral("http://www.example.net")},
               kNoBox);
        addRow("no browser registered", Tools::XdgUtils, {}, support, {}, notFound);
        // A mail program alone does not count as a browser.
        addRow("only a mail program", Tools::XdgUtils, {kMailto}, support, {}, notFound);
        addRow("gio without a browser", Tools::Gio, {kMailto}, support, {}, notFound);
        addRow("no desktop tools", Tools::None, {}, support, {}, notFound);
        // The opener fails to start, so no call is recorded and a different message is shown.
        addRow("browser does not start", Tools::Broken, {kHttps}, support, {},
               int(MessageId::WebPageNotOpened));
    }
    void openWebPage() {
        QFETCH(Tools, tools);
        QFETCH(QStringList, registered);
        QFETCH(QString, target);
        test::RecordingMessages messages;
        RecordingHandler handler(tools, registered);
        OpenWebPage(nullptr, target);
        verifyOutcome(handler, messages, target);
    }

    void openDocument_data() {
        addColumns();
        // Documents reach the opener as absolute paths, so a name beginning with "-" cannot be
        // taken for an option.
        const QString oddPath = QDir::current().absoluteFilePath(kOddFile);
        const int couldNot = int(MessageId::CouldNotOpen);
        addRow("mail", Tools::XdgUtils, {kMailto}, kMail, {kMail}, kNoBox);
        addRow("mail through gio", Tools::Gio, {kMailto}, kMail, {QStringLiteral("open"), kMail},
               kNoBox);
        addRow("no mail program", Tools::XdgUtils, {kHttps}, kMail, {}, couldNot);
        addRow("no desktop tools", Tools::None, {}, kMail, {}, couldNot);
        addRow("file named like an option", Tools::XdgUtils, {kHtml}, kOddFile, {oddPath}, kNoBox);
        addRow("file through gio", Tools::Gio, {kHtml}, kOddFile, {QStringLiteral("open"), oddPath},
               kNoBox);
        addRow("no program for the file's type", Tools::XdgUtils, {kMailto}, kOddFile, {},
               couldNot);
        // A file that does not exist is reported without starting the opener.
        addRow("missing file", Tools::XdgUtils, {kHtml}, QStringLiteral("nowhere.html"), {},
               couldNot);
        addRow("program does not start", Tools::Broken, {kMailto}, kMail, {}, couldNot);
    }
    void openDocument() {
        QFETCH(Tools, tools);
        QFETCH(QStringList, registered);
        QFETCH(QString, target);
        test::RecordingMessages messages;
        RecordingHandler handler(tools, registered);
        OpenDocument(nullptr, target);
        verifyOutcome(handler, messages, target);
    }

    // The real gio or xdg-utils of this system, with an association of the test's own: the
    // address reaches the registered application whole.
    void realDesktopToolsFollowTheUsersAssociation() {
        if (QStandardPaths::findExecutable(QStringLiteral("gio")).isEmpty() &&
            QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty()) {
            QSKIP("neither gio nor xdg-utils is installed");
        }
        // It registers a browser: only ever in the throw-away folders of run-isolated.sh.
        if (!qEnvironmentVariableIsSet("XDG_DATA_HOME") ||
            !qEnvironmentVariableIsSet("XDG_CONFIG_HOME")) {
            QSKIP("needs throw-away XDG folders");
        }
        // xdg-open reads the user's associations only in a graphical session, which a desktop's
        // user always has; under the offscreen platform it would fall back to $BROWSER.
        if (!qEnvironmentVariableIsSet("DISPLAY") &&
            !qEnvironmentVariableIsSet("WAYLAND_DISPLAY")) {
            // A display name only, so that xdg-open follows the association registered below.
            qputenv("DISPLAY", ":0");
        }
        QTemporaryDir scratch;
        const QString record = scratch.filePath(QStringLiteral("record"));
        const QString script = scratch.filePath(QStringLiteral("browser.sh"));
        // The fake browser writes each argument on its own line, so an address split into two
        // arguments would show as two lines.
        writeFile(script, QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" >> '") + record +
                              QStringLiteral("'\n"));
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        const QString config =
            QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        // Registers the script as an https handler; %u stands for the address.
        writeFile(data + QStringLiteral("/applications/vantrel-test-browser.desktop"),
                  QStringLiteral("[Desktop Entry]\nType=Application\nName=Test browser\nExec=") +
                      script + QStringLiteral(" %u\nMimeType=x-scheme-handler/https;\n"));
        // Makes that handler the default for https in the user's config folder.
        writeFile(config + QStringLiteral("/mimeapps.list"),
                  QStringLiteral("[Default Applications]\nx-scheme-handler/https="
                                 "vantrel-test-browser.desktop\n"));
        test::RecordingMessages messages;
        const QString odd = QStringLiteral("https://www.example.com/a b\"c'd");
        OpenWebPage(nullptr, odd);
        QCOMPARE(messages.shown.size(), 0);
        // Polls for up to 10 seconds, since the browser runs in its own process and writes the
        // record later.
        QTRY_COMPARE_WITH_TIMEOUT(readFile(record), odd + u'\n', 10000);
    }

    // The product has no site yet: nothing may point at a domain someone else could own.
    void endpointsStayOnReservedDomains() {
        const QStringList reserved{QStringLiteral("example.com"), QStringLiteral("example.org"),
                                   QStringLiteral("example.net")};
        for (Endpoint e : {Endpoint::SupportPage, Endpoint::HomePage, Endpoint::DeveloperHome,
                           Endpoint::PartnerSite, Endpoint::EmberPage, Endpoint::AddOnsPage,
                           Endpoint::SupportMail}) {
            const QUrl url(endpointAddress(e));
            // For the mail endpoint, the host is the part of the path after the @.
            const QString host =
                e == Endpoint::SupportMail ? url.path().section(u'@', 1) : url.host();
            QVERIFY2(
                std::any_of(reserved.begin(), reserved.end(),
                            [&](const QString& r) { return host == r || host.endsWith(u'.' + r); }),
                qPrintable(url.toString()));
        }
        QCOMPARE(QUrl(endpointAddress(Endpoint::SupportPage)).path(),
                 QStringLiteral("/support/3x"));
        QCOMPARE(QUrl(endpointAddress(Endpoint::AddOnsPage)).path(),
                 QStringLiteral("/add-ons/add-ons.cgi"));
        QCOMPARE(QUrl(endpointAddress(Endpoint::EmberPage)).path(), QStringLiteral("/vn_ee"));
        QCOMPARE(endpointAddress(Endpoint::SupportMail), kMail);
    }

    void installedHelpPageComesFirst() {
        QTemporaryDir prefix;
        QVERIFY(QDir(prefix.path()).mkpath(QStringLiteral("bin")));
        const QString programDir = prefix.filePath(QStringLiteral("bin"));
        // With nothing installed under the prefix, helpPagePath gives another page, which must
        // exist.
        const QString sourcePage = helpPagePath(programDir);
        QVERIFY2(QFileInfo(sourcePage).isFile(), qPrintable(sourcePage));
        QVERIFY(QDir(prefix.path()).mkpath(QStringLiteral("share/vantrel")));
        const QString installed = prefix.filePath(QStringLiteral("share/vantrel/vantrel.html"));
        QVERIFY(QFile::copy(sourcePage, installed));
        // Once share/vantrel/vantrel.html exists next to bin, that copy is preferred.
        QCOMPARE(helpPagePath(programDir), installed);
    }

    // The page describes what the user meets: the dialog's pages, the files and the switches.
    void helpPageCoversTheProgram() {
        // The page is found from the test program's own folder.
        QFile page(helpPagePath(QCoreApplication::applicationDirPath()));
        QVERIFY(page.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(page.readAll());
        for (const char* topic : {"Pictures", "Sound Files", "Options", "playlist.txt",
                                  "sounds.txt", "vn.dll", "/s", "/c", "/p"}) {
            QVERIFY2(html.contains(QLatin1String(topic)), topic);
        }
        // It speaks of this desktop, as the program does.
        for (const char* other : {"Windows", "Notepad", "C:\\"}) {
            QVERIFY2(!html.contains(QLatin1String(other)), other);
        }
    }

    void helpOpensThroughTheDesktop() {
        test::RecordingMessages messages;
        RecordingHandler handler(Tools::XdgUtils, {kHtml});
        QWidget dialog;
        // Help is set up with a parent widget before it is shown, and closed at the end.
        SetUpHelp(&dialog);
        showHelp();
        QVERIFY(handler.waitForCalls(1));
        const QString page = helpPagePath(QCoreApplication::applicationDirPath());
        // The opener gets the page path as its only argument.
        QCOMPARE(handler.calls(), QList<QStringList>{{page}});
        CloseHelp();
        QCOMPARE(messages.shown.size(), 0);
    }

    void helpWithoutABrowserSaysSo() {
        test::RecordingMessages messages;
        RecordingHandler handler(Tools::XdgUtils, {});
        // No handler for HTML is registered, so the page is not opened and CouldNotOpen names the
        // page.
        showHelp();
        const QString page = helpPagePath(QCoreApplication::applicationDirPath());
        QCOMPARE(messages.shown, QList<MessageBox>{message(MessageId::CouldNotOpen, {page})});
    }
};

QTEST_MAIN(TestWebPages)
#include "tst_webpages.moc"
