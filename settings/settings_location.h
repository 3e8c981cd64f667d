#pragma once
// Where Kvadrel.ini lives. A program that is not installed (the build folder's
// kvadrel, or any copy of it) keeps the file beside itself, in a folder its
// user owns. An installed program lies in a folder of the system, which no
// user may write; it keeps the file in the user's configuration folder
// instead, $XDG_CONFIG_HOME/kvadrel, the desktop's own place for what would
// otherwise sit beside the program. Which of the two a program uses is fixed
// when it is linked (settings_home.cpp), never guessed from where it lies.
#include <string>

enum class TSettingsHome { BesideProgram, ConfigHome };

// The home this program was linked with.
extern const TSettingsHome kSettingsHome;

// The folder that holds Kvadrel.ini for the given home. Throws Exception when
// it cannot be found: the program's own path for BesideProgram (exe_dir.h),
// a home folder for ConfigHome.
std::string SettingsFolder(TSettingsHome home);

// This program's settings file, for reading. Throws as SettingsFolder.
std::string SettingsFilePath();

// The same file for writing: in the configuration folder, the folders on the
// way are made first where they are missing, readable by the user alone. When
// that fails, the write to the path fails and says so.
std::string SettingsFilePathToWrite();

// $XDG_CONFIG_HOME/kvadrel, by the XDG rules: the variable counts only when
// it is an absolute path, else the configuration folder is <home>/.config.
// Either variable may be null. Empty when neither gives an absolute path.
std::string ConfigHomeSettingsFolder(const char* configHome, const char* home);

// Makes the folder and every missing folder above it with mode 0700; folders
// that exist keep their mode. True when the folder exists afterwards.
bool MakePrivateFolders(const std::string& folder);
