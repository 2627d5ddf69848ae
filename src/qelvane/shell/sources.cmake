# Sources of the macro's shell.
list(APPEND QELVANE_MACRO_SOURCES
  shell/current_state.cpp
  shell/main_entry.cpp
  shell/dispatcher.cpp
  shell/lifecycle.cpp
  shell/menu_util.cpp
  shell/dialog_calls.cpp
  shell/profile_steps.cpp
  shell/profile_menus.cpp
  shell/path_menus.cpp
  shell/trace_menus.cpp
  shell/option_menus.cpp
  shell/enlargement_menus.cpp
  shell/extrusion_run.cpp
)
