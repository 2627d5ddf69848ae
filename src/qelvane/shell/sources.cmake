# Sources of the macro's shell.
list(APPEND QELVANE_MACRO_SOURCES
  shell/current_state.cpp
)
