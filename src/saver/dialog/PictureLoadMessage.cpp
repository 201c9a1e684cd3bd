/*
 * Maps an image view's load result code to fixed words by a linear search of a table. It shows
 * those words with the picture's path in a message.
 */
#include "dialog/PictureLoadMessage.h"

#include "base/Messages.h"

namespace vantrel {

namespace {

struct CodeText {
    // The code as both functions below take it, a qint16; most codes in the table are negative.
    qint16 code;
    const char* text;
};

// The words stand as users of the program have always read them. Every code keeps its words,
// also those that our own picture view never gives.
constexpr CodeText kTexts[] = {
    {0, "No error."},
    {-1, "Cannot find the image file."},
    {-2, "The image file type is unknown or unable to read the image file type."},
    {-3, "Cannot lock memory."},
    {-4, "Cannot dither the image."},
    {-5, "Cannot quantize the image palette."},
    {-6, "Error reading the file."},
    {-7, "Cannot allocate memory for the image."},
    {-8, "Image load was canceled."},
    {-11, "Invalid image format."},
    {-13, "Invalid palette file."},
    {-17, "Image format not supported."},
    {-20, "Attempting to read a GIF file and the GifPassword property is not set correctly.  GIF "
          "requires licensing from Unisys Corp."},
    {-22, "Attempting to read a password protected ePIC file and the password in the PICPassword "
          "property does not match the password in the file."},
    {-24, "Specified palette index does not lie within the number of palette entries for the "
          "current image."},
    {-29, "Loading a JPEG or ePIC image failed because the PICCropEnabled property was set to "
          "True and the PICCropX or PICCropY property was out of range for the specified image."},
    {-300, "Captured image does not exist."},
    {-301, "Image capture failed."},
    {-500, "Printer does not support the StretchDIBits API function."},
    {-501, "Cannot print outside the valid print area."},
};

} // namespace

QString pictureLoadFailureText(qint16 code) {
    // The first entry with the code wins. A code not in the table gives an empty string, which
    // still goes into the shown message.
    for (const CodeText& entry : kTexts) {
        if (entry.code == code) {
            // The table holds only ASCII text, so Latin-1 reads it unchanged.
            return QString::fromLatin1(entry.text);
        }
    }
    return {};
}

void ShowPictureLoadError(qint16 code, const QString& path) {
    underHandler(QStringLiteral("Write Settings"), [&] {
        // The words come first and the path second, the order in which the PictureLoadFailed
        // message takes them.
        showMessage(message(MessageId::PictureLoadFailed, {pictureLoadFailureText(code), path}));
    });
}

} // namespace vantrel
