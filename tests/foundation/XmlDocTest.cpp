/*
 * Fixes the behaviour of TXmlDoc, which keeps a document as its exact text plus an index of the
 * elements found in it. Loading or SetDocText builds the index, even from text that is not well
 * formed, and FindElement, EnterElement and LeaveElement move a current element through it. Edits
 * go by the number from GetElementIndex, with 0 standing for no element, and change both text and
 * index. That is why many edit tests compare the whole text and then go on navigating, or parse
 * the result afresh.
 */
#include "foundation/XmlDoc.h"

#include "common/TempDir.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <gtest/gtest.h>
#include <csignal>
#include <sys/resource.h>

namespace {

std::string ReadBytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll().toStdString();
}

void WriteBytes(const QString& path, const std::string& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

std::string Native(const QString& path) { return QFile::encodeName(path).toStdString(); }

}  // namespace

TEST(XmlDoc, NavigatesChildrenInOrderAndStopsAfterTheLast) {
    TXmlDoc doc;
    ASSERT_TRUE(doc.SetDocText("<a><b>1</b><c/><b>2</b></a>"));
    ASSERT_TRUE(doc.FindElement("a"));
    ASSERT_TRUE(doc.EnterElement());
    ASSERT_TRUE(doc.FindElement("b"));
    EXPECT_EQ(doc.GetText(), "1");
    // The search starts after the current element, so the same call now passes c and finds the
    // second b.
    ASSERT_TRUE(doc.FindElement("b"));
    EXPECT_EQ(doc.GetText(), "2");
    const int second = doc.GetElementIndex();
    // A search that fails leaves the current element in place.
    EXPECT_FALSE(doc.FindElement("b"));
    EXPECT_EQ(doc.GetElementIndex(), second);

    // Leaving and entering again resumes at the child we left.
    ASSERT_TRUE(doc.LeaveElement());
    EXPECT_EQ(doc.GetNodeName(), "a");
    // a is at the top level, so there is nothing to leave; a walk over the document can end on
    // this false.
    EXPECT_FALSE(doc.LeaveElement());
    ASSERT_TRUE(doc.EnterElement());
    EXPECT_EQ(doc.GetElementIndex(), second);
}

TEST(XmlDoc, NameMatchingIsExactUpToNameDelimiters) {
    TXmlDoc doc;
    // Items stands first on purpose: a comparison that stopped after the four letters of Item
    // would take it, and the code attribute would then read as empty.
    ASSERT_TRUE(doc.SetDocText("<Table><Items/><Item code=\"1\"/></Table>"));
    doc.FindElement("Table");
    doc.EnterElement();
    ASSERT_TRUE(doc.FindElement("Item"));
    EXPECT_EQ(doc.GetAttribute("code"), "1");
    doc.LeaveElement();
    doc.EnterElement();
    EXPECT_FALSE(doc.FindElement("item"));  // names are case-sensitive
}

