/*
 * Builds the panel configuration for the picture or the sound play list, choosing each field's
 * value by kind. listPolicy fills in what the list model needs: its files, its limit, how it
 * handles a failed save, its drag type and its tool tips. controlNames and controlPlaces give the
 * object names and twip positions of the panel's controls, and playListPanelConfig adds the texts
 * and the flags that change how the panel behaves.
 */
#include "dialog/PlayListConfigs.h"

namespace vantrel {

namespace {

PlayListPolicy listPolicy(bool pictures) {
    PlayListPolicy policy;
    // fileName is what every save writes, while loadFileName is what load reads; only the picture
    // list has two different names.
    policy.fileName = pictures ? kPlayListFile : kSoundsFile;
    // The dialog's load has always named the picture list with a capital letter; on a folder
    // that tells case apart the reader finds it either way.
    policy.loadFileName = pictures ? kDialogPlayListFile : kSoundsFile;
    // Pictures stop at kMaxPlayListEntries; 0 leaves the sound list without a limit.
    policy.limit = pictures ? kMaxPlayListEntries : 0;
    // With PassOn a failed save of the picture list reaches its caller; with StayQuiet the sound
    // list's save returns false and the change stays in memory.
    policy.saveFailure =
        pictures ? PlayListPolicy::SaveFailure::PassOn : PlayListPolicy::SaveFailure::StayQuiet;
    // Each list marks its dragged rows with its own MIME type, which the model also lists in
    // mimeTypes.
    policy.rowsMimeType = pictures ? QStringLiteral("application/x-vantrel-play-list-rows")
                                   : QStringLiteral("application/x-vantrel-sound-rows");
    // Only sound entries show their full path as a tool tip; the same flag is passed to the file
    // model of the panel.
    policy.pathToolTips = !pictures;
    return policy;
}

PlayListPanelConfig::Names controlNames(bool pictures) {
    if (pictures) {
        // These become the object names of the play list view, the up and down arrows, the folder
        // list, the file view and the trash.
        return {QStringLiteral("lstImageNames"), QStringLiteral("imgUp"),
                QStringLiteral("imgDown"),       QStringLiteral("lstAlbums"),
                QStringLiteral("filAlbum"),      QStringLiteral("imgTrash")};
    }
    return {QStringLiteral("lstSoundList"), QStringLiteral("imgSndUp"),
            QStringLiteral("imgSndDown"),   QStringLiteral("lstSoundDir"),
            QStringLiteral("filSounds"),    QStringLiteral("imgSoundTrash")};
}

/// The places in twips, the pictures' and the sounds' side by side.
PlayListPanelConfig::Places controlPlaces(bool pictures) {
    // A generic lambda, so one pick serves QRect, QPoint and QLine alike.
    const auto pick = [pictures](auto picture, auto sound) {
        return pictures ? picture : sound;
    };
    PlayListPanelConfig::Places at;
    at.instructions = pick(QRect(105, 240, 7695, 465), QRect(180, 300, 7695, 585));
    at.playListHeading = pick(QPoint(630, 3255), QPoint(180, 1035));
    at.playList = pick(QRect(630, 3495, 2895, 2010), QRect(180, 1305, 2745, 4155));
    at.up = pick(QRect(3780, 3525, 360, 345), QRect(3060, 1365, 360, 345));
    at.down = pick(QRect(3780, 3915, 360, 345), QRect(3060, 1770, 360, 345));
    // The separator is a vertical line from its two end points; the panel draws a band centred on
    // x1.
    at.separator = pick(QLine(4590, 765, 4590, 5520), QLine(3750, 870, 3750, 5445));
    at.folderHeading = pick(QPoint(4830, 780), QPoint(3945, 1035));
    at.folders = pick(QRect(4830, 1050, 3000, 900), QRect(3945, 1305, 3165, 900));
    at.files = pick(QRect(4830, 1995, 3000, 2040), QRect(3945, 2250, 3165, 1455));
    at.divider = pick(QLine(4590, 4185, 8025, 4185), QLine(3765, 3885, 7110, 3885));
    at.trash = pick(QRect(4995, 4215, 1050, 1425), QRect(4200, 3960, 1050, 1425));
    return at;
}

} // namespace

PlayListPanelConfig playListPanelConfig(PlayListKind kind) {
    const bool pictures = kind == PlayListKind::Pictures;
    PlayListPanelConfig config;
    config.list = listPolicy(pictures);
    // An album offers every file, whatever its name: a file that is no picture says so when
    // it is clicked, as it does in the play list.
    config.filePatterns = pictures ? QStringList() : soundFilePatterns();
    // Albums or sound folders are the subfolders of dataFolder/<folderName>, and each one's files
    // fill the file view.
    config.folderName = pictures ? QStringLiteral("albums") : QStringLiteral("sounds");
    config.folderListFont = pictures ? QStringLiteral("Arial") : QStringLiteral("MS Sans Serif");
    config.instructions =
        pictures ? QStringLiteral("To add pictures to the play list drag and drop them from the "
                                  "album(s) or drag your own pictures from your windows folders.  "
                                  "Remove play list pictures by dragging names to trash.")
                 : QStringLiteral("To add sounds to the play list drag and drop them from the "
                                  "Available Sounds list or drag your own .wav or .mid sound files "
                                  "from your windows folders.  Remove sounds by dragging names to "
                                  "trash.");
    config.folderHeading =
        pictures ? QStringLiteral("Album(s)") : QStringLiteral("Available Sounds");
    config.trashTip =
        pictures ? QStringLiteral("Drag selected pictures to remove them from your current "
                                  "play-list.  You may add them back again later.")
                 : QStringLiteral("Drag selected sounds here to remove them from your current "
                                  "play-list.  You may add them back again later.");
    config.removeQuestion = pictures ? MessageId::RemoveImages : MessageId::RemoveSounds;
    // A non-empty report makes the panel run Down under underHandler with this name and let save
    // failures through; the empty one for sounds saves quietly instead.
    config.moveDownReport = pictures ? QStringLiteral("Img Down") : QString();
    // With this set, Down does nothing for pictures while no entry is current; sounds go on, so
    // several selected rows still bring up the one-picture message.
    config.downNeedsCurrentFirst = pictures;
    // Sounds tell of a new choice whenever the current entry changes; pictures only on a click or
    // a key move.
    config.followsCurrent = !pictures;
    config.findsByTyping = !pictures;
    // With this set, clicking the current sound folder again reads its files again.
    config.rereadsFolderOnClick = !pictures;
    config.names = controlNames(pictures);
    config.places = controlPlaces(pictures);
    return config;
}

} // namespace vantrel
