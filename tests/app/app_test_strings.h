// A small string table of the tests' own: the log's event texts, ON and OFF, a few display
// names and a text too long for a string buffer.
#pragma once

// Makes it the current resource module.
void UseAppTestStrings();
// Leaves no resource module current.
void DropAppTestStrings();
// Id of a string of 300 characters.
inline constexpr int kLongStringId = 4000;
