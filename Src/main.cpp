#include "lumerisdesk/Program.h"

int main(int argc, char** argv)
{
    return lumerisdesk::run(argc, argv);
}
