// Prints the family id of every family the registry holds, one a line.

#include <globalwire/GlobalDispatcher.h>

#include <kelnetqt/FamilyDispatcher.h>

#include <cstdio>

int main()
{
    const glob::GlobalDispatcher registry;
    for (const quint8 id : registry.families().keys())
        std::printf("%d\n", int(id));
    return 0;
}
