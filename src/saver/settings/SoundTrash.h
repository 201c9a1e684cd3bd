#pragma once

#include <QLabel>

namespace vantrel {

/// The trash picture: anything dropped on it asks for the selected sounds to go, whatever the
/// drag carried.
class SoundTrash : public QLabel {
    Q_OBJECT

public:
    explicit SoundTrash(QWidget* parent = nullptr);

Q_SIGNALS:
    void dropped();

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};

} // namespace vantrel
