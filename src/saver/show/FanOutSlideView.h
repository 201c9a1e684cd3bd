#pragma once

#include "show/SlideShow.h"

#include <vector>

namespace vantrel {

/// Several views that show every slide together, as one view to the slide show: the saver
/// window's own and the windows on the other monitors. The first view decides when a slide
/// comes (the others bring it in as it does), and its load result is the answer, since only it
/// decides whether a picture stays on the play list and whether its partner has shown with it
/// (each monitor pairs pictures as its own shape allows).
class FanOutSlideView final : public SlideView {
public:
    /// Adds a view (not owned) after those already there.
    void add(SlideView& view) { m_views.push_back(&view); }

    void showSlide(const Slide& slide, Shown shown) override;
    void prepare(const QString& path, const QString& partner) override;

private:
    std::vector<SlideView*> m_views;
};

} // namespace vantrel
