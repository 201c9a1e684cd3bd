/*
 * Builds the About dialog from child widgets placed in twips, plus a hidden picture that a timer
 * moves about. The constructor fixes the size, adds the pictures, texts, links and Exit button,
 * then starts tmrEmber, which moves the hidden picture every kEmberMs whether it is shown or not.
 * A double-click on bare surface shows the picture. ClickLabel turns a left click released inside
 * a label into a call, for both the links and the picture. paintEvent adds two separator lines,
 * and keyPressEvent swallows Escape.
 */
#include "product/frmAbout.h"

#include "base/Random.h"
#include "base/Version.h"
#include "desktop/WebPages.h"
#include "product/EmberArt.h"
#include "product/ProductArt.h"
#include "widgets/Twips.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <functional>

namespace vantrel {

namespace {

/// A label that does something when clicked: the links and the hidden picture.
class ClickLabel : public QLabel {
public:
    ClickLabel(QWidget* parent, std::function<void()> onClick)
        : QLabel(parent), m_onClick(std::move(onClick)) {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // Accepting the press and the double-click keeps them from passing up to the dialog.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseDoubleClickEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override {
        event->accept();
        // Only a left button released inside the label counts, so pressing and then dragging off
        // it does nothing.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
            m_onClick();
        }
    }

private:
    std::function<void()> m_onClick;
};

QFont arial(double points, bool bold) {
    return pointFont(QStringLiteral("Arial"), points, bold);
}

void placeText(QLabel* label, const QString& name, const QString& text, const QFont& font,
               QPoint at) {
    label->setObjectName(name);
    label->setText(text);
    label->setFont(font);
    label->adjustSize();
    label->move(at);
}

} // namespace

// Each draw is scaled across the room left beside the picture; r1 = 0.5 with a box 400 wide and a
// picture 112 wide gives x = int(0.5 × 288) = 144. A picture larger than the box gives a negative
// place.
QPoint emberPlace(double r1, double r2, QSize box, QSize picture) {
    return {static_cast<int>(r1 * (box.width() - picture.width())),
            static_cast<int>(r2 * (box.height() - picture.height()))};
}

frmAbout::frmAbout(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setWindowTitle(QStringLiteral("About..."));
    setWindowIcon(QPixmap::fromImage(productPicture({32, 32})));
    // The box keeps its design size kAboutTwips, turned into pixels by twipsRect.
    setFixedSize(twipsRect(*this, 0, 0, kAboutTwips.width(), kAboutTwips.height()).size());
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    // Children added later stack above earlier siblings, so the hidden picture, made in
    // addPictures, lies under the texts, links and button where they overlap.
    addPictures();
    addTexts();
    addLinks();
    addExit();
    m_tmrEmber = new QTimer(this);
    m_tmrEmber->setObjectName(QStringLiteral("tmrEmber"));
    m_tmrEmber->setInterval(kEmberMs);
    connect(m_tmrEmber, &QTimer::timeout, this, &frmAbout::moveEmber);
    // The timer runs from the start, so the picture is already at a random place when it is first
    // shown.
    m_tmrEmber->start();
    if (const QScreen* s = screen()) {
        // Centres the box on its screen's available area; without a screen it stays where the
        // window system puts it.
        move(s->availableGeometry().center() - rect().center());
    }
}

void frmAbout::addPictures() {
    const auto picture = [this](QLabel* l, const QString& name, const QImage& image, QRect at) {
        l->setObjectName(name);
        l->setPixmap(QPixmap::fromImage(image));
        l->setGeometry(at);
        return l;
    };
    const QRect logo = twipsRect(*this, 30, 75, 2790, 1410);
    picture(new QLabel(this), QStringLiteral("Image2"), productLogo(logo.size()), logo);
    const QRect photo = twipsRect(*this, 285, 2010, 4440, 1860);
    picture(new QLabel(this), QStringLiteral("Image1"), productPicture(photo.size()), photo);
    const QRect ember = twipsRect(*this, 1920, 1920, kEmberTwips.width(), kEmberTwips.height());
    // The picture opens its own page when clicked, but can only be clicked once a double-click has
    // shown it.
    m_ember = picture(
        new ClickLabel(this, [this] { OpenWebPage(this, endpointAddress(Endpoint::EmberPage)); }),
        QStringLiteral("imgEmber"), emberPicture(ember.size()), ember);
    m_ember->hide();
}

