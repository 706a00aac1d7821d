#pragma once
// The lists the trainers draw their items from: Kelvo's own common words and on-air
// abbreviations, shipped beside the practice texts, or any list the learner loads. One item a
// line; lines whose first character (after blanks) is "#" are comments; blank lines are passed
// over, so a contest partial-check list loads as it is. Letters are upper-cased. An item is
// usable when it holds only letters, figures and the signs / ? . , = (each of which Morse sends
// and the learner can type); other lines are passed over.
#include "platform/random_source.h"

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace kelvo {

inline constexpr const char* CommonWordsFileName = "common_words.txt";
inline constexpr const char* AbbreviationsFileName = "abbreviations.txt";
// %s: the list's file name.
inline constexpr const char* NoUsableItemMessage =
    "The list %s has no usable item. Put one call sign or word on each line, in letters, figures and / ? . , =";

// A list without one usable item.
class ENoUsableItem : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The item a line stands for, upper-cased and trimmed; empty when the line is a comment, blank
// or not usable.
std::string ItemOfLine(const std::string& line);

// The usable items of the lines, in order, each once. Throws ENoUsableItem naming `listName`
// when there is none.
std::vector<std::string> ParseItemList(const std::vector<std::string>& lines, const std::string& listName);
// The items of a file. Throws EFileError when it cannot be read, ENoUsableItem when it has no
// usable item.
std::vector<std::string> ReadItemList(const std::filesystem::path& path);

// `count` items drawn from `list` (which must not be empty): all different while the list has
// enough, otherwise each item as often as the others, give or take one, in random order.
std::vector<std::string> DrawItems(const std::vector<std::string>& list, int count, TRandomSource& random);

}  // namespace kelvo
