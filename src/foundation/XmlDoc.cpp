/*
 * Parses an XML text into a flat table of elements that refer to the text by offset, and edits
 * text and table together. ParseDocument rebuilds the table through ParseElements, which asks
 * ScanNode for one node after another. Elements link to each other by index; index 0 is the
 * document and also means "none". FindElement, EnterElement and LeaveElement move a cursor of
 * parent, current and child, and AddElement inserts at it. Values are cut out of the text and
 * unescaped on demand. Edits go through ReplaceText, which shifts the stored offsets, so no new
 * parse is needed.
 */
#include "foundation/XmlDoc.h"

#include "platform/AtomicFile.h"

#include <QtCore/QFile>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cctype>
#include <cstring>
#include <unordered_map>

namespace {

// ParseElements acts on tags and errors, and on text beside the root; the other kinds are stepped
// over. End is no node but the end of the text, and Error covers both malformed and unterminated
// markup.
enum class NodeKind { End, StartTag, EndTag, ProcessingInstruction, Comment, CData, Doctype, Whitespace, Text, Error };

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The last test takes in the lower-case letters and the bytes of multi-byte UTF-8 characters.
// Without the cast those bytes would be negative where char is signed, and would fail it.
bool IsNameStart(char c) {
    return (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || static_cast<unsigned char>(c) >= 0x61;
}

// strchr also finds the zero that ends the set, so without the first test a zero byte in the text
// would match every set.
bool IsOneOf(char c, const char* set) { return c != '\0' && std::strchr(set, c) != nullptr; }

// Returns size, not -1, when there is no ">" left. The range test keeps a start at or past the end
// from giving memchr a wrong length.
int32_t nextGt(const char* t, int32_t from, int32_t size) {
    const void* gt = from < size ? std::memchr(t + from, '>', size - from) : nullptr;
    return gt ? static_cast<int32_t>(static_cast<const char*>(gt) - t) : size;
}

// A UTF-8 byte-order mark at the start of the text, with nothing but white space after it.
bool IsByteOrderMark(std::string_view text, int32_t start, int32_t length) {
    if (start != 0 || text.substr(0, 3) != "\xEF\xBB\xBF") return false;
    // The scanner delivers the mark as one text node together with the blanks up to the first tag,
    // so white space after the three bytes has to pass too.
    for (int32_t i = 3; i < length; ++i)
        if (!IsSpace(text[static_cast<size_t>(i)])) return false;
    return true;
}

// The format must take a string and then an integer. The name is copied because a string view has
// no terminating zero, and cut to 40 characters so that a long one does not push the offset out of
// the buffer.
std::string Format(const char* fmt, std::string_view a, int b) {
    char buf[96];
    std::snprintf(buf, sizeof buf, fmt, std::string(a.substr(0, 40)).c_str(), b);
    return buf;
}

// A name as written in the text matches the requested one when the request begins with it and
// ends there or goes on with a character that cannot be part of a name.
bool NameMatches(std::string_view written, const char* requested) {
    if (written.empty()) return false;
    const size_t requestedLength = std::strlen(requested);
    // A written "Item" fits the requests "Item" and "Item=1", but not "Items" or "It". Refusing a
    // request shorter than the written name also keeps memcmp inside the requested string.
    if (requestedLength < written.size()) return false;
    if (std::memcmp(requested, written.data(), written.size()) != 0) return false;
    const char next = requested[written.size()];
    return next == '\0' || IsOneOf(next, " =/[]");
}

// Each further byte carries six bits: U+4E2D becomes 0xE4, 0xB8, 0xAD. The value is not checked
// here; NumericReference lets through scalar values only.
void AppendUtf8(std::string& out, uint32_t value) {
    if (value < 0x80) {
        out += static_cast<char>(value);
    } else if (value < 0x800) {
        out += static_cast<char>(0xC0 | (value >> 6));
        out += static_cast<char>(0x80 | (value & 0x3F));
    } else if (value < 0x10000) {
        out += static_cast<char>(0xE0 | (value >> 12));
        out += static_cast<char>(0x80 | ((value >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (value & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (value >> 18));
        out += static_cast<char>(0x80 | ((value >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((value >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (value & 0x3F));
    }
}

int DigitValue(char c, bool hex) {
    if (c >= '0' && c <= '9') return c - '0';
    if (hex && c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (hex && c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "&#65;" or "&#x4E2D;" at text[at]: the code point and the length of the reference, or 0.
// A value that is no Unicode scalar value (0, a surrogate, above U+10FFFF) is no reference.
size_t NumericReference(std::string_view text, size_t at, uint32_t& value) {
    // In "&#65;" the digits start at 2, the value grows from 6 to 6 * 10 + 5 = 65, and the ";" at
    // 4 makes the returned length 5.
    size_t digits = at + 2;
    if (digits > text.size() || text[at + 1] != '#') return 0;
    const bool hex = digits < text.size() && text[digits] == 'x';
    if (hex) ++digits;
    value = 0;
    // The ";" must come within eight characters, so at most seven digits count. Even eight
    // hexadecimal digits fit in 32 bits, so the value cannot overflow before the loop gives up.
    for (size_t k = digits; k < text.size() && k < digits + 8; ++k) {
        if (text[k] == ';') {
            const bool scalar = value != 0 && value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF);
            return (k > digits && scalar) ? k + 1 - at : 0;
        }
        const int d = DigitValue(text[k], hex);
        if (d < 0) return 0;
        value = value * (hex ? 16 : 10) + static_cast<uint32_t>(d);
    }
    return 0;
}

// "&name;" or "&#...;" that escaping may keep as it stands.
bool StartsWellFormedReference(std::string_view text, size_t at) {
    // Judges the shape alone, not whether the entity is known: "&foo;" passes, while "&;" and "&
    // b;" do not.
    size_t k = at + 1;
    if (k >= text.size()) return false;
    const char first = text[k];
    if (!(std::isalpha(static_cast<unsigned char>(first)) || first == '#' || first == '_' || first == ':')) return false;
    for (++k; k < text.size(); ++k) {
        const char c = text[k];
        if (c == ';') return true;
        if (!(std::isalnum(static_cast<unsigned char>(c)) || IsOneOf(c, "_:-."))) return false;
    }
    return false;
}

// One attribute of a start tag as written: name, value, and the range an edit of the value replaces.
struct AttributeToken {
    // Both views point into the document text, so they end with the next edit; whatever is needed
    // afterwards must be copied first.
    std::string_view name;
    std::string_view value;
    int32_t replaceStart = 0;  // quoted value with its quotes, unquoted value, or the bare name
    int32_t replaceEnd = 0;
    bool hasValue = false;
};

// Reads the next attribute of a start tag between pos and the tag's final ">" at tagEnd.
bool NextAttribute(const std::string& t, int32_t& pos, int32_t tagEnd, AttributeToken& token) {
    // A stray ">" can stand inside the tag where quotes did not pair up; it ends no name.
    while (pos < tagEnd && (IsSpace(t[pos]) || IsOneOf(t[pos], "/?=>"))) ++pos;
    if (pos >= tagEnd) return false;
    const int32_t nameStart = pos;
    while (pos < tagEnd && !IsOneOf(t[pos], "= \t\n\r>/?")) ++pos;
    // Cleared on each call, so nothing of the previous attribute remains. The token stays
    // untouched when no attribute is left.
    token = AttributeToken{};
    token.name = std::string_view(t).substr(nameStart, pos - nameStart);
    // The look-ahead has its own index, so a name without "=" leaves pos right at its end and the
    // blanks behind it stay outside the replaced range.
    int32_t p = pos;
    while (p < tagEnd && IsSpace(t[p])) ++p;
    if (p >= tagEnd || t[p] != '=') {
        token.value = token.name;  // written without "=": the name is its own value
        token.replaceStart = nameStart;
        token.replaceEnd = pos;
        return true;
    }
    ++p;
    while (p < tagEnd && IsSpace(t[p])) ++p;
    token.hasValue = true;
    if (p < tagEnd && (t[p] == '"' || t[p] == '\'')) {
        const char quote = t[p];
        int32_t close = p + 1;
        while (close < tagEnd && t[close] != quote) ++close;
        token.value = std::string_view(t).substr(p + 1, close - p - 1);
        token.replaceStart = p;
        // A quote that is not closed lets the value run to the end of the tag, and there is then
        // no closing quote to include.
        token.replaceEnd = close < tagEnd ? close + 1 : tagEnd;
    } else {
        // An unquoted value ends at a blank and nowhere else before the tag's end, so in "<a
        // x=y/>" it is "y/". IsEmptyStartTag follows the same rule, and the two must agree.
        int32_t end = p;
        while (end < tagEnd && !IsSpace(t[end])) ++end;
        token.value = std::string_view(t).substr(p, end - p);
        token.replaceStart = p;
        token.replaceEnd = end;
    }
    pos = token.replaceEnd;
    return true;
}

}  // namespace

// One piece of the text as ScanNode measured it. The name is a view into the document text, so a
// node must not be used after an edit.
struct TXmlDoc::Node {
    NodeKind kind = NodeKind::End;
    int32_t start = 0;
    int32_t length = 0;
    std::string_view name;  // start and end tags
    bool empty = false;     // "<name/>"
    bool unterminated = false;  // the text ends inside it
    // Set for the Error kind; start and length then give the stretch the parser skips.
    std::string error;
};

// Parsing at once creates entry 0 of the table, which FindElement and the other cursor methods
// index without asking whether it exists.
TXmlDoc::TXmlDoc() { SetDocText(); }

// ---------------------------------------------------------------------------------------------
// Loading, saving, parsing

bool TXmlDoc::LoadFile(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        m_result = std::strerror(errno);
        m_flaw = Flaw::NotRead;
        return false;
    }
    // The bytes go into a local string first, so a failed read leaves the document already loaded
    // in place; the message and the flaw still change.
    std::string bytes;
    bool ok = std::fseek(file, 0, SEEK_END) == 0;
    const long size = ok ? std::ftell(file) : -1;
    // Positions are 32-bit offsets; a larger file cannot be indexed.
    ok = size >= 0 && size < INT32_MAX && std::fseek(file, 0, SEEK_SET) == 0;
    if (ok) {
        bytes.resize(static_cast<size_t>(size));
        ok = std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
    }
    // Saved before fclose, which may change errno. A short read can leave it at zero, and then EIO
    // supplies the message.
    const int error = errno;
    std::fclose(file);
    if (!ok) {
        m_result = size >= INT32_MAX ? "File too large" : std::strerror(error ? error : EIO);
        m_flaw = Flaw::NotRead;
        return false;
    }
    m_text = std::move(bytes);
    // Set before parsing, because ParseDocument appends its error to it: "120 bytes, No root
    // element".
    m_result = std::to_string(m_text.size()) + " bytes";
    return ParseDocument();
}

bool TXmlDoc::SaveFile(const std::string& path) {
    // Written beside and renamed over: a crash or a full disk never leaves a cut document.
    QString error;
    if (!WriteFileAtomically(QFile::decodeName(QByteArray::fromStdString(path)), QByteArray::fromStdString(m_text),
                             &error)) {
        m_result = error.toStdString();
        return false;
    }
    m_result = std::to_string(m_text.size()) + " bytes";
    return true;
}

bool TXmlDoc::SetDocText(const std::string& text) {
    // Positions are 32-bit offsets, so a text too long for them is replaced by an empty one and
    // ends as "Empty document".
    m_text = text.size() < INT32_MAX ? text : std::string();
    m_result.clear();
    return ParseDocument();
}

// Needs an unflagged document entry and exactly one element at the top level. The flag is set
// while parsing and edits do not clear it, so a repaired text counts as well-formed once it is
// parsed again.
bool TXmlDoc::IsWellFormed() const {
    if (m_elements.size() < 2) return false;
    const Element& document = m_elements[0];
    if (document.flags & FLAG_ILL_FORMED) return false;
    return document.firstChild != 0 && m_elements[document.firstChild].next == 0;
}

bool TXmlDoc::ParseDocument() {
    // The cursor is reset together with the table, since its indexes would otherwise point at
    // entries of the old one.
    m_parent = m_current = m_child = 0;
    m_elements.clear();
    // A guess of one element per 64 bytes plus 8, which gives 18 for 640 bytes. It merely reserves
    // room; a denser text still grows the table.
    GrowElementTable(static_cast<int32_t>(m_text.size() / 64 + 8));
    // Entry 0 is the document itself. As no element can have that index, 0 is free to mean "none"
    // in every link.
    m_elements.emplace_back();
    m_error.clear();
    bool cutOff = true;  // an empty file is what a write cut off before its first byte leaves
    if (m_text.empty()) {
        m_error = "Empty document";
    } else {
        cutOff = ParseElements();
        m_elements[0].length = static_cast<int32_t>(m_text.size());
        // A missing or a second root replaces the error noted during the scan, since it describes
        // the document as a whole.
        const int32_t root = m_elements[0].firstChild;
        if (!root)
            m_error = "No root element";
        else if (m_elements[root].next)
            m_error = "Root element has sibling";
    }
    if (!m_error.empty()) {
        if (!m_result.empty()) m_result += ", ";
        m_result += m_error;
    }
    const bool wellFormed = IsWellFormed();
    // The cut-off answer matters just for a text that is not well-formed: it tells one that stops
    // too early from one that is wrong somewhere on the way.
    m_flaw = wellFormed ? Flaw::None : cutOff ? Flaw::CutOff : Flaw::Damaged;
    return wellFormed;
}

void TXmlDoc::GrowElementTable(int32_t wanted) {
    if (wanted > 0 && static_cast<size_t>(wanted) > m_elements.capacity()) m_elements.reserve(wanted);
}

// May move the whole table, so references to elements must be taken after this call, as both
// callers do.
int32_t TXmlDoc::NewElement() {
    m_elements.emplace_back();
    return static_cast<int32_t>(m_elements.size() - 1);
}

// Siblings form a chain in which the last one's next is 0 while the first one's prev points to the
// last. With children A, B and C, A.prev is C, so appending needs no walk; a single child points
// to itself.
void TXmlDoc::LinkAsLastChild(int32_t parent, int32_t index) {
    Element& p = m_elements[parent];
    Element& e = m_elements[index];
    e.parent = parent;
    e.next = 0;
    if (!p.firstChild) {
        p.firstChild = index;
        e.prev = index;
        return;
    }
    Element& first = m_elements[p.firstChild];
    const int32_t last = first.prev;
    m_elements[last].next = index;
    e.prev = last;
    first.prev = index;
}

// The element put in behind the last sibling becomes the last one, so the first sibling's prev
// must move to it. Otherwise LinkAsLastChild would later append in the wrong place.
void TXmlDoc::LinkAfter(int32_t previous, int32_t index) {
    Element& before = m_elements[previous];
    Element& e = m_elements[index];
    e.parent = before.parent;
    e.prev = previous;
    e.next = before.next;
    if (before.next)
        m_elements[before.next].prev = index;
    else
        m_elements[m_elements[e.parent].firstChild].prev = index;
    before.next = index;
}

bool TXmlDoc::IsEmptyStartTag(int32_t start, int32_t length) const {
    if (length < 3) return false;
    const int32_t close = start + length - 1;
    if (m_text[close - 1] != '/') return false;
    const int32_t nameEnd = start + 1 + static_cast<int32_t>(StartTagName(start).size());
    // "<a/>", "<a />", "<a x='1'/>" are empty; in "<a x=y/>" the slash ends the unquoted value.
    return close - 1 == nameEnd || IsOneOf(m_text[close - 2], " \t\n\r\"'");
}

// Classifies and measures what stands at offset without changing the document. Except for End, the
// length is at least 1, and the loop in ParseElements relies on this to move forward.
TXmlDoc::Node TXmlDoc::ScanNode(int32_t offset) const {
    const int32_t size = static_cast<int32_t>(m_text.size());
    const char* t = m_text.data();
    Node node;
    node.start = offset;
    auto finish = [&](NodeKind kind, int32_t end) {
        node.kind = kind;
        node.length = end - offset;
        return node;
    };
    auto nextLt = [&](int32_t from) {
        const void* lt = from < size ? std::memchr(t + from, '<', size - from) : nullptr;
        return lt ? static_cast<int32_t>(static_cast<const char*>(lt) - t) : size;
    };
    // Skips to the next "<" instead of giving up, so the markup behind a bad tag is still read.
    auto incorrect = [&](const char* what) {
        node.error = Format("Incorrect %s at offset %d", what, offset);
        return finish(NodeKind::Error, nextLt(offset + 1));
    };
    // Takes in the rest of the text, so nothing is scanned after it. The mark lets ParseElements
    // ask whether the text was cut off.
    auto unterminated = [&](const char* what) {
        node.error = Format("%s at offset %d unterminated", what, offset);
        node.unterminated = true;
        return finish(NodeKind::Error, size);
    };
    // Finds the ">" that completes a marker such as "-->", searching from `from`.
    auto markerEnd = [&](int32_t from, const char* marker) -> int32_t {
        // The search starts a marker's length into the content, so the opening cannot lend
        // characters to the end: in "<!-->" the ">" at 4 lies before the first place tried, 6.
        const int32_t before = static_cast<int32_t>(std::strlen(marker)) - 1;
        for (int32_t i = nextGt(t, from + before, size); i < size; i = nextGt(t, i + 1, size))
            if (std::memcmp(t + i - before, marker, before) == 0) return i + 1;
        return -1;
    };
    // Finds the ">" that ends a tag or declaration, skipping quoted values (and, for a DOCTYPE,
    // its internal subset in brackets).
    auto tagEnd = [&](int32_t from, bool subset) -> int32_t {
        // A ">" inside quotes ends nothing, so the tag <a x="1>2"> runs to its last character. In
        // a subset the depth does the same for the declarations between the brackets.
        char quote = 0;
        int depth = 0;
        for (int32_t i = from; i < size; ++i) {
            const char c = t[i];
            if (quote) {
                if (c == quote) quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (subset && c == '[') {
                ++depth;
            } else if (subset && c == ']') {
                if (depth > 0) --depth;
            } else if (c == '>' && depth == 0) {
                return i + 1;
            }
        }
        return -1;
    };

    if (offset >= size) return finish(NodeKind::End, offset);
    if (t[offset] != '<') {
        int32_t i = offset;
        while (i < size && IsSpace(t[i])) ++i;
        // Blanks up to the next tag or the end form a node of their own, but blanks in front of
        // other characters belong to the text that follows. GetTextAt therefore drops the first
        // and keeps the second.
        if (i == size || t[i] == '<') return finish(NodeKind::Whitespace, i);
        return finish(NodeKind::Text, nextLt(i));
    }
    if (offset + 1 >= size) return unterminated("tag");
    const char c1 = t[offset + 1];
    if (IsNameStart(c1)) {
        node.name = StartTagName(offset);
        // The search for the end starts behind the name, so a quote within the name does not open
        // a quoted value.
        const int32_t nameEnd = offset + 1 + static_cast<int32_t>(node.name.size());
        const int32_t end = tagEnd(nameEnd, false);
        if (end < 0) return unterminated("Element tag");
        node.empty = IsEmptyStartTag(offset, end - offset);
        return finish(NodeKind::StartTag, end);
    }
    if (c1 == '/') {
        int32_t nameEnd = offset + 2;
        while (nameEnd < size && !IsSpace(t[nameEnd]) && t[nameEnd] != '>') ++nameEnd;
        node.name = std::string_view(m_text).substr(offset + 2, nameEnd - offset - 2);
        // Whatever stands between the name and ">" is ignored, so "</a >" closes "a".
        const int32_t gt = nextGt(t, nameEnd, size);
        if (gt >= size) return unterminated("Element end tag");
        return finish(NodeKind::EndTag, gt + 1);
    }
    if (c1 == '?') {
        const int32_t end = markerEnd(offset + 2, "?>");
        return end < 0 ? unterminated("Processing instruction") : finish(NodeKind::ProcessingInstruction, end);
    }
    if (c1 != '!') return incorrect("tag name character");
    // Reading zero past the end lets the tests below do without a bounds check of their own.
    const char c2 = offset + 2 < size ? t[offset + 2] : '\0';
    const char c3 = offset + 3 < size ? t[offset + 3] : '\0';
    if (c2 == '-') {
        if (c3 != '-') return incorrect("comment tag");
        const int32_t end = markerEnd(offset + 4, "-->");
        return end < 0 ? unterminated("Comment") : finish(NodeKind::Comment, end);
    }
    if (c2 == '[') {
        if (c3 != 'C') return incorrect("tag");
        const int32_t end = markerEnd(offset + 4, "]]>");
        return end < 0 ? unterminated("CDATA Section") : finish(NodeKind::CData, end);
    }
    // Declarations are told by their first letter, and just those starting with "D" may carry a
    // subset in brackets.
    if (c2 == 'D' || c2 == 'E' || c2 == 'A' || c2 == 'N') {
        const int32_t end = tagEnd(offset + 2, c2 == 'D');
        return end < 0 ? unterminated("Doctype") : finish(NodeKind::Doctype, end);
    }
    return incorrect("! tag");
}

// Builds the element table in one pass and returns whether the text looks cut off. The open
// elements are kept in a list of their own rather than in recursive calls, so deep nesting does
// not use up the call stack. Errors do not stop the pass: they are recorded and the tree is put in
// order around them.
bool TXmlDoc::ParseElements() {
    struct Open {
        std::string_view name;
        int32_t index;
    };
    std::vector<Open> open;
    open.reserve(6);
    // Depths of the open elements by name, so an end tag finds its start tag without walking the
    // whole stack (hostile files nest deeply).
    std::unordered_map<std::string_view, std::vector<int32_t>> depthsByName;
    int32_t parent = 0;

    // Keeps the first message and flags both the document and the element being filled. It has to
    // run while parent still names that element, so before anything is closed.
    auto recordError = [&](const std::string& error) {
        if (m_error.empty()) m_error = error;
        m_elements[0].flags |= FLAG_ILL_FORMED;
        m_elements[parent].flags |= FLAG_BAD_CONTENT;
    };
    // The innermost open element is also the last depth entered under its name, so both lists lose
    // their last item together.
    auto pop = [&] {
        depthsByName[open.back().name].pop_back();
        open.pop_back();
    };
    // Closes the open elements from `depth` up as not ended: each keeps only its start tag and its
    // children follow it as siblings. Going outermost first moves each child once.
    auto closeNotEnded = [&](size_t depth) {
        // In "<a><b><c/></a>" the element b is closed this way: its length shrinks to the 3
        // characters of "<b>", c gets a as its parent, and a ends up with the children b and c.
        const int32_t target = m_elements[open[depth].index].parent;
        bool badContent = false;
        for (size_t d = depth; d < open.size(); ++d) {
            Element& e = m_elements[open[d].index];
            e.flags |= FLAG_NO_END_TAG;
            // The content passes to the target, so the mark for bad content has to move there with
            // it.
            badContent |= (e.flags & FLAG_BAD_CONTENT) != 0;
            e.flags &= ~FLAG_BAD_CONTENT;
            e.length = e.startTagLength;
            const int32_t first = e.firstChild;
            if (!first) continue;
            // Read before the links change, because the first child's prev is about to point to e
            // instead. The next open element was e's last child, so after the move it is the
            // target's last child and the next round finds what it expects.
            const int32_t last = m_elements[first].prev;
            for (int32_t c = first; c; c = m_elements[c].next) m_elements[c].parent = target;
            // e is the last child of target, so its children become the last ones.
            e.next = first;
            m_elements[first].prev = open[d].index;
            m_elements[m_elements[target].firstChild].prev = last;
            e.firstChild = 0;
        }
        if (badContent) m_elements[target].flags |= FLAG_BAD_CONTENT;
        while (open.size() > depth) pop();
        parent = target;
    };

    // Text beside the root element other than a byte-order mark at the start: no cut-off document.
    bool strayText = false;
    // Asked where the text ends: it stopped inside the one root element, or before any, and
    // nothing else was wrong up to there.
    auto stopsInsideTheRoot = [&] {
        // The first top-level element being its own prev means that there is just one. So "<a><b>"
        // counts as cut off, while "<a/><b>" does not.
        if (!m_error.empty() || strayText) return false;
        const int32_t first = m_elements[0].firstChild;
        return !first || (m_elements[first].prev == first && !open.empty());
    };
    bool cutOff = false;

    for (int32_t offset = 0;;) {
        const Node node = ScanNode(offset);
        if (node.kind == NodeKind::End) break;
        offset = node.start + node.length;
        if (node.kind == NodeKind::Text && parent == 0 && !IsByteOrderMark(m_text, node.start, node.length))
            strayText = true;
        if (node.kind == NodeKind::Error) {
            // Asked before the error is recorded, because a recorded error turns the answer into
            // false.
            if (node.unterminated) cutOff = stopsInsideTheRoot();
            recordError(node.error);
        } else if (node.kind == NodeKind::StartTag) {
            const int32_t index = NewElement();
            Element& e = m_elements[index];
            e.start = node.start;
            e.startTagLength = node.length;
            LinkAsLastChild(parent, index);
            if (node.empty) {
                e.length = node.length;
                // An element such as "<a/>" is complete at once and does not become the parent.
                // Its end tag length stays 0, which later tells the readers and editors that it
                // has no content.
                e.flags |= FLAG_NO_END_TAG;
            } else {
                depthsByName[node.name].push_back(static_cast<int32_t>(open.size()));
                open.push_back({node.name, index});
                parent = index;
            }
        } else if (node.kind == NodeKind::EndTag) {
            // The deepest open element of this name is the one that ends. Without one, the end tag
            // is noted as an error and skipped, and the tree stays as it was.
            const auto found = depthsByName.find(node.name);
            if (found == depthsByName.end() || found->second.empty()) {
                recordError(Format("No start tag for end tag '%s' at offset %d", node.name, node.start));
                continue;
            }
            const size_t depth = static_cast<size_t>(found->second.back());
            // For "<a><b></a>" the depth found is 0 while two elements are open, so b is closed as
            // not ended. After that, a is the innermost one, which the pop below depends on.
            if (depth + 1 < open.size()) {
                const Element& inner = m_elements[open.back().index];
                char buf[200];
                std::snprintf(buf, sizeof buf, "End tag '%s' at offset %d does not match start tag '%s' at offset %d",
                              std::string(node.name.substr(0, 40)).c_str(), node.start + 1,
                              std::string(open.back().name.substr(0, 40)).c_str(), inner.start);
                recordError(buf);
                closeNotEnded(depth + 1);
            }
            Element& e = m_elements[open[depth].index];
            // The offset already stands behind the end tag, so the length covers both tags and
            // everything between them.
            e.length = offset - e.start;
            e.endTagLength = node.length;
            parent = e.parent;
            pop();
        }
    }
    // This too has to be asked before the error below is recorded and the open elements are
    // closed.
    cutOff = cutOff || stopsInsideTheRoot();
    if (!open.empty()) {
        const Open& inner = open.back();
        recordError(Format("Element '%s' at offset %d not ended", inner.name, m_elements[inner.index].start));
        closeNotEnded(0);
    }
    return cutOff;
}

// ---------------------------------------------------------------------------------------------
// Navigation and reading

std::string_view TXmlDoc::StartTagName(int32_t offset) const {
    // The offset is that of the "<". The name runs to a blank, "/" or ">", and it is this longer
    // form that pairs start and end tags.
    const int32_t size = static_cast<int32_t>(m_text.size());
    int32_t end = offset + 1;
    while (end < size && !IsOneOf(m_text[end], " \t\n\r/>")) ++end;
    return std::string_view(m_text).substr(offset + 1, end - offset - 1);
}

// The name that searches compare. It stops at more characters than StartTagName: in "<a=b>" this
// gives "a" and the other "a=b".
std::string_view TXmlDoc::NameAt(int32_t offset) const {
    const int32_t size = static_cast<int32_t>(m_text.size());
    int32_t end = offset + 1;
    while (end < size && !IsSpace(m_text[end]) && !IsOneOf(m_text[end], "<>=\\/?!")) ++end;
    return std::string_view(m_text).substr(offset + 1, end - offset - 1);
}

// Searches forward from behind the current element, or from the parent's first child when there is
// none, so repeated calls visit each match once. A null or empty name matches any element. When
// nothing is found the cursor stays where it was.
bool TXmlDoc::FindElement(const char* name) {
    int32_t i = m_current ? m_elements[m_current].next : m_elements[m_parent].firstChild;
    for (; i; i = m_elements[i].next) {
        if (!name || !*name || NameMatches(NameAt(m_elements[i].start), name)) {
            m_current = i;
            m_parent = m_elements[i].parent;
            m_child = 0;
            return true;
        }
    }
    return false;
}

// Goes one level down. The remembered child becomes the current one; if there is none, the next
// FindElement begins at the first child. Fails without a current element.
bool TXmlDoc::EnterElement() {
    if (!m_current) return false;
    m_parent = m_current;
    m_current = m_child;
    m_child = 0;
    return true;
}

// Reverses EnterElement and remembers the position inside, so entering again resumes there. At the
// top level there is no parent to return to, and the call fails.
bool TXmlDoc::LeaveElement() {
    if (!m_parent) return false;
    m_child = m_current;
    m_current = m_parent;
    m_parent = m_elements[m_parent].parent;
    return true;
}

std::string TXmlDoc::GetTagNameAt(int index) const {
    if (!ValidIndex(index)) return std::string();
    return std::string(NameAt(m_elements[index].start));
}

int32_t TXmlDoc::ContentStart(int32_t index) const {
    return m_elements[index].start + m_elements[index].startTagLength;
}

// The end is exclusive: for "<a>xy</a>" at 0 the content runs from 3 to 9 - 4 = 5.
int32_t TXmlDoc::ContentEnd(int32_t index) const {
    const Element& e = m_elements[index];
    return e.start + e.length - e.endTagLength;
}

std::string TXmlDoc::GetTextAt(int index) const {
    if (!ValidIndex(index)) return std::string();
    const Element& e = m_elements[index];
    // An element with child elements yields no text, even if text stands between them; nor does
    // one without an end tag, which has no content.
    if (e.firstChild || e.endTagLength == 0) return std::string();
    const int32_t begin = ContentStart(index);
    const int32_t end = ContentEnd(index);
    if (end <= begin) return std::string();
    const std::string_view content = std::string_view(m_text).substr(begin, end - begin);
    // Content without any "<" is plain text and needs no scan.
    if (content.find('<') == std::string_view::npos) return UnescapeText(content);

    // Mixed content: texts unescaped, CDATA as it stands, comments and instructions left out.
    std::string text;
    for (int32_t offset = begin; offset < end;) {
        const Node node = ScanNode(offset);
        if (node.kind == NodeKind::End || node.start + node.length > end) break;
        offset = node.start + node.length;
        if (node.kind == NodeKind::Text) {
            text += UnescapeText(std::string_view(m_text).substr(node.start, node.length));
        } else if (node.kind == NodeKind::CData && node.length >= 12) {
            // The opening "<![CDATA[" takes 9 characters and the closing "]]>" takes 3, so a node
            // of 13 characters holds one character of text.
            text.append(m_text, node.start + 9, node.length - 12);
        }
    }
    return text;
}

std::string TXmlDoc::GetAttributeAt(int index, const char* name) const {
    if (!ValidIndex(index) || !name) return std::string();
    const Element& e = m_elements[index];
    // This is the position of the closing ">", which NextAttribute treats as its limit.
    const int32_t tagEnd = e.start + e.startTagLength - 1;
    int32_t pos = e.start + 1 + static_cast<int32_t>(NameAt(e.start).size());
    AttributeToken token;
    // The first attribute with the name wins. A missing attribute and an empty one both give an
    // empty string, and one written without "=" gives its own name.
    while (NextAttribute(m_text, pos, tagEnd, token))
        if (NameMatches(token.name, name)) return UnescapeText(token.value);
    return std::string();
}

// ---------------------------------------------------------------------------------------------
// Escaping

std::string TXmlDoc::EscapeText(std::string_view text, int flags) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    // Quotes need escaping just where the result stands between quotes, as in SetAttributeAt. With
    // MNF_WITHREFS a text "&lt;" stays as it is; without it the "&" is escaped and the result is
    // "&amp;lt;".
    const bool quotes = flags & MNF_ESCAPEQUOTES;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else if (c == '&') out += ((flags & MNF_WITHREFS) && StartsWellFormedReference(text, i)) ? "&" : "&amp;";
        else if (quotes && c == '\'') out += "&apos;";
        else if (quotes && c == '"') out += "&quot;";
        else out += c;
    }
    return out;
}

// Works in one pass and does not look at its own output again, so "&amp;lt;" becomes "&lt;" and
// not "<".
std::string TXmlDoc::UnescapeText(std::string_view text) {
    static const struct {
        std::string_view name;
        char c;
    } entities[] = {{"lt;", '<'}, {"amp;", '&'}, {"gt;", '>'}, {"apos;", '\''}, {"quot;", '"'}};
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        if (text[i] != '&') {
            out += text[i++];
            continue;
        }
        size_t used = 0;
        for (const auto& entity : entities) {
            // When "&" is the last character, i + 1 equals the size, which substr still accepts
            // and answers with an empty view.
            if (text.substr(i + 1, entity.name.size()) == entity.name) {
                out += entity.c;
                used = 1 + entity.name.size();
                break;
            }
        }
        uint32_t value = 0;
        if (!used && (used = NumericReference(text, i, value)) != 0) AppendUtf8(out, value);
        // An "&" that starts no known reference is kept as a plain character, and reading goes on
        // right behind it.
        if (!used) {
            out += '&';
            used = 1;
        }
        i += used;
    }
    return out;
}

std::string TXmlDoc::CDataText(std::string_view text) {
    std::string out = "<![CDATA[";
    for (size_t i = 0; i < text.size(); ++i) {
        if (text.substr(i, 3) == "]]>") {
            // The end marker cannot stand inside a section, so it is split over two: "a]]>b"
            // becomes "<![CDATA[a]]]]><![CDATA[>b]]>". GetTextAt joins the parts "a]]" and ">b"
            // again.
            out += "]]]]><![CDATA[>";
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out + "]]>";
}

// ---------------------------------------------------------------------------------------------
// Editing

void TXmlDoc::ReplaceText(int32_t offset, int32_t oldLength, const std::string& text) {
    // Replaces a stretch of the text and repairs the offsets: elements that start behind it move,
    // and elements that enclose it grow. The start and end tag lengths are not touched, so a
    // caller that changes a tag must correct them itself.
    const int32_t diff = static_cast<int32_t>(text.size()) - oldLength;
    const size_t newSize = m_text.size() + text.size() - oldLength;
    // Reserves half as much again, so a run of small additions does not copy the whole text each
    // time.
    if (newSize > m_text.capacity()) m_text.reserve(newSize + newSize / 2 + 128);
    m_text.replace(offset, oldLength, text);
    // An element that ends exactly at the insertion point does not grow, which is right for a new
    // sibling behind it. Entry 0 is left out here because its length is simply the size of the
    // text.
    for (size_t i = 1; i < m_elements.size(); ++i) {
        Element& e = m_elements[i];
        if (e.start >= offset + oldLength)
            e.start += diff;
        else if (e.start < offset && e.start + e.length > offset + oldLength)
            e.length += diff;
    }
    m_elements[0].length = static_cast<int32_t>(m_text.size());
}

// Gives an element written without end tag ("<a/>", or "<a>" never ended) a content and an end tag.
void TXmlDoc::OpenUpElement(int32_t index, const std::string& content) {
    // The end tag repeats the name as the parser reads start tags (up to a blank, "/" or ">"),
    // which for odd names is longer than the name FindElement compares.
    const std::string name(StartTagName(m_elements[index].start));
    // Both are copied before the edit, since ReplaceText changes the entry.
    const int32_t start = m_elements[index].start;
    const int32_t tagLength = m_elements[index].startTagLength;
    int32_t startTag = tagLength;
    if (IsEmptyStartTag(start, tagLength)) {
        // The "/" becomes ">"; whatever stood before it stays inside the start tag.
        const int32_t slash = start + tagLength - 2;
        // For "<a/>" with the content "x" the slash at 2 becomes ">x</a", and the old ">" now
        // closes the end tag: "<a>x</a>". The start tag is then 2 + 1 = 3 characters long.
        ReplaceText(slash, 1, ">" + content + "</" + name);
        startTag = slash - start + 1;
    } else {
        ReplaceText(start + tagLength, 0, content + "</" + name + ">");
    }
    // Set by hand, because ReplaceText cannot know how the new text divides into tags and content.
    // In the example above the lengths are 3 and 4, and 3 + 1 + 4 = 8 in all.
    Element& e = m_elements[index];
    e.startTagLength = startTag;
    e.endTagLength = static_cast<int32_t>(name.size()) + 3;
    e.length = startTag + static_cast<int32_t>(content.size()) + e.endTagLength;
    e.flags &= ~FLAG_NO_END_TAG;
}

bool TXmlDoc::SetTextAt(int index, const std::string& text, int flags) {
    // Child elements have entries in the table that point into the content, so replacing it would
    // leave them without their text.
    if (!ValidIndex(index) || m_elements[index].firstChild) return false;
    const std::string content = (flags & MNF_WITHCDATA) ? CDataText(text) : EscapeText(text);
    if (m_elements[index].endTagLength > 0) {
        const int32_t begin = ContentStart(index);
        ReplaceText(begin, ContentEnd(index) - begin, content);
    } else {
        OpenUpElement(index, content);
    }
    // The whole content is new, so a mark for bad content no longer applies to this element. The
    // document's own flag stays.
    m_elements[index].flags &= ~(FLAG_NO_END_TAG | FLAG_BAD_CONTENT);
    return true;
}

bool TXmlDoc::SetAttributeAt(int index, const char* name, int value) {
    return SetAttributeAt(index, name, std::to_string(value));
}

// Replaces the value of an existing attribute or adds a new one behind the last. The value is
// written in double quotes whatever it had before, with both kinds of quotes escaped.
bool TXmlDoc::SetAttributeAt(int index, const char* name, const std::string& value) {
    if (!ValidIndex(index) || !name || !*name) return false;
    const std::string quoted = "\"" + EscapeText(value, MNF_ESCAPEQUOTES) + "\"";
    const Element& e = m_elements[index];
    const int32_t tagEnd = e.start + e.startTagLength - 1;
    int32_t pos = e.start + 1 + static_cast<int32_t>(NameAt(e.start).size());
    // Moves behind each attribute passed; with none it stays behind the name, so "<a/>" becomes <a
    // x="1"/> with the slash still last.
    int32_t insertAt = pos;
    AttributeToken token;
    std::string replacement = std::string(" ") + name + "=" + quoted;
    int32_t replaceStart = -1, replaceEnd = -1;
    while (NextAttribute(m_text, pos, tagEnd, token)) {
        insertAt = token.replaceEnd;
        if (NameMatches(token.name, name)) {
            replaceStart = token.replaceStart;
            replaceEnd = token.replaceEnd;
            // An attribute written as a bare name is replaced together with that name, so "x"
            // becomes x="1".
            replacement = token.hasValue ? quoted : std::string(token.name) + "=" + quoted;
            break;
        }
    }
    if (replaceStart < 0) replaceStart = replaceEnd = insertAt;
    const int32_t diff = static_cast<int32_t>(replacement.size()) - (replaceEnd - replaceStart);
    // Taken before the edit, to be compared with the new scan below.
    const bool wasEmpty = IsEmptyStartTag(e.start, e.startTagLength);
    const std::string old = m_text.substr(replaceStart, replaceEnd - replaceStart);
    ReplaceText(replaceStart, replaceEnd - replaceStart, replacement);
    // ReplaceText has already lengthened the element, but the length of its start tag is the
    // caller's to correct.
    m_elements[index].startTagLength += diff;

    // In a start tag whose quotes do not pair up (an unquoted value holding a quote), replacing
    // the value can move where the tag ends; such an edit is undone and refused.
    const Node tag = ScanNode(m_elements[index].start);
    if (tag.kind != NodeKind::StartTag || tag.length != m_elements[index].startTagLength || tag.empty != wasEmpty) {
        ReplaceText(replaceStart, static_cast<int32_t>(replacement.size()), old);
        m_elements[index].startTagLength -= diff;
        return false;
    }
    return true;
}

std::string TXmlDoc::NewElementText(std::string_view name, const std::string& text, int flags) const {
    const std::string n(name);
    // Without text there is a single tag, and AddElement counts its whole length as the start tag,
    // so the two must choose the form by the same conditions.
    if (flags & MNF_WITHNOEND) return "<" + n + ">";
    if (text.empty()) return (flags & MNF_WITHXHTMLSPACE) ? "<" + n + " />" : "<" + n + "/>";
    const std::string body = (flags & MNF_WITHCDATA) ? CDataText(text) : EscapeText(text);
    return "<" + n + ">" + body + "</" + n + ">";
}

bool TXmlDoc::AddChildAt(int parentIndex, const char* name, const std::string& text) {
    if (!ValidIndex(parentIndex)) return false;
    // With no current element AddElement appends behind the parent's existing children. The cursor
    // moves for good and ends on the new element.
    m_current = 0;
    m_parent = parentIndex;
    m_child = 0;
    return AddElement(name, text);
}

bool TXmlDoc::AddElement(const char* name, const std::string& text, int flags) {
    if (!name || !*name) return false;
    if ((flags & MNF_WITHNOEND) && !text.empty()) return false;
    const bool asChild = flags & MNF_CHILD;
    if (asChild && !m_current) return false;
    // As a child, the element goes inside the current one, behind the remembered child if there is
    // one. Otherwise it goes beside the current element under the same parent.
    const int32_t parent = asChild ? m_current : m_parent;
    const int32_t current = asChild ? m_child : m_current;
    // A document gets its root element from its text, never from here.
    if (!parent && !current) return false;

    const std::string element = NewElementText(name, text, flags);
    const std::string lineBreak = (flags & MNF_WITHNOLINES) ? "" : "\r\n";
    int32_t elementStart;
    if (!current && m_elements[parent].endTagLength == 0) {
        // The parent was a lone tag, so it gets its end tag in the same edit. The new element
        // starts after the first line break, two characters into the content.
        OpenUpElement(parent, lineBreak + element + lineBreak);
        elementStart = ContentStart(parent) + static_cast<int32_t>(lineBreak.size());
    } else {
        int32_t offset;
        std::string before;
        if (current) {
            offset = m_elements[current].start + m_elements[current].length;
        } else {
            offset = ContentEnd(parent);
            // A line break in front is needed just when the content is empty; otherwise the text
            // before the insertion point is left as it stands.
            if (offset == ContentStart(parent)) before = lineBreak;
        }
        // Land directly before the next tag, after the line break that ends the previous element.
        int32_t next = offset;
        while (next < static_cast<int32_t>(m_text.size()) && IsSpace(m_text[next])) ++next;
        // In "<p>\r\n<a/>\r\n</p>" the element a ends at 9 and the next tag is at 11, so the new
        // line goes in at 11. If other text follows the blanks, the element lands directly at 9.
        if (next == static_cast<int32_t>(m_text.size()) || m_text[next] == '<') offset = next;
        ReplaceText(offset, 0, before + element + lineBreak);
        elementStart = offset + static_cast<int32_t>(before.size());
    }

    // The entry is created after the text edit. Before it, ReplaceText would also shift the new
    // entry, which starts at or behind the insertion point.
    const int32_t index = NewElement();
    Element& e = m_elements[index];
    e.start = elementStart;
    e.length = static_cast<int32_t>(element.size());
    const bool hasEndTag = !(flags & MNF_WITHNOEND) && !text.empty();
    // For "<b>x</b>" the name has one character, so the end tag takes 1 + 3 = 4 and the start tag
    // 1 + 2 = 3.
    e.endTagLength = hasEndTag ? static_cast<int32_t>(std::strlen(name)) + 3 : 0;
    e.startTagLength = hasEndTag ? static_cast<int32_t>(std::strlen(name)) + 2 : e.length;
    if (!hasEndTag) e.flags |= FLAG_NO_END_TAG;
    if (current)
        LinkAfter(current, index);
    else
        LinkAsLastChild(parent, index);
    if (asChild) {
        // The current element stays, and the next child added this way goes behind this one, so
        // children keep the order of the calls.
        m_child = index;
    } else {
        m_current = index;
        m_child = 0;
    }
    return true;
}
