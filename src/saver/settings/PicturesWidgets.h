#pragma once

#include <QLabel>
#include <QListView>

namespace vantrel {

/// A picture that answers clicks and, when asked to, takes drops of anything.
class PictureLabel : public QLabel {
    Q_OBJECT

public:
    explicit PictureLabel(QWidget* parent = nullptr);

    /// Takes every drop, whatever it carries, and tells of it by `dropped`.
    void setTakesDrops(bool takes) { setAcceptDrops(takes); }

Q_SIGNALS:
    void clicked();
    void dropped();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool m_pressed = false;
};

/// A list whose key handling is the page's: moving the current entry with the keys counts as a
/// click on it, the Delete key is handed on, and typed characters do nothing.
class PageListView : public QListView {
    Q_OBJECT

public:
    explicit PageListView(QWidget* parent = nullptr);
    void keyboardSearch(const QString&) override {}

Q_SIGNALS:
    /// The current entry changed by a key.
    void keyMoved();
    void deletePressed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace vantrel
