/*
 * Exercises the registry calls through handles: reading and writing values, size queries,
 * deletion, enumeration, access rights and concurrent threads. Tests build their keys with the
 * fixture and then check the status codes as closely as the data, since callers tell a missing
 * value, a deleted key and a closed handle apart by them. Many checks depend on the steps before
 * them in the same test, so their order matters.
 */
#include <sys/stat.h>

#include <filesystem>
#include <thread>

#include "registry_fixture.h"

namespace {

using namespace plat;

struct Stored {
  LONG status = ERROR_SUCCESS;
  DWORD type = 0;
  std::string data;
};

// Reads a value in two calls: the first passes no buffer and learns the size, the second fetches
// the bytes. When the first fails, data stays empty and the status is handed back.
Stored query(HKEY key, const char* name) {
  Stored result;
  DWORD size = 0;
  result.status = regQueryValue(key, name, &result.type, nullptr, &size);
  if (result.status != ERROR_SUCCESS) return result;
  std::string buffer(size, '\0');
  result.status = regQueryValue(key, name, &result.type, reinterpret_cast<BYTE*>(buffer.data()), &size);
  result.data = buffer.substr(0, size);
  return result;
}

TEST_F(RegistryTest, EachTypeReadsBackAsStored) {
  HKEY key = createUserKey("Software\\ZEV\\ZEVshell");
  // Zero bytes inside the data need an explicit length; the same holds for the strings in the
  // table below.
  const std::string binary("\x00\x01\xFF\x0F\x00", 5);
  struct Case {
    const char* name;
    DWORD type;
    std::string data;
  };
  // The lengths count the terminator, so "ZEVshell" has 9 bytes. The table also covers empty data,
  // the unnamed default value and a type number without a constant here, which must come back
  // unchanged.
  const Case cases[] = {
      {"LogErrors", REG_DWORD, std::string("\x01\x00\x00\x00", 4)},
      {"DisplayName", REG_SZ, std::string("ZEVshell\0", 9)},
      {"Sesame", REG_BINARY, binary},
      {"Empty", REG_BINARY, std::string()},
      {"", REG_SZ, std::string("default value\0", 14)},
      {"Odd type", 11, std::string("12345678", 8)},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(regSetValue(key, c.name, c.type, reinterpret_cast<const BYTE*>(c.data.data()),
                          static_cast<DWORD>(c.data.size())),
              ERROR_SUCCESS)
        << c.name;
  }
  // Reading starts only after everything is written, so a value that overwrote another would show.
  for (const Case& c : cases) {
    const Stored stored = query(key, c.name);
    EXPECT_EQ(stored.status, ERROR_SUCCESS) << c.name;
    EXPECT_EQ(stored.type, c.type) << c.name;
    EXPECT_EQ(stored.data, c.data) << c.name;
  }
  EXPECT_EQ(query(key, nullptr).data, std::string("default value\0", 14)) << "null names the default value";
  EXPECT_EQ(query(key, "missing").status, ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, SizeQueryAndShortBuffers) {
  HKEY key = createUserKey("Software\\Pellory\\Vorzel\\Zantor");
  setString(key, "Installer Origin ID", "origin-42");
  DWORD size = 0;
  DWORD type = 0;
  EXPECT_EQ(regQueryValue(key, "Installer Origin ID", &type, nullptr, &size), ERROR_SUCCESS);
  // "origin-42" has 9 characters and is stored with its terminator.
  EXPECT_EQ(size, 10u);
  EXPECT_EQ(type, REG_SZ);

  char small[4] = {'u', 'u', 'u', 'u'};
  // The size goes in as the room in the buffer and comes out as the size of the data, so it is set
  // anew before each call.
  size = sizeof small;
  EXPECT_EQ(regQueryValue(key, "Installer Origin ID", &type, reinterpret_cast<BYTE*>(small), &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 10u) << "the needed size is reported";
  EXPECT_EQ(std::string(small, 4), "uuuu") << "nothing is copied into a short buffer";

  char large[260];
  size = sizeof large;
  EXPECT_EQ(regQueryValue(key, "Installer Origin ID", nullptr, reinterpret_cast<BYTE*>(large), &size), ERROR_SUCCESS);
  EXPECT_STREQ(large, "origin-42");

  // A text stored without its terminator still reads as a terminated text.
  ASSERT_EQ(regSetValue(key, "Bare", REG_SZ, reinterpret_cast<const BYTE*>("abc"), 3), ERROR_SUCCESS);
  // Filling the buffer with x proves that the terminator after "abc" is put there by the call and
  // is not left over. The reported size still counts only the 3 stored bytes.
  std::memset(large, 'x', sizeof large);
  size = sizeof large;
  EXPECT_EQ(regQueryValue(key, "Bare", nullptr, reinterpret_cast<BYTE*>(large), &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 3u);
  EXPECT_STREQ(large, "abc");
}

TEST_F(RegistryTest, DwordReadsTakeTheStoredBytesWhateverTheType) {
  HKEY key = createUserKey("Software\\ZEV\\ZEVshell");
  setDword(key, "AdCacheSize", 5120);
  setString(key, "ShortText", "ab");
  setString(key, "LongText", "a long text");
  // The low byte comes first, so these bytes read as 0x12345678.
  const BYTE four[4] = {0x78, 0x56, 0x34, 0x12};
  ASSERT_EQ(regSetValue(key, "FourBytes", REG_BINARY, four, 4), ERROR_SUCCESS);
  struct Case {
    const char* name;
    LONG status;
    DWORD value;
  };
  // "ab" is stored as 61 62 00; the missing fourth byte reads as zero, which gives 0x00006261. "a
  // long text" needs 12 bytes and does not fit.
  const Case cases[] = {
      {"AdCacheSize", ERROR_SUCCESS, 5120},
      {"FourBytes", ERROR_SUCCESS, 0x12345678},
      {"ShortText", ERROR_SUCCESS, 0x00006261},
      {"LongText", ERROR_MORE_DATA, 777},
      {"Missing", ERROR_FILE_NOT_FOUND, 777},
  };
  for (const Case& c : cases) {
    // A failed read must leave the caller's variable alone, so 777 has to survive in the last two
    // cases.
    DWORD value = 777;
    EXPECT_EQ(regQueryDword(key, c.name, &value), c.status) << c.name;
    EXPECT_EQ(value, c.value) << c.name;
  }
}

TEST_F(RegistryTest, KeysAndValuesIgnoreCase) {
  HKEY key = createUserKey("Software\\ZEV\\ZEVshell\\Players\\Ann");
  setDword(key, "LastLIHigh", 7);
  HKEY again = nullptr;
  DWORD disposition = 0;
  ASSERT_EQ(regCreateKey(HKEY_CURRENT_USER, "SOFTWARE\\zev\\zevshell\\players\\ANN", KEY_ALL_ACCESS, &again,
                         &disposition),
            ERROR_SUCCESS);
  remember(again);
  EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
  DWORD value = 0;
  EXPECT_EQ(regQueryDword(again, "lastlihigh", &value), ERROR_SUCCESS);
  EXPECT_EQ(value, 7u);
  setDword(again, "LASTLIHIGH", 8);  // replaces, keeping the first spelling
  EXPECT_EQ(regQueryDword(key, "LastLIHigh", &value), ERROR_SUCCESS);
  EXPECT_EQ(value, 8u);
  char name[64];
  DWORD nameSize = sizeof name;
  ASSERT_EQ(regEnumValue(key, 0, name, &nameSize, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  EXPECT_STREQ(name, "LastLIHigh");
  // Nothing at index 1 shows that the differently spelled write replaced the value and did not add
  // a second one.
  EXPECT_EQ(regEnumValue(key, 1, name, &nameSize, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);

  HKEY machine = nullptr;
  EXPECT_EQ(regOpenKey(HKEY_LOCAL_MACHINE, "Software\\ZEV\\ZEVshell", KEY_READ, &machine), ERROR_FILE_NOT_FOUND)
      << "the two roots are apart";
  EXPECT_EQ(machine, nullptr);
}

TEST_F(RegistryTest, DeletingValuesKeysAndTrees) {
  HKEY shell = createUserKey("Software\\ZEV\\ZEVshell");
  HKEY player = createUserKey("Software\\ZEV\\ZEVshell\\Players\\Ann");
  // The keys on the way are created as well, so this one call also makes Bob.
  createUserKey("Software\\ZEV\\ZEVshell\\Players\\Bob\\Deeper");
  setString(player, "Sesame", "x");
  setDword(shell, "RememberPass", 1);

  EXPECT_EQ(regDeleteValue(player, "SESAME"), ERROR_SUCCESS);
  EXPECT_EQ(query(player, "Sesame").status, ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(regDeleteValue(player, "Sesame"), ERROR_FILE_NOT_FOUND);

  EXPECT_EQ(regDeleteKey(shell, "Players\\Bob"), ERROR_ACCESS_DENIED) << "a key with sub-keys needs the tree call";
  // Sub-keys have to go first; once Deeper is gone, the same call on Bob succeeds.
  EXPECT_EQ(regDeleteKey(shell, "Players\\Bob\\Deeper"), ERROR_SUCCESS);
  EXPECT_EQ(regDeleteKey(shell, "Players\\Bob"), ERROR_SUCCESS);
  EXPECT_EQ(regDeleteKey(shell, "Players\\Bob"), ERROR_FILE_NOT_FOUND);

  createUserKey("Software\\ZEV\\ZEVshell\\Players\\Cid\\Deeper");
  // This also removes Ann, whose handle is still open in player and is used below.
  EXPECT_EQ(regDeleteTree(shell, "players"), ERROR_SUCCESS);
  HKEY gone = nullptr;
  EXPECT_EQ(regOpenKey(HKEY_CURRENT_USER, "Software\\ZEV\\ZEVshell\\Players\\Cid", KEY_READ, &gone),
            ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(regQueryValue(player, "Sesame", nullptr, nullptr, nullptr), ERROR_KEY_DELETED)
      << "a handle to a deleted key says so";
  EXPECT_EQ(regSetValue(player, "Sesame", REG_SZ, nullptr, 0), ERROR_KEY_DELETED);
  DWORD value = 0;
  EXPECT_EQ(regQueryDword(shell, "RememberPass", &value), ERROR_SUCCESS) << "the parent keeps its values";

  // With a null name the call empties the key behind the handle but keeps it. That is why the last
  // query reports a missing value and not a deleted key.
  EXPECT_EQ(regDeleteTree(shell, nullptr), ERROR_SUCCESS);
  EXPECT_EQ(regQueryDword(shell, "RememberPass", &value), ERROR_FILE_NOT_FOUND) << "everything below goes";
  EXPECT_EQ(regQueryValue(shell, "x", nullptr, nullptr, nullptr), ERROR_FILE_NOT_FOUND) << "the key itself stays";
}

TEST_F(RegistryTest, EnumeratesSubKeysByNameAndValuesInOrder) {
  HKEY players = createUserKey("Software\\ZEV\\ZEVshell\\Players");
  // The creation order differs from the expected one. Plain byte order would put Carl before bob,
  // so the result also shows that sorting ignores case.
  for (const char* name : {"zed", "Ann", "bob", "Carl"}) createUserKey(("Software\\ZEV\\ZEVshell\\Players\\" +
                                                                        std::string(name)).c_str());
  std::vector<std::string> names;
  char name[16];
  for (DWORD index = 0;; ++index) {
    // Goes in as the room including the terminator and comes out as the length without it, 3 for
    // "Ann". Without the reset, a longer name next would not fit.
    DWORD nameSize = sizeof name;
    const LONG status = regEnumKey(players, index, name, &nameSize);
    if (status == ERROR_NO_MORE_ITEMS) break;
    ASSERT_EQ(status, ERROR_SUCCESS);
    EXPECT_EQ(nameSize, std::strlen(name));
    names.push_back(name);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Ann", "bob", "Carl", "zed"}));
  DWORD tiny = 3;
  EXPECT_EQ(regEnumKey(players, 0, name, &tiny), ERROR_MORE_DATA) << "\"Ann\" needs 4 characters";

  setDword(players, "second", 2);
  setDword(players, "First", 1);
  DWORD nameSize = sizeof name;
  DWORD type = 0;
  DWORD data = 0;
  DWORD dataSize = sizeof data;
  // "First" was written second and is found at index 1: values keep the order of writing, where
  // sorting by name would have put it at index 0.
  ASSERT_EQ(regEnumValue(players, 1, name, &nameSize, &type, reinterpret_cast<BYTE*>(&data), &dataSize),
            ERROR_SUCCESS);
  EXPECT_STREQ(name, "First");
  EXPECT_EQ(type, REG_DWORD);
  EXPECT_EQ(data, 1u);
  EXPECT_EQ(dataSize, 4u);
}

TEST_F(RegistryTest, AccessRightsAndHandlesAreChecked) {
  createUserKey("Software\\ZEV\\ZEVshell");
  HKEY readOnly = nullptr;
  ASSERT_EQ(regOpenKey(HKEY_CURRENT_USER, "Software\\ZEV\\ZEVshell", KEY_READ, &readOnly), ERROR_SUCCESS);
  remember(readOnly);
  // The right belongs to the handle: the key itself was created with full access, yet this handle
  // may not change it.
  EXPECT_EQ(regSetValue(readOnly, "x", REG_DWORD, reinterpret_cast<const BYTE*>("\1\0\0\0"), 4), ERROR_ACCESS_DENIED);
  EXPECT_EQ(regDeleteValue(readOnly, "x"), ERROR_ACCESS_DENIED);
  HKEY child = nullptr;
  EXPECT_EQ(regCreateKey(readOnly, "NewChild", KEY_ALL_ACCESS, &child, nullptr), ERROR_ACCESS_DENIED);

  HKEY closed = nullptr;
  ASSERT_EQ(regOpenKey(HKEY_CURRENT_USER, "Software", KEY_ALL_ACCESS, &closed), ERROR_SUCCESS);
  EXPECT_EQ(regCloseKey(closed), ERROR_SUCCESS);
  EXPECT_EQ(regSetValue(closed, "x", REG_SZ, nullptr, 0), ERROR_INVALID_HANDLE);
  // Closing twice is reported as an error and does not pass silently.
  EXPECT_EQ(regCloseKey(closed), ERROR_INVALID_HANDLE);
  EXPECT_EQ(regOpenKey(nullptr, "Software", KEY_READ, &child), ERROR_INVALID_HANDLE);

  HKEY key = createUserKey("Software\\ZEV");
  const std::string longName(256, 'k');
  EXPECT_EQ(regCreateKey(key, longName.c_str(), KEY_ALL_ACCESS, &child, nullptr), ERROR_INVALID_PARAMETER);
  // Null data with a length above zero is refused.
  EXPECT_EQ(regSetValue(key, "x", REG_BINARY, nullptr, 4), ERROR_INVALID_PARAMETER);
}

TEST_F(RegistryTest, NothingIsWrittenForReadsAndTheFolderIsPrivate) {
  HKEY key = nullptr;
  EXPECT_EQ(regOpenKey(HKEY_LOCAL_MACHINE, "Software\\ZEV\\ZEVshell", KEY_READ, &key), ERROR_FILE_NOT_FOUND);
  // Has to be checked before the next line, which creates the folder.
  EXPECT_FALSE(testing_support::exists(home_ / "registry")) << "a read leaves no trace";
  createUserKey("Software");
  struct stat st {};
  ASSERT_EQ(stat((home_ / "registry").c_str(), &st), 0);
  // The mask drops the file type bits and leaves the permissions.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(stat(userFile().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u) << "remembered passwords live here";
}

}  // namespace

namespace {

using namespace plat;

// Threads 0 and 2 share one key and 1 and 3 the other, so writes meet both within a key and
// between keys. Values such as 3019 for thread 3, step 19, name their writer.
TEST_F(RegistryTest, ThreadsWritingTogetherLoseNothing) {
  constexpr int kThreads = 4;
  constexpr int kValues = 20;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      HKEY key = nullptr;
      const std::string path = "Software\\ZEV\\Thread" + std::to_string(t % 2);
      ASSERT_EQ(regCreateKey(HKEY_CURRENT_USER, path.c_str(), KEY_ALL_ACCESS, &key, nullptr), ERROR_SUCCESS);
      for (int i = 0; i < kValues; ++i) {
        const std::string name = "t" + std::to_string(t) + "-" + std::to_string(i);
        const DWORD value = static_cast<DWORD>(t * 1000 + i);
        EXPECT_EQ(regSetValue(key, name.c_str(), REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4), ERROR_SUCCESS);
      }
      // Each thread closes its own handle, because the fixture's list of handles has no lock.
      regCloseKey(key);
    });
  }
  for (auto& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) {
    HKEY key = createUserKey(("Software\\ZEV\\Thread" + std::to_string(t % 2)).c_str());
    for (int i = 0; i < kValues; ++i) {
      const std::string name = "t" + std::to_string(t) + "-" + std::to_string(i);
      DWORD value = 0;
      EXPECT_EQ(regQueryDword(key, name.c_str(), &value), ERROR_SUCCESS) << name;
      EXPECT_EQ(value, static_cast<DWORD>(t * 1000 + i)) << name;
    }
  }
}

}  // namespace
