/*
 * Opens the zip library with dlopen, copies the address of each needed function into a table, and
 * hands that table out by reference. The first call of zipLibrary does the load, and its outcome,
 * table or failure text, stays in a static for the rest of the process. A failed load is therefore
 * not tried again: later calls throw the same reason under their own feed name.
 */
#include "gtfs/zip_library.h"

#include <dlfcn.h>

#include <cstring>
#include <string>

#include "gtfs/csv_table.h"

#ifndef TAVIMO_ZIP_LIBRARY
#error "TAVIMO_ZIP_LIBRARY names the zip library's file (its soname)"
#endif

namespace tavimo::gtfs {
namespace {

struct Loaded {
    ZipLibrary functions{};
    std::string failure;  // empty once every function is found
};

template <typename Function>
bool find(void* handle, const char* name, Function& function) {
    void* const symbol = dlsym(handle, name);
    if (symbol == nullptr)
        return false;
    static_assert(sizeof symbol == sizeof function);
    // Copied as bytes because static_cast cannot turn an object pointer into a function pointer.
    std::memcpy(&function, &symbol, sizeof function);
    return true;
}

Loaded load() {
    Loaded loaded;
    // Never closed: the functions stay in use until the process ends.
    void* const handle = dlopen(TAVIMO_ZIP_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        // dlerror may return null, and appending a null pointer to a string is undefined, so the
        // file name stands in.
        const char* why = dlerror();
        loaded.failure = "the zip library cannot be loaded: ";
        loaded.failure += why != nullptr ? why : TAVIMO_ZIP_LIBRARY;
        return loaded;
    }
    ZipLibrary& z = loaded.functions;
    const char* missing = nullptr;
    // After the first missing name the remaining lookups are skipped, leaving their pointers null.
    const auto need = [&](const char* name, auto& function) {
        if (missing == nullptr && !find(handle, name, function))
            missing = name;
    };
    need("zip_open", z.open);
    need("zip_discard", z.discard);
    need("zip_get_num_entries", z.getNumEntries);
    need("zip_get_name", z.getName);
    need("zip_stat_index", z.statIndex);
    need("zip_compression_method_supported", z.compressionMethodSupported);
    need("zip_fopen_index", z.fopenIndex);
    need("zip_fread", z.fread);
    need("zip_fclose", z.fclose);
    need("zip_get_error", z.getError);
    need("zip_file_get_error", z.fileGetError);
    need("zip_error_init_with_code", z.errorInitWithCode);
    need("zip_error_strerror", z.errorStrerror);
    need("zip_error_fini", z.errorFini);
    if (missing != nullptr) {
        loaded.failure = "the zip library " TAVIMO_ZIP_LIBRARY " lacks ";
        loaded.failure += missing;
    }
    return loaded;
}

}  // namespace

const ZipLibrary& zipLibrary(const char* feed) {
    static const Loaded loaded = load();
    // Checked before the return, so no caller gets a table with null pointers.
    if (!loaded.failure.empty())
        throw FeedError(feed, 0, 0, "cannot be read as a zip: " + loaded.failure);
    return loaded.functions;
}

}  // namespace tavimo::gtfs
