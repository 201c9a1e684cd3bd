#pragma once

#include "settings/DialogPage.h"

#include <QTimer>

class QLabel;
class QListView;
class QListWidget;
class QToolButton;

namespace vantrel {

class SoundFileListModel;
class SoundPlayListModel;
class SoundPlayListView;
class SoundTrash;

/// The "Sound Files" page: the sound play list built from the sound folders of the data folder
/// or from the desktop's file manager, reordered, trimmed and previewed. Every change of the
/// list rewrites "sounds.txt" at once. Its controls bear the names the dialog knows them by.
class SoundsPage : public DialogPage {
    Q_OBJECT

public:
    /// The preview state, as the hidden label `lblMusic` holds it.
    static inline const QString kIdle = QStringLiteral("Play Music File");
    static inline const QString kPlaying = QStringLiteral("Stop Playing");

    SoundsPage(DialogContext& context, QWidget* parent = nullptr);
    ~SoundsPage() override;

    /// Lists the sound folders and shows the first one's sounds.
    void loadFolders() override;
    /// Reads "sounds.txt"; a file that cannot be opened throws Failure to the dialog's load.
    void loadPlayList() override;
    /// Hides the available sounds when there is no sound folder.
    void finishLoad() override;

    /// The full path of the sound last clicked in either list: what the play picture plays.
    QString strSelectedSound() const { return m_strSelectedSound; }
    /// "Play Music File" while idle, "Stop Playing" while a preview plays.
    QString previewState() const;
    SoundPlayListModel& playList() const { return *m_playList; }
    SoundFileListModel& availableSounds() const { return *m_files; }

    /// The preview poll; enabled by the first click on the play picture, never stopped.
    QTimer tmrPreviewSound;

public Q_SLOTS:
    void lstSoundDirClick();
    void filSoundsClick();
    void lstSoundListClick();
    void lstSoundListDeleteKey();
    void RemoveSelectedSounds();
    void imgSndUpClick();
    void imgSndDownClick();
    void imgMusicClick();
    void tmrPreviewSoundTick();
    /// Ends the preview: the sound is closed and the play picture comes back. The dialog also
    /// runs this before it starts the saver and when it closes.
    void objSoundManSoundFinished();

private:
    void createControls();
    void createLabels();
    void createLists();
    void createPictures();
    void placeControls();
    void connectControls();
    QToolButton* makePictureButton(const char* name, const QString& toolTip);
    void setPreviewState(const QString& state);
    QList<qsizetype> selectedRows() const;
    bool severalSelected() const;
    qsizetype currentRow() const;
    void makeCurrent(qsizetype row);

    QString m_strSelectedSound;
    bool m_removing = false;

    SoundPlayListModel* m_playList = nullptr;
    SoundFileListModel* m_files = nullptr;
    QLabel* m_label1 = nullptr;
    QLabel* m_label3 = nullptr;
    QLabel* m_label9 = nullptr;
    SoundPlayListView* m_lstSoundList = nullptr;
    QToolButton* m_imgSndUp = nullptr;
    QToolButton* m_imgSndDown = nullptr;
    QListWidget* m_lstSoundDir = nullptr;
    QListView* m_filSounds = nullptr;
    SoundTrash* m_imgSoundTrash = nullptr;
    QToolButton* m_imgMusic = nullptr;
    QLabel* m_lblMusic = nullptr;
};

} // namespace vantrel
