/* Stands for the desktop's xdg-email and xdg-open in the hand-in benchmark: appends
 * "<kind> <CLOCK_MONOTONIC ns>" to $HANDIN_STAMP_LOG the moment it runs (kind m for xdg-email,
 * o for xdg-open, by the name it was started as), then exits with $HANDIN_EMAIL_STATUS for
 * xdg-email (0 when unset) and 0 for xdg-open. */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    (void)argc;
    const char* name = strrchr(argv[0], '/') ? strrchr(argv[0], '/') + 1 : argv[0];
    const int email = strcmp(name, "xdg-email") == 0;
    const char* path = getenv("HANDIN_STAMP_LOG");
    if (path) {
        char line[64];
        int length = snprintf(line, sizeof line, "%c %lld\n", email ? 'm' : 'o',
            (long long)now.tv_sec * 1000000000LL + now.tv_nsec);
        int fd = open(path, O_WRONLY | O_APPEND | O_CREAT, 0644);
        if (fd >= 0) {
            ssize_t written = write(fd, line, (size_t)length);
            (void)written;
            close(fd);
        }
    }
    const char* status = getenv("HANDIN_EMAIL_STATUS");
    return email && status ? atoi(status) : 0;
}
