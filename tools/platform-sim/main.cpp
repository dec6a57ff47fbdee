// Demo entry of the platform simulator.
#include <cstdio>

int main() { return 0; }
