#pragma once

#include <QDialog>

class QLabel;

namespace vantrel {

/// The start-up splash: the product's pictures, the systems and the version, for two seconds.
/// Only its own timer closes it; keys and clicks do not.
class frmSplash : public QDialog {
    Q_OBJECT

public:
    static constexpr int kShowMs = 2000;

    /// A splash that closes itself after `showMs`.
    explicit frmSplash(int showMs = kShowMs, QWidget* parent = nullptr);
    QString versionCaption() const;

    /// Shows the splash modally; returns once it has closed by itself.
    static void showModal(int showMs = kShowMs);

public Q_SLOTS:
    void reject() override; ///< Escape and the like leave the splash up

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    bool m_timeUp = false;
    QLabel* m_version = nullptr;
};

} // namespace vantrel
