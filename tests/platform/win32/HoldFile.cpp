// Another program for the tests: holds a file open as a writer that lets others only read it,
// until its standard input ends. Says "held" once it has the file.

#include <cstdio>
#include <windows.h>

int main(int argc, char** argv) {
    if (argc != 2)
        return 2;
    const HANDLE file = ::CreateFileA(argv[1], GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        std::printf("error %lu\n", ::GetLastError());
        return 1;
    }
    std::puts("held");
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
    ::CloseHandle(file);
    return 0;
}