// Besides the parser's words, how an operator is told the file is unusable: cut off where the text
// stops inside the one root element (or before any) with nothing else wrong, else damaged.
TEST(XmlDoc, ParseErrorsAndResultTexts) {
    using Flaw = TXmlDoc::Flaw;
    struct Case {
        const char* text;
        bool wellFormed;
        const char* result;
        Flaw flaw;
    };
    // Offsets count bytes from 0, the byte order mark included: Config at 5 comes after its 3
    // bytes and a line end of 2. They point at the opening bracket, except for the end tag of a
    // mismatch, where they point at the slash: in the fifth case that tag begins at 6 and the
    // message says 7.
    const Case cases[] = {
        {"", false, "Empty document", Flaw::CutOff},
        {"just text", false, "No root element", Flaw::Damaged},
        {"<?xml version=\"1.0\"?>\n", false, "No root element", Flaw::CutOff},
        {"<a/><b/>", false, "Root element has sibling", Flaw::Damaged},
        {"<a><b></a>", false, "End tag 'a' at offset 7 does not match start tag 'b' at offset 3", Flaw::Damaged},
        {"<a></b></a>", false, "No start tag for end tag 'b' at offset 3", Flaw::Damaged},
        {"<a>text", false, "Element 'a' at offset 0 not ended", Flaw::CutOff},
        {"<a><b>", false, "Root element has sibling", Flaw::CutOff},  // b, never ended, ends up beside a
        {"<a/><b>", false, "Root element has sibling", Flaw::Damaged},
        {"<a><b></a><c>", false, "Root element has sibling", Flaw::Damaged},
        {"<a>< b</a>", false, "Incorrect tag name character at offset 3", Flaw::Damaged},
        {"<a><!x></a>", false, "Incorrect ! tag at offset 3", Flaw::Damaged},
        {"<a><!-x></a>", false, "Incorrect comment tag at offset 3", Flaw::Damaged},
        {"<a><![x></a>", false, "Incorrect tag at offset 3", Flaw::Damaged},
        {"<r><a x='>", false, "Element tag at offset 3 unterminated", Flaw::CutOff},
        {"<a></a", false, "Element end tag at offset 3 unterminated", Flaw::CutOff},
        {"<a><![CDATA[x", false, "CDATA Section at offset 3 unterminated", Flaw::CutOff},
        {"<r><?xml ", false, "Processing instruction at offset 3 unterminated", Flaw::CutOff},
        {"<a><!-- x", false, "Comment at offset 3 unterminated", Flaw::CutOff},
        {"<r><!DOCTYPE a [<!ENTITY x 'y'>", false, "Doctype at offset 3 unterminated", Flaw::CutOff},
        {"<a/><", false, "tag at offset 4 unterminated", Flaw::Damaged},
        {"<?xml vers", false, "No root element", Flaw::CutOff},
        {"\xEF\xBB\xBF\r\n<Config>C:\\Pic", false, "Element 'Config' at offset 5 not ended", Flaw::CutOff},
        {"junk<Config>", false, "Element 'Config' at offset 4 not ended", Flaw::Damaged},
        {"<?xml version=\"1.0\"?>\r\n<!DOCTYPE a [<!ENTITY e '>'>]>\r\n<!-- c --><a x='>'><![CDATA[<]]></a>\r\n",
         true, "", Flaw::None},
    };
    for (const Case& c : cases) {
        TXmlDoc doc;
        EXPECT_EQ(doc.SetDocText(c.text), c.wellFormed) << c.text;
        EXPECT_EQ(doc.GetResult(), c.result) << c.text;
        EXPECT_EQ(doc.GetFlaw(), c.flaw) << c.text;
    }
}

TEST(XmlDoc, UnclosedInnerElementBecomesSiblingWithoutEndTag) {
    TXmlDoc doc;
    // b is still open when the end tag of a arrives. The parser ends a, leaves b with no content
    // and lifts c to stand beside b, so a keeps both as children.
    EXPECT_FALSE(doc.SetDocText("<a><b><c/>x</a>"));
    EXPECT_EQ(doc.GetResult(), "End tag 'a' at offset 12 does not match start tag 'b' at offset 3");
    ASSERT_TRUE(doc.FindElement("a"));
    const int a = doc.GetElementIndex();
    EXPECT_EQ(doc.FindElement(), false);  // a is complete and alone at the top
    doc.EnterElement();
    ASSERT_TRUE(doc.FindElement("b"));
    EXPECT_EQ(doc.GetText(), "");
    ASSERT_TRUE(doc.FindElement("c"));  // c moved up beside b
    doc.LeaveElement();
    EXPECT_EQ(doc.GetElementIndex(), a);
}

TEST(XmlDoc, DeepUnclosedNestingParsesInLinearTime) {
    // Hostile files must not take quadratic time: many open tags, as many stray end tags, and
    // none ended, so every a ends up at the top level.
    const int count = 50000;
    std::string text;
    for (int i = 0; i < count; ++i) text += "<a>";
    // None of these end tags has a matching start, so a plain search through the open elements
    // would look at 50000 names for each of them, 2.5 billion in all.
    for (int i = 0; i < count; ++i) text += "</b>";
    TXmlDoc doc;
    EXPECT_FALSE(doc.SetDocText(text));
    EXPECT_EQ(doc.GetResult(), "Root element has sibling");
    int topLevel = 0;
    while (doc.FindElement("a")) ++topLevel;
    EXPECT_EQ(topLevel, count);
}

