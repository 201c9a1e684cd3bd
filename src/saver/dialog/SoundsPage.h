#pragma once

#include "dialog/PlayListPanel.h"

#include <QTimer>

class QLabel;
class QToolButton;

namespace vantrel {

class FolderFileModel;

/// The "Sound Files" page: the sound play list built from the sound folders of the data folder
/// or from the desktop's file manager, reordered, trimmed and previewed. Every change of the
/// list rewrites "sounds.txt" at once. Its controls bear the names the dialog knows them by.
class SoundsPage : public PlayListPage {
    Q_OBJECT

public:
    /// The preview state, as the hidden label `lblMusic` holds it.
    static inline const QString kIdle = QStringLiteral("Play Music File");
    static inline const QString kPlaying = QStringLiteral("Stop Playing");

    SoundsPage(DialogContext& context, QWidget* parent = nullptr);
    ~SoundsPage() override;

    /// The full path of the sound last clicked in either list: what the play picture plays.
    QString strSelectedSound() const { return m_strSelectedSound; }
    /// "Play Music File" while idle, "Stop Playing" while a preview plays.
    QString previewState() const;
    PlayListModel& playList() const { return *panel()->playList(); }
    FolderFileModel& availableSounds() const { return *panel()->files(); }

    /// The preview poll; enabled by the first click on the play picture, never stopped.
    QTimer tmrPreviewSound;

public Q_SLOTS:
    void filSoundsClick(qsizetype row);
    void lstSoundListClick(qsizetype row);
    void imgMusicClick();
    void tmrPreviewSoundTick();
    /// Ends the preview: the sound is closed and the play picture comes back. The dialog also
    /// runs this before it starts the saver and when it closes.
    void objSoundManSoundFinished();

private:
    void setPreviewState(const QString& state);

    QString m_strSelectedSound;
    QToolButton* m_imgMusic = nullptr;
    QLabel* m_lblMusic = nullptr;
};

} // namespace vantrel
