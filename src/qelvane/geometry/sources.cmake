# Sources of the macro's geometry.
list(APPEND QELVANE_MACRO_SOURCES
)
