// shangque-cli-docs: writes the manual page or the bash completion of shangque-cli (used by the build).
//   shangque-cli-docs man VERSION FILE       shangque-cli-docs bash-completion FILE
#include "CliDocs.h"

#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char** argv)
{
    const std::string what = argc > 1 ? argv[1] : "";
    std::string text;
    if (what == "man" && argc == 4)
        text = shangque::CliManualPage(argv[2]);
    else if (what == "bash-completion" && argc == 3)
        text = shangque::CliBashCompletion();
    else {
        std::fprintf(stderr, "usage: shangque-cli-docs man VERSION FILE | bash-completion FILE\n");
        return 2;
    }
    std::ofstream out(argv[argc - 1], std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) {
        std::fprintf(stderr, "shangque-cli-docs: cannot write %s\n", argv[argc - 1]);
        return 1;
    }
    return 0;
}
