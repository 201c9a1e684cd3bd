#include "desktop/WebPages.h"

#include "base/Messages.h"
#include "desktop/DesktopHandler.h"

#include <QFileInfo>
#include <QUrl>

namespace vantrel {

namespace {

const QString kProductSite = QStringLiteral("https://www.example.com");
const QString kDeveloperSite = QStringLiteral("https://www.example.org");
const QString kPartnerSite = QStringLiteral("https://www.example.net");

// The browser is what the desktop opens web addresses with; an address typed without a scheme
// still goes to it.
QString webAddress(const QString& address) {
    return isAddress(address) ? address : QUrl::fromUserInput(address).toString();
}

} // namespace

QString endpointAddress(Endpoint endpoint) {
    switch (endpoint) {
    case Endpoint::SupportPage:
        return kProductSite + QStringLiteral("/support/3x");
    case Endpoint::HomePage:
        return kProductSite;
    case Endpoint::DeveloperHome:
        return kDeveloperSite;
    case Endpoint::PartnerSite:
        return kPartnerSite;
    case Endpoint::EmberPage:
        return kDeveloperSite + QStringLiteral("/vn_ee");
    case Endpoint::AddOnsPage:
        return kProductSite + QStringLiteral("/add-ons/add-ons.cgi");
    case Endpoint::SupportMail:
        return QStringLiteral("mailto:") + kSupportMailAddress;
    }
    return {};
}

QString displayAddress(const QString& address) {
    for (const QString& scheme :
         {QStringLiteral("https://"), QStringLiteral("http://"), QStringLiteral("mailto:")}) {
        if (address.startsWith(scheme)) {
            return address.mid(scheme.size());
        }
    }
    return address;
}

// The message boxes are modal for the whole program and the desktop places the application it
// starts, so the owner window needs nothing from us; callers still name it.
void OpenWebPage([[maybe_unused]] QWidget* ownerWindow, const QString& address) {
    underHandler(QStringLiteral("GoToMyWebPage"), [&] {
        const QString target = webAddress(address);
        const DesktopHandler handler = DesktopHandler::find();
        if (handler.defaultApplication(handlerType(target)).isEmpty()) {
            showMessage(message(MessageId::BrowserNotFound));
        } else if (!handler.open(target)) {
            showMessage(message(MessageId::WebPageNotOpened));
        }
    });
}

void OpenDocument([[maybe_unused]] QWidget* ownerWindow, const QString& target) {
    underHandler(QStringLiteral("GoToMyWebPage2"), [&] {
        const DesktopHandler handler = DesktopHandler::find();
        const bool there = isAddress(target) || QFileInfo::exists(target);
        if (!there || handler.defaultApplication(handlerType(target)).isEmpty() ||
            !handler.open(target)) {
            showMessage(message(MessageId::CouldNotOpen, {target}));
        }
    });
}

} // namespace vantrel
