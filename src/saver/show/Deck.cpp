#include "show/Deck.h"

#include "base/Random.h"
#include "platform/FileNames.h"
#include "storage/ListFiles.h"

#include <cerrno>
#include <vector>

namespace vantrel {

namespace {

/// Draws at random this many times before it lists what is left: enough while most of the
/// round is to come, and the list is made only near its end.
constexpr int kBlindDraws = 8;

/// A line for every picture of the largest play list read (a million), 16 digits and a line end.
constexpr qint64 kMostDeckBytes = 1'000'000 * 18;

} // namespace

Deck::Deck(QString file) : m_file(std::move(file)) {
    load();
}

// 64-bit FNV-1a over the path's UTF-16 code units: stable from run to run, unlike qHash.
quint64 Deck::hash(const QString& entry) {
    quint64 h = 0xcbf29ce484222325ULL;
    for (const QChar c : entry) {
        h = (h ^ c.unicode()) * 0x100000001b3ULL;
    }
    return h;
}

// Read as the show is made, before the saver window is up, so that a long round holds up no key.
void Deck::load() {
    const platform::FileRead file = readDataFile(m_file, kMostDeckBytes);
    if (file.outcome != platform::FileRead::Outcome::Read) {
        // Missing: no round begun yet. Anything else is not ours to write: the round goes on
        // in memory for this run only.
        m_leftAlone = file.outcome != platform::FileRead::Outcome::Missing;
        return;
    }
    const QByteArray& text = file.contents;
    m_shown.reserve(size_t(text.size() / 17 + 1));
    for (qsizetype start = 0; start < text.size();) {
        qsizetype end = text.indexOf('\n', start);
        if (end < 0) {
            end = text.size();
        }
        bool ok = false;
        const quint64 value =
            QByteArrayView(text).sliced(start, end - start).trimmed().toULongLong(&ok, 16);
        if (ok) {
            m_shown.insert(value);
        }
        start = end + 1;
    }
}

void Deck::newRound() {
    m_shown.clear();
    if (!m_leftAlone) {
        platform::replaceFile(m_file, {});
    }
}

qsizetype Deck::draw(const QStringList& entries, Random& random) {
    if (entries.isEmpty()) {
        return -1;
    }
    for (int i = 0; i < kBlindDraws; ++i) {
        const qsizetype place = random.below(entries.size());
        if (!m_shown.contains(hash(entries[place]))) {
            return place;
        }
    }
    std::vector<qsizetype> left;
    for (qsizetype place = 0; place < entries.size(); ++place) {
        if (!m_shown.contains(hash(entries[place]))) {
            left.push_back(place);
        }
    }
    if (left.empty()) {
        newRound();
        qsizetype place = random.below(entries.size());
        for (int i = 0; i < kBlindDraws && hash(entries[place]) == m_last; ++i) {
            place = random.below(entries.size());
        }
        return place;
    }
    return left[size_t(random.below(qsizetype(left.size())))];
}

void Deck::shown(const QString& entry) {
    m_last = hash(entry);
    if (!m_shown.insert(m_last).second || m_leftAlone) {
        return;
    }
    const QByteArray line = QByteArray::number(m_last, 16).rightJustified(16, '0') + '\n';
    if (platform::appendToRegularFile(m_file, line) == EINVAL) {
        sayFileLeftAlone(m_file, QStringLiteral("is no regular file any more"));
        m_leftAlone = true;
    }
}

} // namespace vantrel
