#pragma once

#include <QListView>

namespace vantrel {

/// The play list on screen. Drops of files go to its model as copies, wherever they land; the
/// Delete key is announced to the page, which asks before anything goes.
class SoundPlayListView : public QListView {
    Q_OBJECT

public:
    explicit SoundPlayListView(QWidget* parent = nullptr);

Q_SIGNALS:
    void deleteKeyPressed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool acceptsDrop(QDropEvent* event) const;
};

} // namespace vantrel
