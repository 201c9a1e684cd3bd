#pragma once

#include "decoding/BackgroundDecoder.h"
#include "decoding/PictureDecoder.h"
#include "show/SlideShow.h"

#include <QRect>

namespace vantrel {

class ImageView;

/// Brings a decoded slide into a picture view placed at `place`: the slide's effect at the
/// show's speed, the whole picture fitted in. Showing the view starts the transition.
void bringSlideIn(ImageView& view, const Slide& slide, QRect place, const QString& path,
                  DecodedPicture picture);

/// `decode`, followed on the same worker by the frame a view of the bound's size shows for the
/// slide on `background` (or, with `blurFill`, on a blurred enlargement of the picture), and by
/// what the transitions share and take a while to make: a view finds it all ready when the
/// picture comes in.
BackgroundDecoder::Decode decodingForSlides(const QColor& background,
                                            BackgroundDecoder::Decode decode = decodeInHelper,
                                            bool blurFill = false);

} // namespace vantrel
