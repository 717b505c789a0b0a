/*
 * Fills the shortcut table from an XML file and looks commands up in it. LoadShortKeys turns each
 * child of ShortKeyElem into an entry keyed by its tag name, and Find searches those entries. A
 * file that cannot be parsed is set aside, and the reason is kept for the owner to show.
 */
#include "devices/TKeyBoard.h"

#include "foundation/XmlDoc.h"
#include "platform/AtomicFile.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <cctype>
#include <climits>

namespace {

// The leading decimal number of a text, with an optional sign; 0 when it has none.
int32_t LeadingNumber(const std::string& text) {
    // Skips blanks, takes one sign, then stops at the first non-digit: " -12x" gives -12. The
    // limit is tested after each digit, so value cannot overflow however long the text is.
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > INT_MAX) return negative ? INT_MIN : INT_MAX;
    }
    return int32_t(negative ? -value : value);
}

// Only a capital "Y" counts; any other text gives 0.
int32_t IsYes(const TXmlDoc& doc, const char* attribute) { return doc.GetAttribute(attribute) == "Y" ? 1 : 0; }

}  // namespace

TKeyBoard::~TKeyBoard() { m_enabled = 0; }

int TKeyBoard::LoadShortKeys(const std::string& path) {
    TXmlDoc doc;
    if (!doc.LoadFile(path) || !doc.IsWellFormed()) {
        // A cut or damaged file is kept for the operator; the program runs without shortcut keys.
        const QString file = QFile::decodeName(QByteArray::fromStdString(path));
        // A missing file is not set aside and leaves no reason behind.
        if (QFileInfo(file).isFile()) {
            m_unreadableReason = doc.GetResult();
            m_unreadableFlaw = doc.GetFlaw();
            m_setAsidePath = QFile::encodeName(SetAsideUnreadableFile(file, QString::fromStdString(m_unreadableReason)))
                                 .toStdString();
        }
        return 0;
    }
    if (doc.FindElement("ShortKeyElem")) {
        doc.EnterElement();
        while (doc.FindElement()) {
            SHORTKEYELEM shortcut;
            shortcut.name = doc.GetNodeName();
            shortcut.ctrl = IsYes(doc, "Ctrl");
            shortcut.shift = IsYes(doc, "Shift");
            shortcut.alt = IsYes(doc, "Alt");
            shortcut.key = LeadingNumber(doc.GetAttribute("Key"));
            m_keys.emplace(shortcut.name, shortcut);  // a repeated command keeps its first keys
        }
        doc.LeaveElement();
    }
    // The flag follows the whole table, so shortcuts from an earlier load keep it at 1.
    m_enabled = m_keys.empty() ? 0 : 1;
    return m_enabled;
}

const SHORTKEYELEM* TKeyBoard::Find(const std::string& command) const {
    auto it = m_keys.find(command);
    // The pointer refers into the table itself, so it must not outlive this object.
    return it == m_keys.end() ? nullptr : &it->second;
}
