// The shared Lumeris screen-test setup itself: the world it builds reaches a
// root model made in QML, and its host document keeps the pages' contract.
#include <lumerisquicktest/LumerisQuickTestSetup.h>

VELDRA_QUICK_TEST_MAIN(lumerisquicktest_qml, LumerisQuickTestSetup)
