/*
 * Supplies the random text of a game: acronyms, the categories on offer and the single words that
 * answers are built from. The only state here is constant tables; every draw advances the
 * generator the caller passes in, so a seed repeats a run only while the calls come in the same
 * order, and one extra draw shifts all later ones. The word and weight tables are indexed by
 * letter minus 'A', so they must stay in alphabetical order.
 */
#include "RoomWords.h"

#include <algorithm>
#include <cctype>

namespace bot {

namespace {

// Roughly how often English words begin with each letter, in parts of a
// thousand; letters that make an acronym hard to answer weigh nothing.
const int kLetterWeights[26] = {
    //  A   B   C   D   E   F   G   H   I   J   K   L   M
    60, 55, 80, 50, 35, 45, 35, 45, 30, 8, 10, 40, 60,
    //  N   O   P   Q   R   S   T   U   V   W   X   Y   Z
    30, 30, 70, 0, 45, 100, 70, 12, 12, 40, 0, 6, 0};

// The robots' words by first letter: the plain list, then the funny one.
const char* const kPlainWords[26] = {
    "Always Angry Apples Around Ask Autumn Awesome",
    "Big Blue Boats Bring Brave Bread Busy",
    "Cats Can Carry Cold Coffee Clever Country",
    "Dance Daily Dogs Dinner Deep Doors Dream",
    "Every Early Eagle Eats Easy Evening Eggs",
    "Friday Fast Friends Find Fresh Fish Forever",
    "Give Good Green Grapes Great Games Gently",
    "Happy Horses Have Hot Home Honest Hills",
    "Ideas In Island Ice Inside Invite Iron",
    "Jump Just Jolly Jam Jazz Juice Jungle",
    "Kind Kings Keep Kettle Kites Know Kitchen",
    "Light Lazy Lions Love Late Lunch Little",
    "More Many Monkeys Make Music Morning Moon",
    "Night Never Nice Noisy New Nothing Nuts",
    "Over Old Owls Open Orange Only Ocean",
    "Play Purple Pizza People Paint Party Please",
    "Quiet Quick Queens Questions",
    "Run Red Rabbits Rain Rocks Rarely Ready",
    "Sing Sunny Socks Seven Slowly Summer Snow",
    "Today Tall Trees Tea Tigers Travel Tuesday",
    "Under Up Umbrellas Usually Uncle Unusual",
    "Very Violet Voices Visit Village Velvet",
    "Warm Wild Water Walk Winter Wonderful Wish",
    "Xylophones",
    "Yes Yellow Young Yodel Yesterday",
    "Zoom Zebras Zero",
};
// Only blanks separate words, so "Tap-dancing" and "X-ray" each count as one word. Each word has
// to begin with its entry's letter to fit the acronym.
const char* const kFunnyWords[26] = {
    "Aardvarks Accidentally", "Bananas Burp", "Chickens Cartwheel", "Dancing Dinosaurs",
    "Eccentric Elbows",       "Flying Flamingos", "Giggling Goats", "Hairy Hamsters",
    "Invisible Iguanas",      "Juggling Jellyfish", "Kooky Kangaroos", "Llamas Limbo",
    "Moustached Mice",        "Noodles Nap", "Octopus Overalls", "Penguins Pogo",
    "Quacking Quietly",       "Robots Rumba", "Singing Sausages", "Tap-dancing Turtles",
    "Ukulele Unicorns",       "Vampire Vegetables", "Waddling Walruses", "X-ray",
    "Yodelling Yaks",         "Zigzagging Zebras",
};

// The order matters: a shuffle starts from it, so moving or adding an entry changes what a given
// seed offers.
const std::vector<std::string> kCategories = {
    "General",      "Sports",        "Food",         "Movies",        "Animals",      "Music",
    "Television",   "Travel",        "School",       "Work",          "Love",         "Weather",
    "Holidays",     "Science",       "History",      "Famous Sayings", "Headlines",   "Computers",
    "The Internet", "Cars",          "Family",       "Pets",          "Books",        "Fashion",
    "Money",        "Politics",      "Health",       "The Office",    "Dinner Party", "Childhood",
    "Space",        "The Beach",     "Monsters",     "Excuses",       "Fortune Cookies", "Bumper Stickers",
};

std::vector<std::string> splitWords(const char* text) {
  std::vector<std::string> words;
  std::string word;
  for (const char* p = text; *p; ++p) {
    if (*p == ' ') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += *p;
    }
  }
  // The last word has no blank after it; without this push "X-ray" would give an empty list.
  if (!word.empty()) words.push_back(word);
  return words;
}

}  // namespace

// Letters of weight 0 (Q, X, Z) never come up. The other 23 may appear twice each, so a length
// above 46 would loop forever; zero or less gives an empty string.
std::string DrawAcronym(std::mt19937& random, int length) {
  std::discrete_distribution<int> letters(std::begin(kLetterWeights), std::end(kLetterWeights));
  std::string acronym;
  while (static_cast<int>(acronym.size()) < length) {
    char letter = static_cast<char>('A' + letters(random));
    // A third copy is dropped and drawn again: after "SS" another S leaves the length at 2.
    if (std::count(acronym.begin(), acronym.end(), letter) < 2) acronym += letter;
  }
  return acronym;
}

// Round 1 gives 3, round 2 gives 4, round 5 and later 7.
int AcronymLength(int round) { return std::clamp(round + 2, 3, 7); }

const std::vector<std::string>& Categories() { return kCategories; }

std::vector<std::string> DrawCategories(std::mt19937& random, int count) {
  std::vector<std::string> all = kCategories;
  std::shuffle(all.begin(), all.end(), random);
  // A count above 36 gives the whole list, and so does a negative one, which turns into a huge
  // size_t.
  all.resize(std::min<size_t>(all.size(), static_cast<size_t>(count)));
  return all;
}

std::string DrawWord(std::mt19937& random, char letter, bool funny) {
  // The cast keeps toupper defined for negative char values.
  int index = std::toupper(static_cast<unsigned char>(letter)) - 'A';
  if (index < 0 || index >= 26) return "";
  std::vector<std::string> words = splitWords(funny ? kFunnyWords[index] : kPlainWords[index]);
  if (words.empty()) return "";
  // Both bounds are inclusive, and the empty check above keeps size() - 1 from wrapping around.
  return words[std::uniform_int_distribution<size_t>(0, words.size() - 1)(random)];
}

}  // namespace bot
