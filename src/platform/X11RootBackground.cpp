/*
 * Sets the X root window's background to a picture over a connection of its own. setRootBackground
 * finds the screen and the pixel layout of its root visual, centres the picture on a black canvas
 * of the screen's size, and converts it to the server's byte layout. It then uploads the pixels
 * into a new pixmap in bands and shows that pixmap on the root, naming it in the two
 * pseudo-transparency properties. Each step returns false before the next runs if it fails. The
 * connection's close-down mode is set to retain its resources, so the pixmap outlives the
 * connection. The helpers in the x11 namespace only work on images and use no connection.
 */
#include "platform/X11RootBackground.h"

#include "platform/RootBackground.h"

#include <QPainter>
#include <QtEndian>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>
#include <xcb/xcb.h>

namespace vantrel::platform {

namespace x11 {

// The offsets come from integer halves of the size difference. A 800x600 picture on 1920x1080 is
// drawn at (560, 240). A 2000-pixel-wide picture on a 1920 screen gets x = -40, so 40 columns are
// cut from each side.
QImage centredOnScreen(const QImage& picture, QSize screen) {
    QImage canvas(screen, QImage::Format_RGB32);
    canvas.fill(Qt::black);
    QPainter painter(&canvas);
    painter.drawImage((screen.width() - picture.width()) / 2,
                      (screen.height() - picture.height()) / 2, picture);
    return canvas;
}

namespace {

// Compares Qt's compile-time byte order, so the answer is fixed for the build.
bool hostIsBigEndian() {
    return QSysInfo::ByteOrder == QSysInfo::BigEndian;
}

// Reverses the bytes of each pixel in place, row by row. Only the first width() pixels of a line
// are touched, so Qt's line padding stays as it is.
template <class Pixel> void swapPixels(QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<Pixel*>(image.scanLine(y));
        std::transform(line, line + image.width(), line, [](Pixel p) { return qbswap(p); });
    }
}

// Every mask must match exactly: a layout with the same depth but its colours in another order
// matches no case.
bool hasMasks(const PixelLayout& layout, int bits, quint32 red, quint32 green, quint32 blue) {
    return layout.bitsPerPixel == bits && layout.redMask == red && layout.greenMask == green &&
           layout.blueMask == blue;
}

/// The picture in `format`, its pixels' bytes swapped when the server's order is not ours.
template <class Pixel>
QImage inServerOrder(const QImage& picture, QImage::Format format, bool swap) {
    QImage image = picture.convertToFormat(format);
    if (swap) {
        swapPixels<Pixel>(image);
    }
    return image;
}

// Picks the Qt format whose bytes in memory equal what the server expects. On a little-endian host
// talking to an MSB-first server at 32 bits, swap is true. A pixel held as 0xffRRGGBB, stored in
// memory as BB GG RR ff, is then reversed to ff RR GG BB.
QImage converted(const QImage& picture, const PixelLayout& layout) {
    const bool swap = layout.mostSignificantByteFirst != hostIsBigEndian();
    if (hasMasks(layout, 32, 0xff0000, 0xff00, 0xff)) {
        return inServerOrder<quint32>(picture, QImage::Format_RGB32, swap);
    }
    // These formats are byte-based, so host order does not matter. RGB888 puts red first in memory
    // for an MSB-first server, and BGR888 puts blue first for an LSB-first one.
    if (hasMasks(layout, 24, 0xff0000, 0xff00, 0xff)) {
        // Three bytes per pixel, blue first in the least significant byte.
        return picture.convertToFormat(layout.mostSignificantByteFirst ? QImage::Format_RGB888
                                                                       : QImage::Format_BGR888);
    }
    // 5-6-5 bits of red, green and blue in one 16-bit word, swapped like the 32-bit case.
    if (hasMasks(layout, 16, 0xf800, 0x07e0, 0x001f)) {
        return inServerOrder<quint16>(picture, QImage::Format_RGB16, swap);
    }
    // A null image tells inServerLayout that no conversion fits.
    return {};
}

} // namespace

QImage inServerLayout(const QImage& picture, const PixelLayout& layout) {
    QImage image = converted(picture, layout);
    // The pad is in bits; the max with 1 keeps the division below from dividing by zero for a pad
    // under 8 bits.
    const qsizetype padBytes = std::max(layout.scanlinePad / 8, 1);
    // Rounds the line size up to the pad. Width 1366 at 24 bits gives 4098 bytes, which rounds to
    // 4100 for a 32-bit pad, the same as Qt's RGB888 line.
    const qsizetype lineBytes =
        (qsizetype(image.width()) * layout.bitsPerPixel / 8 + padBytes - 1) / padBytes * padBytes;
    // A null image also has width 0, but isNull is tested first, so the size comparison never
    // decides the null case.
    if (image.isNull() || image.bytesPerLine() != lineBytes) {
        return {}; // Qt's lines are padded to 32 bits; a server that pads otherwise is not met
    }
    return image;
}

} // namespace x11

