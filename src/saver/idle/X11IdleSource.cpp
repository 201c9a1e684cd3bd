#include "idle/IdleSource.h"

#include <QElapsedTimer>
#include <QTimer>
#include <xcb/screensaver.h>
#include <xcb/xcb.h>

namespace vantrel {

namespace {

using std::chrono::milliseconds;

/// The X server counts the time since the last input (MIT-SCREEN-SAVER) but tells nobody when
/// it passes a mark without changing the server's own saver settings, which are the user's: the
/// source asks once when the time could have come, and again then if input came meanwhile.
class X11IdleSource final : public IdleSource {
    Q_OBJECT

public:
    X11IdleSource(xcb_connection_t* connection, xcb_window_t root)
        : m_connection(connection), m_root(root) {
        m_timer.setSingleShot(true);
        m_timer.setTimerType(Qt::CoarseTimer);
        connect(&m_timer, &QTimer::timeout, this, &X11IdleSource::look);
    }
    ~X11IdleSource() override { xcb_disconnect(m_connection); }

    QString name() const override { return QStringLiteral("the X server's idle time"); }

    void arm(milliseconds time) override {
        m_time = time;
        m_armed.start();
        look();
    }

private:
    std::optional<milliseconds> sinceInput() const {
        xcb_screensaver_query_info_reply_t* info = xcb_screensaver_query_info_reply(
            m_connection, xcb_screensaver_query_info(m_connection, m_root), nullptr);
        if (!info) {
            return std::nullopt;
        }
        const milliseconds idle(info->ms_since_user_input);
        free(info);
        return idle;
    }

    void look() {
        const std::optional<milliseconds> idleTime = sinceInput();
        if (!idleTime) {
            return; // the server went away: nothing will come
        }
        const milliseconds quiet = std::min(*idleTime, milliseconds(m_armed.elapsed()));
        if (quiet >= m_time) {
            Q_EMIT idle();
            return;
        }
        m_timer.start(m_time - quiet);
    }

    xcb_connection_t* m_connection;
    xcb_window_t m_root;
    QTimer m_timer;
    QElapsedTimer m_armed;
    milliseconds m_time{0};
};

} // namespace

std::unique_ptr<IdleSource> x11IdleSource() {
    int screen = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screen);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return nullptr;
    }
    const xcb_query_extension_reply_t* extension =
        xcb_get_extension_data(connection, &xcb_screensaver_id);
    if (!extension || !extension->present) {
        xcb_disconnect(connection);
        return nullptr;
    }
    xcb_screen_iterator_t roots = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (; screen > 0 && roots.rem > 1; --screen) {
        xcb_screen_next(&roots);
    }
    const xcb_window_t root = roots.data->root;
    return std::make_unique<X11IdleSource>(connection, root);
}

} // namespace vantrel

#include "X11IdleSource.moc"
