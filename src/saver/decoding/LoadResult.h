#pragma once

#include <QtGlobal>

namespace vantrel {

/// The codes an image view gives in `LoadResult`; the picture-loading message words them.
namespace loadresult {
inline constexpr qint16 Ok = 0;
inline constexpr qint16 FileNotFound = -1;
inline constexpr qint16 UnknownType = -2;
inline constexpr qint16 ReadError = -6;
inline constexpr qint16 OutOfMemory = -7;
/// Not loaded, through no fault of the file: the decoder was not there to read it (see
/// DecodedPicture::outage). The picture is skipped, never taken off a list.
inline constexpr qint16 Cancelled = -8;
inline constexpr qint16 InvalidFormat = -11;
inline constexpr qint16 FormatNotSupported = -17;
} // namespace loadresult

} // namespace vantrel
