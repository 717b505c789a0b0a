/*
 * Breaks pipeline text into words, keeps those free of property, caps, pad and quote characters,
 * and asks the caller's isInstalled about them in order until one is unknown.
 */
#include "GstLaunchElements.h"

namespace {

bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '!' || c == '(' || c == ')'; }

// Splits at blanks, links and brackets, keeping quoted text (font-desc="Sans 24") in its word.
std::vector<std::string> Words(std::string_view description) {
    std::vector<std::string> words;
    std::string word;
    char quote = 0;
    for (const char c : description) {
        // Inside quotes, separators and the other kind of quote are plain text; only the character
        // that opened the quote ends it.
        if (quote) {
            if (c == quote) quote = 0;
            word += c;
        } else if (IsSeparator(c)) {
            if (!word.empty()) words.push_back(std::move(word));
            // A moved-from string holds unspecified text, so it is emptied before the next word.
            word.clear();
        } else {
            if (c == '"' || c == '\'') quote = c;
            word += c;
        }
    }
    if (!word.empty()) words.push_back(std::move(word));
    return words;
}

bool IsElementName(const std::string& word) {
    // Of `x264enc name=enc ! video/x-raw,width=320 ! mux.` only x264enc passes.
    return word.find_first_of("=/.\"'") == std::string::npos;
}

}  // namespace

std::vector<std::string> LaunchElementNames(std::string_view description) {
    std::vector<std::string> names;
    for (std::string& word : Words(description))
        if (IsElementName(word)) names.push_back(std::move(word));
    return names;
}

std::string FirstMissingElement(const std::vector<std::string>& descriptions,
                                const std::function<bool(const std::string& element)>& isInstalled) {
    for (const std::string& description : descriptions)
        for (const std::string& element : LaunchElementNames(description))
            if (!isInstalled(element)) return element;
    return std::string();
}
