// A picture dragged with the mouse from another window (as from a file manager) onto the play
// list of the real settings dialog, on a real X server.
#include "platform/Platform.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QListWidget>
#include <QMimeData>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace {

/// A list of files that hands them out as a file manager does: as text/uri-list.
class FileSource : public QListWidget {
public:
    // Shows one row with the file's name and allows dragging only, so nothing can be dropped back
    // onto this window.
    explicit FileSource(const QString& path) : m_path(path) {
        addItem(QFileInfo(path).fileName());
        setDragEnabled(true);
        setDragDropMode(QAbstractItemView::DragOnly);
        setWindowTitle(QStringLiteral("Files"));
    }

protected:
    // Offering text/uri-list alone makes the drag look like one from a file manager, with no
    // item-model format that the play list could take instead.
    QStringList mimeTypes() const override { return {QStringLiteral("text/uri-list")}; }
    // The dragged items are ignored: the list has just one row, so every drag carries the one
    // file's URL. The drag takes ownership of the returned object, as Qt expects of mimeData.
    QMimeData* mimeData(const QList<QListWidgetItem*>&) const override {
        auto* files = new QMimeData;
        files->setUrls({QUrl::fromLocalFile(m_path)});
        return files;
    }
    Qt::DropActions supportedDropActions() const override { return Qt::CopyAction; }

private:
    QString m_path;
};

// Gives an empty string while the dialog has not yet written the file, so the timed wait below
// keeps polling instead of failing.
QString playListOf(const QString& data) {
    QFile file(data + QStringLiteral("/playlist.txt"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// QProcess::execute returns a negative value when xdotool cannot be started or crashes, so a
// missing tool fails the test here.
void xdotool(const QStringList& arguments) {
    QCOMPARE(QProcess::execute(QStringLiteral("xdotool"), arguments), 0);
}

} // namespace

class TestDragFromWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void pictureDraggedFromAnotherWindowJoinsThePlayList() {
        QTemporaryDir dir;
        const QString data = dir.filePath(QStringLiteral("data"));
        QVERIFY(QDir().mkpath(data + QStringLiteral("/albums/Sea")));
        QImage picture(80, 60, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        QVERIFY(picture.save(data + QStringLiteral("/albums/Sea/wave.png")));
        const QString dragged = dir.filePath(QStringLiteral("Summer evening 0001.png"));
        QVERIFY(picture.save(dragged));
        const QString config = dir.filePath(QStringLiteral("config"));
        QVERIFY(QDir().mkpath(config + QStringLiteral("/vantrel")));
        QFile ini(config + QStringLiteral("/vantrel/vantrel3.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        // Points the dialog's settings path at the temporary data folder, so it reads and writes
        // the play list there.
        ini.write(QStringLiteral("[vantrel]\nsettings\\path=%1\n").arg(data).toUtf8());
        ini.close();

        FileSource source(dragged);
        source.setGeometry(0, 0, 200, 120);
        source.show();
        QVERIFY(QTest::qWaitForWindowExposed(&source));

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // XDG_CONFIG_HOME sends the program's QSettings to the temporary config folder written
        // above, so the user's own settings are neither read nor changed.
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
        QProcess dialog;
        dialog.setProcessEnvironment(env);
        // With /c the program shows the settings window whose title is waited for below.
        dialog.start(QStringLiteral(VANTREL_PROGRAM_PATH), {QStringLiteral("/c")});
        const auto platform = vantrel::platform::createPlatform();
        QTRY_VERIFY_WITH_TIMEOUT(
            platform->findTopLevelWindow(QStringLiteral("Vantrel Settings v3.4"), {}), 20000);
        // Moving the dialog to x=300 keeps it clear of the source window at (0,0, 200x120), so the
        // drop coordinates below land on the dialog.
        xdotool({QStringLiteral("search"), QStringLiteral("--name"),
                 QStringLiteral("Vantrel Settings"), QStringLiteral("windowmove"),
                 QStringLiteral("300"), QStringLiteral("0")});

        // Press on the file, move over to the play list (its middle, left of the arrows), let go.
        QProcess drag;
        // Started, not executed: the source window belongs to this process, and its event loop
        // must keep running while the drag goes on. The press at (40,10) is on the file's row, the
        // move to (120,60) is still inside the source and starts the drag, and (430,320) then
        // (440,330) fall on the dialog's play list.
        drag.start(
            QStringLiteral("xdotool"),
            {QStringLiteral("mousemove"), QStringLiteral("40"),        QStringLiteral("10"),
             QStringLiteral("mousedown"), QStringLiteral("1"),         QStringLiteral("sleep"),
             QStringLiteral("0.3"),       QStringLiteral("mousemove"), QStringLiteral("120"),
             QStringLiteral("60"),        QStringLiteral("sleep"),     QStringLiteral("0.3"),
             QStringLiteral("mousemove"), QStringLiteral("430"),       QStringLiteral("320"),
             QStringLiteral("sleep"),     QStringLiteral("0.3"),       QStringLiteral("mousemove"),
             QStringLiteral("440"),       QStringLiteral("330"),       QStringLiteral("sleep"),
             QStringLiteral("0.5"),       QStringLiteral("mouseup"),   QStringLiteral("1")});
        QTRY_VERIFY_WITH_TIMEOUT(playListOf(data).contains(dragged), 20000);
        // The play list was empty before, so after the drop it must hold exactly the dragged path
        // as its one CRLF-ended line.
        QCOMPARE(playListOf(data), dragged + QStringLiteral("\r\n"));
        // Waits for xdotool to finish before the dialog is killed, so the drop is not cut short.
        QTRY_COMPARE_WITH_TIMEOUT(drag.state(), QProcess::NotRunning, 10000);
        dialog.kill();
        dialog.waitForFinished(5000);
    }
};

QTEST_MAIN(TestDragFromWindow)
#include "tst_DragFromWindowX11.moc"
