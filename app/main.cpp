// Entry point of the program. The windows are not built yet, so it only says what it is.
#include <cstdio>

int main()
{
    std::puts("Mibo: millesimal tables of condominiums. The windows are not built yet.");
    return 0;
}