TEST(XmlDoc, GetTextJoinsTextsSkipsCommentsKeepsCData) {
    struct Case {
        const char* content;
        const char* text;
    };
    // CDATA is taken as it stands, so its reference is not decoded. Blanks between nodes are
    // dropped, which makes ab out of the fourth content, and an element with a child gives no text
    // at all, not even the child's.
    const Case cases[] = {
        {"one &amp; two", "one & two"},
        {"x &amp; y<!-- c -->z", "x & yz"},
        {"<![CDATA[<raw> &amp;]]>", "<raw> &amp;"},
        {"<?pi?>  <![CDATA[a]]>  <!--x-->b", "ab"},
        {"<i>child</i>", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        TXmlDoc doc;
        doc.SetDocText(std::string("<r>") + c.content + "</r>");
        doc.FindElement("r");
        EXPECT_EQ(doc.GetText(), c.text) << c.content;
    }
    TXmlDoc empty;
    empty.SetDocText("<r/>");
    empty.FindElement();
    EXPECT_EQ(empty.GetText(), "");
    EXPECT_EQ(empty.GetTextAt(0), "");
}

TEST(XmlDoc, UnescapesEntitiesAndCharacterReferences) {
    struct Case {
        const char* in;
        std::string out;
    };
    // What cannot be decoded passes through unchanged: code 0, surrogates, unknown names and a
    // reference without its semicolon. Valid numbers become UTF-8 of one to four bytes: 65 takes
    // one, xE9 two, x4E2D three and x1F600, which is 128512 in decimal, four.
    const Case cases[] = {
        {"&lt;&amp;&gt;&apos;&quot;", "<&>'\""},
        {"&#65;", "A"},
        {"&#x4E2D;", "\xE4\xB8\xAD"},
        {"&#xE9;", "\xC3\xA9"},
        {"&#x1F600;", "\xF0\x9F\x98\x80"},     // above U+FFFF: four bytes, no truncation
        {"&#128512;", "\xF0\x9F\x98\x80"},
        {"&#0;", "&#0;"},
        {"&#X41;", "&#X41;"},                   // only a lower-case x
        {"&#x110000;", "&#x110000;"},           // beyond Unicode
        {"&#xD800;", "&#xD800;"},               // a lone surrogate is no character
        {"&#12345678;", "&#12345678;"},         // ";" too far away
        {"&nbsp; &amp", "&nbsp; &amp"},
        {"a & b", "a & b"},
        {"&#;", "&#;"},
    };
    for (const Case& c : cases) EXPECT_EQ(TXmlDoc::UnescapeText(c.in), c.out) << c.in;
}

TEST(XmlDoc, EscapesTextAndAttributeValues) {
    EXPECT_EQ(TXmlDoc::EscapeText("a<b>&'\""), "a&lt;b&gt;&amp;'\"");
    EXPECT_EQ(TXmlDoc::EscapeText("'\"", TXmlDoc::MNF_ESCAPEQUOTES), "&apos;&quot;");
    // With this flag an ampersand that opens a complete reference stays and the others are
    // escaped, so text that already holds references is not escaped twice.
    EXPECT_EQ(TXmlDoc::EscapeText("&amp; & &#65; &x", TXmlDoc::MNF_WITHREFS), "&amp; &amp; &#65; &amp;x");
}

TEST(XmlDoc, AttributesQuotedUnquotedAndBare) {
    TXmlDoc doc;
    // A bracket inside quotes does not end the tag, an unquoted value runs up to the next blank, a
    // bare name has itself as its value, and blanks may stand around the equals sign.
    ASSERT_TRUE(doc.SetDocText("<a one=\"1 > 2\" two='x&amp;y' three=3/ four\tfive = \"5\"></a>"));
    doc.FindElement("a");
    EXPECT_EQ(doc.GetAttribute("one"), "1 > 2");
    EXPECT_EQ(doc.GetAttribute("two"), "x&y");
    EXPECT_EQ(doc.GetAttribute("three"), "3/");  // the slash belongs to the unquoted value
    EXPECT_EQ(doc.GetAttribute("four"), "four");
    EXPECT_EQ(doc.GetAttribute("five"), "5");
    EXPECT_EQ(doc.GetAttribute("six"), "");
    EXPECT_EQ(doc.GetAttributeAt(0, "one"), "");

    // "<a x=y/>" is no empty element: the slash ends the value, so a is never ended.
    TXmlDoc unquoted;
    EXPECT_FALSE(unquoted.SetDocText("<a x=y/>"));
    EXPECT_EQ(unquoted.GetResult(), "Element 'a' at offset 0 not ended");
}

TEST(XmlDoc, SetAttributeReplacesOrAppendsInDoubleQuotes) {
    struct Case {
        const char* before;
        const char* name;
        const char* value;
        const char* after;
    };
    // A replaced value is written in double quotes whatever it had before, while the rest of the
    // tag keeps its spelling. A new attribute goes right behind the last one: in the fourth case z
    // lands before the blank that precedes the closing bracket.
    const Case cases[] = {
        {"<a x='1'/>", "x", "say \"hi\"", "<a x=\"say &quot;hi&quot;\"/>"},
        {"<a x=1 y=\"2\"></a>", "x", "<&>", "<a x=\"&lt;&amp;&gt;\" y=\"2\"></a>"},
        {"<a/>", "n", "v", "<a n=\"v\"/>"},
        {"<a  y=\"2\" >t</a>", "z", "'", "<a  y=\"2\" z=\"&apos;\" >t</a>"},
        {"<a flag></a>", "flag", "1", "<a flag=\"1\"></a>"},
    };
    for (const Case& c : cases) {
        TXmlDoc doc;
        ASSERT_TRUE(doc.SetDocText(c.before)) << c.before;
        doc.FindElement();
        ASSERT_TRUE(doc.SetAttributeAt(doc.GetElementIndex(), c.name, c.value));
        EXPECT_EQ(doc.GetDocText(), c.after);
        EXPECT_EQ(doc.GetAttribute(c.name), c.value);
    }
    // A value that holds a quote without its pair: rewriting it would move the end of the tag.
    TXmlDoc unpaired;
    // The old value is x"y, ended by the blank. With v in its place the quote behind z would be
    // left without a partner, and the closing bracket would count as part of a quoted value. So
    // the edit is refused and the text stays as it was.
    const std::string text = "<a k=x\"y z\">t</a>";
    ASSERT_TRUE(unpaired.SetDocText(text));
    unpaired.FindElement();
    EXPECT_FALSE(unpaired.SetAttributeAt(unpaired.GetElementIndex(), "k", "v"));
    EXPECT_EQ(unpaired.GetDocText(), text);
    EXPECT_EQ(unpaired.GetText(), "t");

    TXmlDoc doc;
    doc.SetDocText("<r><a/><b k=\"1\"/></r>");
    doc.FindElement();
    doc.EnterElement();
    doc.FindElement("a");
    // The new attribute with its blank is 7 bytes long, so b moves from offset 7 to 14 and its
    // index entry has to follow.
    ASSERT_TRUE(doc.SetAttributeAt(doc.GetElementIndex(), "n", 42));
    EXPECT_FALSE(doc.SetAttributeAt(0, "n", 1));
    doc.FindElement("b");  // positions after the edit moved with it
    EXPECT_EQ(doc.GetAttribute("k"), "1");
    EXPECT_EQ(doc.GetDocText(), "<r><a n=\"42\"/><b k=\"1\"/></r>");
}

TEST(XmlDoc, SetTextEscapesOpensEmptyElementsAndRefusesParents) {
    struct Case {
        const char* before;
        const char* text;
        int flags;
        const char* after;
    };
    // An empty element loses its slash and gains an end tag. CDATA cannot hold its own closing
    // mark, so the text is split inside that mark: the first section holds a]] and the second >b,
    // and GetText joins them again.
    const Case cases[] = {
        {"<r><e/></r>", "a<b", 0, "<r><e>a&lt;b</e></r>"},
        {"<r><e /></r>", "x", 0, "<r><e >x</e></r>"},
        {"<r><e k='1'>old</e></r>", "new", 0, "<r><e k='1'>new</e></r>"},
        {"<r><e></e></r>", "a]]>b", TXmlDoc::MNF_WITHCDATA, "<r><e><![CDATA[a]]]]><![CDATA[>b]]></e></r>"},
    };
    for (const Case& c : cases) {
        TXmlDoc doc;
        ASSERT_TRUE(doc.SetDocText(c.before));
        doc.FindElement();
        doc.EnterElement();
        doc.FindElement("e");
        ASSERT_TRUE(doc.SetTextAt(doc.GetElementIndex(), c.text, c.flags));
        EXPECT_EQ(doc.GetDocText(), c.after);
        EXPECT_EQ(doc.GetText(), c.text);
        doc.LeaveElement();  // the enclosing element grew with the edit
        EXPECT_EQ(doc.GetTagNameAt(doc.GetElementIndex()), "r");
        TXmlDoc reparsed;
        EXPECT_TRUE(reparsed.SetDocText(doc.GetDocText()));
    }
    TXmlDoc doc;
    doc.SetDocText("<r><e/></r>");
    doc.FindElement();
    EXPECT_FALSE(doc.SetTextAt(doc.GetElementIndex(), "x"));  // has a child
    EXPECT_FALSE(doc.SetTextAt(0, "x"));
}

TEST(XmlDoc, SetTextOnElementNeverEndedAddsEndTag) {
    TXmlDoc doc;
    doc.SetDocText("<r><e><f/></r>");
    doc.FindElement();
    doc.EnterElement();
    doc.FindElement("e");
    // The parser has moved f beside e, so e has no child and accepts a text. The missing end tag
    // is written too, in front of f.
    ASSERT_TRUE(doc.SetTextAt(doc.GetElementIndex(), "t"));
    EXPECT_EQ(doc.GetDocText(), "<r><e>t</e><f/></r>");
    ASSERT_TRUE(doc.FindElement("f"));
    EXPECT_EQ(doc.GetNodeName(), "f");
}

TEST(XmlDoc, AddElementIntoEmptyRootThenAfterIt) {
    TXmlDoc doc;
    ASSERT_TRUE(doc.SetDocText("<Root></Root>"));
    doc.FindElement("Root");
    doc.EnterElement();
    ASSERT_TRUE(doc.AddElement("A", "1"));
    EXPECT_EQ(doc.GetDocText(), "<Root>\r\n<A>1</A>\r\n</Root>");
    // A has left a line break before the end of Root, so B needs only one after itself; another
    // break in front would leave an empty line.
    ASSERT_TRUE(doc.AddElement("B"));
    EXPECT_EQ(doc.GetDocText(), "<Root>\r\n<A>1</A>\r\n<B/>\r\n</Root>");
    EXPECT_EQ(doc.GetNodeName(), "B");
    ASSERT_TRUE(doc.SetAttributeAt(doc.GetElementIndex(), "k", "v"));

    // The index still describes the text: a fresh parse navigates the same way.
    doc.LeaveElement();
    EXPECT_EQ(doc.GetNodeName(), "Root");
    TXmlDoc reparsed;
    ASSERT_TRUE(reparsed.SetDocText(doc.GetDocText()));
    reparsed.FindElement("Root");
    reparsed.EnterElement();
    reparsed.FindElement("B");
    EXPECT_EQ(reparsed.GetAttribute("k"), "v");
}

TEST(XmlDoc, AddElementFlagsAndPlaces) {
    struct Case {
        const char* before;
        const char* name;
        const char* text;
        int flags;
        const char* after;
    };
    // With no current child, a new element goes behind the last one; unless a flag forbids it, it
    // gets a line of its own, without indentation, as in the second case.
    const Case cases[] = {
        {"<R/>", "A", "", 0, "<R>\r\n<A/>\r\n</R>"},
        {"<R>\r\n  <X/>\r\n</R>", "A", "t", 0, "<R>\r\n  <X/>\r\n<A>t</A>\r\n</R>"},
        {"<R></R>", "A", "", TXmlDoc::MNF_WITHXHTMLSPACE | TXmlDoc::MNF_WITHNOLINES, "<R><A /></R>"},
        {"<R></R>", "A", "", TXmlDoc::MNF_WITHNOEND, "<R>\r\n<A>\r\n</R>"},
        {"<R></R>", "A", "x]]>", TXmlDoc::MNF_WITHCDATA, "<R>\r\n<A><![CDATA[x]]]]><![CDATA[>]]></A>\r\n</R>"},
    };
    for (const Case& c : cases) {
        TXmlDoc doc;
        doc.SetDocText(c.before);
        doc.FindElement();
        doc.EnterElement();
        ASSERT_TRUE(doc.AddElement(c.name, c.text, c.flags)) << c.before;
        EXPECT_EQ(doc.GetDocText(), c.after);
    }
    TXmlDoc doc;
    doc.SetDocText("<R></R>");
    EXPECT_FALSE(doc.AddElement("A", "x", TXmlDoc::MNF_WITHNOEND));
    EXPECT_FALSE(doc.AddElement("A", "", TXmlDoc::MNF_CHILD));  // no current element
    EXPECT_FALSE(doc.AddElement("A"));                          // no root to add into
    doc.FindElement();
    // With MNF_CHILD the element goes into the current one without entering it, and a further one
    // goes behind the child added before.
    ASSERT_TRUE(doc.AddElement("C", "1", TXmlDoc::MNF_CHILD));
    ASSERT_TRUE(doc.AddElement("D", "2", TXmlDoc::MNF_CHILD));
    EXPECT_EQ(doc.GetNodeName(), "R");  // the parent stays current
    EXPECT_EQ(doc.GetDocText(), "<R>\r\n<C>1</C>\r\n<D>2</D>\r\n</R>");
    doc.EnterElement();  // resumes at the last child added
    EXPECT_EQ(doc.GetNodeName(), "D");
}

TEST(XmlDoc, LoadAndSaveKeepEveryByte) {
    TempDir dir;
    const std::string original =
        "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<Table>\r\n"
        "  <Item code='1' desp_c=\"\xE4\xB8\xAD\" />\n\t<Item code=\"2\">x &amp; y</Item>\r\n</Table>\r\n";
    WriteBytes(dir.file("in.xml"), original);
    TXmlDoc doc;
    ASSERT_TRUE(doc.LoadFile(Native(dir.file("in.xml"))));
    EXPECT_EQ(doc.GetResult(), std::to_string(original.size()) + " bytes");
    ASSERT_TRUE(doc.SaveFile(Native(dir.file("out.xml"))));
    EXPECT_EQ(ReadBytes(dir.file("out.xml")), original);
}

// A full disk while saving, made with the process's file-size limit: the write is cut short.
TEST(XmlDoc, SaveCutShortLeavesTheOldFileWhole) {
    TempDir dir;
    const std::string old = "<Config><Disk>C</Disk></Config>";
    WriteBytes(dir.file("Systemcfg.xml"), old);
    TXmlDoc doc;
    // The document is 4126 bytes long, well over the limit of 1024 set below, so a complete save
    // is impossible.
    ASSERT_TRUE(doc.SetDocText("<Config><Disk>" + std::string(4096, 'D') + "</Disk></Config>"));

    // By default this signal ends the process when a write passes the limit; with the signal
    // ignored, the write reports an error instead.
    const auto savedHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
    const rlimit saved = limit;
    // Only the soft limit is lowered, as an ordinary process may raise that again but not the hard
    // one.
    limit.rlim_cur = 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    const bool ok = doc.SaveFile(Native(dir.file("Systemcfg.xml")));
    // The limit holds for the whole process, test output included, so it is put back before the
    // checks below can print or return.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, savedHandler);

    EXPECT_FALSE(ok);
    EXPECT_EQ(ReadBytes(dir.file("Systemcfg.xml")), old);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"Systemcfg.xml"});  // no copy left beside
    ASSERT_TRUE(doc.SaveFile(Native(dir.file("Systemcfg.xml"))));
    EXPECT_EQ(ReadBytes(dir.file("Systemcfg.xml")), doc.GetDocText());
}

