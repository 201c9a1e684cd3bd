// The round without repeats, apart from any show: each picture once before any again, across a
// new run and a change of the list.
#include "HostileFiles.h"
#include "base/Random.h"
#include "show/Deck.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace vantrel;

namespace {

QStringList pictures(int count, const QString& prefix = QStringLiteral("/p/")) {
    QStringList list;
    for (int i = 0; i < count; ++i) {
        list.append(prefix + QString::number(i) + QStringLiteral(".jpg"));
    }
    return list;
}

/// Draws and shows `count` pictures of `entries`.
QStringList showFrom(Deck& deck, const QStringList& entries, int count, Random& random) {
    QStringList shown;
    for (int i = 0; i < count; ++i) {
        const qsizetype place = deck.draw(entries, random);
        if (place < 0) {
            return shown;
        }
        shown.append(entries[place]);
        deck.shown(entries[place]);
    }
    return shown;
}

bool allDifferent(const QStringList& list) {
    return QSet<QString>(list.begin(), list.end()).size() == list.size();
}

} // namespace

class TestDeck : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString file() const { return m_dir.filePath(QStringLiteral("deck.txt")); }

private Q_SLOTS:
    void init() { QFile::remove(file()); }

    void eachRoundShowsEveryPictureOnce_data() {
        QTest::addColumn<int>("count");
        QTest::newRow("one") << 1;
        QTest::newRow("two") << 2;
        QTest::newRow("many") << 57;
    }
    void eachRoundShowsEveryPictureOnce() {
        QFETCH(int, count);
        const QStringList list = pictures(count);
        Random random;
        Deck deck(file());
        const QStringList shown = showFrom(deck, list, 3 * count, random);
        for (int round = 0; round < 3; ++round) {
            const QStringList part = shown.mid(round * count, count);
            QVERIFY2(allDifferent(part), qPrintable(part.join(u' ')));
            QCOMPARE(part.size(), count);
            if (round > 0 && count > 1) { // a new round does not begin with the last picture
                QVERIFY(part.first() != shown[round * count - 1]);
            }
        }
    }

    void aNewRunGoesOnWithTheRound() {
        const QStringList list = pictures(10);
        Random random;
        QStringList first;
        {
            Deck deck(file());
            first = showFrom(deck, list, 4, random);
        }
        Deck again(file());
        const QStringList rest = showFrom(again, list, 6, random);
        QVERIFY(allDifferent(first + rest));
    }

    // An added picture is still to come in this round; a removed one is not waited for.
    void aChangedListKeepsTheRoundFair() {
        QStringList list = pictures(6);
        Random random;
        Deck deck(file());
        const QStringList shown = showFrom(deck, list, 3, random);
        const QStringList unshown = [&] {
            QStringList left = list;
            for (const QString& s : shown) {
                left.removeOne(s);
            }
            return left;
        }();
        list.removeOne(unshown[0]);
        list.removeOne(shown[0]);
        list.append(QStringLiteral("/p/new.jpg"));
        const QStringList rest = showFrom(deck, list, 3, random);
        QVERIFY(allDifferent(rest));
        QVERIFY(rest.contains(QStringLiteral("/p/new.jpg")));
        QVERIFY(!rest.contains(unshown[0]));
        for (const QString& s : shown) {
            QVERIFY(!rest.contains(s)); // not before the round is over
        }
        QVERIFY(allDifferent(showFrom(deck, list, int(list.size()), random)));
    }

    void anEmptyListHasNothingToDraw() {
        Random random;
        Deck deck(file());
        QCOMPARE(deck.draw({}, random), qsizetype(-1));
    }

    // A round's file that is no file of its kind is neither waited on nor taken whole nor
    // written: the round goes on in memory, fair as ever.
    void whatIsNoRoundsFileIsLeftAlone_data() {
        QTest::addColumn<QString>("kind");
        for (const QString& kind : test::hostileKinds()) {
            QTest::newRow(qPrintable(kind)) << kind;
        }
    }
    void whatIsNoRoundsFileIsLeftAlone() {
        QFETCH(QString, kind);
        const QString path = m_dir.filePath(kind);
        QVERIFY(test::makeHostile(kind, path));
        const QString before = test::fileSnapshot(path);
        const QStringList list = pictures(7);
        Random random;
        Deck deck(path);
        const QStringList shown = showFrom(deck, list, 14, random);
        QVERIFY(allDifferent(shown.mid(0, 7)));
        QVERIFY(allDifferent(shown.mid(7, 7)));
        QCOMPARE(test::fileSnapshot(path), before);
    }

    void aDamagedFileIsReadAsFarAsItGoes() {
        const QStringList list = pictures(3);
        QFile damaged(file());
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        damaged.write(QByteArray::number(Deck::hash(list[0]), 16) + "\nnot a hash\n\x01\x02");
        damaged.close();
        Random random;
        Deck deck(file());
        const QStringList shown = showFrom(deck, list, 2, random);
        QVERIFY(!shown.contains(list[0]));
        QVERIFY(allDifferent(shown));
    }
};

QTEST_GUILESS_MAIN(TestDeck)
#include "tst_Deck.moc"
