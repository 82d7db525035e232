#pragma once
// What the room bot plays with: acronyms drawn from first-letter frequencies
// (letters that start many words come often; Q, X and Z never), the
// categories a round's winner chooses from, and the words the robot players
// make their phrases of.

#include <random>
#include <string>
#include <vector>

namespace bot {

// An acronym of `length` capitals (3 to 7), no letter more than twice.
std::string DrawAcronym(std::mt19937& random, int length);

// The length of a regular round's acronym: three in the first round, one
// more each round after it, seven at most.
int AcronymLength(int round);

// Every category there is, and `count` different ones of them.
const std::vector<std::string>& Categories();
std::vector<std::string> DrawCategories(std::mt19937& random, int count);

// A word that starts with `letter` (any case): from the plain list, or from
// the funny one. Empty for a letter no word starts with.
std::string DrawWord(std::mt19937& random, char letter, bool funny);

}  // namespace bot
