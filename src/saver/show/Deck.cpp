#include "show/Deck.h"

#include "storage/Random.h"

#include <QFile>
#include <QSaveFile>
#include <vector>

namespace vantrel {

namespace {

/// Draws at random this many times before it lists what is left: enough while most of the
/// round is to come, and the list is made only near its end.
constexpr int kBlindDraws = 8;

} // namespace

Deck::Deck(QString file) : m_file(std::move(file)) {
}

// 64-bit FNV-1a over the path's UTF-16 code units: stable from run to run, unlike qHash.
quint64 Deck::hash(const QString& entry) {
    quint64 h = 0xcbf29ce484222325ULL;
    for (const QChar c : entry) {
        h = (h ^ c.unicode()) * 0x100000001b3ULL;
    }
    return h;
}

void Deck::load() {
    m_loaded = true;
    QFile file(m_file);
    if (!file.open(QIODevice::ReadOnly)) {
        return; // no round begun yet
    }
    const QByteArray text = file.readAll();
    m_shown.reserve(size_t(text.size() / 17 + 1));
    for (qsizetype start = 0; start < text.size();) {
        qsizetype end = text.indexOf('\n', start);
        if (end < 0) {
            end = text.size();
        }
        bool ok = false;
        const quint64 value = text.mid(start, end - start).trimmed().toULongLong(&ok, 16);
        if (ok) {
            m_shown.insert(value);
        }
        start = end + 1;
    }
}

void Deck::newRound() {
    m_shown.clear();
    QSaveFile empty(m_file);
    if (empty.open(QIODevice::WriteOnly)) {
        empty.commit();
    }
}

qsizetype Deck::draw(const QStringList& entries, Random& random) {
    if (entries.isEmpty()) {
        return -1;
    }
    if (!m_loaded) {
        load();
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
    if (!m_loaded) {
        load();
    }
    m_last = hash(entry);
    if (!m_shown.insert(m_last).second) {
        return;
    }
    QFile file(m_file);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        file.write(QByteArray::number(m_last, 16).rightJustified(16, '0') + '\n');
    }
}

} // namespace vantrel
