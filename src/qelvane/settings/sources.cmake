# Sources of the macro's settings.
list(APPEND QELVANE_MACRO_SOURCES
  settings/settings_file.cpp
  settings/saved_vars.cpp
  settings/z_flags.cpp
  settings/profile_definition.cpp
  settings/previous_profile.cpp
  settings/load_settings.cpp
)
