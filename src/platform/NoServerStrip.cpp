#include "platform/ServerStrip.h"

namespace vantrel::platform {

// Without an X server every picture is painted by the program itself.
struct ServerStrip::Server {};

ServerStrip::ServerStrip() = default;
ServerStrip::~ServerStrip() = default;

bool ServerStrip::load(quintptr, const QImage&) {
    return false;
}

bool ServerStrip::loaded() const {
    return false;
}

void ServerStrip::show(int, QSize) {
}

void ServerStrip::release() {
}

} // namespace vantrel::platform
