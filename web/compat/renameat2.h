// renameat2 with RENAME_NOREPLACE, which the host's C library has and emscripten's lacks.
// Included ahead of every source of the virtual PC in the page's build.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
#endif

int renameat2(int old_dir, const char* old_path, int new_dir, const char* new_path,
              unsigned int flags);

#ifdef __cplusplus
}
#endif
