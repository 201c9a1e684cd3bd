#pragma once

#include "display/BackgroundDecoder.h"
#include "display/PictureDecoder.h"
#include "display/SlideShow.h"

#include <QRect>

namespace vantrel {

class ImageView;

/// Brings a decoded slide into a picture view placed at `place`: the slide's effect at the
/// show's speed, the whole picture fitted in. Showing the view starts the transition.
void bringSlideIn(ImageView& view, const Slide& slide, QRect place, const QString& path,
                  DecodedPicture picture);

/// `decode`, followed on the same worker by what the transitions share and take a while to
/// make, so that a view finds it ready when the picture comes in.
BackgroundDecoder::Decode decodingForSlides(BackgroundDecoder::Decode decode = decodePicture);

} // namespace vantrel
