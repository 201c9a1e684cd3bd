#pragma once

#include <QString>

class QWidget;

namespace vantrel {

/// Every address the program opens. The product has no site of its own yet, so they all lie on
/// the reserved example domains.
enum class Endpoint {
    SupportPage,   ///< the product's support page
    HomePage,      ///< the product's home page
    DeveloperHome, ///< the developer's home page
    PartnerSite,   ///< an outside partner site
    EmberPage,     ///< the developer's page behind the About box's hidden picture
    AddOnsPage,    ///< the download of the complete photo collection
    SupportMail,   ///< a new mail to the support mailbox ("mailto:" + kSupportMailAddress)
};

inline const QString kSupportMailAddress = QStringLiteral("support@example.com");

/// The full address of an endpoint, scheme included.
QString endpointAddress(Endpoint endpoint);

/// An address as a link shows it: a web address without its "https://", a mail address bare.
QString displayAddress(const QString& address);

/// Opens `address` with the browser the desktop has registered for web pages. Without one the
/// user is told "Could not find associated Browser"; when it does not start, "Web Page not
/// Opened". `ownerWindow` is the window that asked.
void OpenWebPage(QWidget* ownerWindow, const QString& address);

/// Opens a document, or an address such as "mailto:...", with its registered application;
/// without one, or for a file that is not there, the user is told "Could not open " + target.
void OpenDocument(QWidget* ownerWindow, const QString& target);

} // namespace vantrel
