#pragma once

#include "base/Messages.h"

#include <QList>
#include <QMimeData>
#include <QString>
#include <QUrl>
#include <exception>
#include <memory>

namespace vantrel::test {

/// Thrown where the program would have ended after an error report.
struct ProgramEnded : std::exception {};

/// Records every message box and answers with a set answer; while it lives, an error report
/// throws ProgramEnded instead of ending the test.
class RecordingMessages : public MessageSink {
public:
    RecordingMessages() {
        setMessageSink(this);
        setTerminator([] { throw ProgramEnded(); });
    }
    ~RecordingMessages() override {
        setMessageSink(nullptr);
        setTerminator(nullptr);
    }
    RecordingMessages(const RecordingMessages&) = delete;
    RecordingMessages& operator=(const RecordingMessages&) = delete;

    Answer show(const MessageBox& box) override {
        shown.append(box);
        return box.buttons == Buttons::YesNo ? answer : Answer::Ok;
    }

    /// The error report text of the last box, or empty.
    QString lastText() const { return shown.isEmpty() ? QString() : shown.last().text; }

    QList<MessageBox> shown;
    Answer answer = Answer::Yes;
};

/// The report that `step` ends in, as its three lines; empty when it ends in none.
template <class Step> QString reportOf(RecordingMessages& messages, Step&& step) {
    try {
        step();
    } catch (const ProgramEnded&) {
        return messages.lastText();
    }
    return {};
}

/// The drop of a desktop file manager or folder window: the files as a "text/uri-list".
inline std::unique_ptr<QMimeData> filesDrop(const QStringList& paths) {
    auto data = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    for (const QString& path : paths) {
        urls.append(QUrl::fromLocalFile(path));
    }
    data->setUrls(urls);
    return data;
}

} // namespace vantrel::test
