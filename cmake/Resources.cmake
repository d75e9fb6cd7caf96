# Generated resources beside the programs.

# The fixture library "Fixtures.lsf", built from our schema and our own fixture
# definitions by the sqlite3 command-line tool.
find_program(LUMETRA_SQLITE3_PROGRAM sqlite3 REQUIRED)
set(LUMETRA_FIXTURELIB_DIR ${CMAKE_SOURCE_DIR}/database/fixturelib)
set(LUMETRA_FIXTURELIB_SCHEMA ${LUMETRA_FIXTURELIB_DIR}/FixtureLibrarySchema.sql)
set(LUMETRA_FIXTURELIB_DATA ${LUMETRA_FIXTURELIB_DIR}/FixtureLibraryData.sql)
set(LUMETRA_FIXTURELIB_OUTPUT ${LUMETRA_PROGRAM_DIR}/Fixtures.lsf)

# Written under a temporary name first, so a failed build never leaves half a library.
add_custom_command(OUTPUT ${LUMETRA_FIXTURELIB_OUTPUT}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${LUMETRA_PROGRAM_DIR}
    COMMAND ${CMAKE_COMMAND} -E rm -f ${LUMETRA_FIXTURELIB_OUTPUT}.new
    COMMAND ${LUMETRA_SQLITE3_PROGRAM} -bail ${LUMETRA_FIXTURELIB_OUTPUT}.new
        ".read '${LUMETRA_FIXTURELIB_SCHEMA}'" ".read '${LUMETRA_FIXTURELIB_DATA}'"
    COMMAND ${CMAKE_COMMAND} -E rename ${LUMETRA_FIXTURELIB_OUTPUT}.new ${LUMETRA_FIXTURELIB_OUTPUT}
    DEPENDS ${LUMETRA_FIXTURELIB_SCHEMA} ${LUMETRA_FIXTURELIB_DATA}
    COMMENT "Generating the fixture library Fixtures.lsf"
    VERBATIM)
add_custom_target(LumetraFixtureLibrary DEPENDS ${LUMETRA_FIXTURELIB_OUTPUT})
add_dependencies(LumetraResources LumetraFixtureLibrary)

# The same two texts for tests that build a library of their own.
file(READ ${LUMETRA_FIXTURELIB_SCHEMA} LUMETRA_FIXTURELIB_SCHEMA_SQL)
file(READ ${LUMETRA_FIXTURELIB_DATA} LUMETRA_FIXTURELIB_DATA_SQL)
configure_file(${LUMETRA_FIXTURELIB_DIR}/FixtureLibrarySql.h.in
    ${CMAKE_BINARY_DIR}/generated/FixtureLibrarySql.h @ONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    ${LUMETRA_FIXTURELIB_SCHEMA} ${LUMETRA_FIXTURELIB_DATA})
