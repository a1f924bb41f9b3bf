#pragma once
// The zip library, loaded when the first zipped feed is opened rather than with the program.
// Loading it, and the libraries it needs in turn, costs a process some milliseconds at its
// start; a feed in a folder, and every run that reads no zip, need not pay for it.

#include <zip.h>

namespace tavimo::gtfs {

// The functions of the zip library that reading a feed calls.
struct ZipLibrary {
    decltype(&::zip_open) open;
    decltype(&::zip_discard) discard;
    decltype(&::zip_get_num_entries) getNumEntries;
    decltype(&::zip_get_name) getName;
    decltype(&::zip_stat_index) statIndex;
    decltype(&::zip_compression_method_supported) compressionMethodSupported;
    decltype(&::zip_fopen_index) fopenIndex;
    decltype(&::zip_fread) fread;
    decltype(&::zip_fclose) fclose;
    decltype(&::zip_get_error) getError;
    decltype(&::zip_file_get_error) fileGetError;
    decltype(&::zip_error_init_with_code) errorInitWithCode;
    decltype(&::zip_error_strerror) errorStrerror;
    decltype(&::zip_error_fini) errorFini;
};

// The library, loaded on the first call (once a process, from any thread). Throws FeedError,
// naming `feed`, when it cannot be loaded or lacks one of the functions.
const ZipLibrary& zipLibrary(const char* feed);

}  // namespace tavimo::gtfs
