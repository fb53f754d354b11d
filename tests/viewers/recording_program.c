/* An outside viewer or editor that records how it was started: its arguments and the
   descriptors it found open, in "<its own path>.rec" (written aside, then renamed). */
#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

int main(int argc, char** argv) {
    /* The descriptors first, before this program opens any of its own. */
    char fds[8192];
    size_t used = 0;
    fds[0] = 0;
    DIR* dir = opendir("/proc/self/fd");
    if (!dir)
        return 1;
    struct dirent* entry;
    while ((entry = readdir(dir)) != NULL) {
        if (entry->d_name[0] == '.' || atoi(entry->d_name) == dirfd(dir))
            continue;
        char link[300], target[1024];
        snprintf(link, sizeof link, "/proc/self/fd/%s", entry->d_name);
        ssize_t n = readlink(link, target, sizeof target - 1);
        target[n > 0 ? n : 0] = 0;
        if (used < sizeof fds)
            used += (size_t)snprintf(fds + used, sizeof fds - used, "fd %s %s\n", entry->d_name,
                                     target);
    }
    closedir(dir);

    char out[4096], aside[4200];
    snprintf(out, sizeof out, "%s.rec", argv[0]);
    snprintf(aside, sizeof aside, "%s.part", out);
    FILE* f = fopen(aside, "w");
    if (!f)
        return 1;
    for (int i = 0; i < argc; ++i)
        fprintf(f, "arg %s\n", argv[i]);
    fputs(fds, f);
    fclose(f);
    return rename(aside, out) == 0 ? 0 : 1;
}
