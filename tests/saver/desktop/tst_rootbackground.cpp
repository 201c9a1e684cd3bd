/*
 * Runs the wallpaper setter against a real X server and reads the root window back to check that
 * the picture is shown centred on black. Each test installs RecordingCommands, sets or clears the
 * desktop variables, writes a marked BMP into a temporary folder and calls SetWallpaper. The
 * private helpers then query the server directly: the root window's pixels, the _XROOTPMAP_ID and
 * ESETROOT_PMAP_ID properties, and whether a pixmap id is still alive. initTestCase must run
 * first, because every helper uses the connection and screen it stores.
 */
#include "RecordingCommands.h"
#include "desktop/DesktopWallpaper.h"

#include <QImage>
#include <QTest>
#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>

using namespace vantrel;
using vantrel::test::RecordingCommands;

namespace {

// Releases xcb replies and errors, which the library allocates with malloc and the caller must
// free.
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
// Owns one xcb reply, so every early return still frees it.
template <class T> using Reply = std::unique_ptr<T, FreeDeleter>;

} // namespace

// A bare X server of the test's own: the picture must reach the root window, centred, and stay
// after the connection that set it has gone.
class TestRootBackground : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Set by initTestCase; cleanupTestCase disconnects it only when it was set.
    xcb_connection_t* m_c = nullptr;
    // First screen of the setup; every helper reads and writes its root window.
    xcb_screen_t* m_screen = nullptr;

    /// A picture with a distinct colour in each corner, so a shift or a flip shows.
    static QImage marked(QSize size, QColor ground) {
        // RGB32, the same format rootPixels returns, so pixel values can be compared directly.
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(ground);
        // With four different corners, a one-pixel shift, a mirror or an upside-down picture moves
        // a colour and makes showsCentred fail.
        picture.setPixelColor(0, 0, Qt::red);
        picture.setPixelColor(size.width() - 1, 0, Qt::green);
        picture.setPixelColor(0, size.height() - 1, Qt::blue);
        picture.setPixelColor(size.width() - 1, size.height() - 1, Qt::yellow);
        return picture;
    }

    // Writes the picture as BMP into the temporary folder and returns the path, or an empty string
    // if saving failed.
    QString bitmap(const QImage& picture, const QString& name) {
        const QString path = m_dir.filePath(name);
        return picture.save(path, "BMP") ? path : QString();
    }

    /// What the root window shows, read back from the server.
    QImage rootPixels() const {
        // Requests the whole root window, with all planes, as Z-pixmap data.
        const auto cookie =
            xcb_get_image(m_c, XCB_IMAGE_FORMAT_Z_PIXMAP, m_screen->root, 0, 0,
                          m_screen->width_in_pixels, m_screen->height_in_pixels, ~0u);
        const Reply<xcb_get_image_reply_t> reply(xcb_get_image_reply(m_c, cookie, nullptr));
        // A failed request gives a null image.
        if (!reply) {
            return {};
        }
        // Xvfb at depth 24 keeps 32 bits per pixel, least significant byte first.
        const QImage view(xcb_get_image_data(reply.get()), m_screen->width_in_pixels,
                          m_screen->height_in_pixels, QImage::Format_RGB32);
        // The view points into the reply's buffer, which is freed when reply leaves scope, so a
        // deep copy is returned.
        return view.copy();
    }

    xcb_atom_t atom(const char* name) const {
        // only_if_exists is 0, so the atom is created if the server does not know it yet.
        const auto cookie = xcb_intern_atom(m_c, 0, uint16_t(std::strlen(name)), name);
        const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(m_c, cookie, nullptr));
        // XCB_ATOM_NONE when the request fails.
        return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    }

    xcb_pixmap_t pixmapProperty(const char* name) const {
        const auto cookie =
            xcb_get_property(m_c, 0, m_screen->root, atom(name), XCB_ATOM_PIXMAP, 0, 1);
        const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(m_c, cookie, nullptr));
        // A missing property, one of another type, or a value that is not exactly 4 bytes gives
        // XCB_NONE.
        if (!reply || xcb_get_property_value_length(reply.get()) != 4) {
            return XCB_NONE;
        }
        return *static_cast<const xcb_pixmap_t*>(xcb_get_property_value(reply.get()));
    }

    // Asks the server for the pixmap's geometry: a reply means the id is alive, and an error means
    // no such drawable exists.
    bool pixmapExists(xcb_pixmap_t pixmap) const {
        xcb_generic_error_t* error = nullptr;
        const Reply<xcb_get_geometry_reply_t> reply(
            xcb_get_geometry_reply(m_c, xcb_get_geometry(m_c, pixmap), &error));
        // Frees the error, if one came back; free does nothing with null.
        std::free(error);
        return reply != nullptr;
    }

    QSize screenSize() const { return {m_screen->width_in_pixels, m_screen->height_in_pixels}; }

    /// True when `root` shows `picture` centred on black (cropped evenly where it is larger).
    bool showsCentred(const QImage& root, const QImage& picture) const {
        // The offset is negative when the picture is larger than the screen. On a screen 1280
        // wide, a 1401-wide picture gives (1280-1401)/2 = -60, so root column 0 shows picture
        // column 60, which is the even crop.
        const QPoint offset((root.width() - picture.width()) / 2,
                            (root.height() - picture.height()) / 2);
        for (int y = 0; y < root.height(); ++y) {
            for (int x = 0; x < root.width(); ++x) {
                const QPoint inPicture = QPoint(x, y) - offset;
                const QRgb expected =
                    picture.rect().contains(inPicture) ? picture.pixel(inPicture) : qRgb(0, 0, 0);
                // Only the RGB bits are compared; the top byte read back from the server carries
                // no colour.
                if ((root.pixel(x, y) & 0xffffff) != (expected & 0xffffff)) {
                    // Reports only the first mismatch, then stops.
                    qWarning("first difference at %d,%d", x, y);
                    return false;
                }
            }
        }
        return true;
    }

