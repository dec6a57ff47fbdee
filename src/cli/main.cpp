// Entry of shangque-cli: everything happens in RunCli, which the tests call in-process too.
#include "CliMain.h"

#include <iostream>

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    return shangque::RunCli(args, std::cin, std::cout, std::cerr);
}
