#pragma once
// Root passes every permission check. While a test needs the file system to refuse, this thread's
// file access runs as "nobody", which gives up that power. The folders the test works in must be
// reachable by "nobody" (read and search permission for others on the way down).

#include <sys/fsuid.h>
#include <unistd.h>

class UnprivilegedFiles
{
public:
    UnprivilegedFiles()
    {
        if (geteuid() == 0) {
            setfsgid(65534);
            setfsuid(65534);
            active = true;
        }
    }
    ~UnprivilegedFiles()
    {
        if (active) {
            setfsuid(0);
            setfsgid(0);
        }
    }
    UnprivilegedFiles(const UnprivilegedFiles &) = delete;
    UnprivilegedFiles &operator=(const UnprivilegedFiles &) = delete;

private:
    bool active = false;
};
