// Another program that changes a file while someone reads it:
//   change_on_read <file> <first> <second> <inplace|rename>
// writes the bytes of the file <first> over <file>, waits until a reader has read <file> to its
// end and closed it, then at once writes the bytes of <second> over it: in place (the same file,
// cut and filled) or by renaming a new file over it. Ends with 0 once both are written, with 2
// when no one read the file within 30 seconds, with 1 on any other failure.

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace {

bool readAll(const std::string &path, std::string &out)
{
    std::ifstream in(path, std::ios::binary);
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return bool(in) || in.eof();
}

bool writeAll(const std::string &path, const std::string &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    out.close();
    return bool(out);
}

bool put(const std::string &file, const std::string &bytes, bool inPlace)
{
    if (inPlace)
        return writeAll(file, bytes);
    const std::string slash = file.substr(0, file.rfind('/') + 1);
    const std::string temporary = slash + ".change_on_read.tmp";
    return writeAll(temporary, bytes) && std::rename(temporary.c_str(), file.c_str()) == 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: change_on_read <file> <first> <second> <inplace|rename>\n");
        return 1;
    }
    const std::string file = argv[1];
    const bool inPlace = std::strcmp(argv[4], "inplace") == 0;
    std::string first, second;
    if (!readAll(argv[2], first) || !readAll(argv[3], second))
        return 1;

    // The folder is watched, not the file: its name then stays watched when another file takes
    // its place.
    const std::string::size_type cut = file.rfind('/');
    const std::string folder = cut == std::string::npos ? "." : file.substr(0, cut + 1);
    const std::string name = cut == std::string::npos ? file : file.substr(cut + 1);
    const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0 || inotify_add_watch(fd, folder.c_str(), IN_CLOSE_NOWRITE) < 0) {
        std::perror("inotify");
        return 1;
    }
    if (!put(file, first, inPlace))
        return 1;

    alignas(inotify_event) char buffer[64 * 1024];
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        const int ready = poll(&p, 1, 30000);
        if (ready == 0)
            return 2;
        if (ready < 0 && errno != EINTR)
            return 1;
        const ssize_t n = read(fd, buffer, sizeof buffer);
        for (ssize_t at = 0; n > 0 && at < n;) {
            const auto *e = reinterpret_cast<const inotify_event *>(buffer + at);
            at += ssize_t(sizeof(inotify_event) + e->len);
            if (e->len > 0 && name == e->name)
                return put(file, second, inPlace) ? 0 : 1;
        }
    }
}
