#pragma once

#include <QWidget>

namespace vantrel {

/// A frame in the palette's highlight colour along the edge of a control while it has the
/// keyboard focus, for the controls that the style shows no focus on: a list shows it only as
/// a dotted box on its current entry, which an empty list has not, and a scroll bar not at all.
/// It lies over the control as a child of it and lets every mouse event and drop through.
class FocusFrame final : public QWidget {
public:
    /// Frames `control` from now on; the frame goes with it.
    static void add(QWidget* control);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    explicit FocusFrame(QWidget* control);

    QWidget* m_control;
};

} // namespace vantrel
