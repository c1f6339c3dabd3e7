// The key list of --help, made from the key table.
#pragma once

#include <string>

// A line for each run of keys in the table that share a help line: their
// names (or the word for them together), then, aligned, what they do.
std::string key_help();