namespace {

// xcb hands back replies and errors allocated with malloc, so they are released with free when a
// Reply goes out of scope.
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <class T> using Reply = std::unique_ptr<T, FreeDeleter>;

// Closes the connection when a Connection goes out of scope, so each return from setRootBackground
// disconnects.
struct Disconnect {
    void operator()(xcb_connection_t* c) const { xcb_disconnect(c); }
};
using Connection = std::unique_ptr<xcb_connection_t, Disconnect>;

// Steps through the screen list up to `number`; a number past the last screen gives nullptr.
xcb_screen_t* screenOf(xcb_connection_t* c, int number) {
    auto it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < number && it.rem > 0; ++i) {
        xcb_screen_next(&it);
    }
    return it.rem > 0 ? it.data : nullptr;
}

// Searches every allowed depth, because the root visual can be listed under any of them.
xcb_visualtype_t* rootVisual(const xcb_screen_t* screen) {
    for (auto depths = xcb_screen_allowed_depths_iterator(screen); depths.rem;
         xcb_depth_next(&depths)) {
        for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem;
             xcb_visualtype_next(&visuals)) {
            if (visuals.data->visual_id == screen->root_visual) {
                return visuals.data;
            }
        }
    }
    return nullptr;
}

// Accepts only a TrueColor root visual and takes the first pixmap format of the root depth. On
// false, `layout` is left as it was.
bool layoutOf(xcb_connection_t* c, const xcb_screen_t* screen, x11::PixelLayout& layout) {
    const xcb_visualtype_t* visual = rootVisual(screen);
    if (!visual || visual->_class != XCB_VISUAL_CLASS_TRUE_COLOR) {
        return false;
    }
    const xcb_setup_t* setup = xcb_get_setup(c);
    for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem;
         xcb_format_next(&formats)) {
        if (formats.data->depth == screen->root_depth) {
            layout = {formats.data->bits_per_pixel,
                      formats.data->scanline_pad,
                      setup->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST,
                      visual->red_mask,
                      visual->green_mask,
                      visual->blue_mask};
            return true;
        }
    }
    return false;
}

// only_if_exists is 0, so the server creates the atom if it is missing. A failed request gives
// XCB_ATOM_NONE.
xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    const auto cookie = xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name);
    const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c, cookie, nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

xcb_pixmap_t pixmapProperty(xcb_connection_t* c, xcb_window_t root, xcb_atom_t property) {
    // Asks for one 32-bit item of type PIXMAP. A missing property, or one of another type, comes
    // back with format 0 and so gives XCB_NONE.
    const auto cookie = xcb_get_property(c, 0, root, property, XCB_ATOM_PIXMAP, 0, 1);
    const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(c, cookie, nullptr));
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 4) {
        return XCB_NONE;
    }
    return *static_cast<const xcb_pixmap_t*>(xcb_get_property_value(reply.get()));
}

/// Sends the pixels in bands that fit the server's largest request; false when one was refused.
bool putImage(xcb_connection_t* c, xcb_pixmap_t pixmap, xcb_gcontext_t gc, const QImage& image,
              uint8_t depth) {
    // The maximum request length is counted in 4-byte units; 64 bytes are kept for the request
    // header. With 65535 units this is 262076 bytes, and a 1920-pixel line of 7680 bytes gives 34
    // rows per band.
    const qsizetype maxBytes = qsizetype(xcb_get_maximum_request_length(c)) * 4 - 64;
    // The clamp gives at least one row per band. Using max(height, 1) keeps the clamp's bounds in
    // order for an image with no rows.
    const int rowsPerBand =
        int(std::clamp<qsizetype>(maxBytes / image.bytesPerLine(), 1, std::max(image.height(), 1)));
    // All bands are queued before any is checked, so the checks do not wait on the server once per
    // band.
    std::vector<xcb_void_cookie_t> bands;
    for (int y = 0; y < image.height(); y += rowsPerBand) {
        const int rows = std::min(rowsPerBand, image.height() - y);
        bands.push_back(xcb_put_image_checked(
            c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, uint16_t(image.width()), uint16_t(rows), 0,
            int16_t(y), 0, depth, uint32_t(image.bytesPerLine() * rows), image.constScanLine(y)));
    }
    bool accepted = true;
    // Every cookie is checked, even after a refusal, so no band's error is left pending on the
    // connection.
    for (const xcb_void_cookie_t band : bands) {
        const Reply<xcb_generic_error_t> error(xcb_request_check(c, band));
        accepted = accepted && !error;
    }
    return accepted;
}

