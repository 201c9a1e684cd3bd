#pragma once

#include <QImage>
#include <QSize>

namespace vantrel::platform::x11 {

/// How the server lays out the pixels of the root window's depth.
struct PixelLayout {
    int bitsPerPixel = 32;
    int scanlinePad = 32;
    bool mostSignificantByteFirst = false;
    quint32 redMask = 0xff0000;
    quint32 greenMask = 0x00ff00;
    quint32 blueMask = 0x0000ff;
};

/// A screen-sized picture: `picture` centred on black, cropped evenly where it is larger.
QImage centredOnScreen(const QImage& picture, QSize screen);

/// The picture's pixels as the server takes them in a ZPixmap image; a null image for a layout
/// other than the usual true-colour ones (32, 24 or 16 bits per pixel).
QImage inServerLayout(const QImage& picture, const PixelLayout& layout);

} // namespace vantrel::platform::x11
