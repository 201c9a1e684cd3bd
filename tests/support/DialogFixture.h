#pragma once

#include "TestSupport.h"
#include "dialog/OptionsPage.h"
#include "dialog/frmConfig.h"
#include "storage/Settings.h"

#include <QApplication>
#include <QColorDialog>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

namespace vantrel::test {

/// A settings store and a data folder of the test's own, and what the dialog asked of the rest
/// of the program.
struct DialogFixture {
    QTemporaryDir dir;
    QString data = dir.filePath(QStringLiteral("data"));
    QString storePath = dir.filePath(QStringLiteral("vantrel3.ini"));
    std::unique_ptr<SettingsStore> store = std::make_unique<SettingsStore>(storePath);
    QStringList calls;
    int ended = 0;

    DialogServices services() {
        DialogServices s;
        s.showAbout = [this](QWidget* owner) {
            calls << QStringLiteral("about ") + name(owner);
        };
        s.openWebPage = [this](QWidget* owner, int page) {
            calls << QStringLiteral("web %1 ").arg(page) + name(owner);
        };
        s.showHelp = [this](QWidget* owner) {
            calls << QStringLiteral("help ") + name(owner);
        };
        s.endProgram = [this] {
            ++ended;
        };
        return s;
    }
    static QString name(QWidget* w) { return w ? w->objectName() : QStringLiteral("none"); }

    std::unique_ptr<frmConfig> dialog(DialogServices s) {
        return std::make_unique<frmConfig>(*store, data, std::move(s));
    }
    std::unique_ptr<frmConfig> dialog() { return dialog(services()); }

    /// A dialog that has run its load.
    std::unique_ptr<frmConfig> loaded() {
        auto d = dialog();
        d->Load();
        return d;
    }

    /// A loaded dialog on the screen, once it is the active window.
    std::unique_ptr<frmConfig> shown() {
        auto d = loaded();
        d->show();
        d->activateWindow();
        if (!QTest::qWaitForWindowActive(d.get())) {
            qWarning("the dialog did not become active");
        }
        return d;
    }

    /// The stored text, or "<absent>".
    QString stored(Setting setting) const {
        const SettingKey& k = settingKey(setting);
        return store->ReadSetting(QString::fromLatin1(k.application),
                                  QString::fromLatin1(k.section), QString::fromLatin1(k.key),
                                  QStringLiteral("<absent>"));
    }
    void set(Setting setting, const QString& text) { store->write(setting, text); }

    /// Every key and value of the store file.
    QMap<QString, QString> everything() const {
        QSettings file(storePath, QSettings::IniFormat);
        QMap<QString, QString> all;
        for (const QString& key : file.allKeys()) {
            all.insert(key, file.value(key).toString());
        }
        return all;
    }
};

/// Answers the next colour dialog that opens: `answer` gets it and closes it.
inline void answerColourDialog(std::function<void(QColorDialog&)> answer) {
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, answer] {
        auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
        if (dialog && dialog->isVisible()) {
            poll->stop();
            poll->deleteLater();
            answer(*dialog);
        }
    });
    poll->start();
}

} // namespace vantrel::test
