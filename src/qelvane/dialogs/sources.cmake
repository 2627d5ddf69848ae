# Sources of the macro's dialogs.
list(APPEND QELVANE_MACRO_SOURCES
)
