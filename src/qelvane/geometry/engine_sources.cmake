# Sources of the sweep engine.
list(APPEND QELVANE_MACRO_SOURCES
)
