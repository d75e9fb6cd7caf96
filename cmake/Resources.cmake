# Generated resources beside the programs.

# The fixture library "Fixtures.lsf", built from our schema, our own fixture
# definitions and the definitions converted from an open, Apache-2.0 collection
# packaged for Debian as qlcplus-data, by the sqlite3 command-line tool.
find_program(LUMETRA_SQLITE3_PROGRAM sqlite3 REQUIRED)
find_program(LUMETRA_PYTHON3_PROGRAM python3 REQUIRED)
set(LUMETRA_FIXTURELIB_DIR ${CMAKE_SOURCE_DIR}/database/fixturelib)
set(LUMETRA_FIXTURELIB_SCHEMA ${LUMETRA_FIXTURELIB_DIR}/FixtureLibrarySchema.sql)
set(LUMETRA_FIXTURELIB_DATA ${LUMETRA_FIXTURELIB_DIR}/FixtureLibraryData.sql)
set(LUMETRA_FIXTURELIB_OUTPUT ${LUMETRA_PROGRAM_DIR}/Fixtures.lsf)

# The package's definitions folder: the "fixtures" folder under share/ that the package installs.
set(LUMETRA_FIXTURE_PACKAGE qlcplus-data)
if(NOT LUMETRA_FIXTURE_SOURCE_DIR)
    execute_process(COMMAND dpkg-query -L ${LUMETRA_FIXTURE_PACKAGE}
        OUTPUT_VARIABLE package_files ERROR_QUIET RESULT_VARIABLE package_result)
    if(package_result EQUAL 0)
        string(REGEX MATCH "/usr/share/[^/\n]+/fixtures\n" package_folder "${package_files}")
        string(STRIP "${package_folder}" package_folder)
        set(LUMETRA_FIXTURE_SOURCE_DIR ${package_folder})
    endif()
endif()
if(NOT LUMETRA_FIXTURE_SOURCE_DIR OR NOT IS_DIRECTORY "${LUMETRA_FIXTURE_SOURCE_DIR}")
    message(FATAL_ERROR "The fixture definitions of the Debian package ${LUMETRA_FIXTURE_PACKAGE} are missing: "
        "install it (./build.sh does, or: apt-get install ${LUMETRA_FIXTURE_PACKAGE}) and configure again.")
endif()
file(GLOB_RECURSE LUMETRA_FIXTURE_SOURCE_FILES CONFIGURE_DEPENDS ${LUMETRA_FIXTURE_SOURCE_DIR}/*)
set(LUMETRA_FIXTURELIB_CONVERTER ${CMAKE_SOURCE_DIR}/tools/convert-fixture-library.py)
set(LUMETRA_FIXTURELIB_CONVERTED ${CMAKE_BINARY_DIR}/generated/FixtureLibraryConverted.sql)

# The converter prints one line per definition it leaves out into the build log.
add_custom_command(OUTPUT ${LUMETRA_FIXTURELIB_CONVERTED}
    COMMAND ${LUMETRA_PYTHON3_PROGRAM} ${LUMETRA_FIXTURELIB_CONVERTER}
        ${LUMETRA_FIXTURE_SOURCE_DIR} ${LUMETRA_FIXTURELIB_CONVERTED}
    DEPENDS ${LUMETRA_FIXTURELIB_CONVERTER} ${LUMETRA_FIXTURE_SOURCE_FILES}
    COMMENT "Converting the packaged fixture definitions"
    VERBATIM)

# Written under a temporary name first, so a failed build never leaves half a library.
add_custom_command(OUTPUT ${LUMETRA_FIXTURELIB_OUTPUT}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${LUMETRA_PROGRAM_DIR}
    COMMAND ${CMAKE_COMMAND} -E rm -f ${LUMETRA_FIXTURELIB_OUTPUT}.new
    COMMAND ${LUMETRA_SQLITE3_PROGRAM} -bail ${LUMETRA_FIXTURELIB_OUTPUT}.new
        ".read '${LUMETRA_FIXTURELIB_SCHEMA}'" ".read '${LUMETRA_FIXTURELIB_DATA}'"
        ".read '${LUMETRA_FIXTURELIB_CONVERTED}'"
    COMMAND ${CMAKE_COMMAND} -E rename ${LUMETRA_FIXTURELIB_OUTPUT}.new ${LUMETRA_FIXTURELIB_OUTPUT}
    DEPENDS ${LUMETRA_FIXTURELIB_SCHEMA} ${LUMETRA_FIXTURELIB_DATA} ${LUMETRA_FIXTURELIB_CONVERTED}
    COMMENT "Generating the fixture library Fixtures.lsf"
    VERBATIM)
add_custom_target(LumetraFixtureLibrary DEPENDS ${LUMETRA_FIXTURELIB_OUTPUT})
add_dependencies(LumetraResources LumetraFixtureLibrary)

# Our own two texts (not the converted definitions) for tests that build a small library of their own.
file(READ ${LUMETRA_FIXTURELIB_SCHEMA} LUMETRA_FIXTURELIB_SCHEMA_SQL)
file(READ ${LUMETRA_FIXTURELIB_DATA} LUMETRA_FIXTURELIB_DATA_SQL)
configure_file(${LUMETRA_FIXTURELIB_DIR}/FixtureLibrarySql.h.in
    ${CMAKE_BINARY_DIR}/generated/FixtureLibrarySql.h @ONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    ${LUMETRA_FIXTURELIB_SCHEMA} ${LUMETRA_FIXTURELIB_DATA})
