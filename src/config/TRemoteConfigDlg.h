#pragma once
// A device's own web configuration pages. They open in the desktop's browser, not inside the
// program: the process that holds every device password runs no browser engine. The page is
// "http://<address>:<HTTP port>"; the login stays with the browser, never in the address.
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <functional>
#include <optional>

class QWidget;

// The page of a device; empty when the address is no plain host name or IP address (a text
// with "@", "/", blanks and the like would change what the browser opens) or the port is out of
// range. Port 0 means the device has none of its own: 80.
std::optional<QUrl> DeviceWebPageUrl(const QString& address, int httpPort);

class TRemoteConfigDlg {
public:
    // Opens a URL in the desktop's browser; false when none could be started. Tests answer it.
    using Opener = std::function<bool(const QUrl& url)>;
    // Installs an opener (an empty function restores the desktop's); returns the one before.
    static Opener SetOpener(Opener opener);

    explicit TRemoteConfigDlg(QWidget* parent = nullptr) : m_parent(parent) {}

    // Set by the opener of the dialog from the device object. Only the address and the HTTP port
    // make the page; the rest is kept as the device gave it.
    QString m_address, m_userName, m_password;
    int m_httpPort = 80, m_reserved = 0, m_devicePort = 0, m_vtduId = 0, m_deviceKind = 0;

    // Opens the page. When the browser cannot be started the operator is shown the address to
    // open by hand. False when nothing was opened.
    bool DoModal();

private:
    QWidget* m_parent;
};
