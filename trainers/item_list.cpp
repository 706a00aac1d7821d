/*
 * Turns the lines of a word or call list into upper-cased, de-duplicated usable items, and draws a
 * trainer's items from them. ItemOfLine judges each line and ParseItemList keeps first occurrences
 * in order. DrawItems fills the requested count from repeated partial shuffles of a copy of the
 * list.
 */
#include "trainers/item_list.h"

#include "platform/convert.h"
#include "platform/text_file.h"

#include <algorithm>
#include <set>

namespace kelvo {

namespace {

bool Usable(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || std::string_view("/?.,=").find(c) != std::string_view::npos;
}

// Fisher-Yates over the first `count` places.
void Shuffle(std::vector<std::string>& items, std::size_t count, TRandomSource& random) {
    for (std::size_t i = 0; i < count && i + 1 < items.size(); ++i) {
        const std::size_t left = items.size() - i;
        // The clamp keeps j inside the vector should u x left round up to left. The loop stops
        // before the last place, which has nothing left to swap with.
        const std::size_t j = i + std::min(left - 1, static_cast<std::size_t>(random.Random() * static_cast<double>(left)));
        std::swap(items[i], items[j]);
    }
}

}  // namespace

std::string ItemOfLine(const std::string& line) {
    const auto first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') return {};
    const auto last = line.find_last_not_of(" \t");
    std::string item = line.substr(first, last - first + 1);
    for (char& c : item)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - ('a' - 'A'));
    // A blank inside the item is not usable, so "CQ DX" is passed over entirely.
    if (!std::all_of(item.begin(), item.end(), Usable)) return {};
    return item;
}

std::vector<std::string> ParseItemList(const std::vector<std::string>& lines, const std::string& listName) {
    std::vector<std::string> items;
    std::set<std::string> seen;
    for (const std::string& line : lines) {
        std::string item = ItemOfLine(line);
        if (!item.empty() && seen.insert(item).second) items.push_back(std::move(item));
    }
    if (items.empty()) throw ENoUsableItem(FormatMessage(NoUsableItemMessage, listName));
    return items;
}

std::vector<std::string> ReadItemList(const std::filesystem::path& path) {
    return ParseItemList(ReadTextLines(path), path.filename().string());
}

std::vector<std::string> DrawItems(const std::vector<std::string>& list, int count, TRandomSource& random) {
    std::vector<std::string> drawn;
    if (list.empty() || count <= 0) return drawn;
    drawn.reserve(static_cast<std::size_t>(count));
    std::vector<std::string> pool = list;
    // Each round appends the front of the reshuffled pool, all different within the round. A list
    // of 10 asked for 25 takes 10, 10, then 5, so each item appears two or three times. The
    // earlier return keeps take from being zero forever.
    while (static_cast<int>(drawn.size()) < count) {
        const std::size_t take = std::min(pool.size(), static_cast<std::size_t>(count) - drawn.size());
        Shuffle(pool, take, random);
        drawn.insert(drawn.end(), pool.begin(), pool.begin() + static_cast<std::ptrdiff_t>(take));
    }
    return drawn;
}

}  // namespace kelvo