TEST(XmlDoc, LoadFailuresAndEmptyFile) {
    TempDir dir;
    TXmlDoc doc;
    doc.SetDocText("<keep/>");
    EXPECT_FALSE(doc.LoadFile(Native(dir.file("missing.xml"))));
    EXPECT_EQ(doc.GetResult(), "No such file or directory");
    EXPECT_EQ(doc.GetFlaw(), TXmlDoc::Flaw::NotRead);
    EXPECT_EQ(doc.GetDocText(), "<keep/>");
    // POSIX lets a folder be opened for reading, so the failure may come only from the read; the
    // old document must outlast that as well.
    EXPECT_FALSE(doc.LoadFile(Native(dir.path())));  // a folder
    EXPECT_EQ(doc.GetDocText(), "<keep/>");

    WriteBytes(dir.file("empty.xml"), "");
    // Unlike a missing file, an empty one is read: the result gives its size and then the parser's
    // message.
    EXPECT_FALSE(doc.LoadFile(Native(dir.file("empty.xml"))));
    EXPECT_EQ(doc.GetResult(), "0 bytes, Empty document");

    WriteBytes(dir.file("bad.xml"), "<a><b></a>");
    EXPECT_FALSE(doc.LoadFile(Native(dir.file("bad.xml"))));
    EXPECT_EQ(doc.GetResult(), "10 bytes, End tag 'a' at offset 7 does not match start tag 'b' at offset 3");
    EXPECT_TRUE(doc.FindElement("a"));  // still navigable as far as it was built

    // Saving does not create missing folders.
    EXPECT_FALSE(doc.SaveFile(Native(dir.file("no/such/folder.xml"))));
    EXPECT_EQ(doc.GetResult(), "No such file or directory");
    TXmlDoc empty;
    ASSERT_TRUE(empty.SaveFile(Native(dir.file("zero.xml"))));
    EXPECT_EQ(empty.GetResult(), "0 bytes");
    EXPECT_TRUE(QFile::exists(dir.file("zero.xml")));
}
