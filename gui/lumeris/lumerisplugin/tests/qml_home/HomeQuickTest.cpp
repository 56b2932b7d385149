// The login view and the home page over the shared screen-test world, with
// the login stub and the news feed of testing/peers on loopback.
#include <lumerisquicktest/LumerisQuickTestSetup.h>

VELDRA_QUICK_TEST_MAIN(lumerisplugin_home_qml, LumerisQuickTestSetup)
