# The demo show "Demo.lsf" beside the programs: the show schema's create
# script, written out by a small tool, then our demo rows, by the sqlite3
# command-line tool. Written under a temporary name first.
add_executable(LumetraShowSchema ${CMAKE_SOURCE_DIR}/tools/show-schema.cpp)
target_link_libraries(LumetraShowSchema PRIVATE LumetraServices)
set_target_properties(LumetraShowSchema PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools ENABLE_EXPORTS ON)

set(LUMETRA_DEMO_SQL ${CMAKE_SOURCE_DIR}/database/demoshow/DemoShow.sql)
set(LUMETRA_DEMO_SCHEMA ${CMAKE_BINARY_DIR}/generated/ShowSchema.sql)
set(LUMETRA_DEMO_OUTPUT ${LUMETRA_PROGRAM_DIR}/Demo.lsf)

add_custom_command(OUTPUT ${LUMETRA_DEMO_SCHEMA}
    COMMAND LumetraShowSchema ${LUMETRA_DEMO_SCHEMA}
    DEPENDS LumetraShowSchema
    COMMENT "Writing the show schema"
    VERBATIM)
add_custom_command(OUTPUT ${LUMETRA_DEMO_OUTPUT}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${LUMETRA_PROGRAM_DIR}
    COMMAND ${CMAKE_COMMAND} -E rm -f ${LUMETRA_DEMO_OUTPUT}.new
    COMMAND ${LUMETRA_SQLITE3_PROGRAM} -bail ${LUMETRA_DEMO_OUTPUT}.new
        ".read '${LUMETRA_DEMO_SCHEMA}'" ".read '${LUMETRA_DEMO_SQL}'"
    COMMAND ${CMAKE_COMMAND} -E rename ${LUMETRA_DEMO_OUTPUT}.new ${LUMETRA_DEMO_OUTPUT}
    DEPENDS ${LUMETRA_DEMO_SCHEMA} ${LUMETRA_DEMO_SQL}
    COMMENT "Generating the demo show Demo.lsf"
    VERBATIM)
add_custom_target(LumetraDemoShow DEPENDS ${LUMETRA_DEMO_OUTPUT})
add_dependencies(LumetraResources LumetraDemoShow)
