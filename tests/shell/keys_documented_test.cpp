// The key table against what users read: the manual page names exactly the
// keys of the table, --help names each of them, each name is its key, and
// the menus show beside each item the key that runs it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "shell/key_bindings.h"
#include "shell/key_help.h"
#include "shell/menu.h"

namespace {

// Holds the manual page, the help text and the main menu against KEY_BINDINGS. For the manual,
// manual_keys reads the page from disk and picks out the tag lines, request_words splits them into
// key names, and the result is compared with the table's names after sorting, so order does not
// matter. The other tests go through the table or the menu entry by entry.
std::span<const KeyBinding> key_table()
{
    return {KEY_BINDINGS, KEY_BINDING_COUNT};
}

// The words of a roff request's arguments: quoted or bare, the ", " that
// separates key names left out.
std::vector<std::string> request_words(const std::string& arguments)
{
    std::vector<std::string> words;
    size_t at = 0;
    while (at < arguments.size()) {
        if (arguments[at] == ' ') {
            ++at;
            continue;
        }
        size_t end;
        std::string word;
        if (arguments[at] == '"') {
            end = arguments.find('"', at + 1);
            word = arguments.substr(at + 1, end - at - 1);
            // Adding 1 to npos would wrap to 0 and restart the scan from the beginning without
            // end. With no closing quote, the word runs to the end of the arguments.
            end = end == std::string::npos ? end : end + 1;
        } else {
            end = arguments.find(' ', at);
            word = arguments.substr(at, end - at);
        }
        // For the arguments A ", " B the quoted separator is dropped and the words are A and B.
        if (word != ", ")
            words.push_back(word);
        at = end == std::string::npos ? arguments.size() : end;
    }
    return words;
}

// The key names in the tags of the KEYS section of the manual page.
std::vector<std::string> manual_keys()
{
    // If the page cannot be opened, the loop never runs and the list stays empty, which the
    // caller's ASSERT_FALSE reports.
    std::ifstream page(ORVANE_MANUAL_PAGE);
    std::vector<std::string> keys;
    std::string line;
    bool in_keys = false;
    bool tag_next = false;
    while (std::getline(page, line)) {
        if (line.starts_with(".SH "))
            in_keys = line == ".SH KEYS";
        if (!in_keys)
            continue;
        if (tag_next && (line.starts_with(".B ") || line.starts_with(".BR "))) {
            for (const std::string& word : request_words(line.substr(line.find(' ') + 1)))
                keys.push_back(word);
        }
        // Set last so that it describes the line before the next one read: bold text counts as a
        // key only directly after .TP, not within a description.
        tag_next = line == ".TP";
    }
    return keys;
}

std::vector<std::string> sorted(std::vector<std::string> names)
{
    std::sort(names.begin(), names.end());
    return names;
}

TEST(KeysDocumented, TheManualPageNamesExactlyTheKeysOfTheTable)
{
    std::vector<std::string> table;
    for (const KeyBinding& binding : key_table())
        table.push_back(binding.name);
    std::vector<std::string> manual = manual_keys();
    ASSERT_FALSE(manual.empty()) << "no KEYS section in " << ORVANE_MANUAL_PAGE;
    // Duplicates count: a key tagged twice in the manual but bound once in the table fails.
    EXPECT_EQ(sorted(manual), sorted(table));
}

// Whether `name` stands in `text` as a word of its own.
bool names_word(const std::string& text, const std::string& name)
{
    auto edge = [&](size_t at) {
        return at >= text.size() || !std::isalnum(static_cast<unsigned char>(text[at]));
    };
    // A hit inside a longer word does not end the search. Looking for "F1" in "F10 F1", the hit at
    // 0 is followed by '0' and rejected, and the one at 4 is accepted.
    for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
        if ((at == 0 || edge(at - 1)) && edge(at + name.size()))
            return true;
    }
    return false;
}

TEST(KeysDocumented, HelpNamesEveryKeyOutsideALineThatNamesItsKeysTogether)
{
    std::string help = key_help();
    for (const KeyBinding& binding : key_table()) {
        if (binding.help->collective != nullptr)
            continue;
        // A binding marked named_by_text must be named in its own entry's text; for the others, a
        // mention anywhere in the help is enough.
        const std::string& where = binding.named_by_text ? binding.help->text : help;
        EXPECT_TRUE(names_word(where, binding.name)) << binding.name << " in:\n" << where;
    }
}

TEST(KeysDocumented, ALetterKeysNameIsItsLetterAndSaysWhetherControlIsHeld)
{
    for (const KeyBinding& binding : key_table()) {
        std::string name = binding.name;
        bool control = name.starts_with("Ctrl+");
        EXPECT_EQ(control, binding.control == Control::HELD) << name;
        // "Ctrl+" is five characters long, so "Ctrl+Q" leaves "Q", whose character code must equal
        // the binding's key. Longer names such as "F5" have no single character to compare and are
        // passed over.
        std::string key = control ? name.substr(5) : name;
        if (key.size() == 1) {
            EXPECT_EQ(binding.key, static_cast<uintptr_t>(key[0])) << name;
        }
    }
}

TEST(KeysDocumented, EachMenuItemShowsTheFirstKeyOfItsCommandAndKeepsItsText)
{
    std::vector<std::string> texts;
    std::vector<std::string> shown_keys;
    for (const MenuItem& item : std::span(MAIN_MENU, MAIN_MENU_ITEMS)) {
        if (item.text == nullptr || item.popup)
            continue;
        texts.push_back(item.text);
        shown_keys.push_back(item.shortcut != nullptr ? item.shortcut : "");
        const KeyBinding* first = nullptr;
        for (const KeyBinding& binding : key_table()) {
            // The first binding in table order wins, so moving a command's rows changes which key
            // its menu item must show.
            if (binding.command == item.command && first == nullptr)
                first = &binding;
        }
        // These are character pointers, so EXPECT_EQ compares addresses: the item must point at
        // the table's own name string. A command without a binding needs a null shortcut.
        EXPECT_EQ(item.shortcut, first != nullptr ? first->name : nullptr) << item.text;
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"&Open...", "&Redraw", "E&xit", "&Gray only",
                                               "&Half size", "&Full size", "&Auto", "All &kinds",
                                               "&Keys", "&About Orvane..."}));
    // The loop only ties the menu to the table, so a key changed in both would pass there; this
    // list pins the keys themselves. Entries match the texts above by position, with "" for an
    // item that shows no key.
    EXPECT_EQ(shown_keys,
              (std::vector<std::string>{"Ctrl+O", "F5", "Ctrl+Q", "", "", "", "", "", "", "F1"}));
}

}  // namespace
