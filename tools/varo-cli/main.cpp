// varo-cli: the search engine and the search panel's models from the command line.

#include "tools/varo-cli/cli.h"

#include <csignal>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    // A reader that goes away must not kill the program in the middle of a write, before it has
    // removed its private folder: writes then fail, the command ends, and the program ends by
    // the signal afterwards, as programs whose reader left do.
    std::signal(SIGPIPE, SIG_IGN);
    const std::vector<std::string> args(argv + 1, argv + argc);
    const int code = varo::cli::RunCli(args, varo::cli::Streams{});
    if (code == varo::cli::kExitOutputClosed) {
        std::signal(SIGPIPE, SIG_DFL);
        std::raise(SIGPIPE);
    }
    return code;
}
