// Frames the real saver window presents per second during a transition on a 3840x2160 screen:
// the picture view's paints (each one flushed to the X server) over the time from the start of
// the transition until the server has handled the last of them. The view only repaints when
// the transition's clock has moved, so every frame counted differs from the one before. The
// band keeps scrolling, as in a show. Each of ten effects (the costliest to paint and a few
// common ones) runs three times; the figure is the lowest effect's median.

#include "BenchSupport.h"
#include "display/ImageView.h"
#include "display/TransitionCatalogue.h"
#include "platform/LargeMemory.h"
#include "show/frmMainSS.h"
#include "storage/ListFiles.h"
#include "storage/Settings.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <xcb/xcb.h>

using namespace vantrel;
using namespace vantrel::bench;

namespace {

/// Counts the frames the picture view paints, each flushed to the X server after it.
class FrameCounter : public QObject {
public:
    int frames = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++frames;
        return false;
    }
};

/// Waits for the X server to have handled every request sent so far.
void waitForServer() {
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11->connection();
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

/// Frames per second presented while the view brings in `path` with `effect`.
double transitionFps(frmMainSS& saver, int effect, const QString& path) {
    ImageView& view = *saver.imgSS();
    bool ended = false;
    const QMetaObject::Connection done =
        QObject::connect(&view, &ImageView::Notify, [&] { ended = true; });
    view.setTransitionEffect(static_cast<qint16>(effect));
    view.prepare(path);
    runFor(800); // decoded ahead, as in a show
    FrameCounter counter;
    view.installEventFilter(&counter);
    view.setImageFile(path);
    QElapsedTimer clock;
    clock.start();
    while (!ended)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::processEvents(); // the last frame
    waitForServer();
    const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    view.removeEventFilter(&counter);
    QObject::disconnect(done);
    saver.tmr().stop(); // the end of the transition armed the slide timer
    return counter.frames / seconds;
}

} // namespace

int main(int argc, char* argv[]) {
    platform::returnLargeBlocksWhenFreed(); // as the program does at its start
    QApplication app(argc, argv);
    const QSize screen = QGuiApplication::primaryScreen()->size();
    std::printf("# screen %dx%d\n", screen.width(), screen.height());
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("data"));
    QDir().mkpath(data);
    QStringList pictures;
    for (quint32 i = 0; i < 2; ++i) {
        pictures.append(data + QStringLiteral("/photo%1.jpg").arg(i));
        writePhotoJpeg(pictures.last(), screen, i + 1);
    }
    SavePlayList(data, TextList{pictures}, kPlayListFile);
    QFile trivia(data + u'/' + kTriviaFile);
    trivia.open(QIODevice::WriteOnly);
    trivia.write("Honey never spoils: edible honey has been found in tombs thousands of years "
                 "old.\r\n");
    trivia.close();

    SettingsStore store(dir.filePath(QStringLiteral("vantrel3.ini")));
    store.write(Setting::Mute, QStringLiteral("1"));
    frmMainSS saver(frmMainSS::Environment{QStringLiteral("/s"), data, store, {}, [] {
                                           }});
    saver.showSaver();
    runFor(2500); // the first picture is in and its transition over
    saver.tmr().stop();

    // The slowest effects to paint, then a few that move or blend the whole picture.
    constexpr int kEffects[] = {7, 35, 62, 21, 53, 54, 8, 2, 18, 89};
    double lowest = 1e9;
    int turn = 0;
    for (const int effect : kEffects) {
        std::vector<double> rounds;
        for (int round = 0; round < 3; ++round)
            rounds.push_back(transitionFps(saver, effect, pictures[++turn % 2]));
        const double fps = median(rounds);
        const EffectChoice choice = effectFor(effect);
        std::printf("transition_fps_4k_effect_%d %.1f fps (%s %d)\n", effect, fps,
                    choice.family->name, choice.variant);
        lowest = std::min(lowest, fps);
    }
    printFigure("transition_fps_4k", lowest, "fps");
    return 0;
}
