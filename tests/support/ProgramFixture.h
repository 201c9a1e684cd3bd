#pragma once

#include "SaverFixture.h"
#include "platform/Platform.h"
#include "startup/ProgramWindows.h"
#include "storage/Settings.h"

#include <memory>

namespace vantrel::test {

/// The program's windows on the real platform, over a data folder and settings of their own:
/// pictures change without an effect and no sound plays, unless a test sets otherwise.
struct ProgramFixture {
    SaverFixture saver;
    std::unique_ptr<platform::Platform> platform = platform::createPlatform();
    std::unique_ptr<ProgramWindows> windows =
        std::make_unique<ProgramWindows>(*saver.store, *platform);

    ProgramFixture() {
        set(Setting::TransEffect, QStringLiteral("1"));
        set(Setting::Mute, QStringLiteral("1"));
    }

    void set(Setting setting, const QString& value) { saver.store->write(setting, value); }
};

} // namespace vantrel::test
