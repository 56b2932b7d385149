#include "lumerisdesk/Program.h"

#include <coretools/ProcessHeap.h>

int main(int argc, char** argv)
{
    // Before any thread starts.
    korv::ProcessHeap::setUp();
    return lumerisdesk::run(argc, argv);
}
