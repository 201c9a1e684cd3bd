// A folder of photos made an album by a link: its name, names already taken, folders that
// already are albums, and folders that cannot be one.
#include "dialog/AlbumLinks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace vantrel;

class TestAlbumLinks : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_albums;

    QString made(const QString& relative) {
        const QString path = m_dir->filePath(relative);
        QDir().mkpath(path);
        return path;
    }
    QStringList albums() const {
        return QDir(m_albums).entryList(
            QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    }

private Q_SLOTS:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        m_albums = m_dir->filePath(QStringLiteral("data/albums"));
    }

    // The link is named after the folder and leads to it; the albums folder is made for it.
    void aFolderBecomesALinkedAlbum_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("album");
        QTest::newRow("plain") << "photos/Holiday"
                               << "Holiday";
        QTest::newRow("blanks and accents") << "photos/Été à Nice"
                                            << "Été à Nice";
        QTest::newRow("a closing separator") << "photos/Garden/"
                                             << "Garden";
        QTest::newRow("hidden") << "photos/.private"
                                << "private";
    }
    void aFolderBecomesALinkedAlbum() {
        QFETCH(QString, folder);
        QFETCH(QString, album);
        const QString target = made(folder);
        const AlbumLink link = addAlbumLink(m_albums, target);
        QCOMPARE(link.error, QString());
        QCOMPARE(link.album, album);
        const QFileInfo made(m_albums + u'/' + album);
        QVERIFY(made.isSymLink());
        QCOMPARE(made.canonicalFilePath(), QFileInfo(target).canonicalFilePath());
    }

    void aTakenNameGetsANumber() {
        QDir().mkpath(m_albums + QStringLiteral("/Holiday"));
        QVERIFY(QFile::link(QStringLiteral("/nowhere"), m_albums + QStringLiteral("/Holiday (2)")));
        const AlbumLink link = addAlbumLink(m_albums, made(QStringLiteral("2026/Holiday")));
        QCOMPARE(link.album, QStringLiteral("Holiday (3)"));
        QCOMPARE(albums(), (QStringList{"Holiday", "Holiday (2)", "Holiday (3)"}));
    }

    // Adding a folder that an album already shows, through a link or as the album itself,
    // names that album and makes nothing new.
    void aFolderThatIsAlreadyAnAlbumIsNotAddedAgain() {
        const QString holiday = made(QStringLiteral("photos/Holiday"));
        QCOMPARE(addAlbumLink(m_albums, holiday).album, QStringLiteral("Holiday"));
        const QString through = m_dir->filePath(QStringLiteral("another way"));
        QVERIFY(QFile::link(m_dir->filePath(QStringLiteral("photos")), through));
        QCOMPARE(addAlbumLink(m_albums, through + QStringLiteral("/Holiday")).album,
                 QStringLiteral("Holiday"));
        QDir().mkpath(m_albums + QStringLiteral("/Summer"));
        QCOMPARE(addAlbumLink(m_albums, m_albums + QStringLiteral("/Summer")).album,
                 QStringLiteral("Summer"));
        QCOMPARE(albums(), (QStringList{"Holiday", "Summer"}));
    }

    // What would lead round in a circle, or is no folder at all, is refused and makes nothing.
    void whatCannotBeAnAlbumIsRefused_data() {
        QTest::addColumn<QString>("folder"); // relative to the temporary folder
        QTest::addColumn<QString>("error");
        QTest::newRow("the albums folder") << "data/albums"
                                           << "it holds the albums folder itself.";
        QTest::newRow("the data folder") << "data"
                                         << "it holds the albums folder itself.";
        QTest::newRow("the top folder") << "/"
                                        << "it holds the albums folder itself.";
        QTest::newRow("missing") << "nowhere"
                                 << "it is not a folder.";
        QTest::newRow("a file") << "data/albums/file.txt"
                                << "it is not a folder.";
    }
    void whatCannotBeAnAlbumIsRefused() {
        QFETCH(QString, folder);
        QFETCH(QString, error);
        QDir().mkpath(m_albums);
        QFile file(m_albums + QStringLiteral("/file.txt"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        const AlbumLink link =
            addAlbumLink(m_albums, folder.startsWith(u'/') ? folder : m_dir->filePath(folder));
        QCOMPARE(link.error, error);
        QCOMPARE(link.album, QString());
        QCOMPARE(albums(), QStringList{QStringLiteral("file.txt")});
    }
};

QTEST_GUILESS_MAIN(TestAlbumLinks)
#include "tst_AlbumLinks.moc"
