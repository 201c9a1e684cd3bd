// The colour chooser over the real colour dialog, answered as a user would answer it.
#include "DialogFixture.h"
#include "dialog/clsCommonDialog.h"

#include <QTest>

using namespace vantrel;
using namespace vantrel::test;

// Each test hands answerColourDialog its answer before calling ChooseColor. The dialog is modal,
// so the call returns only once that answer has accepted or rejected it. m_owner is the parent the
// chooser is built on.
class TestColourChooser : public QObject {
    Q_OBJECT

    QWidget m_owner;

private Q_SLOTS:
    void initTestCase() { m_owner.setObjectName(QStringLiteral("owner")); }

    // The dialog opens on black, so OK without a change chooses black.
    void okReturnsTheColourShown_data() {
        QTest::addColumn<QColor>("picked"); // invalid: OK without a change
        QTest::addColumn<QColor>("chosen");
        QTest::newRow("unchanged") << QColor() << QColor(Qt::black);
        QTest::newRow("picked") << QColor(10, 200, 30) << QColor(10, 200, 30);
    }
    void okReturnsTheColourShown() {
        QFETCH(QColor, picked);
        QFETCH(QColor, chosen);
        bool modalOverOwner = false;
        QColor opened;
        answerColourDialog([&](QColorDialog& dialog) {
            // Read inside the answer, while the dialog still exists; the checks run only after
            // ChooseColor has returned.
            modalOverOwner = dialog.isModal() && dialog.parentWidget() == &m_owner;
            opened = dialog.currentColor();
            if (picked.isValid()) {
                dialog.setCurrentColor(picked);
            }
            dialog.accept();
        });
        QCOMPARE(clsCommonDialog(&m_owner).ChooseColor(), std::optional<QColor>(chosen));
        QVERIFY(modalOverOwner);
        QCOMPARE(opened, QColor(Qt::black));
    }

    void cancelReturnsNothing() {
        answerColourDialog([](QColorDialog& dialog) {
            // A colour is set before the reject, so an empty result shows that a cancel drops
            // whatever the dialog held.
            dialog.setCurrentColor(Qt::red);
            dialog.reject();
        });
        QCOMPARE(clsCommonDialog(&m_owner).ChooseColor(), std::nullopt);
    }

    void customColoursAreForgottenBetweenCalls() {
        QList<QColor> seen;
        answerColourDialog([](QColorDialog& dialog) {
            // QColorDialog keeps its custom slots for the whole process, shared by every dialog.
            // Slot 3 set green here would still be there at the next opening if the chooser did
            // not reset them.
            QColorDialog::setCustomColor(3, Qt::green);
            dialog.accept();
        });
        clsCommonDialog(&m_owner).ChooseColor();
        answerColourDialog([&](QColorDialog& dialog) {
            for (int i = 0; i < QColorDialog::customCount(); ++i) {
                seen << QColorDialog::customColor(i);
            }
            dialog.reject();
        });
        clsCommonDialog(&m_owner).ChooseColor();
        // Every slot, slot 3 included, reads black at the second opening.
        QCOMPARE(seen, QList<QColor>(QColorDialog::customCount(), QColor(Qt::black)));
    }
};

QTEST_MAIN(TestColourChooser)
#include "tst_colourchooser.moc"
