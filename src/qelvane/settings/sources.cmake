# Sources of the macro's settings.
list(APPEND QELVANE_MACRO_SOURCES
)
