/*
 * Hands each slide to the first view and, once that view reports it shown, to the others, whose
 * results are dropped; prepare reaches every view.
 */
#include "show/FanOutSlideView.h"

namespace vantrel {

void FanOutSlideView::showSlide(const Slide& slide, Shown shown) {
    if (m_views.empty()) {
        // With no views, the slide counts as shown, with load result 0 and no pairing.
        shown(0, false);
        return;
    }
    m_views.front()->showSlide(slide, [this, slide, shown](qint16 loadResult, bool paired) {
        for (std::size_t i = 1; i < m_views.size(); ++i) {
            m_views[i]->showSlide(slide, [](qint16, bool) {});
        }
        shown(loadResult, paired);
    });
}

void FanOutSlideView::prepare(const QString& path, const QString& partner) {
    for (SlideView* view : m_views) {
        view->prepare(path, partner);
    }
}

} // namespace vantrel
