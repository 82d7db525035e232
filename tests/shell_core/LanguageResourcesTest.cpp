// Texts: the program's string table, a translation looked up first, and the
// fall-backs when the translation lacks a text, is missing, is broken or
// asks for other printf arguments.

#include "core/LanguageResources.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "ShellTestHome.h"
#include "core/FormatFields.h"
#include "core/ShellStrings.h"
#include "core/UserLocale.h"
#include "plat/path.h"

namespace {

using namespace shell;
using shell_test::EnvironmentOverride;
using shell_test::ShellTestHome;

// A translation file as the test serves it: its texts by id.
class TableSource final : public ResourceSource {
 public:
  // The constructor and destructor keep a count of the sources alive, which lets a test prove that
  // replaced translations are released. It is atomic because the last holder may let go on any
  // thread.
  explicit TableSource(std::map<plat::UINT, std::string> texts) : texts_(std::move(texts)) { ++live; }
  ~TableSource() override { --live; }
  std::optional<std::string> String(plat::UINT id) const override {
    auto found = texts_.find(id);
    if (found == texts_.end()) return std::nullopt;
    return found->second;
  }
  static inline std::atomic<int> live{0};

 private:
  std::map<plat::UINT, std::string> texts_;
};

// Serves translations by file name beside the program, records what was
// asked for; a file registered as broken opens as nothing, as a damaged
// resource file does.
class TranslationFiles {
 public:
  // Installs the opener and then reloads, so a translation kept from an earlier test is dropped.
  // Reload does not open files itself; the next look-up does, which is why tests can add files
  // after constructing this object.
  TranslationFiles() {
    SetResourceFileOpener([this](const std::string& path) -> std::unique_ptr<ResourceSource> {
      std::lock_guard guard(lock_);
      asked_.emplace_back(plat::fileNamePart(path));
      auto found = files_.find(std::string(plat::fileNamePart(path)));
      // An unregistered name and one registered with no texts both give null, so Add with an empty
      // map means a broken file.
      if (found == files_.end() || found->second.empty()) return nullptr;
      // The source gets its own copy of the texts, so it stays valid after the lock is released
      // and if the map changes later.
      return std::make_unique<TableSource>(found->second);
    });
    LanguageResources::Reload();
  }
  // The opener holds a pointer to this object, so it is removed before the members go away. The
  // reload then drops any translation that came from here.
  ~TranslationFiles() {
    SetResourceFileOpener({});
    LanguageResources::Reload();
  }
  void Add(const std::string& name, std::map<plat::UINT, std::string> texts) {
    std::lock_guard guard(lock_);
    files_[name] = std::move(texts);
  }
  void AddBroken(const std::string& name) { Add(name, {}); }
  std::vector<std::string> Asked() {
    std::lock_guard guard(lock_);
    return asked_;
  }

