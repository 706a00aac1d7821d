/*
 * Turns text lines and drill characters into echo items and draws random items from them:
 * EchoItemOfLine filters and normalizes one line, EchoItemsOfLines keeps the usable lines, Groups
 * and List build a TEchoItems, and Next draws from it with the caller's random source.
 */
#include "keyer/echo_items.h"

#include <algorithm>
#include <cctype>

#include "keying/code_table.h"

namespace kelvo {

namespace {

bool HasCode(char c) { return !StandardCodeTable().LookupCode(std::string_view(&c, 1)).empty(); }

// Only the first %1 is replaced.
std::string Replace(std::string text, const std::string& with) {
    const auto at = text.find("%1");
    if (at != std::string::npos) text.replace(at, 2, with);
    return text;
}

}  // namespace

// "  cq   de  " gives "CQ DE": leading blanks are skipped, a run of blanks becomes one space only
// when a character follows, and a '#' first or any character without a code rejects the whole
// line.
std::string EchoItemOfLine(std::string_view line) {
    std::string item;
    bool blank = false;
    for (const char raw : line) {
        const auto u = static_cast<unsigned char>(raw);
        if (std::isspace(u)) {
            blank = !item.empty();
            continue;
        }
        const char c = static_cast<char>(std::toupper(u));
        if (item.empty() && c == '#') return {};
        if (!HasCode(c)) return {};
        if (blank) item += ' ';
        blank = false;
        item += c;
    }
    return item;
}

std::vector<std::string> EchoItemsOfLines(const std::vector<std::string>& lines, const std::string& listName) {
    std::vector<std::string> items;
    for (const std::string& line : lines)
        if (std::string item = EchoItemOfLine(line); !item.empty()) items.push_back(std::move(item));
    if (items.empty()) throw ENoEchoItems(Replace(NoUsableLinesMessage, listName));
    return items;
}

TEchoItems TEchoItems::Groups(std::string_view chars, int groupSize) {
    TEchoItems items;
    items.Group = std::clamp(groupSize, EchoMinGroup, EchoMaxGroup);
    for (const char raw : chars) {
        const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(raw)));
        if (std::isspace(static_cast<unsigned char>(c)) || !HasCode(c)) continue;
        const std::string one(1, c);
        // Duplicates are dropped so that a repeated character does not weigh the draw.
        if (std::find(items.Items.begin(), items.Items.end(), one) == items.Items.end()) items.Items.push_back(one);
    }
    if (items.Items.empty()) throw ENoEchoItems(NoDrillCharsMessage);
    return items;
}

TEchoItems TEchoItems::List(std::vector<std::string> list) {
    if (list.empty()) throw ENoEchoItems(Replace(NoUsableLinesMessage, "The list"));
    TEchoItems items;
    items.Items = std::move(list);
    return items;
}

std::string TEchoItems::Next(TRandomSource& random) {
    auto pick = [&] {
        const auto n = Items.size();
        // The min keeps the index in range even if the draw times n reaches n.
        return Items[std::min(n - 1, static_cast<std::size_t>(random.Random() * static_cast<double>(n)))];
    };
    std::string item;
    // The same item twice running is drawn again once, unless the source has only one.
    for (int attempt = 0; attempt < 2; ++attempt) {
        item.clear();
        // A list draws one whole item; groups join Group single characters.
        const int count = Group == 0 ? 1 : Group;
        for (int i = 0; i < count; ++i) item += pick();
        // After the second draw the item is kept even if it repeats the last one.
        if (item != Last) break;
    }
    Last = item;
    return item;
}

}  // namespace kelvo
