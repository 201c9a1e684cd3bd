/*
 * Passes each slide and each prepare call to every view in order; showSlide returns the first
 * view's result, or 0 with no views.
 */
#include "display/FanOutSlideView.h"

namespace vantrel {

qint16 FanOutSlideView::showSlide(const Slide& slide) {
    qint16 first = 0;
    for (std::size_t i = 0; i < m_views.size(); ++i) {
        const qint16 result = m_views[i]->showSlide(slide);
        if (i == 0) {
            first = result;
        }
    }
    return first;
}

void FanOutSlideView::prepare(const QString& path) {
    for (SlideView* view : m_views) {
        view->prepare(path);
    }
}

} // namespace vantrel
