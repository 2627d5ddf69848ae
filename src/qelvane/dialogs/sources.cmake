# Sources of the macro's dialogs.
list(APPEND QELVANE_MACRO_SOURCES
  dialogs/profile.cpp
  dialogs/save_symbol.cpp
  dialogs/poly_param.cpp
  dialogs/dcad_edit.cpp
)
