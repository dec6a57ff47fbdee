// Entry of shangque-cli.
#include <cstdio>

int main(int argc, char** argv)
{
    std::puts("shangque-cli 5.0");
    return 0;
}
