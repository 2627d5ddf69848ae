# Sources of the macro's dialogs.
list(APPEND QELVANE_MACRO_SOURCES
  dialogs/profile.cpp
  dialogs/save_symbol.cpp
  dialogs/poly_param.cpp
  dialogs/dcad_edit.cpp
  dialogs/preview_windows.cpp
  dialogs/advanced_options.cpp
  dialogs/enlargement.cpp
  dialogs/enl_rpt_dis.cpp
  dialogs/confirm_parameters.cpp
  dialogs/about.cpp
)
