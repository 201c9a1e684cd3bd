// The first picture of a random show without repeats, over a play list of 100,000 pictures of
// which half have shown in the round so far: the round's file read and one picture drawn. Beside
// it, reading the play list itself, which every show does first.
#include "BenchSupport.h"
#include "base/Random.h"
#include "show/Deck.h"
#include "storage/ListFiles.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <vector>

using namespace vantrel;
using namespace vantrel::bench;

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    TextList list;
    for (int i = 0; i < 100000; ++i) {
        list.entries.append(QStringLiteral("/home/someone/Pictures/Vantrel/albums/Album %1/"
                                           "IMG_%2.jpg")
                                .arg(i / 500)
                                .arg(i, 6, 10, QLatin1Char('0')));
    }
    SavePlayList(dir.path(), list, kPlayListFile);
    const QString deckFile = dir.filePath(QStringLiteral("deck.txt"));
    {
        Deck deck(deckFile);
        for (int i = 0; i < 100000; i += 2) {
            deck.shown(list.entries[i]);
        }
    }

    std::vector<double> pick;
    std::vector<double> load;
    Random random;
    for (int run = 0; run < 9; ++run) {
        QElapsedTimer clock;
        clock.start();
        TextList read;
        ReadPlayList(dir.path(), read, kPlayListFile);
        load.push_back(double(clock.nsecsElapsed()) / 1e6);
        clock.restart();
        Deck deck(deckFile);
        if (deck.draw(read.entries, random) < 0) {
            return 1;
        }
        pick.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    printFigure("deck_first_pick_100k_ms", median(pick), "ms");
    printFigure("playlist_read_100k_ms", median(load), "ms");
    return 0;
}
