#pragma once
// The program's own small XML document. The whole document stays one byte string; an index of
// element positions lets callers navigate and edit it in place, so a file that is loaded and saved
// again comes out byte for byte as it was read, except where an edit changed it. Bytes are never
// re-encoded: a byte-order mark and the XML declaration are kept as ordinary text.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TXmlDoc {
public:
    // Flags of AddElement and SetTextAt.
    enum : int {
        MNF_WITHCDATA = 0x01,    // write the text as a CDATA section
        MNF_WITHNOLINES = 0x02,  // add no line breaks around the new element
        MNF_WITHXHTMLSPACE = 0x04, // write an empty element as "<name />"
        MNF_WITHNOEND = 0x10,    // write "<name>" without end tag
        MNF_CHILD = 0x4000,      // add as a child of the current element
    };
    // Flags of EscapeText.
    enum : int {
        MNF_ESCAPEQUOTES = 0x100,  // attribute value: quotes too
        MNF_WITHREFS = 0x8000,     // keep an "&" that already starts a well-formed reference
    };

    TXmlDoc();

    bool LoadFile(const std::string& path);
    // Replaces the file as a whole (written beside, then renamed over it): a failed save leaves
    // the old file as it was.
    bool SaveFile(const std::string& path);
    bool SetDocText(const std::string& text = std::string());
    const std::string& GetDocText() const { return m_text; }
    // Outcome of the last load, save or parse ("123 bytes", "123 bytes, <parse error>", or an error).
    const std::string& GetResult() const { return m_result; }
    bool IsWellFormed() const;
    // What keeps the last loaded or parsed document from being well-formed, as an operator would
    // say it: the file could not be read at all, it stops inside its one root element or before
    // any (a crash or a full disk cut it off; an empty file too), or anything else (damaged).
    enum class Flaw { None, NotRead, CutOff, Damaged };
    Flaw GetFlaw() const { return m_flaw; }

    // Navigation by current position.
    bool FindElement(const char* name = nullptr);
    bool EnterElement();
    bool LeaveElement();
    int GetElementIndex() const { return m_current; }
    int GetParentIndex() const { return m_parent; }

    std::string GetText() const { return GetTextAt(m_current); }
    std::string GetTextAt(int index) const;
    std::string GetAttribute(const char* name) const { return GetAttributeAt(m_current, name); }
    std::string GetAttributeAt(int index, const char* name) const;
    std::string GetNodeName() const { return GetTagNameAt(m_current); }
    std::string GetTagNameAt(int index) const;

    // Edits.
    bool SetTextAt(int index, const std::string& text, int flags = 0);
    bool SetAttributeAt(int index, const char* name, const std::string& value);
    bool SetAttributeAt(int index, const char* name, int value);
    bool AddElement(const char* name, const std::string& text = std::string(), int flags = 0);
    // Adds an element as the last child of the element at parentIndex; the new one is then current.
    bool AddChildAt(int parentIndex, const char* name, const std::string& text = std::string());

    static std::string EscapeText(std::string_view text, int flags = 0);
    static std::string UnescapeText(std::string_view text);

private:
    enum : uint32_t {
        FLAG_NO_END_TAG = 0x1,
        FLAG_BAD_CONTENT = 0x2,
        FLAG_ILL_FORMED = 0x4,  // document record only
    };
    struct Element {
        int32_t start = 0;
        int32_t length = 0;
        int32_t startTagLength = 0;
        int32_t endTagLength = 0;
        uint32_t flags = 0;
        int32_t parent = 0;
        int32_t firstChild = 0;
        int32_t next = 0;
        int32_t prev = 0;  // the first child holds the index of the last child
    };
    struct Node;

    bool ParseDocument();
    Node ScanNode(int32_t offset) const;
    // Builds the element index; true when the text stops inside its one root element (or before
    // any) with nothing else wrong.
    bool ParseElements();
    void GrowElementTable(int32_t wanted);
    int32_t NewElement();
    void LinkAsLastChild(int32_t parent, int32_t index);
    void LinkAfter(int32_t previous, int32_t index);

    bool IsEmptyStartTag(int32_t start, int32_t length) const;
    std::string_view NameAt(int32_t offset) const;
    std::string_view StartTagName(int32_t offset) const;
    int32_t ContentStart(int32_t index) const;
    int32_t ContentEnd(int32_t index) const;
    void ReplaceText(int32_t offset, int32_t oldLength, const std::string& text);
    void OpenUpElement(int32_t index, const std::string& content);
    bool ValidIndex(int32_t index) const { return index > 0 && static_cast<size_t>(index) < m_elements.size(); }
    std::string NewElementText(std::string_view name, const std::string& text, int flags) const;
    static std::string CDataText(std::string_view text);

    std::string m_text;
    std::string m_result;
    std::string m_error;
    Flaw m_flaw = Flaw::None;
    std::vector<Element> m_elements;  // index 0 is the document record
    int32_t m_parent = 0;
    int32_t m_current = 0;
    int32_t m_child = 0;
};
