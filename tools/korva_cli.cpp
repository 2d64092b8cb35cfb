#include <cstdio>
int main() { std::puts("korva-cli"); return 0; }
