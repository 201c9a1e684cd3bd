#pragma once

#include <QLabel>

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

} // namespace vantrel