 private:
  std::mutex lock_;
  std::map<std::string, std::map<plat::UINT, std::string>> files_;
  std::vector<std::string> asked_;
};

class Texts : public ShellTestHome {
 protected:
  // LC_ALL and LC_MESSAGES would outrank LANG, so both are unset and the tests see de_DE whatever
  // the machine's own settings are.
  Texts() : lcAll_("LC_ALL", std::nullopt), lcMessages_("LC_MESSAGES", std::nullopt), lang_("LANG", "de_DE.UTF-8") {}
  // Translations are named after the running program, which here is the test binary, so the
  // expected file names are built from its name.
  static std::string Program() { return std::string(plat::fileNamePart(plat::programPath())); }
  EnvironmentOverride lcAll_, lcMessages_, lang_;
};

TEST(UserLocale, NamesSplitIntoLanguageAndCountry) {
  struct Case {
    const char* name;
    const char* language;
    const char* country;
  };
  // The language ends at the first underscore and the country at the last dot: "pt_BR_extra.x.y"
  // gives pt and "BR_extra.x". The parts go into a file name, so a name containing a slash yields
  // two empty parts.
  const Case cases[] = {
      {"en_US.UTF-8", "en", "US"},
      {"English_United States.1252", "English", "United States"},
      {"de_DE@euro", "de", "DE"},
      {"sr_RS.UTF-8@latin", "sr", "RS"},
      {"fr", "fr", ""},
      {"C", "C", ""},
      {"pt_BR_extra.x.y", "pt", "BR_extra.x"},
      {"../../tmp/x_Y", "", ""},
      {"en_US/../x", "", ""},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    const UserLocale locale = SplitLocaleName(c.name);
    EXPECT_EQ(locale.language, c.language) << c.name;
    EXPECT_EQ(locale.country, c.country) << c.name;
  }
}

TEST(UserLocale, TheMessagesLocaleOfTheEnvironmentIsUsed) {
  // All three variables are cleared first, which leaves the "C" locale. The block then sets them
  // from the weakest to the strongest, so each new one must win over those already set.
  EnvironmentOverride all("LC_ALL", std::nullopt), messages("LC_MESSAGES", std::nullopt), lang("LANG", std::nullopt);
  EXPECT_EQ(UserLocaleName(), "C");
  {
    EnvironmentOverride set("LANG", "nl_NL.UTF-8");
    EXPECT_EQ(UserLocaleName(), "nl_NL.UTF-8");
    EnvironmentOverride more("LC_MESSAGES", "fr_FR.UTF-8");
    EXPECT_EQ(UserLocaleName(), "fr_FR.UTF-8");
    EnvironmentOverride most("LC_ALL", "it_IT.UTF-8");
    EXPECT_EQ(UserLocaleName(), "it_IT.UTF-8");
  }
}

TEST(LanguageFiles, CandidatesAreNamedAfterTheProgramAndTheLocale) {
  struct Case {
    const char* program;
    UserLocale locale;
    std::vector<std::string> files;
  };
  // Only a dot in the last path component counts as the extension: "/opt/zev.1/ZEVshell" keeps its
  // folder whole. Without a country there is one candidate, and without a language there is none.
  const Case cases[] = {
      {"/opt/zev/ZEVshell", {"en", "US"}, {"/opt/zev/ZEVshell-en-US.res", "/opt/zev/ZEVshell-en.res"}},
      {"/opt/zev.1/ZEVshell", {"en", ""}, {"/opt/zev.1/ZEVshell-en.res"}},
      {"C:\\ZEV\\ZEVshell.exe", {"English", "United States"},
       {"C:\\ZEV\\ZEVshell-English-United States.res", "C:\\ZEV\\ZEVshell-English.res"}},
      {"/opt/zev/ZEVshell", {"", ""}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(LanguageResources::CandidateFiles(c.program, c.locale), c.files) << c.program;
}

TEST_F(Texts, WithoutATranslationEveryTextComesFromTheProgram) {
  TranslationFiles files;
  // The seven look-ups below may ask for each file just once, so the failed search must be
  // remembered. An unknown id such as 9999 gives an empty text, not an error.
  struct Case {
    plat::UINT id;
    const char* text;
  };
  const Case cases[] = {
      {103, "ZEVshell"},
      {109, "ZEVPLAY"},
      {130,
       "Failed to retrieve required file %s due to error \"%s\".\nPlease check your connection to the Internet and "
       "try again.\n"},
      {176, "%s limited to %d characters."},
      {182, "Failed to initialize shell."},
      {198, "There is no shell updater available."},
      {9999, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(LoadShellString(c.id), c.text) << c.id;
  EXPECT_EQ(LanguageResources::Current()->TranslationFile(), "");
  // Both names were tried, the country's first.
  EXPECT_EQ(files.Asked(), (std::vector<std::string>{Program() + "-de-DE.res", Program() + "-de.res"}));
}

TEST_F(Texts, TheTranslationComesFirstAndALackingTextComesFromTheProgram) {
  TranslationFiles files;
  files.Add(Program() + "-de-DE.res", {{182, "Die Shell konnte nicht starten."}, {180, ""}});
  // This file has a text for 182 as well, but it must not be used: the search stops at the first
  // file that opens.
  files.Add(Program() + "-de.res", {{182, "nicht diese Datei"}});
  EXPECT_EQ(LoadShellString(182), "Die Shell konnte nicht starten.");
  EXPECT_EQ(LoadShellString(180), "Error");  // empty in the translation
  EXPECT_EQ(LoadShellString(103), "ZEVshell");
  EXPECT_EQ(plat::fileNamePart(LanguageResources::Current()->TranslationFile()), Program() + "-de-DE.res");
}

TEST_F(Texts, TheLanguageAloneIsTriedWhenTheCountryHasNoFile) {
  TranslationFiles files;
  files.Add(Program() + "-de.res", {{182, "Fehler beim Start."}});
  EXPECT_EQ(LoadShellString(182), "Fehler beim Start.");
}

TEST_F(Texts, ABrokenTranslationFallsBackToTheProgram) {
  TranslationFiles files;
  // Both candidates are broken, so neither the country's file nor the language's can supply the
  // text.
  files.AddBroken(Program() + "-de-DE.res");
  files.AddBroken(Program() + "-de.res");
  EXPECT_EQ(LoadShellString(182), "Failed to initialize shell.");
  EXPECT_EQ(LanguageResources::Current()->TranslationFile(), "");
}

TEST_F(Texts, ATranslationIsUsedAsAFormatOnlyWithTheProgramsFields) {
  TranslationFiles files;
  // These texts are used as printf formats with arguments chosen for the program's own text. For
  // 144 the program passes one number, so the extra %s would make printf read an argument that was
  // never given; such a text is replaced by the program's.
  files.Add(Program() + "-de-DE.res", {
                                          {176, "%s ist auf %d Zeichen begrenzt."},  // same fields: taken
                                          {177, "Bitte %d eingeben."},                // another type
                                          {144, "Mindestens %d Zeichen, %s."},        // one more field
                                          {115, "Aufl\xf6sung %5d x %-3d."},          // widths may change
                                          {182, "Fehler %n"},                         // writes through an argument
                                          {183, "Datei %s"},                          // the program's has none
                                      });
  EXPECT_EQ(LoadShellString(176), "%s ist auf %d Zeichen begrenzt.");
  EXPECT_EQ(LoadShellString(177), "Please enter %s.");
  EXPECT_EQ(LoadShellString(144), "Passwords must be at least %d letters long.");
  // The byte \xf6 comes back unchanged: the text is not converted to another encoding on the way.
  EXPECT_EQ(LoadShellString(115), "Aufl\xf6sung %5d x %-3d.");
  EXPECT_EQ(LoadShellString(182), "Failed to initialize shell.");
  EXPECT_EQ(LoadShellString(183), "Failed to write file");
}

TEST(FormatFields, FieldsAreReadAsPrintfReadsThem) {
  struct Case {
    const char* text;
    std::optional<std::string> fields;
  };
  // Each field is reduced to what it takes from the argument list. Flags, widths and precision are
  // dropped, so "%-08.3f" becomes "f", but a star stays because it consumes an int: "%*d" becomes
  // "*d". A text that cannot be accepted gives nullopt, which differs from the empty string for a
  // text without fields.
  const Case cases[] = {
      {"no fields, 100%% sure", ""},
      {"%s and %d", "s d "},
      {"%-08.3f %*d %.*s %ld %lld %zu", "f *d *s ld lld zu "},
      {"%n", std::nullopt},
      {"ends with %", std::nullopt},
      {"%y", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatFieldsOf(c.text), c.fields) << c.text;
  // Widths may differ, but the order may not: swapping %s and %d would hand each field the other's
  // argument.
  EXPECT_TRUE(SameFormatFields("%s: %d", "%s = %5d"));
  EXPECT_FALSE(SameFormatFields("%s: %d", "%d: %s"));
}

TEST_F(Texts, LookUpsFromManyThreadsShareTheTranslationWhileItIsReloaded) {
  TranslationFiles files;
  files.Add(Program() + "-de-DE.res", {{182, "Fehler beim Start."}});
  // The readers only set this flag, and the check is made once on the main thread after they have
  // been joined.
  std::atomic<bool> wrong{false};
  std::vector<std::thread> readers;
  for (int t = 0; t < 4; ++t) {
    readers.emplace_back([&wrong] {
      for (int i = 0; i < 500; ++i) {
        if (LoadShellString(182) != "Fehler beim Start.") wrong = true;
      }
    });
  }
  // While four threads make 500 look-ups each, the translation is dropped 200 times. A reader must
  // get the whole text every time, whether it still holds the old translation or loads a new one.
  for (int i = 0; i < 200; ++i) LanguageResources::Reload();
  for (auto& reader : readers) reader.join();
  EXPECT_FALSE(wrong);
  // The readers are joined, so nobody else holds a translation. This reload drops the last one
  // without opening another, and the count must therefore be zero.
  LanguageResources::Reload();
  EXPECT_EQ(TableSource::live, 0);  // every translation loaded was released
}

}  // namespace