/// A pixmap of the screen's size holding `pixels`; XCB_NONE when the server refused it.
xcb_pixmap_t filledPixmap(xcb_connection_t* c, const xcb_screen_t* screen, const QImage& pixels) {
    // The id is only reserved on the client. The checked create lets a refused pixmap, such as one
    // too large for the server's memory, end the function before any drawing.
    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    const auto created =
        xcb_create_pixmap_checked(c, screen->root_depth, pixmap, screen->root,
                                  screen->width_in_pixels, screen->height_in_pixels);
    if (Reply<xcb_generic_error_t> error{xcb_request_check(c, created)}) {
        return XCB_NONE;
    }
    const xcb_gcontext_t gc = xcb_generate_id(c);
    // A graphics context with default values is enough for PutImage. It is freed right after the
    // upload, whatever the result.
    xcb_create_gc(c, gc, pixmap, 0, nullptr);
    const bool filled = putImage(c, pixmap, gc, pixels, screen->root_depth);
    xcb_free_gc(c, gc);
    if (!filled) {
        // A partly filled pixmap is freed, so nothing of a failed upload stays on the server.
        xcb_free_pixmap(c, pixmap);
        return XCB_NONE;
    }
    return pixmap;
}

/// True when `id` lies in this connection's own range: a stale property naming a freed pixmap
/// may point there once the old client's slot has been handed on, and killing it would end
/// this connection instead.
bool ownResource(xcb_connection_t* c, uint32_t id) {
    const xcb_setup_t* setup = xcb_get_setup(c);
    // The bits outside the mask identify the client; equal to this connection's base means the id
    // was handed to this connection.
    return (id & ~setup->resource_id_mask) == setup->resource_id_base;
}

/// Shows the pixmap on the root window and names it in the properties that terminals and
/// docks read for pseudo-transparency. A pixmap that an earlier program of this kind left
/// behind (both properties naming it) is destroyed with the connection that kept it.
void publish(xcb_connection_t* c, xcb_window_t root, xcb_pixmap_t pixmap) {
    const xcb_atom_t rootPixmap = atom(c, "_XROOTPMAP_ID");
    const xcb_atom_t esetroot = atom(c, "ESETROOT_PMAP_ID");
    // The grab keeps other clients from changing the properties between reading the old pixmap and
    // writing the new one.
    xcb_grab_server(c);
    const xcb_pixmap_t previous = pixmapProperty(c, root, rootPixmap);
    // Both properties must name the same pixmap. A value set only in _XROOTPMAP_ID by some other
    // program does not cause a kill.
    if (previous != XCB_NONE && previous == pixmapProperty(c, root, esetroot) &&
        !ownResource(c, previous)) {
        xcb_kill_client(c, previous);
    }
    // A clear area with zero width and height covers the whole root window, so the new background
    // is painted at once.
    xcb_change_window_attributes(c, root, XCB_CW_BACK_PIXMAP, &pixmap);
    xcb_clear_area(c, 0, root, 0, 0, 0, 0);
    // Both properties are replaced with the one 32-bit pixmap id.
    for (const xcb_atom_t property : {rootPixmap, esetroot}) {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, property, XCB_ATOM_PIXMAP, 32, 1,
                            &pixmap);
    }
    xcb_ungrab_server(c);
}

} // namespace

bool setRootBackground(const QImage& picture) {
    // Without DISPLAY there is nothing to connect to, so no connection is tried.
    if (picture.isNull() || qEnvironmentVariableIsEmpty("DISPLAY")) {
        return false;
    }
    int screenNumber = 0;
    // xcb_connect(nullptr, …) reads DISPLAY and reports its screen number, which picks the screen.
    // A failed connection is still an object, and Connection disconnects it.
    const Connection c(xcb_connect(nullptr, &screenNumber));
    const xcb_screen_t* screen =
        xcb_connection_has_error(c.get()) ? nullptr : screenOf(c.get(), screenNumber);
    x11::PixelLayout layout;
    if (!screen || !layoutOf(c.get(), screen, layout)) {
        return false;
    }
    const QImage pixels = x11::inServerLayout(
        x11::centredOnScreen(picture, {screen->width_in_pixels, screen->height_in_pixels}), layout);
    if (pixels.isNull()) {
        return false;
    }
    const xcb_pixmap_t pixmap = filledPixmap(c.get(), screen, pixels);
    if (pixmap == XCB_NONE) {
        return false;
    }
    publish(c.get(), screen->root, pixmap);
    // The pixmap must outlive this connection, or the root would fall back to its plain colour.
    const auto retained = xcb_set_close_down_mode_checked(c.get(), XCB_CLOSE_DOWN_RETAIN_PERMANENT);
    const Reply<xcb_generic_error_t> error(xcb_request_check(c.get(), retained));
    // The checked request makes a round trip, so every earlier request has been processed by then.
    // The result reports only whether retaining was accepted; the background is already shown
    // either way.
    return !error;
}

} // namespace vantrel::platform
