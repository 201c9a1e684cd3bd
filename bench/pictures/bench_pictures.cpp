// The Pictures page with big lists and big photographs: a drop of 1,000 files with the rewrite
// of the play list file, a click on a 24-megapixel JPEG until its preview is painted, and the
// page's part of the dialog load with a 10,000-entry play list and a 10,000-file album.
#include "BenchSupport.h"
#include "dialog/FolderFileModel.h"
#include "dialog/PageListView.h"
#include "dialog/PicturesPage.h"
#include "dialog/PlayListModel.h"
#include "display/ImageView.h"
#include "sound/clsSoundManager.h"
#include "storage/Settings.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QMimeData>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace vantrel;
using namespace vantrel::bench;

namespace {

// Nanoseconds to milliseconds: 2,500,000 ns gives 2.5.
double msSince(const QElapsedTimer& clock) {
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

/// Notes when a widget has been painted, on the clock given.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(const QElapsedTimer& clock) : m_clock(clock) {}
    // -1 means no paint seen yet; only the first paint is recorded.
    double paintedAtMs = -1;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && paintedAtMs < 0) {
            paintedAtMs = msSince(m_clock);
        }
        // Returning false lets the widget paint as usual, so the recorded time marks when the
        // paint event arrived, not when painting finished.
        return false;
    }

private:
    // Held by reference, so the timer must outlive the watch, as it does in waitForPaint.
    const QElapsedTimer& m_clock;
};

/// Runs the events until `widget` has painted; returns when that was on `clock`.
double waitForPaint(QWidget* widget, const QElapsedTimer& clock) {
    PaintWatch watch(clock);
    widget->installEventFilter(&watch);
    // update schedules a paint, so the loop below has a paint to wait for even when the widget had
    // none pending.
    widget->update();
    while (watch.paintedAtMs < 0) {
        // Blocks for at most 5 ms per pass for new events, then checks the flag again.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    widget->removeEventFilter(&watch);
    return watch.paintedAtMs;
}

// Used where only the paint matters, not its time.
void waitForPaint(QWidget* widget) {
    QElapsedTimer clock;
    clock.start();
    waitForPaint(widget, clock);
}

/// The page over a data folder, loaded as the dialog loads it.
struct LoadedPage {
    // Members are built in declaration order (store, sound, context, page), so context gets a
    // built store and sound, and page a built context; reordering the fields would break that.
    explicit LoadedPage(const QString& dataFolder)
        : store(dataFolder + QStringLiteral("/settings.ini")), context{store, dataFolder, sound},
          page(context, {}) {}
    void load() {
        page.loadFolders();
        page.loadPlayList();
        page.finishLoad();
    }
    SettingsStore store;
    clsSoundManager sound;
    DialogContext context;
    PicturesPage page;
};

void writeLines(const QString& path, const QStringList& lines) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        // Every line ends with CRLF, including the last, so an empty list writes a file holding
        // only "\r\n".
        file.write((lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
    }
}

// Enter, move and drop go to the same centre point in the order a real drag sends them; sendEvent
// handles each before it returns, so the drop's work is done when dropOn returns.
void dropOn(QWidget* target, const QMimeData& data) {
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
}

double dropThousandMs(const QString& dataFolder) {
    QList<QUrl> urls;
    for (int i = 0; i < 1000; ++i) {
        urls.append(QUrl::fromLocalFile(
            dataFolder +
            QStringLiteral("/albums/Holiday 2024/photo %1.jpg").arg(i, 4, 10, QLatin1Char('0'))));
    }
    QMimeData data;
    data.setUrls(urls);
    std::vector<double> times;
    for (int run = 0; run < 7; ++run) {
        // The play list is emptied before each run, so every drop starts from no entries and
        // should add exactly 1000.
        writeLines(dataFolder + QStringLiteral("/playlist.txt"), {});
        LoadedPage loaded(dataFolder);
        loaded.load();
        loaded.page.show();
        // Waiting for the first paint keeps the load's first layout and painting out of the drop's
        // time.
        waitForPaint(loaded.page.lstImageNames()->viewport());
        QElapsedTimer clock;
        clock.start();
        dropOn(loaded.page.lstImageNames()->viewport(), data);
        times.push_back(msSince(clock));
        if (loaded.page.playList()->rowCount() != 1000) {
            std::fprintf(stderr, "the drop added %d entries, not 1000\n",
                         loaded.page.playList()->rowCount());
            // A wrong count ends the whole benchmark with status 1.
            std::exit(1);
        }
    }
    return median(times);
}

void sendMouse(QListView* view, int row, QEvent::Type type) {
    // The centre of the row's rectangle, in viewport coordinates, as the event's local position.
    const QPointF at = view->visualRect(view->model()->index(row, 0)).center();
    const QPointF global = view->viewport()->mapToGlobal(at);
    const bool press = type == QEvent::MouseButtonPress;
    // A press reports the left button held; a release reports no button held.
    QMouseEvent event(type, at, global, Qt::LeftButton, press ? Qt::LeftButton : Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &event);
}

// Runs a local event loop for ms milliseconds, so timers and queued work go on, unlike a sleep.
void runEventsFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

/// From the press (or, when the button is held `holdMs` first, from its release) to the
/// preview painted.
double preview24MpMs(const QString& dataFolder, int holdMs) {
    QStringList photos;
    // Two 6000x4000 files, so that clicks can alternate between them.
    for (quint32 seed = 1; seed <= 2; ++seed) {
        photos.append(dataFolder + QStringLiteral("/big%1.jpg").arg(seed));
        writePhotoJpeg(photos.last(), QSize(6000, 4000), seed);
    }
    writeLines(dataFolder + QStringLiteral("/playlist.txt"), photos);
    LoadedPage loaded(dataFolder);
    loaded.load();
    loaded.page.show();
    waitForPaint(&loaded.page);
    std::vector<double> times;
    for (int run = 0; run < 8; ++run) {
        // run 0 gives row 1, run 1 gives row 0, and so on, so each click is on a different row
        // from the one before.
        const int row = (run + 1) % 2;
        QListView* list = loaded.page.lstImageNames();
        // With a hold, the press and the holdMs of events after it both fall before the clock
        // starts.
        if (holdMs > 0) {
            sendMouse(list, row, QEvent::MouseButtonPress);
            runEventsFor(holdMs);
        }
        QElapsedTimer clock;
        clock.start();
        if (holdMs == 0) {
            sendMouse(list, row, QEvent::MouseButtonPress);
        }
        sendMouse(list, row, QEvent::MouseButtonRelease);
        // Time from the clock's start to the preview's first paint.
        times.push_back(waitForPaint(loaded.page.imgPlayOrder(), clock));
        // A preview showing the wrong file ends the benchmark with status 1.
        if (loaded.page.imgPlayOrder()->ImageFile() != photos[row]) {
            std::fprintf(stderr, "the click previewed nothing\n");
            std::exit(1);
        }
        runEventsFor(300); // the thumbnail follows
    }
    return median(times);
}

void loadTenThousand(const QString& dataFolder, double& stepsMs, double& shownMs) {
    const QString album = dataFolder + QStringLiteral("/albums/Everything");
    QDir().mkpath(album);
    QStringList paths;
    for (int i = 0; i < 10000; ++i) {
        // Five-digit padding names the files 00000 to 09999, so the names sort in creation order.
        paths.append(album + QStringLiteral("/photo %1.jpg").arg(i, 5, 10, QLatin1Char('0')));
        // Opening for writing leaves empty files; only the first one gets a real photograph below.
        QFile(paths.last()).open(QIODevice::WriteOnly);
    }
    writePhotoJpeg(paths.first(), QSize(3000, 2000), 7);
    writeLines(dataFolder + QStringLiteral("/playlist.txt"), paths);
    std::vector<double> steps;
    std::vector<double> shown;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer clock;
        clock.start();
        LoadedPage loaded(dataFolder);
        loaded.load();
        // steps covers construction and load; shown, on the same clock, adds showing the page and
        // the first paints of both lists.
        steps.push_back(msSince(clock));
        loaded.page.show();
        waitForPaint(loaded.page.filAlbum()->viewport());
        waitForPaint(loaded.page.lstImageNames()->viewport());
        shown.push_back(msSince(clock));
    }
    stepsMs = median(steps);
    shownMs = median(shown);
}