void frmAbout::addTexts() {
    m_version = new QLabel(this);
    placeText(m_version, QStringLiteral("lblVersion"),
              QStringLiteral("Vantrel version ") + versionText(), arial(9.75, true),
              twipsPoint(*this, 2970, 165));
    m_version->setAlignment(Qt::AlignCenter);
    placeText(new QLabel(this), QStringLiteral("Label2"), QStringLiteral("On-line support:"),
              arial(9.75, true), twipsPoint(*this, 165, 1650));
    placeText(new QLabel(this), QStringLiteral("Label7"),
              QStringLiteral("Made by the Vantrel team"), arial(9.75, false),
              twipsPoint(*this, 105, 4020));
}

void frmAbout::addLinks() {
    struct Link {
        const char16_t* name;
        Endpoint endpoint;
        int left, top;
        double points;
        bool bold;
    };
    // Each entry places one link at its design position in twips, with its own font size and
    // weight.
    static constexpr Link kLinks[] = {
        {u"lblMailVantrel", Endpoint::SupportMail, 3015, 465, 8.25, true},
        {u"lblVantrel", Endpoint::HomePage, 2850, 735, 8.25, true},
        {u"lblPartnerSite", Endpoint::PartnerSite, 3330, 1005, 8.25, true},
        {u"Label1", Endpoint::SupportPage, 1890, 1650, 9, true},
        {u"lblDeveloperSite", Endpoint::DeveloperHome, 105, 4260, 9.75, false},
    };
    for (const Link& link : kLinks) {
        const QString address = endpointAddress(link.endpoint);
        // The mail address is opened as a document and every other address as a web page.
        const bool mail = link.endpoint == Endpoint::SupportMail;
        // address and mail are captured by value because they are locals of this pass through the
        // loop.
        auto* label = new ClickLabel(this, [this, address, mail] {
            mail ? OpenDocument(this, address) : OpenWebPage(this, address);
        });
        QFont font = arial(link.points, link.bold);
        font.setUnderline(true);
        QPalette blue = label->palette();
        blue.setColor(QPalette::WindowText, QColor(0, 0, 255));
        label->setPalette(blue);
        // The label shows displayAddress's form, while the click opens the full address.
        placeText(label, QString::fromUtf16(link.name), displayAddress(address), font,
                  twipsPoint(*this, link.left, link.top));
    }
}

void frmAbout::addExit() {
    auto* cmdOK = new QPushButton(QStringLiteral("Exit"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setFont(arial(9.75, false));
    cmdOK->setGeometry(twipsRect(*this, 1905, 5820, 1230, 360));
    // Being the default button, Exit is what Enter presses, and that accepts the dialog.
    cmdOK->setDefault(true);
    cmdOK->setFocus();
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
}

QString frmAbout::versionCaption() const {
    return m_version->text();
}

void frmAbout::moveEmber() {
    Random& random = programRandom();
    // Two draws from the program's shared random source, the first for x and the second for y.
    const double r1 = random.draw();
    const double r2 = random.draw();
    // The range is the box's outer size, frame and title bar included, as it always was: near
    // the bottom the picture may stand partly out of sight.
    m_ember->move(emberPlace(r1, r2, frameGeometry().size(), m_ember->size()));
}

void frmAbout::keyPressEvent(QKeyEvent* event) {
    // The box is left with Exit, Enter or the frame's close button; Escape is no way out.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmAbout::mouseDoubleClickEvent(QMouseEvent* event) {
    // Labels and pictures pass their double-clicks up; only the bare surface counts.
    if (childAt(event->position().toPoint()) == nullptr) {
        m_ember->show();
        // The timer normally runs from construction; this restarts it only if it has stopped.
        if (!m_tmrEmber->isActive()) {
            m_tmrEmber->start();
        }
    }
    event->accept();
}

void frmAbout::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    QPainter p(this);
    p.setPen(palette().color(QPalette::WindowText));
    // Each rect has height 0 and gives a line's start and length in pixels; only its width is
    // drawn.
    const QRect line1 = twipsRect(*this, 45, 4605, 5040 - 45, 0);
    const QRect line2 = twipsRect(*this, 30, 5715, 5055 - 30, 0);
    p.drawLine(line1.topLeft(), QPoint(line1.left() + line1.width(), line1.top()));
    p.drawLine(line2.topLeft(), QPoint(line2.left() + line2.width(), line2.top()));
}

// The box lives on the stack and exec blocks until it closes, so it is destroyed on return.
void showAboutBox(QWidget* owner) {
    frmAbout box(owner);
    box.exec();
}

} // namespace vantrel
