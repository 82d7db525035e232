// The desktop's secret service through libsecret, loaded with dlopen on
// first use: processes that never keep a secret never load GLib, and a
// machine without libsecret simply has no service.
//
// Nothing here may prompt: before every call the default collection must
// exist and be unlocked, and every call runs under a cancellable that a
// watchdog cancels after kCallBoundMs, so a service that does not answer
// costs that long at most.
#include <dlfcn.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "plat/trace.h"
#include "secrets/secret_backends.h"

#if ZEV_HAVE_LIBSECRET
#include <libsecret/secret.h>
#endif

namespace plat::secrets {

#if ZEV_HAVE_LIBSECRET
namespace {

constexpr int kCallBoundMs = 5000;

// The schema of our items: the collection and account attributes.
const SecretSchema kSchema = {
    "org.zev.StoredSecret",
    SECRET_SCHEMA_NONE,
    {{"collection", SECRET_SCHEMA_ATTRIBUTE_STRING},
     {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
     {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
    0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

// The entry points used, taken from the loaded library (and the GLib
// libraries it brings along).
struct Api {
  decltype(&::secret_service_get_sync) serviceGet = nullptr;
  decltype(&::secret_collection_for_alias_sync) collectionForAlias = nullptr;
  decltype(&::secret_collection_get_locked) collectionLocked = nullptr;
  decltype(&::secret_password_storev_sync) store = nullptr;
  decltype(&::secret_password_lookupv_sync) lookup = nullptr;
  decltype(&::secret_password_clearv_sync) clear = nullptr;
  decltype(&::secret_password_free) passwordFree = nullptr;
  decltype(&::g_hash_table_new) hashNew = nullptr;
  decltype(&::g_hash_table_insert) hashInsert = nullptr;
  decltype(&::g_hash_table_unref) hashUnref = nullptr;
  decltype(&::g_str_hash) strHash = nullptr;
  decltype(&::g_str_equal) strEqual = nullptr;
  decltype(&::g_error_free) errorFree = nullptr;
  decltype(&::g_object_unref) objectUnref = nullptr;
  decltype(&::g_cancellable_new) cancellableNew = nullptr;
  decltype(&::g_cancellable_cancel) cancellableCancel = nullptr;
  bool loaded = false;
};

template <typename F>
bool take(void* library, const char* name, F& function) {
  function = reinterpret_cast<F>(dlsym(library, name));
  return function != nullptr;
}

const Api& api() {
  static const Api loaded = [] {
    Api a;
    void* library = dlopen("libsecret-1.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!library) {
      debugTrace("secrets: libsecret is not installed; no secret service");
      return a;
    }
    a.loaded = take(library, "secret_service_get_sync", a.serviceGet) &&
               take(library, "secret_collection_for_alias_sync", a.collectionForAlias) &&
               take(library, "secret_collection_get_locked", a.collectionLocked) &&
               take(library, "secret_password_storev_sync", a.store) &&
               take(library, "secret_password_lookupv_sync", a.lookup) &&
               take(library, "secret_password_clearv_sync", a.clear) &&
               take(library, "secret_password_free", a.passwordFree) &&
               take(library, "g_hash_table_new", a.hashNew) && take(library, "g_hash_table_insert", a.hashInsert) &&
               take(library, "g_hash_table_unref", a.hashUnref) && take(library, "g_str_hash", a.strHash) &&
               take(library, "g_str_equal", a.strEqual) && take(library, "g_error_free", a.errorFree) &&
               take(library, "g_object_unref", a.objectUnref) &&
               take(library, "g_cancellable_new", a.cancellableNew) &&
               take(library, "g_cancellable_cancel", a.cancellableCancel);
    if (!a.loaded) debugTrace("secrets: libsecret lacks an entry point; no secret service");
    return a;  // the library stays loaded for the process
  }();
  return loaded;
}

// A session bus is there: named by the environment, or the runtime folder's
// socket. Checked first, so that GLib never tries to start a bus of its own.
bool sessionBusPresent() {
  const char* address = getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address && *address) return true;
  const char* runtime = getenv("XDG_RUNTIME_DIR");
  if (!runtime || !*runtime) return false;
  struct stat st {};
  return stat((std::string(runtime) + "/bus").c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

// One bounded call: a cancellable that a watchdog thread cancels when the
// call has not finished in time.
class BoundedCall {
 public:
  BoundedCall() : cancellable_(api().cancellableNew()) {
    watchdog_ = std::thread([this] {
      std::unique_lock lock(mutex_);
      if (!done_.wait_for(lock, std::chrono::milliseconds(kCallBoundMs), [this] { return finished_; })) {
        api().cancellableCancel(cancellable_);
        debugTrace("secrets: the secret service did not answer in time");
      }
    });
  }
  ~BoundedCall() {
    {
      std::lock_guard lock(mutex_);
      finished_ = true;
    }
    done_.notify_all();
    watchdog_.join();
    api().objectUnref(cancellable_);
  }
  BoundedCall(const BoundedCall&) = delete;
  BoundedCall& operator=(const BoundedCall&) = delete;
  GCancellable* cancellable() const { return cancellable_; }

 private:
  GCancellable* cancellable_;
  std::mutex mutex_;
  std::condition_variable done_;
  bool finished_ = false;
  std::thread watchdog_;
};

void dropError(GError*& error, const char* what) {
  if (!error) return;
  debugTracef("secrets: %s failed: %s", what, error->message ? error->message : "");
  api().errorFree(error);
  error = nullptr;
}

// The attributes naming one secret; the texts must outlive the table.
class Attributes {
 public:
  Attributes(const SecretName& name) : collection_(name.collection), account_(name.account) {
    table_ = api().hashNew(api().strHash, api().strEqual);
    api().hashInsert(table_, const_cast<char*>("collection"), collection_.data());
    api().hashInsert(table_, const_cast<char*>("account"), account_.data());
  }
  ~Attributes() { api().hashUnref(table_); }
  Attributes(const Attributes&) = delete;
  Attributes& operator=(const Attributes&) = delete;
  GHashTable* get() const { return table_; }

 private:
  std::string collection_, account_;
  GHashTable* table_;
};

// Texts given to libsecret must not hold NUL bytes.
bool plainText(std::string_view text) { return text.find('\0') == std::string_view::npos; }

bool usable() {
  if (!sessionBusPresent() || !api().loaded) return false;
  BoundedCall call;
  GError* error = nullptr;
  SecretService* service = api().serviceGet(SECRET_SERVICE_NONE, call.cancellable(), &error);
  dropError(error, "reaching the secret service");
  if (!service) return false;
  SecretCollection* collection =
      api().collectionForAlias(service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, call.cancellable(), &error);
  dropError(error, "finding the default collection");
  bool unlocked = false;
  if (collection) {
    unlocked = !api().collectionLocked(collection);
    if (!unlocked) debugTrace("secrets: the default collection is locked; not asking to unlock it");
    api().objectUnref(collection);
  }
  api().objectUnref(service);
  return unlocked;
}

}  // namespace

bool serviceUsable() { return usable(); }

bool serviceStore(const SecretName& name, std::string_view label, std::string_view secret) {
  if (!plainText(name.collection) || !plainText(name.account) || !plainText(secret) || !usable()) return false;
  const Attributes attributes(name);
  const std::string labelText(label);
  std::string secretText(secret);
  BoundedCall call;
  GError* error = nullptr;
  const bool ok = api().store(&kSchema, attributes.get(), SECRET_COLLECTION_DEFAULT, labelText.c_str(),
                              secretText.c_str(), call.cancellable(), &error);
  dropError(error, "storing a secret");
  explicit_bzero(secretText.data(), secretText.size());
  return ok;
}

bool serviceLookup(const SecretName& name, std::string& secret) {
  secret.clear();
  if (!plainText(name.collection) || !plainText(name.account) || !usable()) return false;
  const Attributes attributes(name);
  BoundedCall call;
  GError* error = nullptr;
  gchar* found = api().lookup(&kSchema, attributes.get(), call.cancellable(), &error);
  dropError(error, "looking up a secret");
  if (!found) return false;
  secret = found;
  api().passwordFree(found);  // wipes it too
  return true;
}

bool serviceDelete(const SecretName& name) {
  if (!sessionBusPresent() || !api().loaded) return true;  // no service holds anything
  if (!plainText(name.collection) || !plainText(name.account)) return true;
  if (!usable()) return false;
  const Attributes attributes(name);
  BoundedCall call;
  GError* error = nullptr;
  api().clear(&kSchema, attributes.get(), call.cancellable(), &error);  // false also when nothing matched
  const bool failed = error != nullptr;
  dropError(error, "deleting a secret");
  return !failed;
}

#else  // built without libsecret: no service

bool serviceUsable() { return false; }
bool serviceStore(const SecretName&, std::string_view, std::string_view) { return false; }
bool serviceLookup(const SecretName&, std::string& secret) {
  secret.clear();
  return false;
}
bool serviceDelete(const SecretName&) { return true; }

#endif

}  // namespace plat::secrets
