// The colour chooser over the real colour dialog, answered as a user would answer it.
#include "DialogFixture.h"
#include "settings/clsCommonDialog.h"

#include <QTest>

using namespace vantrel;
using namespace vantrel::test;

// Each test hands `answerColourDialog` a callback that receives the real `QColorDialog` and
// accepts or rejects it as a user would, then calls `ChooseColor`. `m_owner` is the widget given
// to `clsCommonDialog`, and the dialog must be modal over it.
class TestColourChooser : public QObject {
    Q_OBJECT

    QWidget m_owner;

private Q_SLOTS:
    void initTestCase() { m_owner.setObjectName(QStringLiteral("owner")); }

    // An invalid picked colour means OK is pressed without a change, so the initial colour is the
    // expected result.
    void okReturnsTheColourShown_data() {
        QTest::addColumn<QColor>("initial");
        QTest::addColumn<QColor>("picked"); // invalid: OK without a change
        QTest::newRow("unchanged white") << QColor(Qt::white) << QColor();
        QTest::newRow("unchanged black") << QColor(Qt::black) << QColor();
        QTest::newRow("picked") << QColor(Qt::black) << QColor(10, 200, 30);
    }
    void okReturnsTheColourShown() {
        QFETCH(QColor, initial);
        QFETCH(QColor, picked);
        bool modalOverOwner = false;
        answerColourDialog([&](QColorDialog& dialog) {
            modalOverOwner = dialog.isModal() && dialog.parentWidget() == &m_owner;
            if (picked.isValid()) {
                dialog.setCurrentColor(picked);
            }
            dialog.accept();
        });
        const std::optional<QColor> chosen = clsCommonDialog(&m_owner).ChooseColor(initial);
        QVERIFY(modalOverOwner);
        QCOMPARE(chosen, std::optional<QColor>(picked.isValid() ? picked : initial));
    }

    // Cancel must give no colour, even after the current colour was changed to red.
    void cancelReturnsNothing() {
        answerColourDialog([](QColorDialog& dialog) {
            dialog.setCurrentColor(Qt::red);
            dialog.reject();
        });
        QCOMPARE(clsCommonDialog(&m_owner).ChooseColor(Qt::blue), std::nullopt);
    }

    // The first call stores green as custom colour 3. During the second call, every custom colour
    // must read black, so nothing set in one call carries into the next.
    void customColoursAreForgottenBetweenCalls() {
        QList<QColor> seen;
        answerColourDialog([](QColorDialog& dialog) {
            QColorDialog::setCustomColor(3, Qt::green);
            dialog.accept();
        });
        clsCommonDialog(&m_owner).ChooseColor(Qt::white);
        answerColourDialog([&](QColorDialog& dialog) {
            for (int i = 0; i < QColorDialog::customCount(); ++i) {
                seen << QColorDialog::customColor(i);
            }
            dialog.reject();
        });
        clsCommonDialog(&m_owner).ChooseColor(Qt::white);
        QCOMPARE(seen, QList<QColor>(QColorDialog::customCount(), QColor(Qt::black)));
    }
};

// A full application is needed because the real colour dialog widget is shown.
QTEST_MAIN(TestColourChooser)
#include "tst_colourchooser.moc"
