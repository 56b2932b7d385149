// The navigation bar, the shared pieces and the what's-new popup over the
// shared screen-test world.
#include <lumerisquicktest/LumerisQuickTestSetup.h>

VELDRA_QUICK_TEST_MAIN(lumerisplugin_shell_qml, LumerisQuickTestSetup)
