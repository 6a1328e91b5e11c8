/* Runs a command as a user who is not root, started the way the package's
 * systemd unit starts its program, for the boot test's guest (which has no
 * systemd and no compiler: built static):
 *
 *   as-user [-o] [-c] UID GID GROUP[,GROUP...] COMMAND [ARGS...]
 *
 *   -o   the out-of-memory score set to -1000 first, while still root
 *        (OOMScoreAdjust=-1000)
 *   -c   CAP_SYS_TTY_CONFIG kept as an ambient capability across the change
 *        of user and every exec after it (AmbientCapabilities=)
 *
 * The supplementary groups (SupplementaryGroups=), then the group and the
 * user are set, and the command is executed. */
#include <errno.h>
#include <grp.h>
#include <linux/capability.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#define MAX_GROUPS 16

static int fail(const char* what) {
    fprintf(stderr, "as-user: %s: %s\n", what, strerror(errno));
    return 127;
}

static int lower_oom_score(void) {
    FILE* file = fopen("/proc/self/oom_score_adj", "w");
    if (!file) return -1;
    int written = fprintf(file, "-1000\n");
    return fclose(file) == 0 && written > 0 ? 0 : -1;
}

static int parse_groups(char* list, gid_t* groups) {
    int count = 0;
    for (char* group = strtok(list, ","); group && count < MAX_GROUPS; group = strtok(NULL, ","))
        groups[count++] = (gid_t)atoi(group);
    return count;
}

/* After the change of user (with PR_SET_KEEPCAPS): the capability alone
 * permitted and inheritable, then raised as ambient. */
static int keep_tty_config_capability(void) {
    struct __user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
    struct __user_cap_data_struct data[2];
    memset(data, 0, sizeof data);
    data[0].permitted = data[0].inheritable = 1u << CAP_SYS_TTY_CONFIG;
    if (syscall(SYS_capset, &header, data) != 0) return -1;
    return prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_RAISE, CAP_SYS_TTY_CONFIG, 0, 0);
}

int main(int argc, char** argv) {
    int oom = 0, capability = 0, arg = 1;
    for (; arg < argc && argv[arg][0] == '-'; ++arg) {
        if (strcmp(argv[arg], "-o") == 0) oom = 1;
        else if (strcmp(argv[arg], "-c") == 0) capability = 1;
        else break;
    }
    if (argc - arg < 4) {
        fprintf(stderr, "usage: as-user [-o] [-c] UID GID GROUP[,GROUP...] COMMAND [ARGS...]\n");
        return 2;
    }
    uid_t uid = (uid_t)atoi(argv[arg]);
    gid_t gid = (gid_t)atoi(argv[arg + 1]);
    gid_t groups[MAX_GROUPS];
    int count = parse_groups(argv[arg + 2], groups);
    if (oom && lower_oom_score() != 0) return fail("oom_score_adj");
    if (setgroups((size_t)count, groups) != 0) return fail("setgroups");
    if (setgid(gid) != 0) return fail("setgid");
    if (capability && prctl(PR_SET_KEEPCAPS, 1, 0, 0, 0) != 0) return fail("PR_SET_KEEPCAPS");
    if (setuid(uid) != 0) return fail("setuid");
    if (capability && keep_tty_config_capability() != 0) return fail("CAP_SYS_TTY_CONFIG");
    execvp(argv[arg + 3], argv + arg + 3);
    return fail(argv[arg + 3]);
}
