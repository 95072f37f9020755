// Usage: kx_test_child MILLISECONDS OUTFILE [ARGS...]
// Sleeps, then writes ARGS one per line into OUTFILE (renamed into place, so a
// reader never sees half a file). OUTFILE "-" writes them to stderr instead,
// "+" to stdout.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    std::this_thread::sleep_for(std::chrono::milliseconds(std::atol(argv[1])));
    const std::string out = argv[2];
    if (out == "-" || out == "+") {
        for (int i = 3; i < argc; ++i) {
            FILE* to = out == "+" ? stdout : stderr;
            std::fprintf(to, "%s\n", argv[i]);
            std::fflush(to);
        }
        return 7;
    }
    const std::string tmp = out + ".part";
    {
        std::ofstream f(tmp, std::ios::binary);
        for (int i = 3; i < argc; ++i)
            f << argv[i] << '\n';
    }
    return std::rename(tmp.c_str(), out.c_str()) == 0 ? 7 : 3;
}
