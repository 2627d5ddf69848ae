# Stands in for a browser test when node was not found at configure time.
message(FATAL_ERROR "node is missing: the set-up (make deps) installs nodejs and npm for the browser tests")
