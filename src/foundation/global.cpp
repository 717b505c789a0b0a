/*
 * Converts between plain values and their text or packed forms (Base64, dates, colours, addresses,
 * column definitions), and does a few jobs on the machine and on Qt objects. The functions are
 * independent, with results passed through return values or output parameters; the two column
 * inserters share one parser, and the Base64 pair shares one alphabet. Bad input mostly yields a
 * fallback value or an early stop, whereas XML loading throws.
 */
#include "foundation/global.h"

#include "platform/AutoStart.h"
#include "platform/CodePage.h"
#include "platform/Drives.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QTreeWidget>
#include <QtXml/QDomDocument>
#include <algorithm>
#include <array>
#include <climits>
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

namespace {

constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Value of each character: its place in the alphabet, 0 for the fill character, 255 otherwise.
constexpr std::array<uint8_t, 256> makeBase64Values() {
    std::array<uint8_t, 256> values{};
    // The 255 fill must come first: the loop below and the "=" entry then overwrite just the
    // characters that have a meaning.
    for (auto& v : values) v = 255;
    for (int i = 0; i < 64; ++i) values[static_cast<uint8_t>(kBase64Alphabet[i])] = static_cast<uint8_t>(i);
    values['='] = 0;
    return values;
}
constexpr auto kBase64Values = makeBase64Values();

}  // namespace

std::string Base64Encode(std::string_view bytes) {
    std::string out;
    // Rounds up to whole groups, which is the exact final size: 1 to 3 bytes give 4 characters, 4
    // bytes give 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        // The last group may hold only 1 or 2 bytes. Missing bytes are read as 0 so that the
        // shifts below stay the same for any group.
        const size_t n = std::min<size_t>(3, bytes.size() - i);
        uint32_t group = 0;
        for (size_t k = 0; k < 3; ++k)
            group = (group << 8) | (k < n ? static_cast<uint8_t>(bytes[i + k]) : 0u);
        // n bytes fill n + 1 characters, hence k <= n. The single byte "M" (77) gives group 77 <<
        // 16, whose top six-bit values are 19 and 16, so the result is "TQ==".
        for (size_t k = 0; k < 4; ++k)
            out += k <= n ? kBase64Alphabet[(group >> (18 - 6 * k)) & 0x3f] : '=';
    }
    return out;
}

std::string Base64Decode(std::string_view text) {
    std::string out;
    out.reserve((text.size() + 3) / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        uint8_t v[4] = {0, 0, 0, 0};
        // Holds the position after the last character that is not "=", so a short last group and a
        // filled one give the same bytes. "TQ==" reads as 19, 16, 0, 0 with 2 significant
        // characters and yields the one byte 19 * 4 + 1 = 77; "TQ" does too.
        size_t significant = 0;  // characters of this group that carry data
        for (size_t k = 0; k < 4 && i + k < text.size(); ++k) {
            v[k] = kBase64Values[static_cast<uint8_t>(text[i + k])];
            if (text[i + k] != '=') significant = k + 1;
        }
        const char decoded[3] = {static_cast<char>((v[0] << 2) | (v[1] >> 4)),
                                 static_cast<char>((v[1] << 4) | (v[2] >> 2)),
                                 static_cast<char>((v[2] << 6) | v[3])};
        // One character carries 6 bits; a byte needs 8, so n characters give n - 1 bytes.
        out.append(decoded, significant > 1 ? significant - 1 : 0);
    }
    return out;
}

// ---- Dates and times ----

int CompareSystemTime(const SYSTEMTIME& a, const SYSTEMTIME& b) {
    // Ordered from the largest unit to the smallest, so the first difference decides and later
    // fields no longer matter.
    const uint16_t left[] = {a.wYear, a.wMonth, a.wDay, a.wHour, a.wMinute, a.wSecond};
    const uint16_t right[] = {b.wYear, b.wMonth, b.wDay, b.wHour, b.wMinute, b.wSecond};
    for (int i = 0; i < 6; ++i) {
        if (left[i] != right[i]) return left[i] < right[i] ? -1 : 1;
    }
    return 0;
}

int32_t GetSecondsBetween(const SYSTEMTIME& a, const SYSTEMTIME& b) {
    // The result is narrowed to 32 bits, which covers a distance of about 68 years in either
    // direction.
    return static_cast<int32_t>(LocalTimeToSeconds(a) - LocalTimeToSeconds(b));
}

int MakeTimeFromPacked(int64_t& out, int date, int time) {
    SYSTEMTIME t;
    // The fields are cut out by decimal position: 20240131 and 93005 give 2024, 1, 31 and 9, 30,
    // 5. A time before ten o'clock thus needs no leading zero. The parts are not range-checked
    // here.
    t.wYear = static_cast<uint16_t>(date / 10000);
    t.wMonth = static_cast<uint16_t>(date % 10000 / 100);
    t.wDay = static_cast<uint16_t>(date % 100);
    t.wHour = static_cast<uint16_t>(time / 10000);
    t.wMinute = static_cast<uint16_t>(time % 10000 / 100);
    t.wSecond = static_cast<uint16_t>(time % 100);
    out = LocalTimeToSeconds(t);
    return 1;
}