/// Removing every other entry of the 10,000 (5,000 separate runs) and then all the rest, each
/// with the rewrite.
void removeFromTenThousand(const QString& dataFolder, double& scatteredMs, double& allMs) {
    LoadedPage loaded(dataFolder);
    loaded.load();
    loaded.page.show();
    waitForPaint(loaded.page.lstImageNames()->viewport());
    QItemSelection everyOther;
    // Rows 0, 2, 4, … 9998 give 5,000 entries, none next to another, so each is its own range.
    for (int row = 0; row < loaded.page.playList()->rowCount(); row += 2) {
        const QModelIndex index = loaded.page.playList()->index(row);
        everyOther.select(index, index);
    }
    auto* selection = loaded.page.lstImageNames()->selectionModel();
    // ClearAndSelect drops any earlier selection before selecting these rows.
    selection->select(everyOther, QItemSelectionModel::ClearAndSelect);
    QElapsedTimer clock;
    clock.start();
    loaded.page.panel()->removeSelected();
    scatteredMs = msSince(clock);
    // After the scattered removal, selectAll picks the 5,000 entries that remain.
    loaded.page.lstImageNames()->selectAll();
    clock.restart();
    loaded.page.panel()->removeSelected();
    allMs = msSince(clock);
    if (loaded.page.playList()->rowCount() != 0) {
        std::fprintf(stderr, "entries left after removing them all\n");
        std::exit(1);
    }
}

} // namespace

int main(int argc, char** argv) {
    useOffscreenUnlessChosen();
    QApplication app(argc, argv);
    QTemporaryDir scratch;
    // Every phase below shares this data folder, and each one rewrites playlist.txt.
    const QString data = scratch.path() + QStringLiteral("/Vantrel");
    QDir().mkpath(data + QStringLiteral("/albums"));

    // The order matters: loadTenThousand writes the 10,000-entry play list that
    // removeFromTenThousand loads.
    printFigure("drop_1000_ms", dropThousandMs(data), "ms");
    printFigure("preview_24mp_ms", preview24MpMs(data, 0), "ms");
    // A hand holds the button down for a tenth of a second or so; the decode starts at the press.
    printFigure("preview_24mp_from_release_ms", preview24MpMs(data, 120), "ms");
    double steps = 0;
    double shown = 0;
    loadTenThousand(data, steps, shown);
    printFigure("pictures_load_10000_ms", steps, "ms");
    printFigure("pictures_load_10000_shown_ms", shown, "ms");
    double scattered = 0;
    double all = 0;
    removeFromTenThousand(data, scattered, all);
    printFigure("remove_5000_scattered_of_10000_ms", scattered, "ms");
    printFigure("remove_all_5000_ms", all, "ms");
    return 0;
}
