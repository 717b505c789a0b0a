/*
 * Builds the web address of a device from its host and HTTP port and hands it to an opener.
 * DoModal asks DeviceWebPageUrl for the address, then calls the installed opener or, when that is
 * empty, the desktop's. Either failure ends in a message box and false.
 */
#include "config/TRemoteConfigDlg.h"

#include "devices/RecordPathPart.h"
#include "foundation/MyMessageBox.h"
#include "foundation/TextTable.h"
#include "platform/Trace.h"

#include <QtGui/QDesktopServices>

namespace {
constexpr int kDefaultHttpPort = 80;

// One opener is shared by the whole program; an empty function means the desktop's browser.
TRemoteConfigDlg::Opener& OpenerSlot() {
    static TRemoteConfigDlg::Opener opener;
    return opener;
}

}  // namespace

std::optional<QUrl> DeviceWebPageUrl(const QString& address, int httpPort) {
    const int port = httpPort == 0 ? kDefaultHttpPort : httpPort;
    if (port < 1 || port > 65535 || !IsPlainHostAddress(address)) return std::nullopt;
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    // Strict parsing leaves the host empty when the text is no valid host, which the test below
    // turns into no page.
    url.setHost(address, QUrl::StrictMode);
    url.setPort(port);
    if (!url.isValid() || url.host().isEmpty()) return std::nullopt;
    return url;
}

TRemoteConfigDlg::Opener TRemoteConfigDlg::SetOpener(Opener opener) {
    // Copied out before the slot is overwritten, so the caller can put it back later.
    Opener previous = OpenerSlot();
    OpenerSlot() = std::move(opener);
    return previous;
}

// ui-text-ids: 17151 10122 11976
bool TRemoteConfigDlg::DoModal() {
    const std::optional<QUrl> url = DeviceWebPageUrl(m_address, m_httpPort);
    if (!url) {
        // An address with a path, credentials or spaces would open some other page: nothing opens,
        // and the operator is told why.
        VTRACE("web configuration: no page for this address\n");
        MyMessageBox(GetLangText(11976), GetLangText(10122), MB_OK, m_parent).DoModal();
        return false;
    }
    const Opener& opener = OpenerSlot();
    if (opener ? opener(*url) : QDesktopServices::openUrl(*url)) return true;
    VTRACE("failed to start the browser\n");
    const QString address = url->toString();
    MyMessageBox(GetLangText(17151).arg(address), GetLangText(10122), MB_OK, m_parent).DoModal();
    return false;
}