private Q_SLOTS:
    void initTestCase() {
        int screenNumber = 0;
        // Connects to the display named by DISPLAY.
        m_c = xcb_connect(nullptr, &screenNumber);
        QVERIFY(!xcb_connection_has_error(m_c));
        m_screen = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data;
        // rootPixels reads the data as RGB32, which only fits a depth-24 screen with 32-bit
        // pixels.
        QCOMPARE(m_screen->root_depth, 24);
    }

    void cleanupTestCase() {
        if (m_c) {
            xcb_disconnect(m_c);
        }
    }

    // No known desktop, or a known one whose tool is missing: the root window gets the picture.
    void bareServerShowsThePictureCentred_data() {
        QTest::addColumn<QByteArray>("desktop");
        QTest::addColumn<QSize>("size");
        // Odd sizes leave unequal margins, so the integer halving of the offset is checked on both
        // axes.
        QTest::newRow("no desktop, small picture") << QByteArray() << QSize(201, 101);
        QTest::newRow("GNOME without gsettings") << QByteArray("GNOME") << QSize(320, 240);
        QTest::newRow("larger than the screen") << QByteArray() << QSize(1401, 1100);
    }
    void bareServerShowsThePictureCentred() {
        QFETCH(QByteArray, desktop);
        QFETCH(QSize, size);
        // Kept alive across SetWallpaper, so the desktop tools that the rows describe as missing
        // stay missing.
        RecordingCommands noTools;
        qputenv("XDG_CURRENT_DESKTOP", desktop);
        // Cleared so that a value left in the environment cannot name another desktop.
        qunsetenv("DESKTOP_SESSION");
        const QImage picture = marked(size, QColor(40, 90, 160));
        const QString path = bitmap(picture, QStringLiteral("centred.bmp"));
        QVERIFY(!path.isEmpty());
        QVERIFY(SetWallpaper(path));
        QVERIFY(showsCentred(rootPixels(), picture));
    }

    void pixmapIsPublishedAndTheOldOneIsFreed() {
        RecordingCommands noTools;
        qunsetenv("XDG_CURRENT_DESKTOP");
        qunsetenv("DESKTOP_SESSION");
        // The first picture's size and colour do not matter; only its pixmap id is checked.
        QVERIFY(SetWallpaper(bitmap(marked({50, 50}, Qt::gray), QStringLiteral("first.bmp"))));
        const xcb_pixmap_t first = pixmapProperty("_XROOTPMAP_ID");
        QVERIFY(first != XCB_NONE);
        // Both properties must name the same pixmap.
        QCOMPARE(pixmapProperty("ESETROOT_PMAP_ID"), first);
        QVERIFY(pixmapExists(first)); // kept although its connection has closed

        const QImage second = marked({80, 30}, Qt::darkGreen);
        QVERIFY(SetWallpaper(bitmap(second, QStringLiteral("second.bmp"))));
        const xcb_pixmap_t current = pixmapProperty("_XROOTPMAP_ID");
        // Each call creates a new pixmap.
        QVERIFY(current != XCB_NONE && current != first);
        QCOMPARE(pixmapProperty("ESETROOT_PMAP_ID"), current);
        QVERIFY(pixmapExists(current));
        // Setting a new picture frees the pixmap that the properties named before.
        QVERIFY(!pixmapExists(first));
        QVERIFY(showsCentred(rootPixels(), second));
    }

    // Properties left by a program whose pixmap is long gone name nothing to free.
    void staleBackgroundPropertiesAreNoObstacle() {
        RecordingCommands noTools;
        qunsetenv("XDG_CURRENT_DESKTOP");
        qunsetenv("DESKTOP_SESSION");
        // The id is first checked not to exist on the server; then both properties are set to it,
        // as another program might have left them.
        const xcb_pixmap_t stale = 0x3ffffe;
        QVERIFY(!pixmapExists(stale));
        for (const char* name : {"_XROOTPMAP_ID", "ESETROOT_PMAP_ID"}) {
            xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, m_screen->root, atom(name),
                                XCB_ATOM_PIXMAP, 32, 1, &stale);
        }
        // Confirms the stale value really is in place before SetWallpaper runs.
        QCOMPARE(pixmapProperty("ESETROOT_PMAP_ID"), stale);
        const QImage picture = marked({60, 40}, Qt::magenta);
        QVERIFY(SetWallpaper(bitmap(picture, QStringLiteral("after stale.bmp"))));
        // The stale id is replaced by a fresh pixmap.
        QVERIFY(pixmapProperty("_XROOTPMAP_ID") != stale);
        QVERIFY(showsCentred(rootPixels(), picture));
        QVERIFY(!xcb_connection_has_error(m_c)); // the test's own connection was not hit
    }
};

QTEST_GUILESS_MAIN(TestRootBackground)
#include "tst_rootbackground.moc"
