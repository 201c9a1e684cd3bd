/*
 * Keeps a picture on the X server as a pixmap, over Qt's own connection, and copies part of it
 * into a window on request. load checks that the window takes 32-bit RGB pixels as they are,
 * uploads the picture in bands and keeps the pixmap, graphics context and window in one Server
 * record. show copies a slice from that pixmap, and release frees it. load starts with release, so
 * a strip holds at most one picture, and the destructor releases the last one.
 */
#include "platform/ServerStrip.h"

#include <QGuiApplication>
#include <algorithm>
#include <cstdlib>
#include <xcb/xcb.h>

namespace vantrel::platform {

namespace {

// The largest value an int16 coordinate holds. It bounds the picture's sides in load and every
// value that show passes on.
constexpr int kLargestPixmapSide = 32767;

/// The bits per pixel the server uses for pixmaps of `depth`, or 0.
int bitsPerPixel(const xcb_setup_t* setup, uint8_t depth) {
    // Returns the first pixmap format whose depth matches; 0 makes load refuse the window.
    for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it)) {
        if (it.data->depth == depth) {
            return it.data->bits_per_pixel;
        }
    }
    return 0;
}

/// Whether the window's visual keeps red, green and blue where a 32-bit RGB picture has them.
bool takesRgb32(xcb_connection_t* c, xcb_window_t window) {
    // The reply is freed as soon as the visual id is read; each return below needs only that id.
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
    if (!attributes) {
        return false;
    }
    const xcb_visualid_t visual = attributes->visual;
    std::free(attributes);
    // Searches every screen's visuals, since the window may be on any of them. A visual found
    // nowhere gives false.
    for (auto screens = xcb_setup_roots_iterator(xcb_get_setup(c)); screens.rem;
         xcb_screen_next(&screens)) {
        for (auto depths = xcb_screen_allowed_depths_iterator(screens.data); depths.rem;
             xcb_depth_next(&depths)) {
            for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem;
                 xcb_visualtype_next(&visuals)) {
                const xcb_visualtype_t* v = visuals.data;
                if (v->visual_id == visual) {
                    return v->_class == XCB_VISUAL_CLASS_TRUE_COLOR && v->red_mask == 0xFF0000 &&
                           v->green_mask == 0x00FF00 && v->blue_mask == 0x0000FF;
                }
            }
        }
    }
    return false;
}

xcb_connection_t* qtConnection() {
    // Null when there is no application or it does not run on X11; load then refuses and release
    // frees nothing.
    const auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

} // namespace

// The ids belong to `connection`, so they are valid only while Qt keeps that connection open.
struct ServerStrip::Server {
    xcb_connection_t* connection = nullptr;
    xcb_window_t window = 0;
    xcb_pixmap_t pixmap = 0;
    xcb_gcontext_t gc = 0;
};

ServerStrip::ServerStrip() = default;

ServerStrip::~ServerStrip() {
    release();
}

bool ServerStrip::loaded() const {
    return m_server != nullptr;
}

bool ServerStrip::load(quintptr window, const QImage& picture) {
    // Releasing first means a failed load leaves the strip unloaded rather than holding the old
    // picture.
    release();
    xcb_connection_t* c = qtConnection();
    // Keeping both sides at most 32767 lets the uint16 and int16 casts below hold every size and
    // row offset.
    if (!c || window == 0 || picture.isNull() || picture.width() > kLargestPixmapSide ||
        picture.height() > kLargestPixmapSide) {
        return false;
    }
    const auto target = static_cast<xcb_window_t>(window);
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(c, xcb_get_geometry(c, target), nullptr);
    if (!geometry) {
        return false;
    }
    const uint8_t depth = geometry->depth;
    std::free(geometry);
    // A 32-bit RGB picture goes over as it is only to a 24-bit window of 32-bit pixels, least
    // significant byte first (blue, green, red, unused).
    const xcb_setup_t* setup = xcb_get_setup(c);
    if (depth != 24 || bitsPerPixel(setup, depth) != 32 ||
        setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST || !takesRgb32(c, target)) {
        return false;
    }
    // Format_RGB32 holds each pixel as a 32-bit 0xffRRGGBB value, the word layout the checks above
    // require of the window.
    const QImage pixels = picture.convertToFormat(QImage::Format_RGB32);
    auto server = std::make_unique<Server>();
    server->connection = c;
    server->window = target;
    server->pixmap = xcb_generate_id(c);
    xcb_create_pixmap(c, depth, server->pixmap, target, uint16_t(pixels.width()),
                      uint16_t(pixels.height()));
    server->gc = xcb_generate_id(c);
    const uint32_t noExposures = 0;
    // With graphics exposures off, copying from the pixmap sends no GraphicsExpose or NoExpose
    // events into Qt's event queue.
    xcb_create_gc(c, server->gc, server->pixmap, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
    // In bands of rows that each fit one request.
    const qsizetype rowBytes = pixels.bytesPerLine();
    const qsizetype room = qsizetype(xcb_get_maximum_request_length(c)) * 4 - 64;
    // The same band arithmetic as for the root background: 65535 units leave 262076 bytes, so 34
    // rows for a 1920-pixel line, and at least one row for any width.
    const int rowsPerRequest = int(std::max<qsizetype>(1, room / rowBytes));
    for (int top = 0; top < pixels.height(); top += rowsPerRequest) {
        const int rows = std::min(rowsPerRequest, pixels.height() - top);
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, server->pixmap, server->gc,
                      uint16_t(pixels.width()), uint16_t(rows), 0, int16_t(top), 0, depth,
                      uint32_t(rowBytes * rows), pixels.constScanLine(top));
    }
    // No reply is awaited here; the flush sends the queued pixmap, context and image requests
    // before load reports success.
    xcb_flush(c);
    m_server = std::move(server);
    return true;
}

void ServerStrip::show(int sourceX, QSize size) {
    if (!m_server) {
        return;
    }
    // Copies from (sourceX, 0) of the pixmap to the window's top-left corner. A sourceX of -5
    // becomes 0, and a negative size becomes 0.
    xcb_copy_area(m_server->connection, m_server->pixmap, m_server->window, m_server->gc,
                  int16_t(std::clamp(sourceX, 0, kLargestPixmapSide)), 0, 0, 0,
                  uint16_t(std::clamp(size.width(), 0, kLargestPixmapSide)),
                  uint16_t(std::clamp(size.height(), 0, kLargestPixmapSide)));
    xcb_flush(m_server->connection);
}

void ServerStrip::release() {
    if (!m_server) {
        return;
    }
    // The connection goes with the application: after that there is nothing left to free.
    if (qtConnection() == m_server->connection) {
        xcb_free_gc(m_server->connection, m_server->gc);
        xcb_free_pixmap(m_server->connection, m_server->pixmap);
        xcb_flush(m_server->connection);
    }
    // The record is dropped either way, so loaded() is false afterwards.
    m_server.reset();
}

} // namespace vantrel::platform
