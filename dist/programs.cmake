# The programs' names and where an install puts them, for the build (cli/) and the install
# (dist/CMakeLists.txt) alike.
#
# tavimo-cli runs `import-gtfs` as a program of its own, TAVIMO_IMPORT_PROGRAM, found in the
# folder of the running tavimo-cli: bin/ in the build tree, TAVIMO_PROGRAM_DIR in an install.
# Only that program loads the zip and CSV libraries, so a look-up's process never does.
set(TAVIMO_PROGRAM_DIR lib/tavimo)
set(TAVIMO_IMPORT_PROGRAM tavimo-import-gtfs)
