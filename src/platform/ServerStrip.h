#pragma once

#include <QImage>
#include <QtGlobal>
#include <memory>

namespace vantrel::platform {

/// A picture kept on the display server and shown through a window by the server's own copy:
/// moving the picture in the window then costs one request, with nothing painted in the program.
/// Only for a native window of the application's own X connection; elsewhere `load` refuses and
/// the caller paints as usual.
class ServerStrip {
public:
    ServerStrip();
    ~ServerStrip();
    ServerStrip(const ServerStrip&) = delete;
    ServerStrip& operator=(const ServerStrip&) = delete;

    /// Keeps `picture` (32-bit RGB, device pixels) on the server for showing in `window`. False,
    /// with nothing kept, when there is no X server, the window's depth does not fit such a
    /// picture, or the picture is too large for one server pixmap.
    bool load(quintptr window, const QImage& picture);
    bool loaded() const;
    /// Fills the window's top-left `size` (device pixels) with the picture's part that starts at
    /// `sourceX`; sent at once.
    void show(int sourceX, QSize size);
    /// Lets go of the picture on the server.
    void release();

private:
    struct Server;
    std::unique_ptr<Server> m_server;
};

} // namespace vantrel::platform
