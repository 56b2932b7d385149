// The drone page, its pieces and the drone popups over the shared
// screen-test world.
#include <lumerisquicktest/LumerisQuickTestSetup.h>

VELDRA_QUICK_TEST_MAIN(lumerisplugin_drone_qml, LumerisQuickTestSetup)
