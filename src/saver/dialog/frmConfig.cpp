/*
 * Builds and runs the settings dialog window: a row of eight toolbar buttons over three pages,
 * Options, Pictures and Sounds, of which only one shows at a time. The host supplies services such
 * as help, about, web pages, running the saver and ending the program, and may hand in the
 * Pictures and Sounds pages. Load fills any missing page with a plain DialogPage, then runs the
 * load steps once, in an order the pages depend on. Closing stops any sound preview, saves the
 * window's place in twips, and ends the program through endProgram.
 */
#include "dialog/frmConfig.h"

#include "base/Failure.h"
#include "base/Messages.h"
#include "base/Version.h"
#include "dialog/OptionsPage.h"
#include "dialog/ToolbarArt.h"
#include "product/ProductArt.h"
#include "sound/clsSoundManager.h"
#include "storage/SaverSettings.h"
#include "storage/Settings.h"
#include "widgets/Twips.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QScreen>
#include <QShortcut>
#include <QToolButton>

namespace vantrel {

namespace {

const QString kWindowName = QStringLiteral("frmConfig");
// The fixed size in twips; it is turned into pixels through twipsRect wherever it is used.
constexpr int kWidthTwips = 8340;
constexpr int kHeightTwips = 6700;

/// Runs a step whose failure is passed over.
template <class Step> void passOver(Step&& step) {
    // Only Failure is caught; any other exception passes on to the caller.
    try {
        step();
    } catch (const Failure&) {
    }
}

/// Runs a load step; a stored text that is no number skips it.
template <class Step> void skipTypeMismatch(Step&& step) {
    try {
        step();
    } catch (const Failure& f) {
        // Only a type mismatch is skipped; any other failure goes on to the handler around Load.
        if (f.number() != failure::TypeMismatch) {
            throw;
        }
    }
}

QColor faceColour() {
    // The menu palette's window colour serves as the dialog's face colour.
    return QApplication::palette("QMenu").color(QPalette::Window);
}

void endAtOnce() {
    // Exit code 0 for the event loop.
    QCoreApplication::exit(0);
}

} // namespace

frmConfig::frmConfig(SettingsStore& store, const QString& strAppPath, DialogServices services,
                     QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      m_store(store), m_services(std::move(services)),
      m_objSoundMan(std::make_unique<clsSoundManager>()), m_context{store, strAppPath,
                                                                    *m_objSoundMan} {
    // With no endProgram given, quitting the event loop stands in, so closeEvent can always call
    // it.
    if (!m_services.endProgram) {
        m_services.endProgram = endAtOnce;
    }
    setObjectName(kWindowName);
    setWindowTitle(QStringLiteral("Vantrel Settings v") + versionText());
    setWindowIcon(QPixmap::fromImage(productPicture({64, 64})));
    setFont(dialogFont(QStringLiteral("MS Sans Serif")));
    setAcceptDrops(true);
    buildToolbar();
    m_options = new OptionsPage(m_context, this);
    m_options->offerIdleStart(m_services.idleStartOn, m_services.switchIdleStart);
}

frmConfig::~frmConfig() = default;

void frmConfig::setPicturesPage(DialogPage* page) {
    adoptPage(m_pictures, page, QStringLiteral("Pictures"), QStringLiteral("fraPlayOrder"));
}

void frmConfig::setSoundsPage(DialogPage* page) {
    adoptPage(m_sounds, page, QStringLiteral("Sound Files"), QStringLiteral("fraSounds"));
}

void frmConfig::adoptPage(DialogPage*& slot, DialogPage* page, const QString& caption,
                          const QString& name) {
    // Deleting null does nothing. A second call replaces the first page, and a null page gets a
    // plain captioned DialogPage.
    delete slot;
    slot = page ? page : new DialogPage(caption, m_context);
    slot->setParent(this);
    slot->setObjectName(name);
    // Hidden until showOnly picks it.
    slot->hide();
}

void frmConfig::buildToolbar() {
    cmdExit =
        toolButton(0, "cmdExit", QStringLiteral("Exit"), QStringLiteral("Exit Configuration"));
    cmdPlayOrder = toolButton(1, "cmdPlayOrder", QStringLiteral("Pictures"),
                              QStringLiteral("View Pictures and Playlist"));
    cmdOptions = toolButton(2, "cmdOptions", QStringLiteral("Options"),
                            QStringLiteral("Set Screen Saver Options"));
    cmdSounds = toolButton(3, "cmdSounds", QStringLiteral("Sounds"),
                           QStringLiteral("Choose Sounds to play"));
    cmdPreview =
        toolButton(4, "cmdPreview", QStringLiteral("Preview"), QStringLiteral("Run Screen Saver"));
    cmdAbout = toolButton(5, "cmdAbout", QStringLiteral("About"),
                          QStringLiteral("View version and license information"));
    cmdSupport =
        toolButton(6, "cmdSupport", QStringLiteral("Support"), QStringLiteral("Support Web Site"));
    cmdDownload = toolButton(7, "cmdDownload", QStringLiteral("Add Ons"),
                             QStringLiteral("Download the complete photo collection"));
    connect(cmdExit, &QToolButton::clicked, this, &QWidget::close);
    connect(cmdPlayOrder, &QToolButton::clicked, this, &frmConfig::ShowPicturesPage);
    connect(cmdOptions, &QToolButton::clicked, this, &frmConfig::ShowOptionsPage);
    connect(cmdSounds, &QToolButton::clicked, this, &frmConfig::ShowSoundsPage);
    connect(cmdPreview, &QToolButton::clicked, this, &frmConfig::cmdPreviewClick);
    connect(cmdAbout, &QToolButton::clicked, this, [this] {
        if (m_services.showAbout) {
            m_services.showAbout(this);
        }
    });
    connect(cmdSupport, &QToolButton::clicked, this, &frmConfig::cmdSupportClick);
    connect(cmdDownload, &QToolButton::clicked, this, &frmConfig::cmdDownloadClick);
}

QToolButton* frmConfig::toolButton(int place, const char* name, const QString& word,
                                   const QString& toolTip) {
    // Buttons sit side by side at 75 + place × 880 twips: place 3 starts at 2715, and the eighth
    // ends at 7115. place also picks the ToolbarPicture, so the enum's order must match the
    // buttons'.
    static constexpr int kButtonWidth = 880;
    auto* button = new QToolButton(this);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(word);
    button->setToolTip(toolTip);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // A side of 360 twips is a quarter inch, which is 24 pixels at 96 dpi.
    const int side = twipsToPixels(360, logicalDpiY());
    button->setIconSize({side, side});
    // The picture is drawn at device-pixel size, so it stays sharp on high-density screens.
    button->setIcon(QPixmap::fromImage(toolbarPicture(static_cast<ToolbarPicture>(place),
                                                      QSize(side, side) * devicePixelRatio())));
    // Like any button, it takes the focus when pressed, so the pause box is checked first.
    button->setFocusPolicy(Qt::StrongFocus);
    button->setGeometry(twipsRect(*this, 75 + place * kButtonWidth, 30, kButtonWidth, 630));
    return button;
}

void frmConfig::Load() {
    // Load runs once; later calls return at once.
    if (m_loaded) {
        return;
    }
    m_loaded = true;
    // loadSteps calls into all three pages without null checks, so every missing page is filled
    // first.
    if (!m_pictures) {
        setPicturesPage(nullptr);
    }
    if (!m_sounds) {
        setSoundsPage(nullptr);
    }
    // A failure thrown out of loadSteps stops the remaining steps and is reported under "Config
    // Load".
    underHandler(QStringLiteral("Config Load"), [this] { loadSteps(); });
}

void frmConfig::loadSteps() {
    if (m_services.setUpHelp) {
        m_services.setUpHelp(this);
    }
    auto* help = new QShortcut(QKeySequence::HelpContents, this);
    connect(help, &QShortcut::activated, this, [this] {
        if (m_services.showHelp) {
            m_services.showHelp(this);
        }
    });
    QPalette face = palette();
    face.setColor(QPalette::Window, faceColour());
    setPalette(face);
    m_options->showColours(readDialogColours(m_store));
    placePages();
    ShowPicturesPage();
    // The folders are made before the pages list their sub-folders, so a first run finds the
    // albums and sounds folders.
    makeFolders();
    // A page whose folders cannot be listed still goes on to load its play list.
    passOver([this] { m_pictures->loadFolders(); });
    passOver([this] { m_sounds->loadFolders(); });
    m_options->showOptions();
    // No passOver here: a list file that cannot be opened ends the load at this step.
    m_sounds->loadPlayList();
    m_pictures->loadPlayList();
    // A stored position that is no number leaves the window where it stands.
    skipTypeMismatch([this] { restorePosition(); });
    setFixedSize(twipsRect(*this, 0, 0, kWidthTwips, kHeightTwips).size());
    // Runs last, once folders and lists are in, since it hides a file list only when there is no
    // folder.
    m_sounds->finishLoad();
    m_pictures->finishLoad();
}

void frmConfig::placePages() {
    for (QWidget* page : {static_cast<QWidget*>(m_options), static_cast<QWidget*>(m_pictures),
                          static_cast<QWidget*>(m_sounds)}) {
        page->setAutoFillBackground(true);
        // All three pages share one rectangle starting at 700 twips, just under the buttons, which
        // end at 30 + 630 = 660.
        page->setGeometry(twipsRect(*this, 75, 700, 8130, 5600));
    }
}

void frmConfig::makeFolders() {
    const QString& folder = m_context.strAppPath;
    // mkdir makes one level only, so the data folder comes first. A folder that already exists
    // just returns false, which is ignored.
    QDir().mkdir(folder);
    QDir().mkdir(folder + QStringLiteral("/albums"));
    QDir().mkdir(folder + QStringLiteral("/sounds"));
}

void frmConfig::restorePosition() {
    // A minimized or maximized window is brought back to normal before it is moved.
    setWindowState(Qt::WindowNoState);
    const WindowPosition stored = RestoreWindowPosition(m_store);
    if (!stored.kept) {
        // Nothing kept yet: the first opening stands in the middle of the screen.
        const QRect screen = this->screen()->availableGeometry();
        const QSize size = twipsRect(*this, 0, 0, kWidthTwips, kHeightTwips).size();
        move(screen.center() - QPoint(size.width() / 2, size.height() / 2));
        return;
    }
    // Only left and top are used. Like frameGeometry at close, move places the outer frame, so the
    // window comes back where it was.
    move(twipsToPixels(static_cast<int>(stored.left), logicalDpiX()),
         twipsToPixels(static_cast<int>(stored.top), logicalDpiY()));
}

void frmConfig::ShowPicturesPage() {
    showOnly(m_pictures);
}

void frmConfig::ShowOptionsPage() {
    showOnly(m_options);
}

void frmConfig::ShowSoundsPage() {
    showOnly(m_sounds);
}

void frmConfig::showOnly(QWidget* page) {
    for (QWidget* each : {static_cast<QWidget*>(m_options), static_cast<QWidget*>(m_pictures),
                          static_cast<QWidget*>(m_sounds)}) {
        if (each) {
            // Null pages are skipped; a page that is not one of the three hides them all.
            each->setVisible(each == page);
        }
    }
}

// The Sound Files page stops its sound when the player says it is free; the dialog asks it to
// do so before it goes away.
void frmConfig::stopPageSound() {
    // In the same thread the connected slots run before this returns, so the preview has stopped
    // when the caller goes on.
    Q_EMIT m_objSoundMan->SoundFinished();
}

void frmConfig::cmdPreviewClick() {
    underHandler(QStringLiteral("Preview"), [this] {
        // The preview stops before the saver starts.
        stopPageSound();
        // The dialog stays hidden for good: the saver's close ends the program.
        hide();
        if (m_services.runSaver) {
            m_services.runSaver();
        }
    });
}

void frmConfig::cmdSupportClick() {
    if (m_services.openWebPage) {
        // A support page that fails to open is passed over, while a failing Download is reported.
        passOver([this] { m_services.openWebPage(this, webpage::Support); });
    }
}

void frmConfig::cmdDownloadClick() {
    underHandler(QStringLiteral("Download"), [this] {
        if (m_services.openWebPage) {
            m_services.openWebPage(this, webpage::AddOns);
        }
    });
}

void frmConfig::closeEvent(QCloseEvent* event) {
    stopPageSound();
    // frameGeometry includes the window frame, so left and top are those of the outer frame.
    const QRect frame = frameGeometry();
    const auto twips = [](int pixels, double dpi) {
        return static_cast<double>(pixelsToTwips(pixels, dpi));
    };
    const WindowGeometry geometry{
        twips(frame.left(), logicalDpiX()), twips(frame.top(), logicalDpiY()),
        twips(frame.width(), logicalDpiX()), twips(frame.height(), logicalDpiY())};
    // False when minimized, maximized or full screen; SaveWindowPosition is told so.
    const bool normal =
        !(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
    // A store that cannot be written does not stop the close.
    passOver([&] { SaveWindowPosition(m_store, geometry, normal); });
    if (m_services.closeHelp) {
        m_services.closeHelp();
    }
    QWidget::closeEvent(event);
    // endProgram comes last, after the help is closed and the base class has handled the event.
    m_services.endProgram();
}

void frmConfig::dragEnterEvent(QDragEnterEvent* event) {
    // Files may be dropped anywhere; only the play lists do anything with them.
    if (event->mimeData()->hasUrls()) {
        event->acceptProposedAction();
    }
}

void frmConfig::dropEvent(QDropEvent* event) {
    // A drop that reaches the dialog itself, outside any list, is refused.
    event->ignore();
}

} // namespace vantrel
