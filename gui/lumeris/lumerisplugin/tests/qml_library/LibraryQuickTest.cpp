// The flight library screens in Qt Quick Test over the shared Lumeris world.
#include <lumerisquicktest/LumerisQuickTestSetup.h>

VELDRA_QUICK_TEST_MAIN(lumeris_library, LumerisQuickTestSetup)
