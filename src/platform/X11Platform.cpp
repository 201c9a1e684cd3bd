#include "platform/X11Platform.h"

#include <QByteArrayList>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

namespace vantrel::platform {

namespace {

/// Replies from xcb are malloc'ed; this frees them.
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <class T> using Reply = std::unique_ptr<T, FreeDeleter>;

QByteArray propertyBytes(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property) {
    const auto cookie =
        xcb_get_property(c, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 4096);
    const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(c, cookie, nullptr));
    if (!reply || reply->format != 8) {
        return {};
    }
    return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
                      xcb_get_property_value_length(reply.get()));
}

std::vector<xcb_window_t> children(xcb_connection_t* c, xcb_window_t window) {
    const Reply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
    if (!tree) {
        return {};
    }
    const xcb_window_t* first = xcb_query_tree_children(tree.get());
    return {first, first + xcb_query_tree_children_length(tree.get())};
}

} // namespace

std::unique_ptr<X11Platform> X11Platform::connect() {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        return nullptr;
    }
    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return nullptr;
    }
    auto it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber && it.rem > 0; ++i) {
        xcb_screen_next(&it);
    }
    return std::unique_ptr<X11Platform>(new X11Platform(c, it.data->root));
}

X11Platform::X11Platform(xcb_connection_t* connection, quint32 root)
    : m_connection(connection), m_root(root) {
}

X11Platform::~X11Platform() {
    xcb_disconnect(m_connection);
}

quint32 X11Platform::atom(const char* name) const {
    const auto cookie =
        xcb_intern_atom(m_connection, 0, static_cast<uint16_t>(std::strlen(name)), name);
    const Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(m_connection, cookie, nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// The root's children, and one level below them: a reparenting window manager puts each
// client window inside a frame of its own.
std::vector<quint32> X11Platform::topLevelWindows() const {
    std::vector<quint32> windows;
    for (const xcb_window_t window : children(m_connection, m_root)) {
        windows.push_back(window);
        for (const xcb_window_t inner : children(m_connection, window)) {
            windows.push_back(inner);
        }
    }
    return windows;
}

QString X11Platform::caption(quint32 window) const {
    const QByteArray utf8 = propertyBytes(m_connection, window, atom("_NET_WM_NAME"));
    if (!utf8.isEmpty()) {
        return QString::fromUtf8(utf8);
    }
    return QString::fromLatin1(propertyBytes(m_connection, window, XCB_ATOM_WM_NAME));
}

// WM_CLASS holds the instance name and then the class name, each ended by a NUL.
QString X11Platform::windowClass(quint32 window) const {
    const QList<QByteArray> parts =
        propertyBytes(m_connection, window, XCB_ATOM_WM_CLASS).split('\0');
    return parts.size() >= 2 ? QString::fromLocal8Bit(parts[1]) : QString();
}

std::vector<quint32> X11Platform::windowsCaptioned(const QString& wanted) const {
    std::vector<quint32> found;
    for (const quint32 window : topLevelWindows()) {
        if (caption(window) == wanted) {
            found.push_back(window);
        }
    }
    return found;
}

bool X11Platform::findTopLevelWindow(const QString& wanted, const QString& wantedClass) const {
    for (const quint32 window : windowsCaptioned(wanted)) {
        if (wantedClass.isEmpty() || windowClass(window) == wantedClass) {
            return true;
        }
    }
    return false;
}

int X11Platform::requestClose(const QString& wanted) {
    const std::vector<quint32> windows = windowsCaptioned(wanted);
    const xcb_atom_t protocols = atom("WM_PROTOCOLS");
    const xcb_atom_t deleteWindow = atom("WM_DELETE_WINDOW");
    for (const quint32 window : windows) {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = protocols;
        event.data.data32[0] = deleteWindow;
        event.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(m_connection, 0, window, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&event));
    }
    xcb_flush(m_connection);
    return static_cast<int>(windows.size());
}

std::optional<QSize> X11Platform::windowSize(quintptr window) const {
    if (window == 0 || window > 0xffffffffu) {
        return std::nullopt;
    }
    const auto cookie = xcb_get_geometry(m_connection, static_cast<xcb_drawable_t>(window));
    const Reply<xcb_get_geometry_reply_t> reply(
        xcb_get_geometry_reply(m_connection, cookie, nullptr));
    if (!reply) {
        return std::nullopt;
    }
    return QSize(reply->width, reply->height);
}

QString X11Platform::displayName(const QString& display) {
    QString name = display;
    const qsizetype colon = name.lastIndexOf(u':');
    if (const qsizetype dot = name.indexOf(u'.', colon + 1); colon >= 0 && dot > colon) {
        name.truncate(dot);
    }
    if (name.startsWith(QLatin1String("unix:"))) {
        name.remove(0, 4); // the local server, as ":0" names it
    }
    return name.replace(u'/', u'_');
}

// The X server knows no owner of a window class, and a window comes up only after the saver
// has read its lists: the claim is a lock of the user's, one per display.
bool X11Platform::claimSaver(const QString& windowClass) {
    const QString name = QStringLiteral("window-") + windowClass + u'-' +
                         displayName(qEnvironmentVariable("DISPLAY"));
    if (!m_saverClaim) {
        m_saverClaim = std::make_unique<InstanceLock>(name);
    }
    return m_saverClaim->acquire() || !InstanceLock::holder(name);
}

void X11Platform::setWindowClass(quintptr window, const QString& wantedClass) {
    const QByteArray name = wantedClass.toLocal8Bit();
    const QByteArray value = name + '\0' + name + '\0';
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window),
                        XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, static_cast<uint32_t>(value.size()),
                        value.constData());
    xcb_flush(m_connection);
}

// Before the first map the window's own properties say it: the window manager reads them as it
// takes the window on. Qt adds its full-screen and stay-on-top states to the list when it shows
// the window and keeps the ones it finds there.
void X11Platform::markSaverWindow(quintptr window) {
    const auto xWindow = static_cast<xcb_window_t>(window);
    const xcb_atom_t states[] = {atom("_NET_WM_STATE_SKIP_TASKBAR"),
                                 atom("_NET_WM_STATE_SKIP_PAGER")};
    xcb_change_property(m_connection, XCB_PROP_MODE_APPEND, xWindow, atom("_NET_WM_STATE"),
                        XCB_ATOM_ATOM, 32, std::size(states), states);
    // There is no type of its own for a screen saver: it is a normal window in the full-screen
    // state, which the window manager puts above the task bar and panels.
    const xcb_atom_t type = atom("_NET_WM_WINDOW_TYPE_NORMAL");
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, xWindow, atom("_NET_WM_WINDOW_TYPE"),
                        XCB_ATOM_ATOM, 32, 1, &type);
    xcb_flush(m_connection);
}

} // namespace vantrel::platform