// The day takes the low 5 bits and the month the 4 above them, so packed dates sort by time as
// long as both stay in range. 2024-01-31 gives 1036351, which is not the yyyymmdd form that
// MakeTimeFromPacked reads.
int PackDate(int year, int month, int day) { return (year * 16 + month) * 32 + day; }

// Seconds since midnight: 9:30:05 gives 34205, unlike the hhmmss form that MakeTimeFromPacked
// reads.
int PackTime(int hour, int minute, int second) { return (hour * 60 + minute) * 60 + second; }

// ---- Names and addresses ----

bool HasForbiddenChar(const QString& name) {
    static const QString forbidden = QStringLiteral("/\\:*?<>|`~!{}@#$%^&()+=;'");
    return std::any_of(name.begin(), name.end(), [](QChar c) { return forbidden.contains(c); });
}

bool IsAlphaNumeric(const QString& name) {
    const std::string bytes = WideToAnsi(name);
    return std::all_of(bytes.begin(), bytes.end(), [](char c) {
        // Explicit ranges keep the answer independent of the current locale.
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    });
}

namespace {
// The value of the leading decimal digits, as atoi reads them; saturates instead of overflowing.
long leadingNumber(const QString& text) {
    const std::string bytes = WideToAnsi(text);
    size_t i = 0;
    while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t')) ++i;
    bool negative = false;
    if (i < bytes.size() && (bytes[i] == '+' || bytes[i] == '-')) negative = bytes[i++] == '-';
    long value = 0;
    // Clamping at each step keeps the next multiplication by 10 inside a 64-bit long, however many
    // digits follow, and the clamped value is still far above any limit tested here.
    for (; i < bytes.size() && bytes[i] >= '0' && bytes[i] <= '9'; ++i)
        value = std::min(value * 10 + (bytes[i] - '0'), 1L << 40);
    return negative ? -value : value;
}
}  // namespace

int CheckIPv4Address(const QString& text) {
    // Must be tested first, because this text would pass the checks below.
    if (text == QLatin1String("255.255.255.255")) return -1;
    if (text.count('.') != 3) return -2;
    // Reached only with exactly three dots: "1.2.3." gives -3, while "1.2." has already given -2.
    if (text.endsWith('.')) return -3;
    for (const QString& part : text.split('.')) {
        if (leadingNumber(part) > 255) return -2;
    }
    return 0;
}

// ---- Colours ----

QString ColorToText(COLORREF color) {
    return QString::asprintf("#%02x%02x%02x", GetRValue(color), GetGValue(color), GetBValue(color));
}

COLORREF TextToColor(const QString& text) {
    const QString digits = text.startsWith('#') ? text.mid(1) : text;
    // At most six digits remain after this, so the value fits in 24 bits.
    if (digits.size() >= 7) return 0;
    // Pairs "rr", "gg", "bb" in reverse order make the value with red in the low byte.
    QString reversed;
    // "ff8000" becomes "0080ff", which reads as 0x0080ff with red 0xff in the low byte, the order
    // ColorToText takes apart.
    for (int i = 0; i < digits.size(); i += 2) reversed.prepend(digits.mid(i, 2));
    COLORREF value = 0;
    for (QChar c : reversed) {
        const int digit = QStringLiteral("0123456789abcdef").indexOf(c.toLower());
        // Stops at the first character that is no hexadecimal digit and keeps the value read so
        // far.
        if (digit < 0) break;
        value = value * 16 + static_cast<COLORREF>(digit);
    }
    return value;
}

// ---- Small text helpers ----

std::vector<int> DigitsToArray(const QString& text) {
    std::vector<int> digits;
    digits.reserve(text.size());
    for (QChar c : text) digits.push_back(c.unicode() - '0');
    return digits;
}

void SplitByComma(QStringList& out, const QString& text) { out += text.split(','); }

// ---- List columns ----

namespace {
// The decimal digits of text from index at, after any spaces; INT_MAX when they do not fit.
int ListColumnWidth(const QString& text, qsizetype at) {
    while (at < text.size() && text[at] == QLatin1Char(' ')) ++at;
    int width = 0;
    for (; at < text.size() && text[at] >= QLatin1Char('0') && text[at] <= QLatin1Char('9'); ++at) {
        const int digit = text[at].unicode() - '0';
        // Tests before multiplying, since signed overflow is undefined. At 214748364 a digit 7
        // still fits and gives INT_MAX exactly; a digit 8 does not.
        if (width > (INT_MAX - digit) / 10) return INT_MAX;
        width = width * 10 + digit;
    }
    return width;
}
}  // namespace

