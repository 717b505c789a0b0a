#include "foundation/XmlDocRoundTrip.h"

#include "foundation/XmlDoc.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Visits every element through the navigation calls, reading each as a caller would.
void WalkAll(TXmlDoc& doc) {
    for (;;) {
        if (doc.FindElement()) {
            doc.GetNodeName();
            doc.GetText();
            doc.GetAttribute("k");
            doc.EnterElement();
            continue;
        }
        if (!doc.LeaveElement()) break;
    }
}

// Every element of the index with its name, text and one attribute, sorted.
std::vector<std::string> ElementsByIndex(const TXmlDoc& doc) {
    std::vector<std::string> lines;
    for (int i = 1;; ++i) {
        const std::string name = doc.GetTagNameAt(i);
        if (name.empty()) break;
        lines.push_back(name + " k=" + doc.GetAttributeAt(i, "k") + " text=" + doc.GetTextAt(i));
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

}  // namespace

std::string CheckXmlDocRoundTrip(const std::string& bytes, const std::string& path) {
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    } else {
        return "cannot write " + path;
    }
    TXmlDoc doc;
    const bool wellFormed = doc.LoadFile(path);
    if (doc.GetDocText() != bytes) return "load changed the bytes";
    WalkAll(doc);
    if (!wellFormed) return std::string();

    // Edits: an attribute on the root, a text on the first leaf, two new elements in the root.
    doc.FindElement();
    const int root = doc.GetElementIndex();
    if (!doc.SetAttributeAt(root, "k", "v\"<&'>")) return "attribute refused on the root";
    for (int i = root + 1; !doc.GetTagNameAt(i).empty(); ++i)
        if (doc.SetTextAt(i, "t]]>&<", i % 2 ? TXmlDoc::MNF_WITHCDATA : 0)) break;
    doc.EnterElement();
    if (!doc.AddElement("added", "x<y") || !doc.AddElement("empty")) return "element refused in the root";

    TXmlDoc fresh;
    if (!fresh.SetDocText(doc.GetDocText())) return "edits made the document ill-formed: " + fresh.GetResult();
    if (ElementsByIndex(doc) != ElementsByIndex(fresh)) return "index after edits differs from a fresh parse";
    return std::string();
}
