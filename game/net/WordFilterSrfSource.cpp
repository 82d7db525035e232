/*
 * Hooks the word filter to the resource manager. The installed source finds the resource, opens
 * its table, copies the bytes out and releases the table again. It keeps the raw user pointer, so
 * user must live as long as the source can be called.
 */
#include "game/net/WordFilterSrfSource.h"

#include <cstring>

#include "duvo/core/xAllocator.h"
#include "duvo/core/xError.h"
#include "duvo/media/SrfFileTable.h"
#include "duvo/media/SrfManager.h"
#include "duvo/media/xResource.h"
#include "game/net/WordFilter.h"

void UseResourceManagerForWordFilter(EventHandler* user) {
  WordFilter::SetResourceSource([user](int32_t id, xVector<uint8_t>* data) {
    SrfManager* manager = SrfManager::Get();
    if (!manager) return false;
    int32_t entry = manager->FindResourceById(id, "Text");
    if (entry < 0) return false;
    SrfFileTable* table = manager->Open(entry, user);
    bool loaded = false;
    if (table) {
      // A failed load is a missing filter to the caller, who raises for it.
      loaded = xGuard([&] {
                 void* block = table->LoadResource(SrfManager::TypeTag("Text"), id, kSrfAnyFile);
                 const uint8_t* bytes = static_cast<const uint8_t*>(block);
                 data->assign(bytes, bytes + xResourceSize(block));
                 xFreeResource(block);
               }) == 0;
    }
    // Reached after a failed load as well, since xGuard holds back the raise; the entry must not
    // stay open for user.
    manager->Release(entry, user);
    return loaded;
  });
}
