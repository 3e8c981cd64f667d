// Compiled once for each home (CMakeLists.txt beside this file), so that
// where a program keeps its settings is fixed when it is linked: the build
// folder's program keeps them beside itself, the installed one in the user's
// configuration folder.
#include "settings_location.h"

const TSettingsHome kSettingsHome = TSettingsHome::KVADREL_SETTINGS_HOME;
