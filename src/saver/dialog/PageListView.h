#pragma once

#include <QListView>

class QItemSelectionModel;

namespace vantrel {

/// A list of a play list page. Extended selection, and a drag of the selection as copies. One
/// that takes files takes every drop its model can use as a copy, wherever it lands: the
/// source of a moving drag would delete the files it handed over. The Delete key is handed on
/// to the page, which asks before anything goes; a key that moves the current entry counts as
/// a click on it.
class PageListView : public QListView {
    Q_OBJECT

public:
    explicit PageListView(QWidget* parent = nullptr);

    /// Whether typed characters jump to the entry whose name starts with them.
    void setFindsByTyping(bool finds) { m_findsByTyping = finds; }
    /// Whether dropped files go to the model.
    void setTakesFiles(bool takes);
    void keyboardSearch(const QString& search) override;

Q_SIGNALS:
    /// The current entry changed by a key.
    void keyMoved();
    void deletePressed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool acceptsDrop(const QDropEvent* event) const;

    bool m_findsByTyping = false;
};

/// The number of selected rows of a list, counting stops at `limit`.
int countSelected(const QItemSelectionModel& selection, int limit);

/// The selected rows of a list, read from the selection's ranges: asking the selection model for
/// its rows takes time that grows with the square of a scattered selection.
QList<qsizetype> selectedRowList(const QItemSelectionModel& selection);

} // namespace vantrel
