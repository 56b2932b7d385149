// The task list over the real scheduler, the settings pages inside the
// Settings module's page host, and the About window.
#include <lumerisquicktest/LumerisQuickTestSetup.h>

VELDRA_QUICK_TEST_MAIN(lumerisplugin_settings_qml, LumerisQuickTestSetup)
