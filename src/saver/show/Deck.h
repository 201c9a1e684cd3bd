#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <unordered_set>

namespace vantrel {

class Random;

/// A random order that repeats nothing: every picture of the play list shows once, in random
/// order, before any shows again. The pictures shown in the round so far are kept in a file, so
/// a new run goes on with the round; a picture added to the list joins it, one taken off leaves
/// it. The file holds one line per picture shown: a hash of its path, 16 hexadecimal digits.
/// A file that is no regular file, or larger than a round can be, is read as no round and left
/// as it is: the round of this run then lives in memory only.
class Deck {
public:
    /// Reads the file of the round so far.
    explicit Deck(QString file);

    /// A place in `entries` whose picture has not shown in this round, drawn at random; when
    /// every one has, a new round begins. -1 for an empty list.
    qsizetype draw(const QStringList& entries, Random& random);
    /// Counts the picture as shown in this round, in the file at once.
    void shown(const QString& entry);

    /// The path's hash, the same in every run.
    static quint64 hash(const QString& entry);

private:
    void load();
    void newRound();

    QString m_file;
    std::unordered_set<quint64> m_shown;
    quint64 m_last = 0;       ///< the picture shown last, which a new round does not start with
    bool m_leftAlone = false; ///< the file is no round's file: never written
};

} // namespace vantrel
