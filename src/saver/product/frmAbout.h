#pragma once

#include <QDialog>

class QLabel;
class QTimer;

namespace vantrel {

/// The About box's design size and the hidden picture's, in twips.
inline constexpr QSize kAboutTwips{5130, 6285};
inline constexpr QSize kEmberTwips{1680, 2700};

/// Where the hidden picture goes for the draws r1 and r2 (each in [0, 1)): anywhere that keeps
/// it inside a box of `box` size.
QPoint emberPlace(double r1, double r2, QSize box, QSize picture);

/// The About box: version, the product's addresses, the credits and the Exit button. Enter
/// closes it, Escape does not. A double-click on its bare surface shows a hidden picture that
/// jumps about every second and opens its own page when clicked.
class frmAbout : public QDialog {
    Q_OBJECT

public:
    static constexpr int kEmberMs = 1000;

    explicit frmAbout(QWidget* parent = nullptr);
    QString versionCaption() const;

public Q_SLOTS:
    /// The tick of tmrEmber: moves the hidden picture, shown or not, to a random place.
    void moveEmber();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void addPictures();
    void addTexts();
    void addLinks();
    void addExit();

    QLabel* m_version = nullptr;
    QLabel* m_ember = nullptr;
    QTimer* m_tmrEmber = nullptr;
};

/// Shows a new About box modally over `owner`; returns once it has closed.
void showAboutBox(QWidget* owner);

} // namespace vantrel
