// How long the settings dialog takes to open on a large collection: a play list of 10,000
// pictures and an album of 10,000 files, from construction until it is on screen.
#include "dialog/PicturesPage.h"
#include "dialog/SoundsPage.h"
#include "dialog/frmConfig.h"
#include "storage/ListFiles.h"
#include "storage/Settings.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace vantrel;

namespace {

constexpr int kEntries = 10000;
constexpr int kRuns = 5;

/// A data folder with one album of `kEntries` files and a play list naming every one of them.
void makeCollection(const QString& data) {
    const QString album = data + QStringLiteral("/albums/Landscapes");
    QDir().mkpath(album);
    QDir().mkpath(data + QStringLiteral("/sounds"));
    TextList list;
    for (int i = 0; i < kEntries; ++i) {
        const QString path = album + QStringLiteral("/pic%1.jpg").arg(i, 5, 10, QLatin1Char('0'));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        list.entries << path;
    }
    SavePlayList(data, list, kPlayListFile);
}

double openOnceMs(SettingsStore& store, const QString& data) {
    QElapsedTimer clock;
    clock.start();
    DialogServices services;
    services.endProgram = [] {
    };
    frmConfig dialog(store, data, services);
    dialog.setPicturesPage(new PicturesPage(dialog.context(), PicturesServices{}, &dialog));
    dialog.setSoundsPage(new SoundsPage(dialog.context(), &dialog));
    dialog.Load();
    dialog.show();
    QCoreApplication::processEvents();
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("data"));
    makeCollection(data);
    SettingsStore store(dir.filePath(QStringLiteral("vantrel3.ini")));
    std::vector<double> times;
    for (int i = 0; i < kRuns; ++i) {
        times.push_back(openOnceMs(store, data));
    }
    std::sort(times.begin(), times.end());
    std::printf("dialog_open_10k_ms %.1f ms\n", times[times.size() / 2]);
    return 0;
}