std::vector<ListColumn> ParseListColumns(const QString& definitions) {
    // "Name,120;Type, 80;" gives Name with 120 and Type with 80; the empty part after the last ";"
    // then ends the loop.
    std::vector<ListColumn> columns;
    for (const QString& part : definitions.split(QLatin1Char(';'))) {
        const qsizetype comma = part.indexOf(QLatin1Char(','));
        if (comma < 0) break;
        columns.push_back({part.left(comma), ListColumnWidth(part, comma + 1)});
    }
    return columns;
}

int InsertListColumns(QTreeWidget* list, const QString& definitions) {
    if (!list) return 0;
    const auto columns = ParseListColumns(definitions);
    // Grows the column count but never shrinks it, so columns beyond the defined ones survive. It
    // has to precede the loop, which sets headings and widths by column number.
    list->setColumnCount(std::max(list->columnCount(), static_cast<int>(columns.size())));
    QTreeWidgetItem* header = list->headerItem();
    for (int i = 0; i < static_cast<int>(columns.size()); ++i) {
        header->setText(i, columns[i].heading);
        header->setTextAlignment(i, Qt::AlignLeft | Qt::AlignVCenter);
        list->setColumnWidth(i, columns[i].width);
    }
    return 1;
}

int InsertListColumns(QTableWidget* list, const QString& definitions) {
    if (!list) return 0;
    const auto columns = ParseListColumns(definitions);
    for (int i = 0; i < static_cast<int>(columns.size()); ++i) {
        // Unlike the tree version, this pushes existing columns to the right instead of renaming
        // them.
        list->insertColumn(i);
        auto* item = new QTableWidgetItem(columns[i].heading);
        item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        // The table takes ownership of the header item, so it is not deleted here.
        list->setHorizontalHeaderItem(i, item);
        list->setColumnWidth(i, columns[i].width);
    }
    return 1;
}

// ---- The machine ----

void GetLocalIPv4Addresses(std::vector<std::string>& out) {
    ifaddrs* interfaces = nullptr;
    if (getifaddrs(&interfaces) != 0) return;
    for (const ifaddrs* i = interfaces; i; i = i->ifa_next) {
        // An interface can be listed without an address, so the pointer is tested before its
        // family is read.
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET) continue;
        if (!(i->ifa_flags & IFF_UP) || (i->ifa_flags & IFF_LOOPBACK)) continue;
        char text[INET_ADDRSTRLEN] = {};
        const auto* address = reinterpret_cast<const sockaddr_in*>(i->ifa_addr);
        if (inet_ntop(AF_INET, &address->sin_addr, text, sizeof text)) out.emplace_back(text);
    }
    freeifaddrs(interfaces);
}

namespace {
QString runningProgramPath() {
    // On Linux this link names the executable of the running process; Qt's own answer serves when
    // the link gives nothing.
    const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    return exe.isEmpty() ? QCoreApplication::applicationFilePath() : exe;
}
}  // namespace

bool AddAutoRun() { return WriteAutoStartEntry(runningProgramPath()); }

int RemoveAutoRun() { return RemoveAutoStartEntry() ? 1 : 0; }

// ---- XML DOM and images ----

int LoadXmlDom(QDomDocument& document, const std::string& text, int fromFile) {
    // Both sources hand raw bytes to the parser, so it can pick the encoding from the byte-order
    // mark or the XML declaration.
    QByteArray bytes;
    if (fromFile) {
        QFile file(ToNativePath(AnsiToWide(text)));
        if (!file.open(QIODevice::ReadOnly)) throw XmlDomError(0, "cannot open " + text);
        bytes = file.readAll();
    } else {
        bytes = QByteArray(text.data(), static_cast<qsizetype>(text.size()));
    }
    QString message;
    int line = 0;
    int column = 0;
    if (!document.setContent(bytes, false, &message, &line, &column))
        throw XmlDomError(0, QStringLiteral("XML error at %1:%2: %3").arg(line).arg(column).arg(message).toStdString());
    return 1;
}

void DrawImageInRect(QPainter* painter, const QRect& rect, bool stretch, const QImage* image) {
    if (!painter || !image || image->isNull()) return;
    if (stretch) {
        painter->save();
        // The hint is set between save and restore so that it does not leak into the caller's
        // later drawing.
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->drawImage(rect, *image);
        painter->restore();
        return;
    }
    // At least 1, because a null image was turned away above; otherwise the loop would not
    // advance. A rectangle 100 wide and an image 40 wide give copies at offsets 0, 40 and 80.
    const int step = image->width();
    for (int x = rect.left(); x - rect.left() < rect.width(); x += step)
        painter->drawImage(QRect(x, rect.top(), step, rect.height()), *image);
}
